/*
 * Manages the program's SQLite databases through Qt and the SQLite library. It splits resource SQL
 * scripts into statements, creates the schema and seed rows, and opens named connections with a
 * busy wait set for each use. It also checks whether a file has the program's tables, columns and
 * administrator row, runs SQLite's quick check, and adds missing indexes. The schema script is
 * read and split once per process, and expectedColumns builds the reference table layout from it
 * in an in-memory database. The checks and index creation rely on both.
 */
#include "data/database.h"

#include "platform/sqlanswer.h"
#include "platform/sqlfunctions.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <atomic>
#include <sqlite3.h>

namespace Database {

const QStringList &tableNames()
{
    static const QStringList names = {
        QStringLiteral("会员卡信息"), QStringLiteral("卡类别"), QStringLiteral("自动变卡"),
        QStringLiteral("流水记录"), QStringLiteral("消费记录"), QStringLiteral("口头挂失记录"),
        QStringLiteral("挂失记录"), QStringLiteral("操作员"), QStringLiteral("礼品"),
        QStringLiteral("礼品入库记录"), QStringLiteral("礼品使用记录"), QStringLiteral("商品管理"),
        QStringLiteral("短信设置"), QStringLiteral("生日短信记录"), QStringLiteral("票尾")};
    return names;
}

// Splits on semicolons outside single or double quotes and drops -- comments up to the line end,
// leaving a newline in their place. Statements are trimmed, and empty ones are skipped. For
// example, "a;'b;c';--x\nd" gives "a", "'b;c'" and "d". A doubled quote inside a string closes and
// reopens it, so it also survives.
QStringList splitScript(const QString &script)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'-' && i + 1 < script.size() && script.at(i + 1) == u'-') {
            // Stops on the newline, which the loop's ++i then skips; the newline added below
            // stands in for it.
            while (i < script.size() && script.at(i) != u'\n')
                ++i;
            cur += u'\n';
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            if (!cur.trimmed().isEmpty())
                out << cur.trimmed();
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

static QString readScript(const QString &resource, QString *error)
{
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + resource;
        return QString();
    }
    return QString::fromUtf8(f.readAll());
}

// All statements run in one transaction. The first failure rolls back the earlier ones and returns
// the error followed by the failing statement.
static QString runStatements(QSqlDatabase db, const QStringList &statements)
{
    if (!db.transaction())
        return db.lastError().text();
    for (const QString &stmt : statements) {
        QSqlQuery q(db);
        if (!q.exec(stmt)) {
            const QString err = q.lastError().text() + QStringLiteral("\n") + stmt;
            db.rollback();
            return err;
        }
    }
    if (!db.commit())
        return db.lastError().text();
    return QString();
}

