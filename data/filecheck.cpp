#include "data/filecheck.h"

#include "platform/sqlfunctions.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <sqlite3.h>
#include <vector>

namespace {

// The pages of the main file that a check has read, each counted once
// (SQLite reads some pages again once its cache is full).
struct PageTally
{
    qint64 pageSize = 0;  // 0: not yet known, nothing is counted
    std::vector<quint64> seen;  // one bit a page
    std::atomic<qint64> *count = nullptr;

    void read(sqlite3_int64 offset, int amount)
    {
        if (amount <= 0 || pageSize <= 0)
            return;
        for (qint64 page = offset / pageSize, last = (offset + amount - 1) / pageSize; page <= last; ++page) {
            if (page >= qint64(seen.size()) * 64)
                return;  // beyond the file's size when the check began
            quint64 &word = seen[size_t(page / 64)];
            const quint64 bit = quint64(1) << (page % 64);
            if (!(word & bit)) {
                word |= bit;
                ++*count;
            }
        }
    }
};

// The tally of the check that runs on this thread; the connection of a
// check is only ever used on its own thread.
thread_local PageTally *t_tally = nullptr;

// A file opened through the counting layer: SQLite's own file follows it.
struct TallyFile
{
    sqlite3_file base;
    sqlite3_file *real;
    PageTally *tally;  // null for files other than the database itself
};

sqlite3_file *realOf(sqlite3_file *f) { return reinterpret_cast<TallyFile *>(f)->real; }

int tallyClose(sqlite3_file *f) { return realOf(f)->pMethods->xClose(realOf(f)); }
int tallyRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    const int rc = realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
    if (rc == SQLITE_OK)
        if (PageTally *tally = reinterpret_cast<TallyFile *>(f)->tally)
            tally->read(offset, amount);
    return rc;
}
int tallyWrite(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    return realOf(f)->pMethods->xWrite(realOf(f), buffer, amount, offset);
}
int tallyTruncate(sqlite3_file *f, sqlite3_int64 size) { return realOf(f)->pMethods->xTruncate(realOf(f), size); }
int tallySync(sqlite3_file *f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); }
int tallyFileSize(sqlite3_file *f, sqlite3_int64 *size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int tallyLock(sqlite3_file *f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); }
int tallyUnlock(sqlite3_file *f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
int tallyCheckReservedLock(sqlite3_file *f, int *out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int tallyFileControl(sqlite3_file *f, int op, void *arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); }
int tallySectorSize(sqlite3_file *f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int tallyDeviceCharacteristics(sqlite3_file *f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int tallyShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out);
}
int tallyShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void tallyShmBarrier(sqlite3_file *f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int tallyShmUnmap(sqlite3_file *f, int deleteFlag) { return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag); }
int tallyFetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out)
{
    const int rc = realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
    if (rc == SQLITE_OK && *out)
        if (PageTally *tally = reinterpret_cast<TallyFile *>(f)->tally)
            tally->read(offset, amount);
    return rc;
}
int tallyUnfetch(sqlite3_file *f, sqlite3_int64 offset, void *p) { return realOf(f)->pMethods->xUnfetch(realOf(f), offset, p); }

const sqlite3_io_methods tallyMethods = {
    3,  // the version of the unix layer's methods that are passed on
    tallyClose, tallyRead, tallyWrite, tallyTruncate, tallySync, tallyFileSize, tallyLock, tallyUnlock,
    tallyCheckReservedLock, tallyFileControl, tallySectorSize, tallyDeviceCharacteristics, tallyShmMap,
    tallyShmLock, tallyShmBarrier, tallyShmUnmap, tallyFetch, tallyUnfetch,
};

sqlite3_vfs *g_real = nullptr;

int tallyOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *t = reinterpret_cast<TallyFile *>(file);
    t->real = reinterpret_cast<sqlite3_file *>(t + 1);
    t->tally = (flags & SQLITE_OPEN_MAIN_DB) ? t_tally : nullptr;
    const int rc = g_real->xOpen(g_real, name, t->real, flags, outFlags);
    t->base.pMethods = t->real->pMethods ? &tallyMethods : nullptr;
    return rc;
}

