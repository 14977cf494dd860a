#pragma once
// SQLite's check of every page of the shop's file on a thread of its own,
// with how far it has got; it can be stopped at any moment.
#include "data/database.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

class FileCheck
{
public:
    enum class State { Idle, Running, Done, Cancelled };

    FileCheck() = default;
    // Stops a check that still runs.
    ~FileCheck();
    FileCheck(const FileCheck &) = delete;
    FileCheck &operator=(const FileCheck &) = delete;

    // Starts the check of file on a read-only connection of its own (a
    // running check is stopped first). Another program's lock is waited for
    // as long as Database::Use::Check says.
    void start(const QString &file);
    // Stops the check, whatever it is doing (opening the file, waiting for
    // a lock, reading pages), and returns once its thread has ended.
    void cancel();
    // Blocks until the check has ended and returns what it found.
    Database::Finding wait();

    State state() const { return m_state.load(); }
    // What the check found; only meaningful once state() is Done.
    Database::Finding result() const;
    // Pages of the file read by the check so far, and the file's pages (0
    // until the check has read the first page).
    qint64 pagesChecked() const { return m_pagesRead.load(); }
    qint64 pageCount() const { return m_pageCount.load(); }
    // Whether the check is waiting for another program's lock right now.
    bool waitingForLock() const;

private:
    void run(const QString &file);

    std::thread m_thread;
    mutable std::mutex m_lock;
    std::condition_variable m_ended;
    sqlite3 *m_handle = nullptr;  // under m_lock, while the connection is open
    std::atomic_bool m_cancelled = false;
    // The connection's wait for another program's lock, ended by a cancel.
    LockWait m_wait{0, &m_cancelled};
    std::atomic<State> m_state = State::Idle;
    std::atomic<qint64> m_pagesRead = 0;
    std::atomic<qint64> m_pageCount = 0;
    Database::Finding m_found;  // under m_lock
};
