// Permissions: each flag column enables exactly its menu item and tool button.
#include "data/shopdatabase.h"
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/permissions.h"
#include "tests/support/fixture.h"

#include <QToolButton>
#include <QtTest>

// Runs the main window as an operator holding one permission column and checks which menu items
// and tool buttons are enabled. The data rows cover no column and then each of columns 1 to 30.
// Every name listed in Permissions::table is enabled only when its entry's column is the
// operator's; any other action or fixed button stays enabled. A second test gives the operator no
// columns and checks that the ledger history item neither fires on clicks nor accepts a
// pre-filtered hand-over.
class PermissionsTest : public QObject
{
    Q_OBJECT
private slots:
    void eachColumnAlone_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("none") << 0;
        for (int c = 1; c <= 30; ++c)
            QTest::newRow(qPrintable(QString::number(c))) << c;
    }
    void eachColumnAlone()
    {
        QFETCH(int, column);
        TestProgram program;
        program.openDatabase();
        // Column 0 passes an empty list, so the "none" row's operator holds no flag at all.
        TestProgram::addOperator(QStringLiteral("k"), QStringLiteral("操作员k"), QString(),
                                 column ? QList<int>{column} : QList<int>{});
        program.startAs(QStringLiteral("k"));

        QSet<QString> governed, expected;
        for (const PermissionEntry &e : Permissions::table()) {
            governed << e.menuItem;
            if (!e.toolButton.isEmpty())
                governed << e.toolButton;
            if (e.column == column) {
                expected << e.menuItem;
                if (!e.toolButton.isEmpty())
                    expected << e.toolButton;
            }
        }
        // The sets hold distinct names, so two entries sharing an item or button would bring this
        // count below 32.
        QCOMPARE(governed.size(), 32);  // 27 items and 5 buttons
        QStringList names = mainWindow->actionNames();
        for (const char *b : {"saleButton", "returnButton", "exchangeButton", "memberListButton",
                              "memberInfoButton", "helpButton", "lockButton", "exitButton"})
            names << QString::fromLatin1(b);
        for (const QString &n : names) {
            // Names ending in "Button" are looked up as tool buttons, the rest as actions.
            const bool enabled = n.endsWith(QLatin1String("Button")) ? mainWindow->toolButton(n)->isEnabled()
                                                                     : mainWindow->action(n)->isEnabled();
            // For example, with column 3 an item governed by column 5 must be disabled, while
            // exitButton, if the table does not name it, must stay enabled.
            const bool want = !governed.contains(n) || expected.contains(n);
            QVERIFY2(enabled == want, qPrintable(n));
        }
    }

    void disabledItemIgnoresProgramClicks()
    {
        TestProgram program;
        program.openDatabase();
        TestProgram::addOperator(QStringLiteral("k"), QStringLiteral("k"), QString(), {});
        program.startAs(QStringLiteral("k"));
        QSignalSpy spy(mainWindow->action(QStringLiteral("ledgerHistoryItem")), &QAction::triggered);
        mainWindow->click(QStringLiteral("ledgerHistoryItem"));
        mainWindow->toolButton(QStringLiteral("saleButton"))->click();
        // Neither the direct click nor the sale button may have fired the disabled item's
        // triggered signal.
        QCOMPARE(spy.size(), 0);
        // A refused pre-filtered hand-over leaves the history its own query.
        QVERIFY(!mainWindow->handOverPreFiltered(QStringLiteral("ledgerHistoryItem")));
        QVERIFY(mainWindow->HistoryAutoQuery);
    }
};

QTEST_MAIN(PermissionsTest)
#include "tst_permissions.moc"
