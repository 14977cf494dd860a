#include "app/backup.h"

#include "data/database.h"
#include "data/filecheck.h"
#include "data/shopdatabase.h"
#include "platform/clock.h"
#include "platform/filerights.h"
#include "platform/pagedsqlmodel.h"
#include "platform/programfolder.h"
#include "platform/textutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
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

const char *const SideFiles[] = {"-journal", "-wal", "-shm"};

// Gives file the rights, owner and group of model (owner and group as far
// as the system lets this account give them).
void takeOwnership(const QString &model, const QString &file)
{
    struct stat st{};
    const QByteArray name = QFile::encodeName(file);
    if (::stat(QFile::encodeName(model).constData(), &st) != 0)
        return;
    ::chmod(name.constData(), st.st_mode & 07777);
    if (::chown(name.constData(), st.st_uid, st.st_gid) != 0)
        (void)::chown(name.constData(), uid_t(-1), st.st_gid);
}

// A consistent copy of the database into an empty file (defined below the
// side connection it opens).
bool vacuumInto(const QString &database, const QString &file, QString *error, bool *busy, Progress &progress);

// Runs statements in one write transaction on shopDb.
bool inTransaction(const std::function<void()> &body, QString *error)
{
    if (!shopDb || !shopDb->isOpen())
        return fail(error, QStringLiteral("数据库没有打开"));
    return shopDb->transaction(body, error);
}

}  // namespace

bool HiddenCopy::create(const QString &target, QString *error)
{
    remove();
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 10; ++attempt) {
        QTemporaryFile tmp(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
        tmp.setAutoRemove(false);
        if (!tmp.open())
            return fail(error, QStringLiteral("无法在文件夹中写入文件：") + QDir::toNativeSeparators(info.absolutePath())
                                   + QLatin1Char('\n') + tmp.errorString());
        const QString name = tmp.fileName();
        tmp.close();
        // The clean-up of another copy of the program may take the new file
        // before it is locked: then it is gone, or locked by the clean-up,
        // and another name is tried.
        const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 && m_lock.lockOpen(fd, FileLock::Shared) && m_lock.stillAt(name)) {
            m_fd = fd;
            m_name = name;
            return true;
        }
        m_lock.release();
        if (fd >= 0)
            ::close(fd);
    }
    return fail(error, QStringLiteral("无法在文件夹中写入文件：") + QDir::toNativeSeparators(info.absolutePath()));
}

bool HiddenCopy::putInPlace(const QString &target, QString *error)
{
    if (m_name.isEmpty())
        return fail(error, QStringLiteral("没有文件名"));
    ::fsync(m_fd);
    const QByteArray name = QFile::encodeName(m_name);
    if (std::rename(name.constData(), QFile::encodeName(target).constData()) != 0)
        return fail(error, fileError(errno, target));
    syncPath(QFileInfo(target).absolutePath());
    for (const char *side : SideFiles)
        ::unlink((name + side).constData());
    m_name.clear();
    remove();
    return true;
}

void HiddenCopy::remove()
{
    // The file and SQLite's files beside it go while the lock still holds,
    // so no clean-up can meet them half-removed.
    if (!m_name.isEmpty()) {
        const QByteArray name = QFile::encodeName(m_name);
        for (const char *side : SideFiles)
            ::unlink((name + side).constData());
        ::unlink(name.constData());
        m_name.clear();
    }
    m_lock.release();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

QString dailyBackupFile(const QDate &day)
{
    return ProgramFolder::file(QStringLiteral("backup/") + Text::dbDate(day) + QStringLiteral(".bak"));
}

void Progress::setStage(const QString &text)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_stage = text;
}

QString Progress::stage() const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_stage;
}

void Progress::cancel()
{
    m_cancelled = true;
    const std::lock_guard<std::mutex> hold(m_lock);
    if (m_wait)
        m_wait->wake();
}

Progress::Waking::Waking(Progress &progress, LockWait &wait) : m_progress(progress)
{
    const std::lock_guard<std::mutex> hold(m_progress.m_lock);
    m_progress.m_wait = &wait;
}

Progress::Waking::~Waking()
{
    const std::lock_guard<std::mutex> hold(m_progress.m_lock);
    m_progress.m_wait = nullptr;
}

