#pragma once
// Lets only one copy of the program run per user session. The guard is an
// advisory lock on a file in the user's runtime (or temp) folder; the system
// drops the lock when the process ends in any way, so a crash leaves no
// stale lock behind.
#include <QString>

class SingleInstance
{
public:
    explicit SingleInstance(const QString &name);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this process now holds the lock; false when another holds it.
    bool acquire();
    QString lockPath() const { return m_path; }

    static QString defaultLockPath(const QString &name);

private:
    QString m_path;
    int m_fd = -1;
};
