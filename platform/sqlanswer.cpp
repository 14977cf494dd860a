/*
 * Maps SQLite result codes, primary or extended, and QtSql errors that carry them, onto SqlAnswer
 * by the primary code in the low byte.
 */
#include "platform/sqlanswer.h"

#include <QSqlError>
#include <sqlite3.h>

SqlAnswer sqlAnswerOf(int code)
{
    // Checked before masking, since this extended code's low byte is SQLITE_READONLY; others
    // reduce, e.g. SQLITE_IOERR_READ (266) & 0xFF = 10, SQLITE_IOERR.
    if (code == SQLITE_READONLY_DBMOVED)
        return SqlAnswer::Moved;
    switch (code & 0xFF) {  // the primary result code
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return SqlAnswer::Fine;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return SqlAnswer::Locked;
    case SQLITE_READONLY:
        return SqlAnswer::ReadOnly;
    case SQLITE_IOERR:
        return SqlAnswer::InputOutput;
    case SQLITE_CORRUPT:
        return SqlAnswer::Corrupt;
    case SQLITE_NOTADB:
        return SqlAnswer::NotADatabase;
    case SQLITE_FULL:
        return SqlAnswer::Full;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return SqlAnswer::NoRight;
    case SQLITE_CANTOPEN:
        return SqlAnswer::CannotOpen;
    case SQLITE_CONSTRAINT:
        return SqlAnswer::Constraint;
    default:
        return SqlAnswer::Other;
    }
}

SqlAnswer sqlAnswerOf(const QSqlError &e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    // A native code that is empty or not a number gives Other.
    return ok ? sqlAnswerOf(code) : SqlAnswer::Other;
}
