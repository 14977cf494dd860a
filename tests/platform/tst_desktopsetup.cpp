// What the program sets up on the application once: Qt's own file dialogs
// speak Chinese whatever the system's language, and the work windows carry
// the program's icon, not Qt's.
#include "platform/desktopsetup.h"
#include "platform/formwidgets.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

class DesktopSetupTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { DesktopSetup::install(qobject_cast<QApplication *>(QCoreApplication::instance())); }

    // The list's 体积, 类型 and 修改日期 columns: Qt writes the type of a
    // folder untranslated and sizes and dates in the system's language. The
    // sizing the caller gave the columns stays.
    void fileDialogListIsChinese()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("子目录")));
        QFile file(dir.filePath(QStringLiteral("会员.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(62, 'x'));
        file.close();
        QFileDialog dialog(nullptr, QStringLiteral("打开"), dir.path());
        Form::sizeFileDialog(&dialog);
        dialog.show();
        auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(list);
        QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 2);
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        for (int row = 0; row < 2; ++row) {
            const QModelIndex name = list->model()->index(row, 0, list->rootIndex());
            const QFileInfo info(dir.filePath(name.data().toString()));
            QCOMPARE(name.siblingAtColumn(1).data().toString(), info.isDir() ? QString() : chinese.formattedDataSize(62));
            if (info.isDir())
                QCOMPARE(name.siblingAtColumn(2).data().toString(), QStringLiteral("文件夹"));
            QCOMPARE(name.siblingAtColumn(3).data().toString(), chinese.toString(info.lastModified(), QLocale::ShortFormat));
        }
        QCOMPARE(list->header()->sectionResizeMode(0), QHeaderView::Stretch);
        QCOMPARE(list->header()->sectionResizeMode(3), QHeaderView::ResizeToContents);
    }

    // A maximised work window puts its icon at the left of the menu bar.
    void workWindowsCarryTheProgramIcon()
    {
        const QIcon program = QApplication::windowIcon();
        QVERIFY(!program.isNull());
        QMdiArea area;
        QMdiSubWindow *sub = area.addSubWindow(new QWidget);
        sub->showMaximized();
        const QImage shown = sub->windowIcon().pixmap(16, 16).toImage();
        QCOMPARE(shown, program.pixmap(16, 16).toImage());
        QVERIFY(shown != area.style()->standardIcon(QStyle::SP_TitleBarMenuButton).pixmap(16, 16).toImage());
    }
};

QTEST_MAIN(DesktopSetupTest)
#include "tst_desktopsetup.moc"
