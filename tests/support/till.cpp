/*
 * RunAs switches this process's effective user, group and supplementary groups, and puts back
 * root, the saved groups and the umask when it ends. Till runs the shoptill program as a child
 * process, optionally made into the account before it execs. It talks to the child one line at a
 * time, commands in and answers out.
 */
#include "tests/support/till.h"

#include <algorithm>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

// The old umask is kept so the destructor can put it back.
RunAs::RunAs(const Account &account) : m_umask(::umask(022))
{
    // The first call counts the groups, and the second fills them; max guards against a failure's
    // -1.
    m_groups.resize(std::max(::getgroups(0, nullptr), 0));
    m_groups.resize(std::max(::getgroups(int(m_groups.size()), m_groups.data()), 0));
    // Groups and group go first: once the user is no longer root, setgroups and setegid would be
    // refused.
    if (::setgroups(account.groups.size(), account.groups.data()) != 0 || ::setegid(account.gid) != 0
        || ::seteuid(account.uid) != 0)
        qFatal("cannot act as user %u", unsigned(account.uid));
}

RunAs::~RunAs()
{
    // The user must be root again first, or the group and groups could not be set back.
    if (::seteuid(0) != 0 || ::setegid(0) != 0 || ::setgroups(m_groups.size(), m_groups.data()) != 0)
        qFatal("cannot become root again");
    ::umask(m_umask);
}

Till::Till(const QString &programFolder, const std::optional<Account> &as)
{
    if (as)
        m_process.setChildProcessModifier([account = *as] {
            ::umask(022);
            // Inside the child before exec, setuid gives up root for good. On failure, _exit(127)
            // stops the child, and nextLine then returns "".
            if (::setgroups(account.groups.size(), account.groups.data()) != 0 || ::setgid(account.gid) != 0
                || ::setuid(account.uid) != 0)
                ::_exit(127);
        });
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(SHOPTILL), {programFolder});
    m_opened = nextLine();
}

Till::~Till()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    send(QStringLiteral("quit"));
    if (!m_process.waitForFinished(10000))
        kill();
}

void Till::send(const QString &command) { m_process.write((command + QLatin1Char('\n')).toUtf8()); }

QString Till::nextLine()
{
    while (!m_process.canReadLine()) {
        // canReadLine waits for a whole line, and each wait lasts at most a minute.
        if (m_process.state() == QProcess::NotRunning || !m_process.waitForReadyRead(60000))
            return QString();
    }
    return QString::fromUtf8(m_process.readLine()).trimmed();
}

QString Till::ask(const QString &command)
{
    send(command);
    return nextLine();
}

void Till::kill()
{
    m_process.kill();
    m_process.waitForFinished(10000);
}
