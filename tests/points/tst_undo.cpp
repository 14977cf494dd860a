// Undoing one transaction of the points ledger: what each kind of row gives
// back, atomicity, and the window's administrator gate, three questions and
// refreshed list.
#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "platform/msgbox.h"
#include "points/undo.h"
#include "points/ledgerhistorywindow.h"
#include "tests/points/tst_history_support.h"
#include "tests/support/fixture.h"

#include <QAction>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

using namespace HistoryData;

namespace {

const QString Sale = QStringLiteral("0000000001");
const QString Exchange = QStringLiteral("0000000002");
const QString Return = QStringLiteral("0000000003");
const QString FreeGift = QStringLiteral("0000000004");
const QString Bonus = QStringLiteral("0000000005");
const QString OtherSale = QStringLiteral("0000000006");

// Card 1001 with one transaction of every kind, and a sale of card 1002 that
// no undo may touch. The exchange also handed out a gift no longer in stock.
void addTransactions()
{
    // Card 1001 starts at 100 points and card 1002 at 50. Every expected balance in undoEachKind
    // is this start plus or minus one bill's 增减积分.
    member("1001", "张三", 100);
    member("1002", "李四", 50);
    gift("毛巾", "条", 10);
    gift("水杯", "个", 5);
    // The sale's 12.5 points are split over three lines of 125/3 each. Undoing it takes 12.5 off
    // the balance: 100 - 12.5 = 87.5.
    ledger(Sale, "1001", "张三", 12.5, "会员消费-增加积分", "2026-12-01", 125);
    for (const char *goods : {"牙膏", "香皂", "洗发水"})
        line(Sale, "1001", "张三", QString::fromUtf8(goods), 1, 125.0 / 3, "2026-12-01");
    // The exchange took 30 points and handed out 2 towels, 1 cup and 1 umbrella. Its undo gives
    // back 30 points (130), 2 towels (10 + 2 = 12) and 1 cup (5 + 1 = 6).
    ledger(Exchange, "1001", "张三", -30, "兑换积分", "2026-12-02");
    giftUse(Exchange, "1001", "毛巾", "条", 2);
    giftUse(Exchange, "1001", "水杯", "个", 1);
    giftUse(Exchange, "1001", "雨伞", "把", 1);
    // The return's ledger row is -5, so its undo brings 1001 to 105.
    ledger(Return, "1001", "张三", -5, "退/货减少积分", "2026-12-03", -50);
    line(Return, "1001", "张三", "牙膏", -1, -50, "2026-12-03", "退/货减少积分");
    // A zero-point bill whose only effect is one towel. Its undo returns the towel (11) and leaves
    // the balance at 100.
    ledger(FreeGift, "1001", "张三", 0, "赠送礼品", "2026-12-04");
    giftUse(FreeGift, "1001", "毛巾", "条", 1);
    ledger(Bonus, "1001", "张三", 8, "赠送积分", "2026-12-05");
    // A control bill on card 1002. Every test checks that 1002 keeps 50 points and that this
    // bill's rows survive.
    ledger(OtherSale, "1002", "李四", 4, "会员消费-增加积分", "2026-12-06", 40);
    line(OtherSale, "1002", "李四", "牙膏", 1, 40, "2026-12-06");
}

double stock(const QString &gift)
{
    return shopDb->scalar(QStringLiteral("select 数量 from 礼品 where 礼品名称=?"), {gift}).toDouble();
}

// Everything an undo may change, as one comparable text.
QString state()
{
    // Two states are compared as one string. This covers both balances, both stocks, the row
    // counts of the three per-bill tables, and the gift count, so an undo that stocks a new gift
    // also shows up.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(points("1001"))
        .arg(points("1002"))
        .arg(stock("毛巾"))
        .arg(stock("水杯"))
        .arg(count("流水记录"))
        .arg(count("消费记录"))
        .arg(count("礼品使用记录"))
        .arg(count("礼品"));
}

void failLedgerDelete()
{
    // The trigger makes any delete from 流水记录 abort with a known message. The tests then check that
    // the earlier steps of the undo were rolled back.
    shopDb->exec(QStringLiteral("create trigger 测试_拒绝删除 before delete on 流水记录 "
                             "begin select raise(abort, '测试：删除流水记录失败'); end"));
}


}  // namespace

