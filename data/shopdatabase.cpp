#include "data/shopdatabase.h"

#include "data/database.h"
#include "platform/filerights.h"
#include "platform/sqlanswer.h"
#include "platform/sqlfunctions.h"
#include "platform/sqlstatement.h"
#include "platform/programfolder.h"

#include <QFile>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlResult>
#include <QThread>
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

ShopDatabase *shopDb = nullptr;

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

QString dbErrorText(const QSqlError &e)
{
    const SqlAnswer answer = sqlAnswerOf(e);
    // The file put aside or replaced under this copy: SQLite refuses its
    // writes as read-only ("database moved"), or a read fails. The cause is
    // the replacement, not the file's rights or a damage.
    if (shopDb
        && (answer == SqlAnswer::ReadOnly || answer == SqlAnswer::Moved || answer == SqlAnswer::InputOutput
            || answer == SqlAnswer::Corrupt || answer == SqlAnswer::NotADatabase || answer == SqlAnswer::CannotOpen)
        && shopDb->fileReplaced()) {
        shopDb->reportFileReplaced();
        return FileReplacedText;
    }
    QString what;
    switch (answer) {
    case SqlAnswer::Locked:
        what = QStringLiteral("数据库正被其他程序使用，请稍后再试。");
        break;
    case SqlAnswer::ReadOnly:
    case SqlAnswer::Moved:
        what = QStringLiteral("数据库文件是只读的，数据无法保存。");
        break;
    case SqlAnswer::InputOutput:
        what = QStringLiteral("读写数据库文件时出错。");
        break;
    case SqlAnswer::Corrupt:
    case SqlAnswer::NotADatabase:
        what = QStringLiteral("数据库文件已损坏！请用系统管理员登录，通过“数据恢复”恢复备份。");
        break;
    case SqlAnswer::Full:
        what = QStringLiteral("磁盘空间已满，数据无法保存。");
        break;
    case SqlAnswer::NoRight:
        what = QStringLiteral("没有读写数据库文件的权限。");
        break;
    case SqlAnswer::CannotOpen:
        what = QStringLiteral("无法打开数据库文件。");
        break;
    case SqlAnswer::Constraint:
        what = QStringLiteral("数据不符合数据库的规则，没有保存。");
        break;
    case SqlAnswer::Fine:
    case SqlAnswer::Other:
        what = QStringLiteral("数据库操作失败。");
    }
    const QString own = e.databaseText().isEmpty() ? e.driverText() : e.databaseText();
    return own.isEmpty() ? what : what + QLatin1Char('\n') + own;
}

// ---------------------------------------------------------------- SharedQuery

SharedQuery::SharedQuery(const QString &name, QSqlDatabase db, QObject *parent)
    : PagedSqlModel(db, parent), m_name(name)
{
}

void SharedQuery::open(const QString &sql, const QVariantList &binds)
{
    QString error;
    if (!openSql(sql, binds, &error)) {
        // A failed statement leaves the list empty.
        m_current = -1;
        emit reopened();
        emit currentRowChanged(-1);
        throw DbError{error};
    }
    m_sql = sql;
    m_binds = binds;
    m_current = hasRow(0) ? 0 : -1;
    emit reopened();
    emit currentRowChanged(m_current);
}

void SharedQuery::reopen()
{
    const int keep = m_current;
    if (m_sql.isEmpty())
        return;
    open(m_sql, m_binds);
    if (hasRow(keep))
        setCurrentRow(keep);
}

void SharedQuery::close()
{
    clearRows();
    m_current = -1;
    emit reopened();
    emit currentRowChanged(-1);
}

