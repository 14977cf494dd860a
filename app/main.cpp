// Program entry of the membership points program.
#include "app/startup.h"
#include "platform/singleinstance.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("会员积分管理系统"));
    QApplication::setQuitOnLastWindowClosed(false);

    // Only one copy per session; a second start ends at once, silently.
    SingleInstance guard(QStringLiteral("velmorahuiyuanjifen80"));
    if (!guard.acquire())
        return 0;

    // Chinese buttons in Qt's own dialogs.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);

    QFont f = app.font();
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("WenQuanYi Zen Hei")});
    f.setPixelSize(13);
    app.setFont(f);

    if (!startProgram())
        return 0;
    const int rc = app.exec();
    endProgram();
    return rc;
}
