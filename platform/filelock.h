#pragma once
// A lock on a whole file that other processes see (flock): shared locks go
// together, an exclusive one stands alone. The system drops it when the
// process ends in any way, so a killed program leaves no stale lock.
#include <QString>

#include <sys/types.h>

class FileLock
{
public:
    enum Mode { Shared, Exclusive };

    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Opens path (made when missing and create is true, with the rights
    // given) and locks it without waiting. False when the file cannot be
    // opened or another process holds a lock that excludes this one
    // (busy() then tells which).
    bool lock(const QString &path, Mode mode, bool create = false, mode_t rights = 0644);
    // Locks the open file fd (not taken over: the caller keeps it open for
    // as long as the lock is to hold).
    bool lockOpen(int fd, Mode mode);
    void release();

    bool held() const { return m_fd >= 0; }
    // The last lock() failed because another process holds the file.
    bool busy() const { return m_busy; }
    // True while path still names the file that is locked (not removed or
    // replaced since).
    bool stillAt(const QString &path) const;

private:
    int m_fd = -1;
    bool m_own = false;  // m_fd is closed on release
    bool m_busy = false;
};