void SharedQuery::setCurrentRow(int row)
{
    if (row < -1 || (row >= 0 && !hasRow(row)))
        row = hasRow(0) ? 0 : -1;
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

QVariant SharedQuery::field(const QString &column, int row) const
{
    if (row < 0)
        row = m_current;
    if (!hasRow(row))
        return QVariant();
    return record(row).value(column);
}

QString SharedQuery::text(const QString &column, int row) const
{
    return field(column, row).toString();
}

bool SharedQuery::mayRead(QString *error) const
{
    const auto *db = qobject_cast<const ShopDatabase *>(parent());
    return !db || db->fileStillThere(error);
}

// ---------------------------------------------------------------------- ShopDatabase

ShopDatabase::ShopDatabase(QObject *parent)
    : QObject(parent)
{
    static int counter = 0;
    m_connection = QStringLiteral("connection-%1").arg(++counter);
    PagedSqlModel::setErrorText(dbErrorText);
    PagedSqlModel::setOpenAside([](const QString &name, const QString &file, PagedSqlModel::Aside use, LockWait &wait) {
        return Database::open(name, file, use == PagedSqlModel::Aside::Sort ? Database::Use::Sort : Database::Use::Count,
                              true, wait);
    });
}

ShopDatabase::~ShopDatabase()
{
    close();
    if (shopDb == this)
        shopDb = nullptr;
}

QString ShopDatabase::databasePath() { return ProgramFolder::file(QStringLiteral("database/database.db")); }

// Whether the folder at path may be written by this process (its effective
// user, as the file system judges it).
static bool writableFolder(const QString &path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

// Why the open database db is not fit for use (fine: it is). With
// wholeFile, SQLite's check of every page runs first and damage it finds
// only marks the file (damage); otherwise that check is the caller's.
static Database::Finding checkOpened(QSqlDatabase db, const QString &file, bool wholeFile, QString *damage)
{
    using Database::Finding;
    // An empty file or one whose first page is overwritten: the shop's file
    // damaged, since the program never puts anything else there. Read
    // through the connection: a descriptor of the file opened and closed
    // beside SQLite's own would drop every lock this process holds on it.
    QSqlQuery pages(db);
    if (!pages.exec(QStringLiteral("PRAGMA page_count")) || !pages.next() || pages.value(0).toLongLong() == 0) {
        const Finding::Kind kind = pages.lastError().isValid() ? Database::kindOf(pages.lastError()) : Finding::Damaged;
        if (kind != Finding::Damaged)
            return {kind, pages.lastError().databaseText()};
        return {Finding::Damaged, QStringLiteral("数据库文件已损坏（文件头不是数据库文件头）：") + file};
    }
    pages.finish();
    if (wholeFile) {
        // A damaged file stays open untouched, only for restoring a backup over it.
        const Finding intact = Database::checkIntact(db);
        if (intact.kind == Finding::Damaged) {
            *damage = intact.text;
            return {};
        }
        if (!intact.fine())
            return intact;
    }
    Finding ours = Database::checkProgramDatabase(db);
    if (ours.kind == Finding::NotOurs)
        ours.text = QStringLiteral("不是本系统的数据库文件：") + file + QLatin1Char('\n') + ours.text;
    if (!ours.fine())
        return ours;
    // A read-only file or folder shows now, not at the first save: a write
    // that is rolled back (it needs the journal beside the file). Another
    // copy of the program in the middle of a save is no reason to refuse.
    QSqlQuery probe(db);
    QSqlError why;
    if (probe.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        const int version = probe.exec(QStringLiteral("PRAGMA user_version")) && probe.next() ? probe.value(0).toInt() : 0;
        if (!probe.exec(QStringLiteral("PRAGMA user_version=%1").arg(version)))
            why = probe.lastError();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    } else if (sqlAnswerOf(probe.lastError()) != SqlAnswer::Locked) {
        why = probe.lastError();
    }
    if (!why.isValid())
        return {};
    if (Database::kindOf(why) == Finding::Damaged)
        return {Finding::Damaged, why.databaseText()};
    // The journal is made beside the file: a folder that cannot be written
    // is the folder's fault, not the file's.
    const QString folder = QFileInfo(file).absolutePath();
    if (!writableFolder(folder))
        return {Finding::NotOurs, QStringLiteral("数据库文件夹无法写入：") + QDir::toNativeSeparators(folder)
                                      + QStringLiteral("\n文件夹是只读的，数据无法保存。\n") + why.databaseText()};
    return {Finding::NotOurs, QStringLiteral("数据库文件无法写入：") + file + QLatin1Char('\n') + dbErrorText(why)};
}

bool ShopDatabase::open(const QString &file, QString *error, bool wholeFileCheck, Database::Use opening)
{
    close();
    m_damage.clear();
    m_problem = Database::Finding::Fine;
    auto fail = [this, error](const QString &why, Database::Finding::Kind kind = Database::Finding::NotOurs) {
        close();
        m_problem = kind;
        if (error)
            *error = why;
        return false;
    };
    // A file this user may not read (its rights, its owner, a folder on the
    // way) is said as that: no wait and no retry makes it readable.
    if (const QString why = FileRights::whyNotReadable(file, QStringLiteral("数据库文件")); !why.isEmpty())
        return fail(why, Database::Finding::Unreadable);
    // QSQLITE would create a missing file: look first.
    QFileInfo info(file);
    if (!info.exists() || !info.isFile())
        return fail(QStringLiteral("数据库文件不存在：") + file);
    m_wait.setMs(Database::waitMs(opening));
    if (const Database::Finding held = holdFile(file); !held.fine())
        return fail(held.text, held.kind);
    Database::Finding why;
    {
        QSqlDatabase db = Database::open(m_connection, file, opening, false, m_wait);
        if (db.isOpen())
            why = checkOpened(db, file, wholeFileCheck, &m_damage);
        else
            why = {Database::kindOf(db.lastError()), dbErrorText(db.lastError())};
    }
    if (!why.fine())
        return fail(why.text, why.kind);
    // From here on another till's save is waited for as every save waits.
    m_wait.setMs(Database::waitMs(Database::Use::Save));
    if (wholeFileCheck)
        finishOpening();
    return true;
}

void ShopDatabase::setDamage(const QString &damage) { m_damage = damage; }

void ShopDatabase::finishOpening()
{
    // Tables and indexes added since the shop's database was made; a damaged
    // file is not written to. Without them (a read-only file) the program
    // still works; what needs a new table reports the error itself.
    if (!m_damage.isEmpty() || !isOpen())
        return;
    // Writes like every other: the lists' counts stop meanwhile.
    const PagedSqlModel::CountPause pause(connection().databaseName());
    for (const QString &stmt : Database::upgradeStatements())
        QSqlQuery(connection()).exec(stmt);
    Database::addMissingIndexes(connection());
}

void ShopDatabase::releaseFile()
{
    // Kept statements and the lists' results hold the file; Qt's driver
    // ends the lists' results when the connection closes.
    m_kept.clear();
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::database(m_connection, false).close();
    m_openLock.release();
}

bool ShopDatabase::reopenFile(QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const QString file = db.databaseName();
    if (db.isValid() && !db.isOpen()) {
        if (const Database::Finding held = holdFile(file); !held.fine()) {
            if (error)
                *error = held.text;
            return false;
        }
    }
    if (!db.isValid() || (!db.isOpen() && !Database::open(m_connection, file, Database::Use::Save, false, m_wait).isOpen())) {
        if (error)
            *error = dbErrorText(db.lastError());
        return false;
    }
    m_damage.clear();
    const Database::Finding why = checkOpened(db, file, true, &m_damage);
    if (!why.fine()) {
        if (error)
            *error = why.text;
        return false;
    }
    finishOpening();
    return true;
}

void ShopDatabase::close()
{
    qDeleteAll(m_queries);
    m_queries.clear();
    m_kept.clear();
    if (QSqlDatabase::contains(m_connection)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_inTransaction = false;
    m_openLock.release();
    m_fileDevice = m_fileInode = 0;
}

QString ShopDatabase::openLockPath(const QString &databaseFile)
{
    // Hidden, and never taken for a copy left behind (see Backup::removeLeftovers).
    const QFileInfo info(databaseFile);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral("-lock");
}

Database::Finding ShopDatabase::holdFile(const QString &file)
{
    // The lock file gets the database's group and rights, so every account
    // that may use the database takes part in the lock too.
    const QString lockFile = openLockPath(file);
    QElapsedTimer waited;
    waited.start();
    while (!m_openLock.lock(lockFile, FileLock::Shared, file)) {
        // No lock file, and none can be made (a folder this account may not
        // write): nor can the journal of a save, and the opening refuses
        // the file as one that cannot be written.
        if (!m_openLock.busy() && (m_openLock.error() == ENOENT || m_openLock.error() == EROFS))
            break;
        if (!m_openLock.busy()) {
            // Running without the lock, this copy would not hold off a
            // replacement of the file under it: said, as any file this
            // user may not read.
            const QString why = FileRights::whyNotReadable(lockFile, QStringLiteral("锁文件"));
            return {Database::Finding::Unreadable,
                    why.isEmpty() ? QStringLiteral("无法打开锁文件：") + QDir::toNativeSeparators(lockFile)
                                        + QLatin1Char('\n') + QString::fromLocal8Bit(std::strerror(m_openLock.error()))
                                  : why};
        }
        // A replacement holds it only for its renames.
        if (waited.elapsed() > m_wait.ms())
            return {Database::Finding::Busy, QStringLiteral("数据库正在被另一台收银机恢复，请稍后再试。\n") + file};
        QThread::msleep(20);
    }
    // The file the connection opens now, under the lock.
    const QByteArray name = QFile::encodeName(file);
    struct stat st{};
    m_fileDevice = m_fileInode = 0;
    m_filePath = name;
    if (::stat(name.constData(), &st) == 0) {
        m_fileDevice = quint64(st.st_dev);
        m_fileInode = quint64(st.st_ino);
    }
    m_replacedReported = false;
    return {};
}

bool ShopDatabase::fileReplaced() const
{
    // Also asked from the lists' count threads: only the members noted at
    // the opening are read.
    if (m_fileInode == 0)
        return false;
    struct stat st{};
    if (::stat(m_filePath.constData(), &st) != 0)
        return true;
    return quint64(st.st_dev) != m_fileDevice || quint64(st.st_ino) != m_fileInode;
}

bool ShopDatabase::fileStillThere(QString *error) const
{
    if (!fileReplaced())
        return true;
    const_cast<ShopDatabase *>(this)->reportFileReplaced();
    if (error)
        *error = FileReplacedText;
    return false;
}

void ShopDatabase::reportFileReplaced()
{
    if (m_replacedReported.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_fileReplacedHandler)
                m_fileReplacedHandler();
        },
        Qt::QueuedConnection);
}

bool ShopDatabase::isOpen() const
{
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

QSqlDatabase ShopDatabase::connection() const { return QSqlDatabase::database(m_connection, false); }

QSqlRecord ShopDatabase::tableColumns(const QString &table) const
{
    // Prepared, never run: preparing needs only the schema already read.
    QString name = table;
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    SqlStatement q(connection(), QStringLiteral("select * from \"%1\"").arg(name));
    return q.isValid() ? q.fields() : QSqlRecord();
}

// Held while one statement runs: a statement that writes and commits by
// itself (a save's transaction holds one pause for all its statements, see
// transaction()) stops the lists' counts on other connections until SQLite
// has finished it: its last step, or its reset, commits. A count's read lock
// would make the write wait for the whole count.
class ShopDatabase::WritePause
{
public:
    WritePause(const ShopDatabase &db, bool writes)
    {
        if (!writes || db.m_inTransaction)
            return;
        const QSqlDatabase connection = db.connection();
        sqlite3 *handle = SqlFunctions::handleOf(connection);
        if (!handle || sqlite3_get_autocommit(handle))
            m_pause.emplace(connection.databaseName());
    }

private:
    std::optional<PagedSqlModel::CountPause> m_pause;
};

// Whether q's prepared statement may change the database (one whose kind
// cannot be told is taken as a write). A BEGIN takes the write lock but
// writes nothing: the transaction it starts holds the pause (transaction()).
static bool writes(const QSqlQuery &q)
{
    if (q.lastQuery().trimmed().startsWith(QLatin1String("BEGIN"), Qt::CaseInsensitive))
        return false;
    const QVariant handle = q.result() ? q.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return true;
    sqlite3_stmt *statement = *static_cast<sqlite3_stmt *const *>(handle.data());
    return !statement || !sqlite3_stmt_readonly(statement);
}

QSqlQuery ShopDatabase::exec(const QString &sql, const QVariantList &binds) const
{
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError{dbErrorText(q.lastError())};
    for (const QVariant &b : binds)
        q.addBindValue(b);
    // Inside a save its BEGIN has asked already.
    if (QString replaced; !m_inTransaction && !fileStillThere(&replaced))
        throw DbError{replaced};
    const bool writing = writes(q);
    // A write that gives rows back (RETURNING) is finished here, under the
    // pause: SQLite commits it only at its last step, and an error there (a
    // busy file, a full disk) is the write's. The caller reads the rows kept.
    q.setForwardOnly(!writing);
    const WritePause pause(*this, writing);
    if (!q.exec())
        throw DbError{dbErrorText(q.lastError())};
    if (writing && q.isSelect()) {
        q.last();
        if (q.lastError().isValid())
            throw DbError{dbErrorText(q.lastError())};
        q.seek(QSql::BeforeFirstRow);
    }
    return q;
}

std::shared_ptr<SqlStatement> ShopDatabase::runKept(const QString &sql, const QVariantList &binds) const
{
    auto it = m_kept.find(sql);
    if (it == m_kept.end()) {
        // The texts are the program's own, but some carry a chosen column
        // or table: keep the number of statements bounded.
        if (m_kept.size() >= 200)
            m_kept.clear();
        auto prepared = std::make_shared<SqlStatement>(connection(), sql);
        if (!prepared->isValid())
            throw DbError{dbErrorText(prepared->lastError())};
        it = m_kept.insert(sql, prepared);
    }
    // Held by the caller: a statement run meanwhile may clear the others.
    std::shared_ptr<SqlStatement> statement = *it;
    if (!statement->bind(binds))
        throw DbError{dbErrorText(statement->lastError())};
    return statement;
}

// Steps q to its next row; throws DbError when the step fails (which has
// ended the run).
static bool nextRow(SqlStatement &q)
{
    if (q.next())
        return true;
    if (q.lastError().isValid())
        throw DbError{dbErrorText(q.lastError())};
    return false;
}

template <typename Read>
auto ShopDatabase::readKept(const QString &sql, const QVariantList &binds, Read read) const
{
    if (QString replaced; !m_inTransaction && !fileStillThere(&replaced))
        throw DbError{replaced};
    const auto q = runKept(sql, binds);
    const bool writing = !q->isReadOnly();
    const WritePause pause(*this, writing);
    auto result = read(*q);
    // A write read only in part (RETURNING) commits at its last step: run
    // to it here, under the pause, so that its failure is seen.
    while (writing && q->isRunning() && nextRow(*q)) {
    }
    q->finish();
    return result;
}

QVariant ShopDatabase::scalar(const QString &sql, const QVariantList &binds) const
{
    return readKept(sql, binds, [](SqlStatement &q) { return nextRow(q) ? q.value(0) : QVariant(); });
}

QList<QSqlRecord> ShopDatabase::rows(const QString &sql, const QVariantList &binds) const
{
    return readKept(sql, binds, [](SqlStatement &q) {
        QList<QSqlRecord> out;
        while (nextRow(q))
            out.append(q.record());
        return out;
    });
}

QSqlRecord ShopDatabase::firstRow(const QString &sql, const QVariantList &binds) const
{
    return readKept(sql, binds, [](SqlStatement &q) { return nextRow(q) ? q.record() : QSqlRecord(); });
}

bool ShopDatabase::exists(const QString &sql, const QVariantList &binds) const
{
    return readKept(sql, binds, [](SqlStatement &q) { return nextRow(q); });
}

bool ShopDatabase::tryWithShortWait(int waitMs, const std::function<void()> &body, QString *busyText) const
{
    // Only this call's waits are shortened: the connection's own wait, that
    // of a save, stays as it is.
    const LockWait::AtMost shortWait(waitMs);
    try {
        body();
        return true;
    } catch (const DbError &e) {
        sqlite3 *handle = SqlFunctions::handleOf(connection());
        if (!handle || sqlAnswerOf(sqlite3_extended_errcode(handle)) != SqlAnswer::Locked)
            throw;
        if (busyText)
            *busyText = e.text;
        return false;
    }
}

bool ShopDatabase::transaction(const std::function<void()> &body, QString *error)
{
    // The lists' counts on other connections hold a read lock that the
    // commit would wait for: they stop now and start again afterwards.
    const PagedSqlModel::CountPause pause(connection().databaseName());
    try {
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

SharedQuery *ShopDatabase::query(const QString &name)
{
    auto it = m_queries.find(name);
    if (it != m_queries.end())
        return it.value();
    auto *q = new SharedQuery(name, connection(), this);
    // What tells one row of a list from another, for a title sort's order.
    static const QHash<QString, QStringList> rowKeys = {
        {QStringLiteral("memberList"), {QStringLiteral("会员卡号")}},
        {QStringLiteral("ledgerHistory"), {QStringLiteral("编号")}},
        {QStringLiteral("consumptionHistory"), {QStringLiteral("rowid")}},
    };
    q->setRowKey(rowKeys.value(name));
    m_queries.insert(name, q);
    return q;
}
