/*
 * Holds an exclusive, non-blocking flock on a per-user lock file and keeps its descriptor open
 * while the object lives, so the lock lasts until destruction or exit. The file lies in
 * XDG_RUNTIME_DIR when set and present, otherwise in the temp folder with the user id in its name.
 */
#include "platform/singleinstance.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstance::SingleInstance(const QString &name)
    : m_path(defaultLockPath(name))
{
}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString SingleInstance::defaultLockPath(const QString &name)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QDir(QString::fromLocal8Bit(runtime)).filePath(name + QStringLiteral(".lock"));
    return QDir(QDir::tempPath())
        .filePath(name + QLatin1Char('-') + QString::number(::getuid()) + QStringLiteral(".lock"));
}

bool SingleInstance::acquire()
{
    if (m_fd >= 0)
        return true;
    const QByteArray p = QFile::encodeName(m_path);
    // O_CLOEXEC keeps programs this process starts from inheriting the descriptor, which would
    // keep the lock held after it ends.
    const int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;  // no lock possible here: better run than refuse to start
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}
