// Program entry of the membership points program.
#include "app/startup.h"
#include "platform/desktopsetup.h"
#include "platform/singleinstance.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("会员积分管理系统"));
    QApplication::setQuitOnLastWindowClosed(false);

    // Only one copy per session; a second start ends at once, silently.
    SingleInstance guard(QStringLiteral("velmorahuiyuanjifen80"));
    if (!guard.acquire())
        return 0;

    // Chinese throughout, Qt's own dialogs included; Enter presses a focused button.
    DesktopSetup::install(&app);

    if (!startProgram())
        return 0;
    const int rc = app.exec();
    endProgram();
    return rc;
}
