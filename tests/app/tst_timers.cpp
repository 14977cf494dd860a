// The three start-up reminders against the switches that govern them.
#include "data/database.h"
#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "app/registry.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "tests/support/fixture.h"

#include <QtTest>

class TimersTest : public QObject
{
    Q_OBJECT
private slots:
    // The greeting is started at every start-up: it decides by itself
    // (without holding up the window) whether 生日发 is on and whom today it
    // has yet to greet.
    void switches_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("operatorCode");
        QTest::addColumn<bool>("birthdayWindow");
        QTest::addColumn<bool>("stockWindow");
        QTest::addColumn<bool>("hint");
        const QString admin = Database::AdministratorCode;
        // A row without settings writes no file, so the program starts on its defaults: for the
        // administrator, all three reminders fire.
        QTest::newRow("empty settings") << QByteArray() << admin << true << true << true;
        // 提醒 and 提醒1 at 0 keep both windows shut, and 分辨率提示 already at 已 keeps the hint back.
        QTest::newRow("reminders off") << QByteArray("[程序参数]\n提醒=0\n提醒1=0\n分辨率提示=已\n") << admin << false
                                       << false << false;
        // Any 提醒1 other than 0 still opens the stock window, and a 分辨率提示 of yes suppresses the
        // hint just as 已 does.
        QTest::newRow("reminders on, other hint text")
            << QByteArray("[程序参数]\n提醒=1\n提醒1=x\n分辨率提示=yes\n") << admin << true << true << false;
        // Operator k holds no items, so neither window opens, yet the hint still shows.
        QTest::newRow("operator without the items") << QByteArray() << QStringLiteral("k") << false << false << true;
    }
    void switches()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, operatorCode);
        QFETCH(bool, birthdayWindow);
        QFETCH(bool, stockWindow);
        QFETCH(bool, hint);
        TestProgram program;
        if (!ini.isEmpty())
            program.writeSettingsFile(ini);
        program.openDatabase();
        // k is added in every row so the last row can log in as k; the other rows log in as the
        // administrator.
        TestProgram::addOperator(QStringLiteral("k"), QStringLiteral("k"), QString(), {});
        program.startAs(operatorCode);
        mainWindow->startupTimersEnabled = true;
        // What the timers click is what counts here, not the windows behind.
        Registry::setOpener(QStringLiteral("birthdayReminderItem"), [] {});
        Registry::setOpener(QStringLiteral("stockAlertItem"), [] {});

        int sends = 0;
        // Counting the calls replaces real sending; the count must be 1 in every row, even with
        // reminders off.
        mainWindow->sendBirthdayMessages = [&] { ++sends; };
        QSignalSpy n42(mainWindow->action(QStringLiteral("birthdayReminderItem")), &QAction::triggered);
        QSignalSpy n47(mainWindow->action(QStringLiteral("stockAlertItem")), &QAction::triggered);
        mainWindow->show();
        // QTRY_VERIFY polls until all three timers have stopped, that is until each has fired.
        QTRY_VERIFY(!mainWindow->birthdayTimer.isActive() && !mainWindow->stockAlertTimer.isActive() && !mainWindow->resolutionHintTimer.isActive());
        QCOMPARE(sends, 1);
        QCOMPARE(n42.size(), birthdayWindow ? 1 : 0);
        QCOMPARE(n47.size(), stockWindow ? 1 : 0);
        // The hint is recognised as the first recorded message box with the caption 温馨提示.
        const bool hintShown = !Msg::records().isEmpty() && Msg::records()[0].caption == QStringLiteral("温馨提示");
        QCOMPARE(hintShown, hint);
        if (hint) {
            QCOMPARE(Msg::records()[0].icon, Msg::Icon::Information);
            // Showing the hint stores 已, which the reminders-off row shows keeps it back on the
            // next start.
            QCOMPARE(Settings::read(QStringLiteral("分辨率提示"), {}), QStringLiteral("已"));
        }
        // Each runs once: showing again starts nothing.
        mainWindow->hide();
        mainWindow->show();
        QVERIFY(!mainWindow->birthdayTimer.isActive() && !mainWindow->stockAlertTimer.isActive() && !mainWindow->resolutionHintTimer.isActive());
    }

    void failingBirthdaySendIsSwallowed()
    {
        TestProgram program;
        program.openDatabase();
        // 生日发=1 switches the greeting on, so remindBirthdays reaches the sender.
        shopDb->exec(QStringLiteral("update 短信设置 set 生日发=1"));
        program.startAsAdministrator();
        Registry::setOpener(QStringLiteral("birthdayReminderItem"), [] {});
        mainWindow->sendBirthdayMessages = [] { throw std::runtime_error("gateway down"); };
        QSignalSpy n42(mainWindow->action(QStringLiteral("birthdayReminderItem")), &QAction::triggered);
        // The sender throws, yet the exception must not escape and the birthday window must still
        // be clicked once.
        mainWindow->remindBirthdays();
        QCOMPARE(n42.size(), 1);
    }
};

QTEST_MAIN(TimersTest)
#include "tst_timers.moc"