bool snapshot(const QString &target, QString *error, bool *busy, Progress *progress)
{
    if (busy)
        *busy = false;
    if (!shopDb || !shopDb->isOpen())
        return fail(error, QStringLiteral("数据库没有打开"));
    if (target.isEmpty())
        return fail(error, QStringLiteral("没有文件名"));
    if (QFileInfo(target).isDir())
        return fail(error, QStringLiteral("这是一个文件夹：") + target);
    // A copy of a damaged file could take the place of a good backup.
    if (!shopDb->damage().isEmpty())
        return fail(error, QStringLiteral("数据库文件已损坏，不能备份。"));
    // Nor may a copy of another file put at the database's path (by hand,
    // or another shop's file) take its place.
    if (!shopDb->fileStillThere(error))
        return false;
    Progress here;
    Progress &p = progress ? *progress : here;
    const QString database = shopDb->connection().databaseName();
    p.setStage(QStringLiteral("正在备份数据……"));
    p.setTotal(QFileInfo(database).size());
    p.setDone(0);
    // A failed or cancelled copy (a full disk) leaves nothing behind, its
    // journal neither.
    HiddenCopy tmp;
    if (!tmp.create(target, error))
        return false;
    bool copied = false;
    p.run([&] {
        copied = vacuumInto(database, tmp.fileName(), error, busy, p);
        // Removing a big file takes a while too.
        if (!copied)
            tmp.remove();
    });
    return copied && tmp.putInPlace(target, error);
}

bool dailyBackup(QString *error, Progress *progress)
{
    const QString folder = ProgramFolder::file(QStringLiteral("backup"));
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return fail(error, QStringLiteral("无法建立备份文件夹：") + folder);
    return snapshot(dailyBackupFile(Clock::today()), error, nullptr, progress);
}