namespace {

// The schema script's statements, read and split once per run: opening a
// database runs its upgrades and checks its indexes from them.
QStringList schemaStatements(QString *error)
{
    // Initialised once in a thread-safe way, error included, so a failed read is never retried in
    // this process.
    static const QPair<QStringList, QString> schema = [] {
        QString e;
        const QString script = readScript(QStringLiteral(":/resources/schema.sql"), &e);
        return qMakePair(e.isEmpty() ? splitScript(script) : QStringList(), e);
    }();
    if (error)
        *error = schema.second;
    return schema.first;
}

// Column names of a table as SQLite reports them (empty: no such table);
// a read that fails sets error.
QStringList columnsOf(QSqlDatabase db, const QString &table, QSqlError *error = nullptr)
{
    QSqlQuery q(db);
    QStringList out;
    if (q.prepare(QStringLiteral("select name from pragma_table_info(?)"))) {
        q.addBindValue(table);
        if (q.exec())
            while (q.next())
                out << q.value(0).toString();
    }
    if (error && q.lastError().isValid())
        *error = q.lastError();
    return out;
}

// The tables and columns that the schema script makes, read from a database
// made from it in memory once.
const QHash<QString, QStringList> &expectedColumns()
{
    static QMutex lock;
    static QHash<QString, QStringList> columns;
    const QMutexLocker locked(&lock);
    // The result is cached only when it holds tables, so a failed build is tried again on the next
    // call.
    if (!columns.isEmpty())
        return columns;
    const QString name = QStringLiteral("schema-reference");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (db.open() && createSchema(db).isEmpty()) {
            QSqlQuery q(db);
            QStringList tables;
            // SQLite's own sqlite_ tables are left out.
            if (q.exec(QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite_%'")))
                while (q.next())
                    tables << q.value(0).toString();
            for (const QString &t : std::as_const(tables))
                columns.insert(t, columnsOf(db, t));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return columns;
}

bool containsName(const QStringList &names, const QString &name)
{
    // Column names are compared without regard to case.
    return names.contains(name, Qt::CaseInsensitive);
}

}  // namespace

// Corrupt and not-a-database answers count as damage and a lock as busy; every other answer counts
// as unreadable.
Finding::Kind kindOf(SqlAnswer answer)
{
    switch (answer) {
    case SqlAnswer::Corrupt:
    case SqlAnswer::NotADatabase:
        return Finding::Damaged;
    case SqlAnswer::Locked:
        return Finding::Busy;
    default:
        return Finding::Unreadable;
    }
}

Finding::Kind kindOf(int code) { return kindOf(sqlAnswerOf(code)); }
Finding::Kind kindOf(const QSqlError &e) { return kindOf(sqlAnswerOf(e)); }

static int g_busyTimeoutMs = 10000;
int busyTimeoutMs() { return g_busyTimeoutMs; }
void setBusyTimeoutMs(int ms) { g_busyTimeoutMs = ms; }

int waitMs(Use use)
{
    switch (use) {
    case Use::Start:
        // Another till's save takes a few milliseconds; a longer hold is
        // said at once with the busy box.
        return qMin(g_busyTimeoutMs, 300);
    case Use::Save:
    case Use::Count:  // a write of this program pauses it at once
    case Use::Sort:   // the window paints meanwhile
    case Use::Check:  // its window says that it waits, with 退出
    case Use::Copy:
        break;
    }
    return g_busyTimeoutMs;
}

QSqlDatabase open(const QString &name, const QString &file, Use use, bool readOnly, LockWait &wait, const char *vfs)
{
    // An existing connection of that name is reused without being opened again by Qt's lookup;
    // only a new name adds one.
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    QStringList options;
    if (readOnly)
        options << QStringLiteral("QSQLITE_OPEN_READONLY");
    if (vfs) {
        // The layer is named in the file's URI.
        options << QStringLiteral("QSQLITE_OPEN_URI");
        // The path is percent-encoded except for '/', so spaces, '?' or '#' in it cannot break the
        // URI. For example, "C:/a b.db" becomes "file:C%3A/a%20b.db?vfs=…".
        db.setDatabaseName(QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(file, "/"))
                           + QStringLiteral("?vfs=") + QString::fromLatin1(vfs));
    } else {
        db.setDatabaseName(file);
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
    // A failed open returns the closed connection, so the caller checks isOpen; the SQL functions
    // and the busy wait are added only after a successful open.
    if (!db.open())
        return db;
    SqlFunctions::install(db);
    // The wait length is set before it is installed on the handle.
    wait.setMs(waitMs(use));
    wait.install(SqlFunctions::handleOf(db));
    return db;
}

Connection::Connection(const QString &file, Use use, bool readOnly, const std::atomic_bool *stop) : m_wait(0, stop)
{
    // Each instance gets its own connection name, so connections made at the same time, even on
    // different threads, never share one.
    static std::atomic_int counter{0};
    m_name = QStringLiteral("connection-aside-%1").arg(++counter);
    m_opened = open(m_name, file, use, readOnly, m_wait).isOpen();
}

Connection::~Connection()
{
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Connection::db() const { return QSqlDatabase::database(m_name, false); }

sqlite3 *Connection::handle() const { return SqlFunctions::handleOf(db()); }

static Finding failedRead(const QSqlError &e)
{
    // Prefers the database's own message over Qt's combined text.
    return {kindOf(e), e.databaseText().isEmpty() ? e.text() : e.databaseText()};
}

Finding checkProgramDatabase(QSqlDatabase db)
{
    // An empty reference means the schema could not be built, so nothing can be compared.
    const QHash<QString, QStringList> &expected = expectedColumns();
    if (expected.isEmpty())
        return {Finding::NotOurs, QStringLiteral("无法读取数据库结构说明")};
    // The tables every database of the program has had; tables added later
    // come with the upgrade statements when the database is opened.
    for (const QString &table : tableNames()) {
        QSqlError error;
        const QStringList present = columnsOf(db, table, &error);
        if (error.isValid())
            return failedRead(error);
        if (present.isEmpty())
            return {Finding::NotOurs, QStringLiteral("缺少数据表“%1”").arg(table)};
        // Extra columns are allowed; only a column the schema makes and the table lacks fails the
        // check.
        for (const QString &column : expected.value(table))
            if (!containsName(present, column))
                return {Finding::NotOurs, QStringLiteral("数据表“%1”缺少字段“%2”").arg(table, column)};
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select 1 from 操作员 where 操作员=?"));
    q.addBindValue(AdministratorCode);
    if (!q.exec())
        return failedRead(q.lastError());
    // next() is false both when no row exists and when the read failed, so the error is checked
    // before reporting a missing administrator.
    if (!q.next()) {
        if (q.lastError().isValid())
            return failedRead(q.lastError());
        return {Finding::NotOurs, QStringLiteral("没有系统管理员（%1）的操作员记录").arg(AdministratorCode)};
    }
    return {};
}

Finding checkIntact(QSqlDatabase db)
{
    sqlite3 *handle = SqlFunctions::handleOf(db);
    if (!handle)
        return {Finding::Unreadable, QStringLiteral("数据库没有打开")};
    return checkIntact(handle);
}

Finding checkIntact(sqlite3 *db)
{
    auto failed = [db](int code) { return Finding{kindOf(code), QString::fromUtf8(sqlite3_errmsg(db))}; };
    sqlite3_stmt *q = nullptr;
    // The argument limits the check to at most five reported problems.
    const int prepared = sqlite3_prepare_v2(db, "PRAGMA quick_check(5)", -1, &q, nullptr);
    if (prepared != SQLITE_OK) {
        sqlite3_finalize(q);
        return failed(prepared);
    }
    QStringList problems;
    int rc;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW)
        problems << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)));
    Finding found;
    if (rc != SQLITE_DONE) {
        // A lock, an interruption or a read error part-way is no finding
        // about the file's content.
        found = failed(sqlite3_extended_errcode(db));
        if (found.kind != Finding::Damaged) {
            sqlite3_finalize(q);
            return found;
        }
        // A damage code during the step is kept as one more problem instead of ending the check.
        problems << found.text;
    }
    sqlite3_finalize(q);
    // A single "ok" row is SQLite's answer for a file that passed.
    if (problems == QStringList{QStringLiteral("ok")})
        return {};
    // A page the check could not get is reported among its findings with
    // SQLite's code: a read error of the disk is no finding about the
    // content either.
    static const QRegularExpression pageError(QStringLiteral("unable to get the page\\. error code=(\\d+)"));
    for (const QString &problem : std::as_const(problems))
        if (const QRegularExpressionMatch m = pageError.match(problem); m.hasMatch())
            if (const Finding::Kind kind = kindOf(m.captured(1).toInt()); kind != Finding::Damaged)
                return {kind, problems.join(u'\n')};
    // Finishing with no rows and no error is still reported as damage, with its own text.
    return {Finding::Damaged, problems.isEmpty() ? QStringLiteral("quick_check gave no result") : problems.join(u'\n')};
}

QString createSchema(QSqlDatabase db)
{
    QString error;
    const QStringList statements = schemaStatements(&error);
    return error.isEmpty() ? runStatements(db, statements) : error;
}

// Only CREATE … IF NOT EXISTS statements, which can be run again on an existing database without
// error. simplified() collapses line breaks, so a clause split over lines still matches.
QStringList upgradeStatements()
{
    QStringList out;
    for (const QString &stmt : schemaStatements(nullptr)) {
        const QString simplified = stmt.simplified();
        if (simplified.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive)
            && simplified.contains(QLatin1String(" IF NOT EXISTS "), Qt::CaseInsensitive))
            out << stmt;
    }
    return out;
}

