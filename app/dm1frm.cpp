/*
 * Holds the program's connection to the shop's SQLite database and the query helpers the windows
 * use. TDM1 opens a file only after checking that it is an SQLite file holding every table of
 * Database::tableNames. It then registers the PINYIN collation and runs the schema's upgrade
 * statements, and its helpers all go through run, which throws DbError. SharedQuery is a fully
 * loaded query model with a current row, handed out by name and shared by all who ask for that
 * name. TDM1::close deletes these models together with the connection.
 */
#include "app/dm1frm.h"

#include "app/database.h"
#include "platform/pinyinorder.h"
#include "platform/programfolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

TDM1 *DM1 = nullptr;

// Null is false; a value that reads as a number is true when nonzero; other text is true only as
// "true" or "yes", in any case and with spaces around it. Examples: "0" is false, "2.5" is true, "
// Yes " is true, "y" is false.
bool isTrue(const QVariant &v)
{
    if (v.isNull())
        return false;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok)
        return d != 0;
    const QString s = v.toString().trimmed().toLower();
    return s == QLatin1String("true") || s == QLatin1String("yes");
}

// ---------------------------------------------------------------- SharedQuery

SharedQuery::SharedQuery(const QString &name, QSqlDatabase db, QObject *parent)
    : QSqlQueryModel(parent), m_name(name), m_db(db)
{
}

// Prepares, binds and runs one statement; throws DbError.
static QSqlQuery run(QSqlDatabase db, const QString &sql, const QVariantList &binds, bool forwardOnly)
{
    QSqlQuery q(db);
    q.setForwardOnly(forwardOnly);
    if (!q.prepare(sql))
        throw DbError{q.lastError().text()};
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec())
        throw DbError{q.lastError().text()};
    return q;
}

void SharedQuery::open(const QString &sql, const QVariantList &binds)
{
    // The statement runs first, so a failure throws before the model or the remembered statement
    // change, and the old rows stay.
    QSqlQuery q = run(m_db, sql, binds, false);
    m_sql = sql;
    m_binds = binds;
    // One reset for the whole load: views rebuild once, not once for every
    // batch of fetched rows.
    beginResetModel();
    setQuery(std::move(q));
    {
        const QSignalBlocker quiet(this);
        // Blocked signals keep the per-batch row notices from reaching views; the outer reset
        // tells them once.
        while (canFetchMore())
            fetchMore();
    }
    endResetModel();
    if (lastError().isValid())
        throw DbError{lastError().text()};
    m_current = rowCount() > 0 ? 0 : -1;
    emit reopened();
    emit currentRowChanged(m_current);
}

void SharedQuery::reopen()
{
    // Keeps the position, not the record. After reloading, the same index points at whatever row
    // now sits there; an index past the new end leaves the first row current.
    const int keep = m_current;
    if (m_sql.isEmpty())
        return;
    open(m_sql, m_binds);
    if (keep >= 0 && keep < rowCount())
        setCurrentRow(keep);
}

void SharedQuery::close()
{
    clear();
    m_current = -1;
    emit reopened();
    emit currentRowChanged(-1);
}