namespace {

const QByteArray SqliteHeader("SQLite format 3\0", 16);

// Copies the bytes of from into to (made or emptied); false with the reason.
bool copyBytes(const QString &from, const QString &to, QString *error, Progress &progress)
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
        progress.advance(n);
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

std::function<void()> g_backupStepHook;

// VACUUM INTO the empty temporary file, through a read-only connection of
// its own on the database: SQLite writes a consistent copy of the database
// as it stands at this moment. The copy's size so far is the part done; a
// cancel ends the statement at its next steps. busy: another program's lock
// was the reason of a failure.
bool vacuumInto(const QString &database, const QString &file, QString *error, bool *busy, Progress &progress)
{
    // 取消 ends a wait for another program's lock at once.
    Database::Connection source(database, Database::Use::Copy, true, progress.cancelFlag());
    const Progress::Waking waking(progress, source.wait());
    if (!source.opened()) {
        if (busy)
            *busy = sqlAnswerOf(source.db().lastError()) == SqlAnswer::Locked;
        return fail(error, dbErrorText(source.db().lastError()));
    }
    // Asked again with the file open: what is copied is the file this copy
    // of the program opened, even if it is moved away during the copy.
    if (shopDb && !shopDb->fileStillThere(error))
        return false;
    struct Watch
    {
        Progress &progress;
        QByteArray file;
        int calls = 0;
    } watch{progress, QFile::encodeName(file)};
    sqlite3_progress_handler(
        source.handle(), 10000,
        [](void *data) {
            auto *w = static_cast<Watch *>(data);
            if (w->progress.cancelled())
                return 1;
            struct stat st{};
            if (++w->calls % 16 == 0 && ::stat(w->file.constData(), &st) == 0 && st.st_size > w->progress.doneBytes()) {
                w->progress.setDone(st.st_size);
                if (g_backupStepHook)
                    g_backupStepHook();
            }
            return 0;
        },
        &watch);
    QSqlQuery q(source.db());
    bool done = q.prepare(QStringLiteral("VACUUM INTO ?"));
    if (done) {
        q.addBindValue(file);
        done = q.exec();
    }
    q.finish();
    sqlite3_progress_handler(source.handle(), 0, nullptr, nullptr);
    if (progress.cancelled())
        return fail(error, CancelledText);
    if (!done) {
        if (busy)
            *busy = sqlAnswerOf(q.lastError()) == SqlAnswer::Locked;
        return fail(error, dbErrorText(q.lastError()));
    }
    progress.setDone(progress.totalBytes());
    return true;
}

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

// SQLite's check of every page of a copy nobody else writes, with the
// pages read so far as the part done.
Database::Finding checkWithProgress(const QString &file, Progress &progress)
{
    FileCheck check;
    check.start(file);
    const qint64 before = progress.doneBytes();
    const qint64 size = QFileInfo(file).size();
    while (check.state() == FileCheck::State::Running) {
        // The count of pages is known once the check has opened the file.
        if (const qint64 pages = check.pageCount(); pages > 0)
            progress.setDone(before + size * qMin(check.pagesChecked(), pages) / pages);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const Database::Finding found = check.wait();
    progress.setDone(before + QFileInfo(file).size());
    return found;
}

}  // namespace

RestoreCopy::RestoreCopy(const QString &source) : m_source(source) {}
RestoreCopy::~RestoreCopy() { removeCopy(); }

void RestoreCopy::removeCopy()
{
    m_ready = false;
    m_copy.reset();
}

RestoreResult RestoreCopy::prepare(QString *error, Progress *progress)
{
    removeCopy();  // of an earlier try
    Progress here;
    Progress &p = progress ? *progress : here;
    RestoreResult result = RestoreResult::Failed;
    p.run([&] {
        result = copyAndCheck(error, p);
        if (result != RestoreResult::Restored)
            removeCopy();
    });
    return result;
}

RestoreResult RestoreCopy::copyAndCheck(QString *error, Progress &progress)
{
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

    m_copy = std::make_unique<HiddenCopy>();
    if (!m_copy->create(ShopDatabase::databasePath(), error))
        return RestoreResult::Failed;
    const QString copyFile = m_copy->fileName();
    {
        // Another program writing a chosen file in rollback-journal mode is
        // waited for, and said: its bytes are read under SQLite's read lock,
        // never half-written. One in WAL mode is copied under no lock.
        std::unique_ptr<Database::Connection> lock;
        if (!walMode) {
            lock = std::make_unique<Database::Connection>(m_source, Database::Use::Copy, true);
            QSqlQuery q(lock->db());
            if (lock->opened() && q.exec(QStringLiteral("BEGIN"))
                && !q.exec(QStringLiteral("select count(*) from sqlite_master"))
                && sqlAnswerOf(q.lastError()) == SqlAnswer::Locked)
                return refuse(error, RestoreResult::Busy, dbErrorText(q.lastError()));
        }
        progress.setStage(QStringLiteral("正在复制备份文件……"));
        if (!copyBytes(m_source, copyFile, error, progress))
            return RestoreResult::Failed;
        if (walMode && QFileInfo(sourceLog).isFile()
            && !copyBytes(sourceLog, copyFile + QStringLiteral("-wal"), error, progress))
            return RestoreResult::Failed;
    }
    Database::Connection copy(copyFile, Database::Use::Copy, false);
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
    progress.setStage(QStringLiteral("正在检查备份文件……"));
    Database::Finding found = checkWithProgress(copyFile, progress);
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

RestoreResult RestoreCopy::replaceDatabase(QString *keptAs, QString *error, Progress *progress)
{
    if (!m_ready)
        return refuse(error, RestoreResult::Failed, QStringLiteral("备份文件没有检查"));
    if (shopDb && shopDb->inTransaction())
        return refuse(error, RestoreResult::Busy, QStringLiteral("数据库正在保存数据"));
    // Another file put at the database's path is neither kept as the old
    // database nor overwritten.
    if (QString why; shopDb && shopDb->isOpen() && !shopDb->fileStillThere(&why))
        return refuse(error, RestoreResult::Failed, why);
    if (shopDb && shopDb->isOpen() && shopDb->damage().isEmpty()) {
        Progress here;
        return writeIntoDatabase(keptAs, error, progress ? *progress : here);
    }
    return renameIntoPlace(keptAs, error);
}

namespace {

std::function<void()> g_restoreStepHook;
std::function<void(int)> g_restoreGapHook;

// The count of commits SQLite keeps in the database file's header: it
// changes with every commit into the file. Read through the connection's
// own open file: closing another handle on the file would drop every lock
// this process holds on it.
QByteArray commitCounter(sqlite3 *db)
{
    sqlite3_file *file = nullptr;
    char counter[4] = {};
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods
        || file->pMethods->xRead(file, counter, 4, 24) != SQLITE_OK)
        return QByteArray();
    return QByteArray(counter, 4);
}

RestoreResult sqliteFailure(sqlite3 *db, int rc, QString *error)
{
    QSqlError e(QString(), QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::StatementError, QString::number(rc));
    if (e.databaseText() == QLatin1String("not an error"))
        e = QSqlError(QString(), QString::fromUtf8(sqlite3_errstr(rc)), QSqlError::StatementError, QString::number(rc));
    fail(error, dbErrorText(e));
    return sqlAnswerOf(rc) == SqlAnswer::Locked ? RestoreResult::Busy : RestoreResult::Failed;
}

// Copies every page of from's database into to's with SQLite's online
// backup, in parts, each told to progress; to's database is locked for
// writing from the first part on and committed at the end. beforeFirstPage
// runs once the lock is taken (false: stop there).
int backUp(sqlite3 *to, sqlite3 *from, Progress &progress, const std::function<bool()> &beforeFirstPage = {})
{
    qint64 bytesPerPage = 4096;
    sqlite3_stmt *pageSize = nullptr;
    if (sqlite3_prepare_v2(from, "PRAGMA page_size", -1, &pageSize, nullptr) == SQLITE_OK
        && sqlite3_step(pageSize) == SQLITE_ROW)
        bytesPerPage = sqlite3_column_int64(pageSize, 0);
    sqlite3_finalize(pageSize);
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return sqlite3_errcode(to);
    // No page yet: only the lock on the destination.
    int rc = sqlite3_backup_step(backup, 0);
    if (rc == SQLITE_OK && beforeFirstPage && !beforeFirstPage())
        rc = SQLITE_ABORT;
    qint64 copied = 0;
    while (rc == SQLITE_OK) {
        rc = sqlite3_backup_step(backup, 256);
        const qint64 now = qint64(sqlite3_backup_pagecount(backup)) - sqlite3_backup_remaining(backup);
        progress.advance((now - copied) * bytesPerPage);
        copied = now;
        if (rc == SQLITE_OK && beforeFirstPage && g_restoreStepHook)
            g_restoreStepHook();
    }
    const int finished = sqlite3_backup_finish(backup);
    return rc == SQLITE_DONE ? finished : rc;
}

}  // namespace

void setRestoreStepHook(std::function<void()> hook) { g_restoreStepHook = std::move(hook); }
void setBackupStepHook(std::function<void()> hook) { g_backupStepHook = std::move(hook); }
void setRestoreGapHook(std::function<void(int)> hook) { g_restoreGapHook = std::move(hook); }

RestoreResult RestoreCopy::writeIntoDatabase(QString *keptAs, QString *error, Progress &progress)
{
    const QString live = ShopDatabase::databasePath();
    // This program's own lists count on connections of their own, under a
    // read lock that the restore would wait for.
    const PagedSqlModel::CountPause pause(live);
    RestoreResult result = RestoreResult::Failed;
    QString kept;
    // The copying runs on connections of its own, on progress's thread;
    // shopDb is left to this thread but for its check of the file at the
    // path (a stat).
    const auto stillOurs = [&] {
        QString why;
        return shopDb->fileStillThere(&why) || (refuse(error, RestoreResult::Failed, why), false);
    };
    const auto write = [&]() -> RestoreResult {
        // The connection that writes, one that reads the old content (SQLite
        // copies from no connection in the middle of a write) and the copy.
        Database::Connection database(live, Database::Use::Copy, false);
        Database::Connection reader(live, Database::Use::Copy, true);
        Database::Connection restored(m_copy->fileName(), Database::Use::Copy, true);
        for (const Database::Connection *c : {&database, &reader, &restored})
            if (!c->opened())
                return refuse(error, RestoreResult::Failed, dbErrorText(c->db().lastError()));
        // Opened on the file this copy of the program opened.
        if (!stillOurs())
            return RestoreResult::Failed;
        sqlite3 *to = database.handle();
        sqlite3 *from = restored.handle();
        // A save of another copy of the program committed after the old
        // content was kept and before the restore took its lock would be in
        // neither file: the restore then keeps the old content again.
        for (int attempt = 0;; ++attempt) {
            // The old content as one consistent state, taken while no other
            // program can begin a save: the commit counter holds still.
            HiddenCopy old;
            if (!old.create(live, error))
                return RestoreResult::Failed;
            QByteArray counter;
            int rc = SQLITE_OK;
            progress.setStage(QStringLiteral("正在保存原来的数据……"));
            const qint64 before = progress.doneBytes();
            {
                Database::Connection oldCopy(old.fileName(), Database::Use::Copy, false);
                QSqlQuery q(database.db());
                if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
                    const QSqlError e = q.lastError();
                    return refuse(error, sqlAnswerOf(e) == SqlAnswer::Locked ? RestoreResult::Busy : RestoreResult::Failed, dbErrorText(e));
                }
                counter = commitCounter(to);
                rc = oldCopy.opened() ? backUp(oldCopy.handle(), reader.handle(), progress)
                                      : SQLITE_CANTOPEN;
                QSqlQuery(database.db()).exec(QStringLiteral("ROLLBACK"));
                if (rc != SQLITE_OK)
                    return sqliteFailure(oldCopy.opened() ? oldCopy.handle() : to, rc, error);
            }
            if (g_restoreGapHook)
                g_restoreGapHook(attempt);
            if (kept.isEmpty())
                kept = keptName(live);
            // Once the restore holds the database's write lock, and no save
            // came in between, the old content gets its dated name; then the
            // restore is written.
            bool changed = false, placed = false, moved = false;
            QString keptError;
            progress.setStage(QStringLiteral("正在写入恢复的数据……"));
            rc = backUp(to, from, progress, [&] {
                // Moved away meanwhile: the restore would go into a file
                // no longer at the path.
                moved = !stillOurs();
                if (moved)
                    return false;
                changed = counter.isEmpty() || commitCounter(to) != counter;
                if (changed)
                    return false;
                takeOwnership(live, old.fileName());
                placed = old.putInPlace(kept, &keptError);
                return placed;
            });
            if (rc == SQLITE_OK)
                return RestoreResult::Restored;
            if (moved)
                return RestoreResult::Failed;
            // The old content is kept again: its part counts once.
            if (changed)
                progress.setDone(before);
            if (placed)
                QFile::remove(kept);  // the database holds the same still
            if (!keptError.isEmpty())
                return refuse(error, RestoreResult::Failed, keptError);
            if (!changed || attempt == 5)
                return changed ? refuse(error, RestoreResult::Busy, QStringLiteral("数据库正在保存数据"))
                               : sqliteFailure(to, rc, error);
        }
    };
    progress.run([&] {
        result = write();
        // Removing a big file takes a while too.
        if (result == RestoreResult::Restored)
            removeCopy();
    });
    if (result != RestoreResult::Restored)
        return result;
    // Tables and indexes an older backup lacks.
    shopDb->finishOpening();
    if (keptAs)
        *keptAs = kept;
    return result;
}