QString addMissingIndexes(QSqlDatabase db)
{
    QString error;
    const QStringList schema = schemaStatements(&error);
    if (!error.isEmpty())
        return error;
    // Group 1 holds an existing IF NOT EXISTS clause and group 2 the index name, which is compared
    // with the names in sqlite_master.
    static const QRegularExpression createIndex(
        QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+(IF\\s+NOT\\s+EXISTS\\s+)?(\\S+)\\s"),
        QRegularExpression::CaseInsensitiveOption);
    QSet<QString> present;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select name from sqlite_master where type='index'")))
            return q.lastError().text();
        while (q.next())
            present.insert(q.value(0).toString());
    }
    // Only what is missing: a database that has every index is not written
    // to (another copy of the program may be working in it).
    QStringList statements;
    for (const QString &stmt : schema) {
        const QRegularExpressionMatch m = createIndex.match(stmt);
        if (!m.hasMatch())
            continue;
        if (!present.contains(m.captured(2)))
            statements << (m.capturedLength(1) > 0 ? stmt
                                                   : stmt.left(m.capturedStart(2)) + QStringLiteral("IF NOT EXISTS ") +
                                                         stmt.mid(m.capturedStart(2)));
    }
    // Indexes that earlier versions made and newer ones replace: they only
    // cost space and time at every write.
    static const QStringList replaced = {QStringLiteral("流水记录_会员卡号"), QStringLiteral("流水记录_日期"),
                                         QStringLiteral("流水记录_日期_会员卡号"),
                                         QStringLiteral("消费记录_会员卡号"), QStringLiteral("消费记录_日期"),
                                         QStringLiteral("消费记录_日期_会员卡号")};
    // Drops are added only for indexes found, so a database without them gets no write.
    for (const QString &name : replaced)
        if (present.contains(name))
            statements << QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(name);
    // One at a time: an index that cannot be made does not keep the others out.
    QStringList errors;
    for (const QString &stmt : std::as_const(statements)) {
        const QString e = runStatements(db, {stmt});
        if (!e.isEmpty())
            errors << e;
    }
    // All errors are joined with newlines; an empty result means every statement succeeded or
    // there was nothing to do.
    return errors.join(QLatin1Char('\n'));
}

QStringList seedStatements()
{
    QString error;
    QString script = readScript(QStringLiteral(":/resources/seed.sql"), &error);
    // The @ADMIN@ placeholder becomes the administrator code before splitting.
    script.replace(QStringLiteral("@ADMIN@"), AdministratorCode);
    return splitScript(script);
}

QString insertSeedRows(QSqlDatabase db)
{
    const QStringList statements = seedStatements();
    // A script that cannot be read splits into nothing, which is reported as this error.
    if (statements.isEmpty())
        return QStringLiteral("cannot read :/resources/seed.sql");
    return runStatements(db, statements);
}

}  // namespace Database
