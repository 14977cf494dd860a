#pragma once
// The data module: the one database connection, the save pattern and the
// named queries that windows share.
#include "platform/pagedsqlmodel.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <functional>

class QSqlError;

// A failed statement; text says in Chinese what went wrong, with the
// database's own text after it.
struct DbError
{
    QString text;
};

// What the operator is shown for a database error: a Chinese sentence by the
// kind of failure (full disk, damaged or read-only file, busy...), then the
// database's own text on the next line.
QString dbErrorText(const QSqlError &e);

// A named query shared between windows (ADOQuery5 and friends): a model of
// its rows, fetched as they are shown, and a current row.
class SharedQuery : public PagedSqlModel
{
    Q_OBJECT
public:
    SharedQuery(const QString &name, QSqlDatabase db, QObject *parent = nullptr);

    QString name() const { return m_name; }
    // Runs a SELECT with bound values; throws DbError.
    void open(const QString &sql, const QVariantList &binds = {});
    // Runs the last statement again, keeping the current row where possible.
    void reopen();
    void close();
    // True when the query returned no rows ("at its end right after opening").
    bool isEmpty() const { return !hasRow(0); }
    QString sql() const { return m_sql; }
    QVariantList binds() const { return m_binds; }

    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    // A column of a row by name (the current row when row is -1).
    QVariant field(const QString &column, int row = -1) const;
    QString text(const QString &column, int row = -1) const;

signals:
    void reopened();
    void currentRowChanged(int row);

private:
    QString m_name;
    QString m_sql;
    QVariantList m_binds;
    int m_current = -1;
};

class TDM1 : public QObject
{
    Q_OBJECT
public:
    explicit TDM1(QObject *parent = nullptr);
    ~TDM1() override;

    // The program's database file: program folder + "database/database.db".
    static QString databasePath();

    // Opens ADOConnection1 on an existing database of this program. A missing,
    // empty or foreign file, and one that cannot be written, is refused
    // (nothing is ever created). A damaged file (quick check failed) is
    // opened but marked: damage() says what SQLite found, and the program
    // then only lets the administrator restore a backup.
    bool open(const QString &file, QString *error = nullptr);
    QString damage() const { return m_damage; }
    void close();
    bool isOpen() const;
    QSqlDatabase ADOConnection1() const;

    // Runs one statement with bound values; throws DbError on failure.
    QSqlQuery exec(const QString &sql, const QVariantList &binds = {}) const;
    // First column of the first row (null when there is no row).
    QVariant scalar(const QString &sql, const QVariantList &binds = {}) const;
    // Every row of a SELECT.
    QList<QSqlRecord> rows(const QString &sql, const QVariantList &binds = {}) const;
    // The first row of a SELECT, or an empty record.
    QSqlRecord firstRow(const QString &sql, const QVariantList &binds = {}) const;
    bool exists(const QString &sql, const QVariantList &binds = {}) const;

    // The save pattern: one write transaction around body; commit, or roll
    // back when body throws DbError. Returns false with the error text then.
    bool transaction(const std::function<void()> &body, QString *error = nullptr);
    bool inTransaction() const { return m_inTransaction; }

    // Named shared queries, created at first use.
    SharedQuery *query(const QString &name);

private:
    QString m_connection;
    QString m_damage;
    bool m_inTransaction = false;
    QHash<QString, SharedQuery *> m_queries;
};

extern TDM1 *DM1;

// Reads a yes/no column: any non-zero value is true, null is false.
bool isTrue(const QVariant &v);
