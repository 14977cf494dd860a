#pragma once
// One SELECT prepared on the SQLite connection under a Qt database and run
// there directly. It gives what Qt's SQLite driver gives (values, nulls,
// column names and types, error codes), without the driver's cost of
// describing every column anew at each run, caching each row and converting
// every text to UTF-16 in SQLite. Only a stored text that is not UTF-8,
// which this program never writes, reads differently (see value()).
#include <QList>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

class QSqlDatabase;
struct ExactSum;
struct sqlite3;
struct sqlite3_stmt;

class SqlStatement
{
public:
    // Prepared on db's connection; isValid() tells whether it was.
    SqlStatement(const QSqlDatabase &db, const QString &sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    bool isValid() const { return m_statement != nullptr; }
    // Whether running it leaves the database unchanged.
    bool isReadOnly() const;
    // The error of the last failed call, as Qt's driver words it (the SQLite
    // result code as native code, SQLite's message as database text).
    const QSqlError &lastError() const { return m_error; }

    // Starts a run: binds values to the ? placeholders in order (a null
    // variant, text, byte array, date or time binds null; an empty text ""
    // is a text) and clears the last error.
    bool bind(const QVariantList &values);
    // Steps to the next row; false after the last, or on an error (which
    // also ends the run).
    bool next();
    int columnCount() const;
    // A column of the current row: whole numbers as qlonglong, other
    // numbers as double, texts as QString (a broken UTF-8 sequence as
    // U+FFFD), blobs as QByteArray, null as a null text.
    QVariant value(int column) const;
    // Adds a column of the current row to sum as exact_total() does (see
    // sqlfunctions.h): a text by its leading number, a null not at all.
    void addTo(ExactSum &sum, int column) const;
    // The current row with its columns' names and types: a column's declared
    // type, or for an expression the type of its value in the run's first
    // row.
    QSqlRecord record();
    // The columns' names and types without values; before the first row the
    // type of an expression is not known.
    QSqlRecord fields();
    // Ends the run: the statement holds no lock and no bound value.
    void finish();
    // Whether a run has begun and is not over (a next() after the last row
    // would run the statement again).
    bool isRunning() const;

private:
    bool fail(int code);
    int bindOne(int at, const QVariant &v);

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QSqlError m_error;
    QSqlRecord m_shape;         // names and types of the columns
    QList<int> m_undeclared;    // columns without a declared type (expressions)
    bool m_typedRun = false;    // their types set from this run's first row
};
