// The main menu: child windows, administrator gates, hand-overs, exit, help.
#include "data/database.h"
#include "data/shopdatabase.h"
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/registry.h"
#include "platform/msgbox.h"
#include "platform/shellopen.h"
#include "tests/support/fixture.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {
// Path last handed to recordOpen, read by helpOpensTheShippedDocument.
QString g_opened;
// Installed with Shell::setOpenerForTests; it keeps the path it is given.
bool recordOpen(const QString &path)
{
    g_opened = path;
    return false;  // a failing shell is not reported
}
}  // namespace

// Each test starts a TestProgram, mostly logged in as the administrator, and acts on mainWindow
// through its named actions and tool buttons. Registry replaces what an item opens or builds, so a
// test can see whether it ran, and queued answers drive the question boxes.
class MainMenuTest : public QObject
{
    Q_OBJECT
private slots:
    // One child window per item: a second request reuses and restores it, and closing deletes it.
    // The next request after that builds a new one.
    void childWindowsOpenOnceRestoreAndFree()
    {
        TestProgram program;
        program.startAsAdministrator();
        int made = 0;
        // The factory counts how often the item builds its window; made is captured by reference.
        Registry::setChildFactory(QStringLiteral("saleItem"), [&] {
            ++made;
            return new QWidget;
        });
        mainWindow->show();
        mainWindow->click(QStringLiteral("saleItem"));
        // The tool button requests the same item, so made stays 1 and there is still one
        // sub-window.
        mainWindow->toolButton(QStringLiteral("saleButton"))->click();
        QCOMPARE(made, 1);
        QCOMPARE(mainWindow->mdiArea()->subWindowList().size(), 1);
        QMdiSubWindow *sub = mainWindow->mdiArea()->subWindowList().first();
        // The title is set for the item, since the plain QWidget the factory returns has none.
        QCOMPARE(sub->windowTitle(), QStringLiteral("会员消费-增加积分"));

        sub->showMinimized();
        QVERIFY(sub->isMinimized());
        mainWindow->click(QStringLiteral("saleItem"));
        QVERIFY(!sub->isMinimized());
        QCOMPARE(made, 1);

        // QPointer turns null when the sub-window is destroyed, and QTRY_VERIFY gives a deferred
        // deletion time to run.
        QPointer<QMdiSubWindow> guard(sub);
        sub->close();
        QTRY_VERIFY(guard.isNull());  // freed when closed
        mainWindow->click(QStringLiteral("saleItem"));
        QCOMPARE(made, 2);
        QCOMPARE(mainWindow->mdiArea()->subWindowList().size(), 1);
        // An item without a window opens nothing.
        Registry::setChildFactory(QStringLiteral("memberStatisticsItem"), [] { return nullptr; });
        mainWindow->click(QStringLiteral("memberStatisticsItem"));
        QCOMPARE(mainWindow->mdiArea()->subWindowList().size(), 1);
    }

