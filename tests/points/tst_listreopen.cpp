// The list windows opened again from the menu after a title sort: the list
// opens in its own order, without the sort's ▲, and the window reads its
// first page once, in that order (the sorted list it replaces is not read).
#include "app/mainwindow.h"
#include "data/shopdatabase.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "tests/points/tst_history_support.h"
#include "tests/support/fixture.h"
#include "tests/support/statementtrace.h"

#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QtTest>
#include <QScopeGuard>

using namespace HistoryData;

// Each test runs once per data row, one for each list window: the row gives the menu item to click
// and the caption that identifies that window among the MDI sub-windows.
class ListReopenTest : public QObject
{
    Q_OBJECT
private slots:
    // The second test reuses these rows. The item names are the object names that the main
    // window's click() looks up, and the captions must match the window titles exactly.
    void reopenedAfterATitleSortReadsOnePageInItsOwnOrder_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::newRow("points history") << "ledgerHistoryItem" << "会员积分增减历史记录";
        QTest::newRow("consumption history") << "consumptionHistoryItem" << "查询会员消费记录";
        QTest::newRow("member list") << "memberListItem" << "会员档案管理";
    }
    void reopenedAfterATitleSortReadsOnePageInItsOwnOrder()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        TestProgram program;
        program.startAsAdministrator();
        // Names whose pinyin order is not the cards' order.
        member("1001", "张三", 100);
        member("1002", "阿明", 50);
        member("1003", "李四", 80);
        // One ledger row and one consumption row per member give the points history and
        // consumption history lists the same three rows as the member list, so all three windows
        // have something to order.
        ledger("0000000001", "1001", "张三", 10, "会员消费-增加积分", "2026-12-01", 10);
        ledger("0000000002", "1002", "阿明", 5, "会员消费-增加积分", "2026-12-02", 5);
        ledger("0000000003", "1003", "李四", 8, "会员消费-增加积分", "2026-12-03", 8);
        line("0000000001", "1001", "张三", "牙膏", 1, 10, "2026-12-01");
        line("0000000002", "1002", "阿明", "牙膏", 1, 5, "2026-12-02");
        line("0000000003", "1003", "李四", "牙膏", 1, 8, "2026-12-03");
        showMain();
        // Finds the sub-window whose widget carries the row's caption and returns the ResultGrid
        // inside it, or null when no such window is open. After the close below, it is called
        // again to prove that the window has gone.
        auto grid = [&] {
            for (QMdiSubWindow *s : mainWindow->mdiArea()->subWindowList())
                if (s->widget() && s->widget()->windowTitle() == caption)
                    return s->widget()->findChild<ResultGrid *>();
            return static_cast<ResultGrid *>(nullptr);
        };
        // The header is matched by prefix because a sorted column's title gains a trailing ▲. The
        // lambda returns -1 when no column is a name column.
        auto nameColumn = [](ResultGrid *g) {
            for (int c = 0; c < g->model()->columnCount(); ++c)
                if (g->model()->headerData(c, Qt::Horizontal).toString().startsWith(QStringLiteral("会员姓名")))
                    return c;
            return -1;
        };
        mainWindow->click(item);
        ResultGrid *first = grid();
        QVERIFY(first);
        const int name = nameColumn(first);
        QVERIFY(name >= 0);
        // Clicking the name title sorts that column ascending. 阿明 (card 1002) coming first, while
        // card order puts 张三 (1001) first, shows that the sort really took effect.
        first->titleClicked(name);
        QCOMPARE(first->model()->text(0, name), QStringLiteral("阿明"));
        QVERIFY(first->model()->headerData(name, Qt::Horizontal).toString().endsWith(QStringLiteral("▲")));
        for (QMdiSubWindow *s : mainWindow->mdiArea()->subWindowList())
            s->close();
        // close() only schedules the widgets for deletion. Delivering the pending DeferredDelete
        // events destroys them now, so grid() can no longer find the old window, and the next
        // click has to build a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!grid());

        // Tracing starts only after the close, so the statements run by the first, sorted window
        // are not counted.
        const StatementTrace trace(shopDb->connection());
        const QStringList &reads = trace.statements();
        mainWindow->click(item);
        ResultGrid *again = grid();
        QVERIFY(again);
        // Pending events are processed and the widget is rendered, so that any page the view
        // fetches when it first appears is read before the count.
        QCoreApplication::processEvents();
        again->grab();
        // Card 1001 in the first cell is the list's own order, not the name sort.
        QCOMPARE(again->model()->text(0, 0), QStringLiteral("1001"));
        QVERIFY(!again->model()->headerData(name, Qt::Horizontal).toString().contains(QStringLiteral("▲")));
        // A page read is recognised by " limit " in its SQL. Exactly one page, and no statement
        // that mentions pinyin_key, means the sorted query was not run again. On failure, every
        // traced statement is printed.
        const QStringList pages = reads.filter(QStringLiteral(" limit "));
        QVERIFY2(pages.size() == 1 && reads.filter(QStringLiteral("pinyin_key")).isEmpty(), qPrintable(reads.join(u'\n')));
    }

    // Another till holds the file's write lock: the list window opens all
    // the same (no error), says once that the database is busy, shows no
    // row, and fills once the file is free. (How long the window waits
    // meanwhile is a row of the benchmark.)
    void openedWhileAnotherTillWritesFillsWhenFree_data() { reopenedAfterATitleSortReadsOnePageInItsOwnOrder_data(); }
    void openedWhileAnotherTillWritesFillsWhenFree()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        TestProgram program;
        program.startAsAdministrator();
        member("1001", "张三", 100);
        ledger("0000000001", "1001", "张三", 10, "会员消费-增加积分", "2026-12-01", 10);
        line("0000000001", "1001", "张三", "牙膏", 1, 10, "2026-12-01");
        showMain();
        // The recorded message boxes are emptied here, so the count below starts from zero after
        // startup.
        Msg::clearRecords();
        ResultGrid *grid = nullptr;
        {
            // A second connection to the same database file takes the write lock, as another till
            // would.
            OtherProgram other(shopDb->databasePath());
            QVERIFY(other.holdWriteLock());
            // The guard releases the lock when this block ends, and also when a failing check
            // returns from the test early.
            const auto release = qScopeGuard([&other] { other.releaseWriteLock(); });
            mainWindow->click(item);
            for (QMdiSubWindow *s : mainWindow->mdiArea()->subWindowList())
                if (s->widget() && s->widget()->windowTitle() == caption)
                    grid = s->widget()->findChild<ResultGrid *>();
            QVERIFY(grid);
            // While the lock is held, the window is already open but shows no row.
            QCOMPARE(grid->model()->rowCount(), 0);
            // QTRY_COMPARE keeps processing events until the busy notice is recorded or the
            // timeout passes.
            QTRY_COMPARE(Msg::records().size(), 1);
            QCOMPARE(Msg::records().at(0).caption, QStringLiteral("提示"));
        }
        // Once the guard has released the lock, the window fills without any further click; this
        // waits for that.
        QTRY_COMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->text(0, 0), QStringLiteral("1001"));
        // Still one record: filling the window after the wait raised no second notice.
        QCOMPARE(Msg::records().size(), 1);
    }
};

QTEST_MAIN(ListReopenTest)
#include "tst_listreopen.moc"
