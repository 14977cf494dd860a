#pragma once
// A lock on a whole file that other processes see (flock): shared locks go
// together, an exclusive one stands alone. The system drops it when the
// process ends in any way, so a killed program leaves no stale lock.
#include <QString>

class FileLock
{
public:
    enum Mode { Shared, Exclusive };

    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Opens path and locks it without waiting. With like, a missing lock
    // file is made, and it gets like's group and read/write rights (made so,
    // and set so where this account owns it; run as root, like's owner too):
    // every account that may use like may lock it as well. False when the
    // file cannot be opened (error() then holds the system's errno) or
    // another process holds a lock that excludes this one (busy()).
    bool lock(const QString &path, Mode mode, const QString &like = QString());
    // Locks the open file fd (not taken over: the caller keeps it open for
    // as long as the lock is to hold).
    bool lockOpen(int fd, Mode mode);
    void release();

    bool held() const { return m_fd >= 0; }
    // The last lock() failed because another process holds the file.
    bool busy() const { return m_busy; }
    // The system's errno of the last lock() that could not open the file.
    int error() const { return m_error; }
    // True while path still names the file that is locked (not removed or
    // replaced since).
    bool stillAt(const QString &path) const;

private:
    int m_fd = -1;
    bool m_own = false;  // m_fd is closed on release
    bool m_busy = false;
    int m_error = 0;
};
