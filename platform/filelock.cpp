#include "platform/filelock.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives the lock file open as fd the group and read/write rights of the file
// at like, as far as this account may: its owner may change its rights and
// give it a group it belongs to; root may give it like's owner as well.
void shareLike(int fd, const QString &like)
{
    struct stat model{}, own{};
    if (::stat(QFile::encodeName(like).constData(), &model) != 0 || ::fstat(fd, &own) != 0)
        return;
    const uid_t me = ::geteuid();
    if (me == 0 && (own.st_uid != model.st_uid || own.st_gid != model.st_gid))
        (void)::fchown(fd, model.st_uid, model.st_gid);
    else if (own.st_uid == me && own.st_gid != model.st_gid)
        (void)::fchown(fd, uid_t(-1), model.st_gid);
    const mode_t rights = model.st_mode & 0666;
    if ((me == 0 || own.st_uid == me) && (own.st_mode & 07777) != rights)
        (void)::fchmod(fd, rights);
}

// Makes the lock file at name with the group and rights of like already
// in place when it appears: another account's start in between would find
// it with rights cut by the umask. Unnamed first, then linked in; -1 when it
// cannot be made so (it exists by now, or the file system cannot).
int makeLike(const QByteArray &name, const QString &like)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(name)).absolutePath());
    const int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    shareLike(fd, like);
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool FileLock::lock(const QString &path, Mode mode, const QString &like)
{
    release();
    m_error = 0;
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && !like.isEmpty()) {
        fd = makeLike(name, like);
        // Where it could not be made whole (or another copy made it first):
        // readable by all, which is enough for a lock, until set right below.
        if (fd < 0)
            fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_CREAT, 0644);
    }
    // Read access is enough for a lock: an account that may only read the
    // file still takes part.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m_error = errno;
        return false;
    }
    // A lock file made before, or by an older version with the rights its
    // maker's umask left, is set right by its owner.
    if (!like.isEmpty())
        shareLike(fd, like);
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
