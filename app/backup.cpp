#include "app/backup.h"

#include "data/database.h"
#include "data/shopdatabase.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/sqlfunctions.h"
#include "platform/textutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace Backup {
namespace {

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// What a file operation's failure means to the operator (the Chinese cause
// first), the file, and the system's own text.
QString fileError(int err, const QString &file)
{
    QString cause;
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        cause = QStringLiteral("磁盘空间已满，数据无法保存。");
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        cause = QStringLiteral("没有写入的权限：文件或文件夹是只读的。");
        break;
    case ENOENT:
        cause = QStringLiteral("文件或文件夹不存在。");
        break;
    default:
        cause = QStringLiteral("读写文件时出错。");
    }
    return cause + QLatin1Char('\n') + QDir::toNativeSeparators(file) + QLatin1Char('\n')
           + QString::fromLocal8Bit(std::strerror(err));
}

// Flushes a file (or a folder's entries) to the disk.
void syncPath(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// An empty file beside target that a copy is written into before it takes
// target's place; removed again unless handed over.
std::unique_ptr<QTemporaryFile> tempBeside(const QString &target, QString *error)
{
    const QFileInfo info(target);
    auto tmp = std::make_unique<QTemporaryFile>(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                                + QStringLiteral(".XXXXXX"));
    if (!tmp->open()) {
        fail(error, QStringLiteral("无法在文件夹中写入文件：") + QDir::toNativeSeparators(info.absolutePath())
                        + QLatin1Char('\n') + tmp->errorString());
        return nullptr;
    }
    tmp->close();
    return tmp;
}

// Makes the finished copy target in one step: readers see the old file or
// the complete new one, never a part.
bool putInPlace(QTemporaryFile &tmp, const QString &target, QString *error)
{
    syncPath(tmp.fileName());
    if (std::rename(QFile::encodeName(tmp.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(error, fileError(errno, target));
    tmp.setAutoRemove(false);
    syncPath(QFileInfo(target).absolutePath());
    return true;
}

// VACUUM INTO the empty temporary file: SQLite writes a consistent copy of
// the database as it stands at this moment.
bool vacuumInto(QSqlDatabase db, const QString &file, QString *error)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("VACUUM INTO ?")))
        return fail(error, dbErrorText(q.lastError()));
    q.addBindValue(file);
    if (!q.exec())
        return fail(error, dbErrorText(q.lastError()));
    return true;
}

// Runs statements in one write transaction on shopDb.
bool inTransaction(const std::function<void()> &body, QString *error)
{
    if (!shopDb || !shopDb->isOpen())
        return fail(error, QStringLiteral("数据库没有打开"));
    return shopDb->transaction(body, error);
}

}  // namespace

QString dailyBackupFile(const QDate &day)
{
    return ProgramFolder::file(QStringLiteral("backup/") + Text::dbDate(day) + QStringLiteral(".bak"));
}

bool snapshot(const QString &target, QString *error)
{
    if (!shopDb || !shopDb->isOpen())
        return fail(error, QStringLiteral("数据库没有打开"));
    if (target.isEmpty())
        return fail(error, QStringLiteral("没有文件名"));
    if (QFileInfo(target).isDir())
        return fail(error, QStringLiteral("这是一个文件夹：") + target);
    // A copy of a damaged file could take the place of a good backup.
    if (!shopDb->damage().isEmpty())
        return fail(error, QStringLiteral("数据库文件已损坏，不能备份。"));
    auto tmp = tempBeside(target, error);
    if (!tmp)
        return false;
    return vacuumInto(shopDb->connection(), tmp->fileName(), error) && putInPlace(*tmp, target, error);
}

bool dailyBackup(QString *error)
{
    const QString folder = ProgramFolder::file(QStringLiteral("backup"));
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return fail(error, QStringLiteral("无法建立备份文件夹：") + folder);
    return snapshot(dailyBackupFile(Clock::today()), error);
}