class UndoTest : public QObject
{
    Q_OBJECT
private slots:
    void undoEachKind_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<double>("points");
        QTest::addColumn<double>("towels");
        QTest::addColumn<double>("cups");
        QTest::newRow("sale of 12.5 with three lines") << Sale << 87.5 << 10.0 << 5.0;
        QTest::newRow("exchange of two gifts") << Exchange << 130.0 << 12.0 << 6.0;
        QTest::newRow("return") << Return << 105.0 << 10.0 << 5.0;
        QTest::newRow("free gift") << FreeGift << 100.0 << 11.0 << 5.0;
        QTest::newRow("single bonus") << Bonus << 92.0 << 10.0 << 5.0;
    }
    void undoEachKind()
    {
        QFETCH(QString, serial);
        QFETCH(double, points);
        QFETCH(double, towels);
        QFETCH(double, cups);
        TestProgram program;
        program.openDatabase();
        addTransactions();
        // Counted before the undo, because the totals below subtract this bill's own lines. For
        // example, a sale has 3 of the 5 消费记录 rows, leaving 2.
        const int lines = count("消费记录 where 编号=?", {serial});
        const int gifts = count("礼品使用记录 where 单据号=?", {serial});

        QString error;
        QVERIFY2(Undo::undoTransaction(serial, &error), qPrintable(error));
        QCOMPARE(HistoryData::points("1001"), points);
        QCOMPARE(stock("毛巾"), towels);
        QCOMPARE(stock("水杯"), cups);
        QCOMPARE(count("流水记录 where 编号=?", {serial}), 0);
        QCOMPARE(count("消费记录 where 编号=?", {serial}), 0);
        QCOMPARE(count("礼品使用记录 where 单据号=?", {serial}), 0);
        // Nothing of any other bill changed; a gift gone from stock stays gone.
        QCOMPARE(count("流水记录"), 5);
        QCOMPARE(count("消费记录"), 5 - lines);
        QCOMPARE(count("礼品使用记录"), 4 - gifts);
        // Still 2, not 3: undoing the exchange must not create a 礼品 row for the unstocked
        // umbrella.
        QCOMPARE(count("礼品"), 2);
        QCOMPARE(HistoryData::points("1002"), 50.0);

        // A second undo of the same bill finds nothing and changes nothing.
        const QString before = state();
        // The second call must fail with the not-found text rather than subtract the points again.
        // The state is compared to prove nothing moved.
        QVERIFY(!Undo::undoTransaction(serial, &error));
        QCOMPARE(error, QStringLiteral("该历史记录已经不存在，可能已被删除！"));
        QCOMPARE(state(), before);
    }

    // The undo works on the stored values: points taken off relative to the
    // balance of the moment, also after another sale changed it.
    void relativeToCurrentBalance()
    {
        TestProgram program;
        program.openDatabase();
        addTransactions();
        // After this update the balance is 107. The undo subtracts the stored 12.5, giving 94.5.
        // Restoring a saved balance would give 87.5 instead.
        shopDb->exec(QStringLiteral("update 会员卡信息 set 积分=积分+7 where 会员卡号='1001'"));
        QVERIFY(Undo::undoTransaction(Sale));
        QCOMPARE(points("1001"), 94.5);
    }

    // Every statement of the undo finds its rows through an index, so an
    // undo on a ledger of 100,000 transactions reads only its own bill's
    // rows (its time is a row of the benchmark).
    void largeLedger()
    {
        TestProgram program;
        program.openDatabase();
        addTransactions();
        const int bills = 100000;
        QVERIFY(shopDb->transaction([&] {
            QSqlQuery l(shopDb->connection()), c(shopDb->connection());
            l.prepare(QStringLiteral("insert into 流水记录 (编号, 会员卡号, 增减积分, 日期) values (?, '1002', 1, '2026-01-01')"));
            c.prepare(QStringLiteral("insert into 消费记录 (编号, 会员卡号, 消费金额, 日期) values (?, '1002', 10, '2026-01-01')"));
            for (int i = 0; i < bills; ++i) {
                // Serials are "1" plus nine zero-padded digits, such as 1000000000. They are ten
                // characters like the fixture's serials but never equal to them, so the bills
                // added here never collide with the ones under test.
                const QString serial = QStringLiteral("1%1").arg(i, 9, 10, QLatin1Char('0'));
                l.addBindValue(serial);
                c.addBindValue(serial);
                if (!l.exec() || !c.exec())
                    throw DbError{QStringLiteral("insert")};
            }
        }));
        // These five statements are checked against SQLite's query plan. A plan detail without
        // "INDEX" means a full scan of the 100,000-row tables.
        for (const char *sql : {"select 会员卡号, 增减积分 from 流水记录 where 编号=?", "delete from 消费记录 where 编号=?",
                                "select 礼品名称, 单位, 数量 from 礼品使用记录 where 单据号=? order by rowid",
                                "delete from 礼品使用记录 where 单据号=?", "delete from 流水记录 where 编号=?"}) {
            QStringList plan;
            for (const QSqlRecord &r : shopDb->rows(QStringLiteral("explain query plan ") + QString::fromUtf8(sql), {Sale}))
                plan << r.value(QStringLiteral("detail")).toString();
            QVERIFY2(plan.join(u' ').contains(QLatin1String("INDEX")), qPrintable(QString::fromUtf8(sql) + ": " + plan.join(u' ')));
        }
        // Run after the bulk insert, so the undo still finds and changes only the exchange's rows
        // among all the others.
        QVERIFY(Undo::undoTransaction(Exchange));
        QCOMPARE(points("1001"), 130.0);
    }

    void failureChangesNothing()
    {
        TestProgram program;
        program.openDatabase();
        addTransactions();
        failLedgerDelete();
        const QString before = state();
        QString error;
        QVERIFY(!Undo::undoTransaction(Exchange, &error));
        QVERIFY2(error.contains(QStringLiteral("测试：删除流水记录失败")), qPrintable(error));
        // The state matches and no transaction stays open, which shows the deletes done before the
        // failing one were rolled back.
        QCOMPARE(state(), before);
        QVERIFY(!shopDb->inTransaction());
    }

    void onlyAdministrator()
    {
        TestProgram program;
        program.openDatabase();
        // Operator k gets only the right 16 and is not the administrator. The window must refuse
        // with a single error box before asking any question.
        TestProgram::addOperator(QStringLiteral("k"), QStringLiteral("操作员k"), QString(), {16});
        program.startAs(QStringLiteral("k"));
        addTransactions();
        LedgerHistoryWindow *w = openFromMenu<LedgerHistoryWindow>("ledgerHistoryItem");
        QVERIFY(w);
        w->historyGrid->setCurrentRow(0);
        const QString before = state();
        w->deleteButton->click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().at(0).caption, QStringLiteral("提示"));
        QCOMPARE(Msg::records().at(0).text, QStringLiteral("只有系统管理员有删除历史记录的权限！"));
        QCOMPARE(Msg::records().at(0).icon, Msg::Icon::Error);
        QCOMPARE(state(), before);
    }

    void threeQuestions_data()
    {
        QTest::addColumn<int>("okAnswers");
        QTest::newRow("cancel at the first") << 0;
        QTest::newRow("cancel at the second") << 1;
        QTest::newRow("cancel at the third") << 2;
        QTest::newRow("OK to all three") << 3;
    }
    void threeQuestions()
    {
        QFETCH(int, okAnswers);
        TestProgram program;
        program.startAsAdministrator();
        addTransactions();
        LedgerHistoryWindow *w = openFromMenu<LedgerHistoryWindow>("ledgerHistoryItem");
        QCOMPARE(w->historyGrid->rowCount(), 6);
        // Row 0 is the sale, so a full undo is checked against the 87.5 from undoEachKind.
        w->historyGrid->setCurrentRow(0);  // the sale, the earliest row
        const QString before = state();
        // The queue holds okAnswers times OK and then one Cancel. For example, 1 queues OK,
        // Cancel, so the second question is cancelled and no third is asked.
        for (int i = 0; i < okAnswers; ++i)
            Msg::queueAnswer(Msg::Ok);
        Msg::queueAnswer(Msg::Cancel);
        // Through the grid's pop-up item, which presses the button.
        w->rowAction->trigger();

        const QString question = QStringLiteral("确实删除该历史记录？该操作不可恢复！请谨慎操作！");
        // The number of questions expected is okAnswers + 1, capped at 3. For okAnswers = 3 the
        // Cancel stays unread because only three questions exist.
        QStringList expected =
            QStringList{question, "再次核对：" + question, "第三次核对：" + question}.mid(0, qMin(okAnswers + 1, 3));
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(Msg::records().at(i).caption, QStringLiteral("提示"));
            QCOMPARE(Msg::records().at(i).icon, Msg::Icon::Question);
            QCOMPARE(Msg::records().at(i).buttons, Msg::Ok | Msg::Cancel);
        }
        if (okAnswers < 3) {
            QCOMPARE(boxTexts(), expected);
            QCOMPARE(state(), before);
            QCOMPARE(w->historyGrid->rowCount(), 6);
            return;
        }
        expected << QStringLiteral("删除成功！如果是错误录入，请重新录入！");
        QCOMPARE(boxTexts(), expected);
        QCOMPARE(Msg::records().last().icon, Msg::Icon::Information);
        QVERIFY(!Msg::records().last().autoClose);
        QCOMPARE(points("1001"), 87.5);
        QCOMPARE(count("消费记录 where 编号=?", {Sale}), 0);
        // The row left the list; the footer follows; the next row is current.
        QCOMPARE(w->historyGrid->rowCount(), 5);
        // Column 7 sums the remaining ledger points: -30 - 5 + 0 + 8 + 4 = -23, now that the
        // sale's 12.5 is gone.
        QCOMPARE(w->historyGrid->model()->footerText(7), QStringLiteral("-23"));
        // After removal, current moves to the next row, which is the exchange following the
        // deleted sale.
        QCOMPARE(shopDb->ledgerHistory()->text(QStringLiteral("编号")), Exchange);
    }

    void windowShowsFailure()
    {
        TestProgram program;
        program.startAsAdministrator();
        addTransactions();
        LedgerHistoryWindow *w = openFromMenu<LedgerHistoryWindow>("ledgerHistoryItem");
        // Row 1 is the exchange. The trigger is added after the window opened, so the list still
        // shows all six rows.
        w->historyGrid->setCurrentRow(1);
        failLedgerDelete();
        const QString before = state();
        w->deleteButton->click();
        // Four boxes in all, counting the ones before the failure. The last one reports the
        // database error under the 错误 caption.
        QCOMPARE(Msg::records().size(), 4);
        QCOMPARE(Msg::records().last().caption, QStringLiteral("错误"));
        QCOMPARE(Msg::records().last().icon, Msg::Icon::Error);
        QVERIFY(Msg::records().last().text.contains(QStringLiteral("测试：删除流水记录失败")));
        QCOMPARE(state(), before);
        QCOMPARE(w->historyGrid->rowCount(), 6);
    }

    // An empty list has nothing to undo: one box, no question.
    void emptyList()
    {
        TestProgram program;
        program.startAsAdministrator();
        addTransactions();
        LedgerHistoryWindow *w = openFromMenu<LedgerHistoryWindow>("ledgerHistoryItem");
        // The list is reopened on a card number that matches no row, leaving it empty while the
        // tables still hold every bill.
        shopDb->ledgerHistory()->open(QStringLiteral("select * from 流水记录 where 会员卡号='无'"));
        QCOMPARE(w->historyGrid->rowCount(), 0);
        const QString before = state();
        w->deleteButton->click();
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("请先选择要删除的历史记录！")});
        QCOMPARE(state(), before);
    }
};

QTEST_MAIN(UndoTest)
#include "tst_undo.moc"
