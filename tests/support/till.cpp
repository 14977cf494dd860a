#include "tests/support/till.h"

Till::Till(const QString &programFolder)
{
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