void SharedQuery::setCurrentRow(int row)
{
    // Any row outside -1 .. rowCount-1 becomes the first row, or -1 when there are no rows; with 3
    // rows, 7 gives 0. -1 itself is kept and means no current row.
    if (row < -1 || row >= rowCount())
        row = rowCount() > 0 ? 0 : -1;
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

QVariant SharedQuery::field(const QString &column, int row) const
{
    // A negative row means the current row; a row out of range gives a null QVariant, not an
    // error.
    if (row < 0)
        row = m_current;
    if (row < 0 || row >= rowCount())
        return QVariant();
    return record(row).value(column);
}

QString SharedQuery::text(const QString &column, int row) const
{
    return field(column, row).toString();
}

// ---------------------------------------------------------------------- TDM1

static int pinyinCollation(void *, int la, const void *a, int lb, const void *b)
{
    // SQLite passes UTF-8 bytes with their lengths and no terminator, so the lengths bound the
    // decoding.
    const QString sa = QString::fromUtf8(static_cast<const char *>(a), la);
    const QString sb = QString::fromUtf8(static_cast<const char *>(b), lb);
    return PinyinOrder::compare(sa, sb);
}

TDM1::TDM1(QObject *parent)
    : QObject(parent)
{
    // Each TDM1 gets a Qt connection name of its own (the first is ADOConnection1-1), so two
    // instances do not share or remove each other's connection.
    static int counter = 0;
    m_connection = QStringLiteral("ADOConnection1-%1").arg(++counter);
}

TDM1::~TDM1()
{
    close();
    if (DM1 == this)
        DM1 = nullptr;
}

QString TDM1::databasePath() { return ProgramFolder::file(QStringLiteral("database/database.db")); }

bool TDM1::open(const QString &file, QString *error)
{
    close();
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // QSQLITE would create a missing file: look first.
    QFileInfo info(file);
    if (!info.exists() || !info.isFile())
        return fail(QStringLiteral("数据库文件不存在：") + file);
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("无法读取数据库文件：") + file);
        // The first 16 bytes must be SQLite's file header, so a file of another kind is refused
        // before the driver opens it.
        if (f.read(16) != QByteArray("SQLite format 3\0", 16))
            return fail(QStringLiteral("不是本系统的数据库文件：") + file);
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(file);
        // Waits up to 10 s for another connection's lock before a statement fails as busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            const QString why = db.lastError().text();
            close();
            return fail(why);
        }
        const QVariant handle = db.driver()->handle();
        // The collation is registered only when the driver hands out a raw sqlite3 handle.
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
            sqlite3 *h = *static_cast<sqlite3 *const *>(handle.data());
            if (h)
                sqlite3_create_collation_v2(h, "PINYIN", SQLITE_UTF8, nullptr, pinyinCollation, nullptr);
        }
    }
    try {
        for (const QString &t : Database::tableNames()) {
            if (!exists(QStringLiteral("select 1 from sqlite_master where type='table' and name=?"), {t})) {
                close();
                return fail(QStringLiteral("不是本系统的数据库文件：") + file);
            }
        }
    } catch (const DbError &e) {
        close();
        return fail(e.text);
    }
    // Tables added since the shop's database was made. A file that cannot
    // take them (read only) still opens; what needs them reports the error.
    for (const QString &stmt : Database::upgradeStatements())
        QSqlQuery(ADOConnection1()).exec(stmt);
    return true;
}

void TDM1::close()
{
    qDeleteAll(m_queries);
    m_queries.clear();
    // Shared queries go before the connection. The local handle is dropped in its own scope before
    // removeDatabase, because Qt warns when a connection is removed while a handle to it still
    // exists.
    if (QSqlDatabase::contains(m_connection)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_inTransaction = false;
}

bool TDM1::isOpen() const
{
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

QSqlDatabase TDM1::ADOConnection1() const { return QSqlDatabase::database(m_connection, false); }

QSqlQuery TDM1::exec(const QString &sql, const QVariantList &binds) const
{
    return run(ADOConnection1(), sql, binds, true);
}

QVariant TDM1::scalar(const QString &sql, const QVariantList &binds) const
{
    QSqlQuery q = exec(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

QList<QSqlRecord> TDM1::rows(const QString &sql, const QVariantList &binds) const
{
    QSqlQuery q = exec(sql, binds);
    QList<QSqlRecord> out;
    while (q.next())
        out.append(q.record());
    if (q.lastError().isValid())
        throw DbError{q.lastError().text()};
    return out;
}

QSqlRecord TDM1::firstRow(const QString &sql, const QVariantList &binds) const
{
    QSqlQuery q = exec(sql, binds);
    return q.next() ? q.record() : QSqlRecord();
}

bool TDM1::exists(const QString &sql, const QVariantList &binds) const
{
    QSqlQuery q = exec(sql, binds);
    return q.next();
}

bool TDM1::transaction(const std::function<void()> &body, QString *error)
{
    try {
        // IMMEDIATE takes SQLite's write lock at once, so a database held by another writer fails
        // here, after the busy timeout and before body runs.
        exec(QStringLiteral("BEGIN IMMEDIATE"));
    } catch (const DbError &e) {
        if (error)
            *error = e.text;
        return false;
    }
    m_inTransaction = true;
    try {
        body();
        exec(QStringLiteral("COMMIT"));
        m_inTransaction = false;
        return true;
    } catch (const DbError &e) {
        // A failed COMMIT also lands here and is rolled back; a failing ROLLBACK is ignored so
        // that error keeps the first reason.
        try {
            exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError &) {
        }
        m_inTransaction = false;
        if (error)
            *error = e.text;
        return false;
    } catch (...) {
        // Nothing half-written, whatever went wrong.
        try {
            exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError &) {
        }
        m_inTransaction = false;
        throw;
    }
}

SharedQuery *TDM1::query(const QString &name)
{
    // One model per name: every caller with that name shares its rows and current row. close
    // deletes them all, and the next call makes a fresh one on the current connection.
    auto it = m_queries.find(name);
    if (it != m_queries.end())
        return it.value();
    auto *q = new SharedQuery(name, ADOConnection1(), this);
    m_queries.insert(name, q);
    return q;
}
