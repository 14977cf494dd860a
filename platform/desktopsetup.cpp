#include "platform/desktopsetup.h"

#include "platform/formkeys.h"
#include "platform/framecachestyle.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFont>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTranslator>

namespace {
// Texts of Qt's own that its Chinese translation lacks: the type of a folder
// in the file dialogs.
class MissingQtTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        if (qstrcmp(source, "Folder") == 0 || qstrcmp(source, "File Folder") == 0)
            return QStringLiteral("文件夹");
        if (qstrcmp(source, "Drive") == 0)
            return QStringLiteral("驱动器");
        return {};
    }
};

// Qt's file dialog writes the sizes and dates of its list in the system's
// language ("62 bytes", "13 Dec 2026" under an English system), not the
// program's: its list is shown through this model, which writes them in the
// program's.
class FileListInProgramLocale : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == 1 && !files->isDir(source))
            return QLocale().formattedDataSize(files->size(source));
        if (index.column() == 3)
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

// Gives every file dialog of Qt's own that the program shows the model
// above (the column sizing its caller gave the list stays).
class FileDialogLocale : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Show)
            return false;
        auto *dialog = qobject_cast<QFileDialog *>(o);
        if (!dialog || dialog->proxyModel())
            return false;
        dialog->setProxyModel(new FileListInProgramLocale(dialog));
        return false;
    }
};

// The program's icon, drawn: a red card with 积 on it. It stands at the left
// of the menu bar when a work window is maximised, where Qt would put its own.
QIcon programIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF card(0.5, size * 0.1 + 0.5, size - 1.0, size * 0.8 - 1.0);
        QPainterPath path;
        path.addRoundedRect(card, size * 0.15, size * 0.15);
        p.fillPath(path, QColor(0xC8, 0x10, 0x2E));
        p.setPen(QColor(0xF5, 0xC5, 0x18));
        QFont f;
        f.setFamilies({QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("宋体")});
        f.setPixelSize(qMax(8, int(size * 0.62)));
        f.setBold(true);
        p.setFont(f);
        p.drawText(card, Qt::AlignCenter, QStringLiteral("积"));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
}  // namespace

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
    // Asked first; what it leaves goes on to Qt's translation.
    QCoreApplication::installTranslator(new MissingQtTexts(app));
    app->installEventFilter(new FileDialogLocale(app));

    QApplication::setWindowIcon(programIcon());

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
