#pragma once
// What an answer of SQLite means, by its result code: the one reading of
// SQLite's failures behind every box that tells one and every retry.
class QSqlError;

enum class SqlAnswer {
    Fine,          // no failure
    Locked,        // another connection holds the file (SQLITE_BUSY, SQLITE_LOCKED): trying again later helps
    ReadOnly,      // the file or its folder may not be written
    Moved,         // the file was moved or removed under the connection
    InputOutput,   // the disk failed to read or write
    Corrupt,       // the file's content is damaged
    NotADatabase,  // the file is no database (its first page overwritten)
    Full,          // the disk, or the database's size limit, is full
    NoRight,       // the system refused this account access
    CannotOpen,    // the file could not be opened
    Constraint,    // a row breaks a rule of the schema
    Other,
};

// code: an SQLite result code, primary or extended.
SqlAnswer sqlAnswerOf(int code);
// A QtSql error of the SQLite driver, by its native code (Other without one).
SqlAnswer sqlAnswerOf(const QSqlError &e);