    void administratorGates_data()
    {
        // Rows: the menu item, whether the login is the administrator, the answers queued for
        // questions, the box texts expected in order and whether the item's opener runs.
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("boxes");  // texts of the boxes in order
        QTest::addColumn<bool>("opens");
        // The settings items and the bonus items refuse a non-administrator with different texts.
        const QString settings = QStringLiteral("只有系统管理员有设置的权限！请用系统管理员重新登录进行此项设置！");
        const QString only = QStringLiteral("只有系统管理员有此权限！请用系统管理员身份登陆后进行操作！");
        const QString one = QStringLiteral("确实对单个会员赠送积分吗？");
        const QString all = QStringLiteral("确实对全部会员赠送积分吗？该操作不可恢复，所赠送的积分无法删除，请认真核对！");
        const QList<int> none;
        QTest::newRow("shopAppearanceItem refused") << "shopAppearanceItem" << false << none << QStringList{settings} << false;
        QTest::newRow("shopAppearanceItem admin") << "shopAppearanceItem" << true << none << QStringList{} << true;
        QTest::newRow("smsSettingsItem refused") << "smsSettingsItem" << false << none << QStringList{settings} << false;
        QTest::newRow("smsSettingsItem admin") << "smsSettingsItem" << true << none << QStringList{} << true;
        QTest::newRow("memberBonusItem refused") << "memberBonusItem" << false << none << QStringList{only} << false;
        QTest::newRow("memberBonusItem cancel") << "memberBonusItem" << true << QList<int>{Msg::Cancel} << QStringList{one} << false;
        QTest::newRow("memberBonusItem ok") << "memberBonusItem" << true << QList<int>{Msg::Ok} << QStringList{one} << true;
        QTest::newRow("allMembersBonusItem refused") << "allMembersBonusItem" << false << none << QStringList{only} << false;
        // The all-members bonus asks three times, the second and third with a prefix. A Cancel at
        // any step stops it, and only three Ok answers open it.
        QTest::newRow("allMembersBonusItem cancel first") << "allMembersBonusItem" << true << QList<int>{Msg::Cancel} << QStringList{all} << false;
        QTest::newRow("allMembersBonusItem cancel second") << "allMembersBonusItem" << true << QList<int>{Msg::Ok, Msg::Cancel}
                                           << QStringList{all, QStringLiteral("再次询问：") + all} << false;
        QTest::newRow("allMembersBonusItem cancel third")
            << "allMembersBonusItem" << true << QList<int>{Msg::Ok, Msg::Ok, Msg::Cancel}
            << QStringList{all, QStringLiteral("再次询问：") + all, QStringLiteral("第三次询问：") + all} << false;
        QTest::newRow("allMembersBonusItem ok") << "allMembersBonusItem" << true << QList<int>{Msg::Ok, Msg::Ok, Msg::Ok}
                                << QStringList{all, QStringLiteral("再次询问：") + all, QStringLiteral("第三次询问：") + all}
                                << true;
    }
    void administratorGates()
    {
        QFETCH(QString, item);
        QFETCH(bool, admin);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, boxes);
        QFETCH(bool, opens);
        TestProgram program;
        program.openDatabase();
        // Every permission, but not the administrator.
        TestProgram::addOperator(QStringLiteral("0001"), QStringLiteral("店长"), QString(),
                                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27});
        // 0001 has permissions 1 to 27 but is not the administrator, so a refusal comes from the
        // administrator test alone.
        program.startAs(admin ? Database::AdministratorCode : QStringLiteral("0001"));
        bool opened = false;
        // The opener replaces what the item does, so opened shows whether the gates let the click
        // through.
        Registry::setOpener(item, [&] { opened = true; });
        // Answers are taken one per question box, in the order queued.
        for (int a : answers)
            Msg::queueAnswer(a);
        mainWindow->click(item);
        QCOMPARE(opened, opens);
        QStringList texts;
        for (const Msg::Record &r : Msg::records()) {
            texts << r.text;
            // An error icon marks a refusal, captioned 提示. Every other box is a 询问 question with
            // Ok and Cancel.
            const bool refusal = r.icon == Msg::Icon::Error;
            QCOMPARE(r.caption, refusal ? QStringLiteral("提示") : QStringLiteral("询问"));
            if (!refusal)
                QCOMPARE(r.buttons, Msg::Ok | Msg::Cancel);
        }
        // Comparing the whole list fails on a missing, extra or reordered box.
        QCOMPARE(texts, boxes);
    }

    // Leaving asks once. Cancel keeps the window shown and onClose uncalled; Ok hides it and calls
    // onClose once.
    void exitQuestion()
    {
        TestProgram program;
        program.startAsAdministrator();
        int backups = 0;
        mainWindow->onClose = [&] { ++backups; };
        mainWindow->show();
        Msg::queueAnswer(Msg::Cancel);
        mainWindow->click(QStringLiteral("exitItem"));
        QVERIFY(mainWindow->isVisible());
        QCOMPARE(backups, 0);
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("系统提示"));
        QCOMPARE(Msg::records()[0].text, QStringLiteral("确实要退出本系统吗？"));
        QCOMPARE(Msg::records()[0].icon, Msg::Icon::Question);

        Msg::queueAnswer(Msg::Ok);
        // The exit tool button goes through the same question as the exit item.
        mainWindow->toolButton(QStringLiteral("exitButton"))->click();
        QVERIFY(!mainWindow->isVisible());
        QCOMPARE(backups, 1);
    }

    // endWithoutQuestion hides the main window with no box and without calling onClose.
    void endWithoutQuestionSkipsBackup()
    {
        TestProgram program;
        program.startAsAdministrator();
        int backups = 0;
        mainWindow->onClose = [&] { ++backups; };
        mainWindow->show();
        mainWindow->endWithoutQuestion();
        QVERIFY(!mainWindow->isVisible());
        QCOMPARE(backups, 0);
        QVERIFY(Msg::records().isEmpty());
    }

    // A modal window that closes hands the focus back to the main window,
    // which gives it to no tool button: a stray Enter after the window's
    // self-closing box opens nothing.
    void strayEnterAfterAClosingWindowOpensNothing()
    {
        TestProgram program;
        program.startAsAdministrator();
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow));
        // Set before the click, the zero-time timer fires from the event loop that runs the modal
        // change-password window, and fills and confirms it there.
        QTimer::singleShot(0, [] {
            QWidget *m = QApplication::activeModalWidget();
            QVERIFY(m);
            QCOMPARE(m->objectName(), QStringLiteral("changePasswordWindow"));
            m->findChild<QLineEdit *>(QStringLiteral("newPasswordEdit"))->setText(QStringLiteral("neu"));
            m->findChild<QLineEdit *>(QStringLiteral("repeatPasswordEdit"))->setText(QStringLiteral("neu"));
            m->findChild<QPushButton *>(QStringLiteral("confirmButton"))->click();
        });
        mainWindow->click(QStringLiteral("changePasswordItem"));
        // The click returns after the window has closed, with only the success box recorded.
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].text, QStringLiteral("登录密码修改成功！下次登录请使用新密码！"));
        // The window system gives the main window back its activation.
        mainWindow->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), mainWindow);
        QWidget *focus = QApplication::focusWidget();
        // A focused tool button would take the Enter below and open its window.
        QVERIFY(!qobject_cast<QToolButton *>(focus));
        // With no focused widget, the key goes to the main window itself.
        QTest::keyClick(focus ? focus : mainWindow, Qt::Key_Return);
        // Lets any window the Enter asked for be created before the checks.
        QCoreApplication::processEvents();
        QVERIFY(mainWindow->mdiArea()->subWindowList().isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(Msg::records().size(), 1);
    }

    void toolButtonsFollowTheirItems()
    {
        TestProgram program;
        program.startAsAdministrator();
        const QList<QPair<QString, QString>> pairs = {
            {"saleButton", "saleItem"}, {"returnButton", "returnItem"}, {"exchangeButton", "exchangeItem"},
            {"memberListButton", "memberListItem"}, {"memberInfoButton", "memberInfoItem"}, {"helpButton", "helpItem"}};
        // Each button is checked against its item both ways, disabled then enabled, and named in
        // the failure text.
        for (const auto &[button, item] : pairs) {
            mainWindow->action(item)->setEnabled(false);
            QVERIFY2(!mainWindow->toolButton(button)->isEnabled(), qPrintable(button));
            mainWindow->action(item)->setEnabled(true);
            QVERIFY2(mainWindow->toolButton(button)->isEnabled(), qPrintable(button));
        }
    }

    // handOverPreFiltered runs an item's opener with mainWindow->HistoryAutoQuery false and
    // returns true. sawFlag starts true, so only the opener can clear it.
    void handOverThroughTheItem()
    {
        TestProgram program;
        program.startAsAdministrator();
        bool sawFlag = true;
        Registry::setOpener(QStringLiteral("replacementHistoryItem"), [&] { sawFlag = mainWindow->HistoryAutoQuery; });
        QVERIFY(mainWindow->handOverPreFiltered(QStringLiteral("replacementHistoryItem")));
        QVERIFY(!sawFlag);
        // The invisible stock-in item still takes program clicks.
        bool stockIn = false;
        Registry::setOpener(QStringLiteral("stockInItem"), [&] { stockIn = true; });
        mainWindow->click(QStringLiteral("stockInItem"));
        QVERIFY(stockIn);
    }

    // Every entry of every top-level menu, in order and with "-" for a separator, must give
    // exactly this list.
    void menuLayout()
    {
        TestProgram program;
        program.startAsAdministrator();
        QStringList seen;
        for (QAction *top : mainWindow->menuBar()->actions())
            for (QAction *a : top->menu()->actions())
                seen << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        QCOMPARE(seen.join(QLatin1Char(' ')),
                 QStringLiteral("changePasswordItem operatorsItem receiptSettingsItem shopAppearanceItem "
                                "smsSettingsItem - backupItem restoreItem deleteHistoryItem initialiseItem - "
                                "clearMemberPointsItem clearAllPointsItem - exitItem pointsRulesItem "
                                "cardTypesItem memberListItem memberInfoItem memberStatisticsItem "
                                "verbalLossItem cardReplacementItem - memberBonusItem allMembersBonusItem "
                                "saleItem returnItem exchangeItem goodsCatalogueItem giftStockItem "
                                "stockInHistoryItem giftUseHistoryItem stockAlertItem ledgerHistoryItem "
                                "consumptionHistoryItem verbalLossHistoryItem replacementHistoryItem "
                                "birthdayReminderItem helpItem aboutItem"));
        // An action's object name and its shown text are separate; this checks one shown text.
        QCOMPARE(mainWindow->action(QStringLiteral("consumptionHistoryItem"))->text(), QStringLiteral("会员消费记录"));
    }

    // The help button opens help.html under the program's path and shows no box though the opener
    // reports failure. The file must exist in PROGRAM_DIR.
    void helpOpensTheShippedDocument()
    {
        TestProgram program;
        program.startAsAdministrator();
        Shell::setOpenerForTests(recordOpen);
        mainWindow->toolButton(QStringLiteral("helpButton"))->click();
        // The opener is removed straight after the click, before a failing check could return
        // early and leave it installed.
        Shell::setOpenerForTests(nullptr);
        QCOMPARE(g_opened, program.path(QStringLiteral("help.html")));
        QVERIFY(Msg::records().isEmpty());
        QVERIFY(QFile::exists(QStringLiteral(PROGRAM_DIR "/help.html")));
    }
};

// QTEST_MAIN makes the application and runs every private slot in turn, each one once per row of
// its _data slot.
QTEST_MAIN(MainMenuTest)
#include "tst_mainmenu.moc"
