#include "platform/filelock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

bool FileLock::lock(const QString &path, Mode mode, bool create, mode_t rights)
{
    release();
    const QByteArray name = QFile::encodeName(path);
    // Read access is enough for a lock: an account that may only read the
    // file still takes part.
    int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), rights);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (!lockOpen(fd, mode)) {
        ::close(fd);
        return false;
    }
    m_own = true;
    return true;
}

bool FileLock::lockOpen(int fd, Mode mode)
{
    release();
    int rc;
    do
        rc = ::flock(fd, (mode == Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        m_busy = errno == EWOULDBLOCK;
        return false;
    }
    m_fd = fd;
    m_own = false;
    return true;
}

void FileLock::release()
{
    m_busy = false;
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    if (m_own)
        ::close(m_fd);
    m_fd = -1;
    m_own = false;
}

bool FileLock::stillAt(const QString &path) const
{
    struct stat held{}, named{};
    return m_fd >= 0 && ::fstat(m_fd, &held) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0
           && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}