namespace {

const QByteArray SqliteHeader("SQLite format 3\0", 16);

// Copies the bytes of from into to (made or emptied); false with the reason.
bool copyBytes(const QString &from, const QString &to, QString *error)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail(error, fileError(errno, from));
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return fail(error, fileError(e, to));
    }
    std::vector<char> buffer(1 << 20);
    bool ok = true;
    QString why;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = fail(&why, fileError(errno, from));
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = fail(&why, fileError(w < 0 ? errno : ENOSPC, to));
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    if (ok && ::fsync(out) != 0)
        ok = fail(&why, fileError(errno, to));
    ::close(in);
    if (::close(out) != 0 && ok)
        ok = fail(&why, fileError(errno, to));
    return ok || fail(error, why);
}

bool isLocked(const QSqlError &e)
{
    const int code = e.nativeErrorCode().toInt() & 0xFF;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// A connection of its own on a file, closed and removed with the object.
class Connection
{
public:
    Connection(const QString &file, const QString &options)
    {
        static int counter = 0;
        m_name = QStringLiteral("restore-%1").arg(++counter);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(options);
        m_opened = db.open();
    }
    ~Connection()
    {
        {
            QSqlDatabase d = db();
            d.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool opened() const { return m_opened; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_opened = false;
};

RestoreResult refuse(QString *error, RestoreResult kind, const QString &why)
{
    fail(error, why);
    return kind;
}

// The name under which the replaced database file is kept beside the new one.
QString keptName(const QString &live)
{
    const QFileInfo info(live);
    const QString stem = info.absolutePath() + QStringLiteral("/") + info.completeBaseName() + QStringLiteral("-")
                         + Clock::now().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString name = stem + QStringLiteral(".") + info.suffix();
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + QStringLiteral("-%1.").arg(n) + info.suffix();
    return name;
}

}  // namespace

RestoreCopy::RestoreCopy(const QString &source) : m_source(source) {}
RestoreCopy::~RestoreCopy() { removeCopy(); }

void RestoreCopy::removeCopy()
{
    m_ready = false;
    if (m_copy.isEmpty())
        return;
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(m_copy + suffix);
    m_copy.clear();
}

RestoreResult RestoreCopy::prepare(QString *error)
{
    removeCopy();  // of an earlier try
    if (!QFileInfo(m_source).isFile())
        return refuse(error, RestoreResult::Failed, QStringLiteral("文件不存在：") + m_source);
    QByteArray header;
    {
        QFile f(m_source);
        if (!f.open(QIODevice::ReadOnly))
            return refuse(error, RestoreResult::Failed, QStringLiteral("无法读取所选的文件：") + m_source);
        header = f.read(100);
    }
    if (!header.startsWith(SqliteHeader))
        return refuse(error, RestoreResult::NotOurs, QStringLiteral("不是数据库文件"));
    // A backup in WAL mode comes with its log, read by SQLite from the copy:
    // opening the chosen file itself would make side files beside it.
    const QString sourceLog = m_source + QStringLiteral("-wal");
    const bool walMode = (header.size() > 18 && header.at(18) == 2) || QFileInfo(sourceLog).isFile();

    auto tmp = tempBeside(ShopDatabase::databasePath(), error);
    if (!tmp)
        return RestoreResult::Failed;
    tmp->setAutoRemove(false);
    m_copy = tmp->fileName();
    tmp.reset();
    {
        // Another program writing the chosen file is waited for, and said:
        // the bytes are read under SQLite's read lock, never half-written.
        std::unique_ptr<Connection> lock;
        if (!walMode) {
            lock = std::make_unique<Connection>(m_source, Database::connectOptions(true));
            QSqlQuery q(lock->db());
            if (lock->opened() && q.exec(QStringLiteral("BEGIN"))
                && !q.exec(QStringLiteral("select count(*) from sqlite_master")) && isLocked(q.lastError()))
                return refuse(error, RestoreResult::Busy, dbErrorText(q.lastError()));
        }
        if (!copyBytes(m_source, m_copy, error))
            return RestoreResult::Failed;
        if (walMode && QFileInfo(sourceLog).isFile() && !copyBytes(sourceLog, m_copy + QStringLiteral("-wal"), error))
            return RestoreResult::Failed;
    }
    Connection copy(m_copy, QString());
    if (!copy.opened())
        return refuse(error, RestoreResult::Failed, dbErrorText(copy.db().lastError()));
    QSqlQuery q(copy.db());
    // The log brought in: the copy becomes one file, as the program keeps it.
    if (walMode && !q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"))) {
        if (Database::kindOf(q.lastError()) == Database::Finding::Damaged)
            return refuse(error, RestoreResult::Damaged, q.lastError().databaseText());
        return refuse(error, RestoreResult::Failed, dbErrorText(q.lastError()));
    }
    q.finish();
    Database::Finding found = Database::checkIntact(copy.db());
    if (found.fine())
        found = Database::checkProgramDatabase(copy.db());
    switch (found.kind) {
    case Database::Finding::Fine:
        break;
    case Database::Finding::Damaged:
        return refuse(error, RestoreResult::Damaged, found.text);
    case Database::Finding::NotOurs:
        return refuse(error, RestoreResult::NotOurs, found.text);
    case Database::Finding::Busy:
    case Database::Finding::Unreadable:
        return refuse(error, RestoreResult::Failed, found.text);
    }
    m_ready = true;
    return RestoreResult::Restored;
}

RestoreResult RestoreCopy::replaceDatabase(QString *keptAs, QString *error)
{
    if (!m_ready)
        return refuse(error, RestoreResult::Failed, QStringLiteral("备份文件没有检查"));
    if (shopDb && shopDb->inTransaction())
        return refuse(error, RestoreResult::Busy, QStringLiteral("数据库正在保存数据"));
    const QString live = ShopDatabase::databasePath();
    const QByteArray liveName = QFile::encodeName(live);
    const bool liveExists = QFileInfo::exists(live);
    // No other program may be in the middle of a write when the file is
    // swapped: its write would go into the file kept aside.
    if (liveExists) {
        Connection lock(live, Database::connectOptions());
        QSqlQuery q(lock.db());
        if (lock.opened() && !q.exec(QStringLiteral("BEGIN EXCLUSIVE")) && isLocked(q.lastError()))
            return refuse(error, RestoreResult::Busy, dbErrorText(q.lastError()));
        QSqlQuery(lock.db()).exec(QStringLiteral("ROLLBACK"));
    }
    // Whoever could use the old file can use the new one.
    if (liveExists)
        QFile::setPermissions(m_copy, QFile::permissions(live));
    const bool wasOpen = shopDb && shopDb->isOpen();
    if (wasOpen)
        shopDb->releaseFile();
    const QString kept = keptName(live);
    const QByteArray keptFile = QFile::encodeName(kept);
    // The old file keeps its name until the new one takes it (a second name
    // first); where the file system has no second names, it is moved.
    bool linked = false;
    if (liveExists) {
        linked = ::link(liveName.constData(), keptFile.constData()) == 0;
        if (!linked && std::rename(liveName.constData(), keptFile.constData()) != 0) {
            const QString why = fileError(errno, kept);
            if (wasOpen)
                shopDb->reopenFile();
            return refuse(error, RestoreResult::Failed, why);
        }
        // A journal left beside the old file belongs to it: beside the new
        // file SQLite would play it back into the restored data.
        for (const char *side : {"-journal", "-wal"})
            if (QFileInfo::exists(live + QLatin1String(side)))
                std::rename((liveName + side).constData(), (keptFile + side).constData());
        QFile::remove(live + QStringLiteral("-shm"));
    }
    if (std::rename(QFile::encodeName(m_copy).constData(), liveName.constData()) != 0) {
        const QString why = fileError(errno, live);
        if (liveExists) {
            if (linked)
                ::unlink(keptFile.constData());
            else
                std::rename(keptFile.constData(), liveName.constData());
        }
        if (wasOpen)
            shopDb->reopenFile();
        return refuse(error, RestoreResult::Failed, why);
    }
    m_copy.clear();
    syncPath(QFileInfo(live).absolutePath());
    if (keptAs)
        *keptAs = liveExists ? kept : QString();
    if (wasOpen)
        shopDb->reopenFile();
    return RestoreResult::Restored;
}

RestoreResult restore(const QString &source, QString *error, QString *keptAs, const RetryWhenBusy &retry)
{
    if (shopDb && shopDb->inTransaction())
        return refuse(error, RestoreResult::Failed, QStringLiteral("数据库正在保存数据"));
    // The database itself chosen: it already holds what it would get (a
    // damaged one goes on to the check, which refuses it).
    if (shopDb && shopDb->isOpen() && shopDb->damage().isEmpty()
        && QFileInfo(source).canonicalFilePath() == QFileInfo(ShopDatabase::databasePath()).canonicalFilePath())
        return RestoreResult::Restored;
    // A retry repeats only the step another program held up: a copy made
    // and checked already is not made again.
    QString why;
    const auto again = [&](RestoreResult result) { return result == RestoreResult::Busy && retry && retry(why); };
    RestoreCopy copy(source);
    RestoreResult result;
    do
        result = copy.prepare(&why);
    while (again(result));
    if (result == RestoreResult::Restored) {
        do
            result = copy.replaceDatabase(keptAs, &why);
        while (again(result));
    }
    if (result != RestoreResult::Restored && error)
        *error = why;
    return result;
}

QStringList backupsNewestFirst()
{
    QStringList out;
    const QFileInfoList files =
        QDir(ProgramFolder::file(QStringLiteral("backup"))).entryInfoList(QDir::Files, QDir::Time);
    for (const QFileInfo &f : files)
        if (f.suffix().compare(QLatin1String("bak"), Qt::CaseInsensitive) == 0)
            out << f.absoluteFilePath();
    return out;
}

void removeLeftovers()
{
    // The copies a killed backup or restore was writing: hidden files named
    // after their target (see tempBeside).
    const QString database = QFileInfo(ShopDatabase::databasePath()).fileName();
    const QList<QPair<QString, QString>> places = {
        {QFileInfo(ShopDatabase::databasePath()).absolutePath(), QStringLiteral(".") + database + QStringLiteral(".*")},
        {ProgramFolder::file(QStringLiteral("backup")), QStringLiteral(".*.bak.*")}};
    for (const auto &[folder, pattern] : places) {
        QDir dir(folder);
        for (const QString &name : dir.entryList({pattern}, QDir::Files | QDir::Hidden))
            dir.remove(name);
    }
}

bool initialise(QString *error)
{
    // Every table is emptied; the seed rows then give the administrator
    // (no password), the receipt footer, the card-type switch and the SMS
    // settings of a delivered database.
    static const char *const tables[] = {"生日短信记录", "票尾",   "商品管理",   "礼品入库记录", "礼品使用记录",
                                         "礼品",         "挂失记录", "口头挂失记录", "流水记录",     "会员卡信息",
                                         "消费记录",     "卡类别", "自动变卡",   "操作员",       "短信设置",
                                         "生日短信明细"};
    const QStringList seed = Database::seedStatements();
    return inTransaction(
        [&] {
            if (seed.isEmpty())
                throw DbError{QStringLiteral("无法读取初始数据")};
            for (const char *table : tables)
                shopDb->exec(QStringLiteral("delete from \"%1\"").arg(QString::fromUtf8(table)));
            for (const QString &stmt : seed)
                shopDb->exec(stmt);
        },
        error);
}

bool deleteHistory(const QDate &before, QString *error)
{
    static const char *const dated[][2] = {{"礼品入库记录", "日期"}, {"礼品使用记录", "日期"},
                                           {"挂失记录", "日期"},     {"口头挂失记录", "口头挂失日期"},
                                           {"流水记录", "日期"},     {"消费记录", "日期"}};
    const QString day = Text::dbDate(before);
    return inTransaction(
        [&] {
            for (const auto &[table, column] : dated)
                shopDb->exec(QStringLiteral("delete from \"%1\" where \"%2\"<?")
                              .arg(QString::fromUtf8(table), QString::fromUtf8(column)),
                          {day});
        },
        error);
}

bool clearAllPoints(QString *error)
{
    return inTransaction([] { shopDb->exec(QStringLiteral("update 会员卡信息 set 积分=0")); }, error);
}

bool clearCardPoints(const QString &cardNumber, QString *error)
{
    return inTransaction(
        [&] {
            if (shopDb->exec(QStringLiteral("update 会员卡信息 set 积分=0 where 会员卡号=?"), {cardNumber}).numRowsAffected() == 0)
                throw DbError{NoSuchCard};
        },
        error);
}

}  // namespace Backup
