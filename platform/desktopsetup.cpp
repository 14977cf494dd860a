#include "platform/desktopsetup.h"

#include "platform/formkeys.h"
#include "platform/framecachestyle.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace DesktopSetup {
void install(QApplication *app)
{
    if (!app || app->property("desktopSetUp").toBool())
        return;
    app->setProperty("desktopSetUp", true);

    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);

    // Qt's own dialogs (file dialogs, colour and font dialogs, the buttons of
    // message boxes) in Chinese.
    auto *qtTranslator = new QTranslator(app);
    if (qtTranslator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTranslator);
    else
        delete qtTranslator;

    // The style the platform chose, with line-edit frames and group boxes drawn
    // once and copied.
    QApplication::setStyle(new FrameCacheStyle(QApplication::style()->name()));

    QFont f = QApplication::font();
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("WenQuanYi Zen Hei")});
    f.setPixelSize(13);
    QApplication::setFont(f);

    FormKeys::installEnterPressesButtons(app);
}
}  // namespace DesktopSetup