// The name of the layer over SQLite's own file access that counts the
// pages a check reads; registered once, never the default.
const char *tallyVfs()
{
    static sqlite3_vfs vfs;
    static std::once_flag registered;
    std::call_once(registered, [] {
        g_real = sqlite3_vfs_find(nullptr);
        vfs = *g_real;  // everything but opening a file goes to SQLite's own layer
        vfs.pNext = nullptr;
        vfs.zName = "page-tally";
        vfs.szOsFile = int(sizeof(TallyFile)) + g_real->szOsFile;
        vfs.xOpen = tallyOpen;
        sqlite3_vfs_register(&vfs, 0);
    });
    return vfs.zName;
}

// A number that a pragma gives (the first column of its first row).
int readNumber(sqlite3 *db, const char *pragma, qint64 *value)
{
    sqlite3_stmt *q = nullptr;
    int rc = sqlite3_prepare_v2(db, pragma, -1, &q, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(q)) == SQLITE_ROW) {
        *value = sqlite3_column_int64(q, 0);
        rc = SQLITE_OK;
    }
    sqlite3_finalize(q);
    return rc == SQLITE_OK ? rc : sqlite3_extended_errcode(db);
}

// SQLite's check of every page on db, counting them in tally.
Database::Finding checkPages(sqlite3 *db, PageTally &tally, std::atomic<qint64> &pageCount,
                             const std::atomic_bool &cancelled)
{
    // The page size and count come from the file's first page, read through
    // SQLite: a descriptor of the file opened and closed beside SQLite's own
    // would drop every lock this process holds on it.
    qint64 pageSize = 0, pages = 0;
    int rc = readNumber(db, "PRAGMA page_size", &pageSize);
    if (rc == SQLITE_OK)
        rc = readNumber(db, "PRAGMA page_count", &pages);
    if (rc != SQLITE_OK)
        return {Database::kindOf(rc), QString::fromUtf8(sqlite3_errmsg(db))};
    tally.pageSize = pageSize;
    tally.seen.resize(size_t(pages / 64 + 1));
    tally.read(0, 1);  // the first page, just read
    pageCount = pages;
    return cancelled ? Database::Finding{} : Database::checkIntact(db);
}

}  // namespace

FileCheck::~FileCheck() { cancel(); }

void FileCheck::start(const QString &file)
{
    cancel();
    m_cancelled = false;
    m_pagesRead = 0;
    m_pageCount = 0;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_found = {};
    }
    m_state = State::Running;
    m_thread = std::thread([this, file] { run(file); });
}

void FileCheck::run(const QString &file)
{
    PageTally tally;
    tally.count = &m_pagesRead;
    t_tally = &tally;
    Database::Finding found;
    static std::atomic_int serial{0};
    const QString name = QStringLiteral("file-check-%1").arg(++serial);
    if (!m_cancelled) {
        // Another program's lock is waited for by the connection's wait,
        // which a cancel ends at once, as it ends the statement.
        const QSqlDatabase db = Database::open(name, file, Database::Use::Check, true, m_wait, tallyVfs());
        if (sqlite3 *handle = SqlFunctions::handleOf(db)) {
            {
                const std::lock_guard<std::mutex> hold(m_lock);
                m_handle = handle;
            }
            if (!m_cancelled)
                found = checkPages(handle, tally, m_pageCount, m_cancelled);
            const std::lock_guard<std::mutex> hold(m_lock);
            m_handle = nullptr;
        } else {
            found = {Database::kindOf(db.lastError()), db.lastError().databaseText()};
        }
    }
    QSqlDatabase::removeDatabase(name);
    t_tally = nullptr;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_found = found;
        m_state = m_cancelled ? State::Cancelled : State::Done;
    }
    m_ended.notify_all();
}

void FileCheck::cancel()
{
    m_cancelled = true;
    m_wait.wake();
    {
        std::unique_lock<std::mutex> hold(m_lock);
        // sqlite3_interrupt ends only a statement that is already running:
        // again and again until the thread has seen it or the flag.
        while (m_state == State::Running) {
            if (m_handle)
                sqlite3_interrupt(m_handle);
            m_ended.wait_for(hold, std::chrono::milliseconds(5));
        }
    }
    if (m_thread.joinable())
        m_thread.join();
}

Database::Finding FileCheck::wait()
{
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_ended.wait(hold, [this] { return m_state != State::Running; });
    }
    if (m_thread.joinable())
        m_thread.join();
    return result();
}

Database::Finding FileCheck::result() const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_found;
}

bool FileCheck::waitingForLock() const { return m_state == State::Running && m_wait.waitingNow(); }