RestoreResult RestoreCopy::renameIntoPlace(QString *keptAs, QString *error)
{
    const QString live = ShopDatabase::databasePath();
    const QByteArray liveName = QFile::encodeName(live);
    const bool liveExists = QFileInfo::exists(live);
    const QString copyFile = m_copy->fileName();
    // Whoever could use the old file can use the new one; where this account
    // cannot make it so, nothing is renamed.
    if (liveExists) {
        if (const QString why = FileRights::whyNotTakenOver(live, QStringLiteral("数据库文件")); !why.isEmpty())
            return refuse(error, RestoreResult::Failed, why);
        takeOwnership(live, copyFile);
    }
    const bool wasOpen = shopDb && shopDb->isOpen();
    if (wasOpen)
        shopDb->releaseFile();
    const auto reopen = [wasOpen] {
        if (wasOpen)
            shopDb->reopenFile();
    };
    // A copy of the program that has the file open would go on in the file
    // renamed aside: nothing is renamed while one holds the open lock.
    // A lock this account cannot take proves nothing: then nothing is
    // renamed either.
    const QString lockFile = ShopDatabase::openLockPath(live);
    FileLock alone;
    if (!alone.lock(lockFile, FileLock::Exclusive, live)) {
        reopen();
        if (alone.busy())
            return refuse(error, RestoreResult::Busy, OpenElsewhereText);
        const QString why = FileRights::whyNotReadable(lockFile, QStringLiteral("锁文件"));
        return refuse(error, RestoreResult::Failed, why.isEmpty() ? fileError(alone.error(), lockFile) : why);
    }
    // No other program may be in the middle of a write when the file is
    // swapped: its write would go into the file kept aside.
    if (liveExists) {
        Database::Connection lock(live, Database::Use::Copy, false);
        QSqlQuery q(lock.db());
        if (lock.opened() && !q.exec(QStringLiteral("BEGIN EXCLUSIVE")) && sqlAnswerOf(q.lastError()) == SqlAnswer::Locked) {
            const QString why = dbErrorText(q.lastError());
            alone.release();
            reopen();
            return refuse(error, RestoreResult::Busy, why);
        }
        QSqlQuery(lock.db()).exec(QStringLiteral("ROLLBACK"));
    }
    const QString kept = keptName(live);
    const QByteArray keptFile = QFile::encodeName(kept);
    // The old file keeps its name until the new one takes it (a second name
    // first); where the file system has no second names, it is moved.
    bool linked = false;
    if (liveExists) {
        linked = ::link(liveName.constData(), keptFile.constData()) == 0;
        if (!linked && std::rename(liveName.constData(), keptFile.constData()) != 0) {
            const QString why = fileError(errno, kept);
            alone.release();
            reopen();
            return refuse(error, RestoreResult::Failed, why);
        }
        // A journal left beside the old file belongs to it: beside the new
        // file SQLite would play it back into the restored data.
        for (const char *side : {"-journal", "-wal"})
            if (QFileInfo::exists(live + QLatin1String(side)))
                std::rename((liveName + side).constData(), (keptFile + side).constData());
        QFile::remove(live + QStringLiteral("-shm"));
    }
    QString why;
    if (!m_copy->putInPlace(live, &why)) {
        if (liveExists) {
            if (linked)
                ::unlink(keptFile.constData());
            else
                std::rename(keptFile.constData(), liveName.constData());
        }
        alone.release();
        reopen();
        return refuse(error, RestoreResult::Failed, why);
    }
    m_copy.reset();
    m_ready = false;
    alone.release();
    if (keptAs)
        *keptAs = liveExists ? kept : QString();
    reopen();
    return RestoreResult::Restored;
}

