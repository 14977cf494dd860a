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
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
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
        fail(error, tmp->errorString());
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
        return fail(error, QString::fromLocal8Bit(std::strerror(errno)));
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

// Copies every page of source over the open database of target with SQLite's
// online backup: one write transaction on target, so target holds either its
// old content or the complete copy, also after a crash.
bool copyInto(const QSqlDatabase &source, const QSqlDatabase &target, QString *error)
{
    sqlite3 *from = SqlFunctions::handleOf(source);
    sqlite3 *to = SqlFunctions::handleOf(target);
    if (!from || !to)
        return fail(error, QStringLiteral("数据库没有打开"));
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return fail(error, QString::fromUtf8(sqlite3_errmsg(to)));
    const int step = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE || finish != SQLITE_OK)
        return fail(error, QString::fromUtf8(sqlite3_errstr(step != SQLITE_DONE ? step : finish)));
    return true;
}

// A private copy of a file chosen for restoring, with its write-ahead log
// when one lies beside it, opened in a temporary folder: SQLite may bring
// the log in and make its own side files there, never beside the chosen file.
class Probe
{
public:
    explicit Probe(const QString &file)
    {
        static int counter = 0;
        m_name = QStringLiteral("restore-probe-%1").arg(++counter);
        const QString copy = m_dir.filePath(QStringLiteral("restore.db"));
        if (!m_dir.isValid() || !QFile::copy(file, copy))
            return;
        const QString wal = file + QStringLiteral("-wal");
        if (QFileInfo(wal).isFile() && !QFile::copy(wal, copy + QStringLiteral("-wal")))
            return;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(copy);
        m_opened = db.open();
    }
    ~Probe()
    {
        if (!QSqlDatabase::contains(m_name))
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    // Why the copy cannot be restored, empty when it can; kind tells a file
    // that could not be read, a damaged database and one not of ours apart.
    QString problem(RestoreResult *kind) const
    {
        *kind = RestoreResult::Failed;
        if (!m_opened)
            return QStringLiteral("无法读取所选的文件");
        *kind = RestoreResult::NotOurs;
        QFile f(db().databaseName());
        if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArray("SQLite format 3\0", 16))
            return QStringLiteral("不是数据库文件");
        f.close();
        const QString broken = Database::checkIntact(db());
        if (!broken.isEmpty()) {
            *kind = RestoreResult::Damaged;
            return broken;
        }
        return Database::checkProgramDatabase(db());
    }

private:
    QTemporaryDir m_dir;
    QString m_name;
    bool m_opened = false;
};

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

RestoreResult restore(const QString &source, QString *error)
{
    if (!shopDb || !shopDb->isOpen() || shopDb->inTransaction()) {
        fail(error, QStringLiteral("数据库没有打开"));
        return RestoreResult::Failed;
    }
    if (!QFileInfo(source).isFile()) {
        fail(error, QStringLiteral("文件不存在：") + source);
        return RestoreResult::Failed;
    }
    // The database itself chosen: it already holds what it would get (a
    // damaged one goes on to the check, which refuses it).
    if (shopDb->damage().isEmpty()
        && QFileInfo(source).canonicalFilePath() == QFileInfo(ShopDatabase::databasePath()).canonicalFilePath())
        return RestoreResult::Restored;
    Probe probe(source);
    RestoreResult refusal = RestoreResult::Failed;
    const QString problem = probe.problem(&refusal);
    if (!problem.isEmpty()) {
        fail(error, problem);
        return refusal;
    }
    // shopDb stays open: the windows' shared queries keep their connection, and
    // other copies of the program see the restored data, not a file that
    // was swapped under them.
    return copyInto(probe.db(), shopDb->connection(), error) ? RestoreResult::Restored : RestoreResult::Failed;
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