RestoreResult restore(const QString &source, QString *error, QString *keptAs, const RetryWhenBusy &retry,
                      Progress *progress)
{
    if (shopDb && shopDb->inTransaction())
        return refuse(error, RestoreResult::Failed, QStringLiteral("数据库正在保存数据"));
    // Another file put at the database's path: said before any copying.
    if (QString replaced; shopDb && shopDb->isOpen() && !shopDb->fileStillThere(&replaced))
        return refuse(error, RestoreResult::Failed, replaced);
    // The database itself chosen: it already holds what it would get, or
    // it is damaged and refused as the check of a copy would refuse it. It
    // is not copied: closing a descriptor of it opened beside SQLite's own
    // would drop every lock this process holds on it.
    if (shopDb && shopDb->isOpen()
        && QFileInfo(source).canonicalFilePath() == QFileInfo(ShopDatabase::databasePath()).canonicalFilePath())
        return shopDb->damage().isEmpty() ? RestoreResult::Restored
                                          : refuse(error, RestoreResult::Damaged, shopDb->damage());
    // A retry repeats only the step another program held up: a copy made
    // and checked already is not made again.
    QString why;
    const auto again = [&](RestoreResult result) { return result == RestoreResult::Busy && retry && retry(why); };
    // The whole: the chosen file copied, checked and written into the
    // database, and the database's old content kept.
    Progress here;
    Progress &p = progress ? *progress : here;
    const qint64 chosen = QFileInfo(source).size() + QFileInfo(source + QStringLiteral("-wal")).size();
    p.setTotal(3 * chosen + QFileInfo(ShopDatabase::databasePath()).size());
    RestoreCopy copy(source);
    RestoreResult result;
    do {
        p.setDone(0);
        result = copy.prepare(&why, &p);
    } while (again(result));
    if (result == RestoreResult::Restored) {
        const qint64 prepared = p.doneBytes();
        do {
            p.setDone(prepared);
            result = copy.replaceDatabase(keptAs, &why, &p);
        } while (again(result));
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
    // after their target (see HiddenCopy).
    const QString database = QFileInfo(ShopDatabase::databasePath()).fileName();
    const QList<QPair<QString, QString>> places = {
        {QFileInfo(ShopDatabase::databasePath()).absolutePath(), QStringLiteral(".") + database + QStringLiteral(".*")},
        {ProgramFolder::file(QStringLiteral("backup")), QStringLiteral(".*.bak.*")}};
    for (const auto &[folder, pattern] : places) {
        QDir dir(folder);
        for (const QString &name : dir.entryList({pattern}, QDir::Files | QDir::Hidden)) {
            const QString path = dir.filePath(name);
            // SQLite's files beside a copy go with the copy.
            QString copy = path;
            for (const char *side : SideFiles)
                if (copy.endsWith(QLatin1String(side))) {
                    copy.chop(int(std::strlen(side)));
                    break;
                }
            if (copy != path) {
                if (!QFileInfo::exists(copy))
                    QFile::remove(path);
                continue;
            }
            // A copy that another copy of the program is writing is locked
            // by it; one whose writer was killed is not.
            FileLock unused;
            if (!unused.lock(path, FileLock::Exclusive) || !unused.stillAt(path))
                continue;
            for (const char *side : SideFiles)
                QFile::remove(path + QLatin1String(side));
            QFile::remove(path);
        }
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
