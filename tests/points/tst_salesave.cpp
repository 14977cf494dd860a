// The sale's checks, its one transaction and the serial numbers.
#include "data/shopdatabase.h"
#include "points/salesave.h"
#include "data/serialnumber.h"
#include "points/undo.h"
#include "tests/support/fixture.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <future>
#include <thread>

using namespace SaleSave;

namespace {
// Adds a 普通卡 member under the given card. lost sets 口头挂失标志 to 1, which the verbally-lost refusal
// depends on.
void addMember(const QString &card, double points = 0, bool lost = false)
{
    // The values are bound to the question marks in order.
    shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, 手机, 积分, 口头挂失标志) values (?,?,?,?,?,?)"),
              {card, QStringLiteral("普通卡"), QStringLiteral("张三"), QStringLiteral("13800000000"), points, lost ? 1 : 0});
}

// Builds one sale's input with the same name and mobile that addMember writes.
Input sale(const QString &card, const QString &amount, const QString &points)
{
    Input in;
    in.card = card;
    in.name = QStringLiteral("张三");
    in.mobile = QStringLiteral("13800000000");
    in.amount = amount;
    in.points = points;
    // The fixed date, time and operator come back in the ledger checks as "2026-12-11", "09:30:05"
    // and "8888".
    in.date = QDate(2026, 12, 11);
    in.time = QTime(9, 30, 5);
    in.operatorCode = QStringLiteral("8888");
    return in;
}

int count(const char *table)
{
    // The table name is joined into the SQL text as it is; the callers pass only the fixed table
    // names of these tests.
    return shopDb->scalar(QStringLiteral("select count(*) from ") + QString::fromUtf8(table)).toInt();
}

// A card no transaction of A001 may touch: its points and type as one text.
void addBystander() { addMember(QStringLiteral("B002"), 77); }
// Reads B002's points and type as "points|type", so one comparison such as "77|普通卡" proves both
// untouched.
QString bystander()
{
    const QSqlRecord r = shopDb->firstRow(QStringLiteral("select 积分, 卡类别 from 会员卡信息 where 会员卡号='B002'"));
    return r.value(0).toString() + QLatin1Char('|') + r.value(1).toString();
}

void addCardTypes()
{
    shopDb->exec(QStringLiteral("update 自动变卡 set 自动变卡='是'"));
    // All three types have ratio 1. 普通卡 covers 0 to 999 points, 银卡 1000 to 4999, and 金卡 5000 to
    // 99999.
    shopDb->exec(QStringLiteral("insert into 卡类别 (卡类别, 积分比例, 自动变卡下限, 自动变卡上限) values "
                             "('普通卡', 1, 0, 999), ('银卡', 1, 1000, 4999), ('金卡', 1, 5000, 99999)"));
}
}  // namespace

// Tests the save layer without the window: check refuses input, save writes one transaction, and
// NextSerialNumber gives the serial that follows.
class SaleSaveTest : public QObject
{
    Q_OBJECT
private slots:
    void serialNumbers_data()
    {
        // stored is what the ledger holds in 编号; next is the serial expected.
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("next");
        // An empty ledger starts the series at 0000000001.
        QTest::newRow("empty ledger") << QStringList{} << "0000000001";
        // The next serial is the largest stored one plus one, padded to ten digits: 0000000099
        // becomes 0000000100. The order of the stored rows does not matter.
        QTest::newRow("99") << QStringList{"0000000099", "0000000007"} << "0000000100";
        // Serials are not capped at 32 bits: 2147483647 + 1 = 2147483648.
        QTest::newRow("beyond 32 bits") << QStringList{"2147483647"} << "2147483648";
        // abc and the eleven-digit 99999999999 are not taken as serials, so 0000000005 is the
        // largest and 0000000006 follows.
        QTest::newRow("stray text ignored") << QStringList{"0000000005", "abc", "99999999999"} << "0000000006";
        // Ten characters that sort above every serial: taken for the largest,
        // the series would start again at 0000000001.
        QTest::newRow("ten letters") << QStringList{"0000000005", "ABCDEFGHIJ"} << "0000000006";
        // Texts that sort among the serials, above the largest one.
        QTest::newRow("strays among the digits")
            << QStringList{"0000000005", "00000000:1", "5", "0000000009x", "000000001", "０００００００００９"}
            << "0000000006";
    }
    void serialNumbers()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, next);
        TestProgram program;
        program.openDatabase();
        // Each stored text goes in as a ledger row with only 编号 set.
        for (const QString &s : stored)
            shopDb->exec(QStringLiteral("insert into 流水记录 (编号) values (?)"), {s});
        QCOMPARE(NextSerialNumber(), next);
    }

    // A serial once handed out is never handed out again, not even after the
    // undo of the newest transaction (its receipt may be printed already);
    // a database file without the table of the last serial gets it.
    void serialNeverReused()
    {
        TestProgram program;
        program.openDatabase();
        addMember(QStringLiteral("A001"), 10);
        // The first save in an empty database gets 0000000001.
        const Result first = save(sale(QStringLiteral("A001"), QStringLiteral("5"), QStringLiteral("5")));
        QCOMPARE(first.serial, QStringLiteral("0000000001"));
        QString error;
        // The undo removes the newest transaction, yet the next save goes on from 2.
        QVERIFY2(Undo::undoTransaction(first.serial, &error), qPrintable(error));
        QCOMPARE(save(sale(QStringLiteral("A001"), QStringLiteral("5"), QStringLiteral("5"))).serial,
                 QStringLiteral("0000000002"));
        // Nor after the ledger was emptied, as an initialisation or a
        // deletion of history does.
        shopDb->exec(QStringLiteral("delete from 流水记录"));
        // With the ledger empty, the serial still goes on to 3, so the last serial is kept in the
        // 流水号 table rather than read from the ledger.
        QCOMPARE(save(sale(QStringLiteral("A001"), QStringLiteral("5"), QStringLiteral("5"))).serial,
                 QStringLiteral("0000000003"));
        // A database made before the last serial was kept gets its table
        // when it is opened.
        shopDb->exec(QStringLiteral("drop table 流水号"));
        // The ledger is emptied too, so no serial is left anywhere.
        shopDb->exec(QStringLiteral("delete from 流水记录"));
        shopDb->close();
        // Opening the database again creates the missing table. With nothing left, the series
        // starts at 0000000001 again.
        program.openDatabase();
        QCOMPARE(save(sale(QStringLiteral("A001"), QStringLiteral("5"), QStringLiteral("5"))).serial,
                 QStringLiteral("0000000001"));
        // After that save, 0000000002 is next.
        QCOMPARE(NextSerialNumber(), QStringLiteral("0000000002"));
    }

    void saleWithoutGoods()
    {
        TestProgram program;
        program.openDatabase();
        addMember(QStringLiteral("A001"), 10);
        addBystander();
        Input in = sale(QStringLiteral("A001"), QStringLiteral("100"), QStringLiteral("100"));
        // The remark's outer blanks are trimmed on save, while its quotes are kept.
        in.remark = QStringLiteral(" 老顾客'特价' ");
        // check returns nothing when the input is accepted, and a refusal otherwise.
        QVERIFY(!check(in));
        const Result r = save(in);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.serial, QStringLiteral("0000000001"));
        // 10 + 100 = 110.
        QCOMPARE(shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号='A001'")).toDouble(), 110.0);
        const QSqlRecord l = shopDb->firstRow(QStringLiteral("select * from 流水记录"));
        QCOMPARE(l.value(QStringLiteral("编号")).toString(), r.serial);
        QCOMPARE(l.value(QStringLiteral("消费金额")).toDouble(), 100.0);
        QCOMPARE(l.value(QStringLiteral("增减积分")).toDouble(), 100.0);
        QCOMPARE(l.value(QStringLiteral("增减原因")).toString(), QStringLiteral("会员消费-增加积分"));
        // With no goods lines, the ledger's 商品 is empty, while 消费记录 gets one row named 无商品.
        QCOMPARE(l.value(QStringLiteral("商品")).toString(), QString());
        QCOMPARE(l.value(QStringLiteral("备注")).toString(), QStringLiteral("老顾客'特价'"));
        QCOMPARE(l.value(QStringLiteral("日期")).toString(), QStringLiteral("2026-12-11"));
        QCOMPARE(l.value(QStringLiteral("时间")).toString(), QStringLiteral("09:30:05"));
        QCOMPARE(l.value(QStringLiteral("经手人")).toString(), QStringLiteral("8888"));
        const QSqlRecord c = shopDb->firstRow(QStringLiteral("select * from 消费记录"));
        QCOMPARE(c.value(QStringLiteral("商品")).toString(), QStringLiteral("无商品"));
        QCOMPARE(c.value(QStringLiteral("编号")).toString(), r.serial);
        QCOMPARE(c.value(QStringLiteral("消费金额")).toDouble(), 100.0);
        QCOMPARE(count("消费记录"), 1);
        // No card types are set in this test, and B002 keeps its points and type.
        QCOMPARE(bystander(), QStringLiteral("77|普通卡"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("text");
        // Focus is stored as an int so it can serve as a data column.
        QTest::addColumn<int>("focus");
        QTest::newRow("no card") << "" << "10" << "10" << "请刷卡或输入正确的卡号后回车！" << int(Focus::Card);
        // A card containing a quote gets the same text as an empty card.
        QTest::newRow("quote in card") << "A'1" << "10" << "10" << "请刷卡或输入正确的卡号后回车！" << int(Focus::Card);
        QTest::newRow("verbally lost")
            << "L001" << "10" << "10"
            << "此卡已经口头挂失，不能使用！如果确定本卡没有问题，请打开”会员管理“→“会员卡口头挂失/取消口头挂失”把本卡的口头挂失取消即可。"
            << int(Focus::Card);
        const QString zero = QStringLiteral("消费金额为0，无法保存，如果要给会员赠送积分，请点菜单“会员管理”→“单个会员赠送积分”使用单个会员赠送积分功能！");
        // 0 and 0.00 both count as a zero amount and send the cursor to the amount box.
        QTest::newRow("amount 0") << "A001" << "0" << "0" << zero << int(Focus::Amount);
        QTest::newRow("amount 0.00") << "A001" << "0.00" << "0" << zero << int(Focus::Amount);
        QTest::newRow("amount not a number") << "A001" << "1.2.3" << "1" << "本次消费金额不是有效的数字，请重新输入！" << int(Focus::Amount);
        QTest::newRow("negative points") << "A001" << "10" << "-1" << "积分增加小于零，不能保存！" << int(Focus::Points);
        QTest::newRow("points not a number") << "A001" << "10" << "abc" << "本次增加积分不是有效的数字，请重新输入！" << int(Focus::Points);
        // 1000000000000 has 13 integer digits, one more than the 12 allowed.
        QTest::newRow("amount of 13 digits") << "A001" << "1000000000000" << "1" << "本次消费金额超出范围，整数部分最多12位，请重新输入！"
                                             << int(Focus::Amount);
        // The points take the same 12-digit limit, here exceeded by nine digits.
        QTest::newRow("points of 21 digits") << "A001" << "10" << "999999999999999999999"
                                             << "本次增加积分超出范围，整数部分最多12位，请重新输入！" << int(Focus::Points);
    }
    void refusals()
    {
        QFETCH(QString, card);
        QFETCH(QString, amount);
        QFETCH(QString, points);
        QFETCH(QString, text);
        QFETCH(int, focus);
        TestProgram program;
        program.openDatabase();
        addMember(QStringLiteral("A001"));
        // L001 is a verbally lost card; A001 is an ordinary member with 0 points.
        addMember(QStringLiteral("L001"), 0, true);
        const auto refusal = check(sale(card, amount, points));
        QVERIFY(refusal);
        QCOMPARE(refusal->text, text);
        QCOMPARE(int(refusal->focus), focus);
        // Every refusal shows the error icon.
        QCOMPARE(refusal->icon, Msg::Icon::Error);
    }

    void acceptedEdges()
    {
        TestProgram program;
        program.openDatabase();
        addMember(QStringLiteral("A001"));
        // An empty points text is accepted, as is a lower-case card number.
        QVERIFY(!check(sale(QStringLiteral("a001"), QStringLiteral("0.01"), QString())));  // card case ignored
        QVERIFY(!check(sale(QStringLiteral("A001"), QStringLiteral("100"), QStringLiteral("500"))));
        // Twelve integer digits with two decimals are accepted for both the amount and the points.
        QVERIFY(!check(sale(QStringLiteral("A001"), QStringLiteral("999999999999.99"), QStringLiteral("999999999999.99"))));
    }

    // A card total beyond the number bound is refused inside the save:
    // nothing is written.
    void cardTotalWithinBound()
    {
        TestProgram program;
        program.openDatabase();
        // The card already holds the twelve-digit maximum, so 999999999999 + 1 = 1000000000000
        // would have 13 digits.
        addMember(QStringLiteral("A001"), 999999999999.0);
        const Result r = save(sale(QStringLiteral("A001"), QStringLiteral("1"), QStringLiteral("1")));
        // The refusal comes from save rather than check, since the card's total is read inside the
        // save.
        QVERIFY(!r.ok);
        QCOMPARE(r.error, QStringLiteral("保存后的总积分超出范围，整数部分最多12位，请重新输入！"));
        QCOMPARE(shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息")).toDouble(), 999999999999.0);
        QCOMPARE(count("流水记录"), 0);
        QCOMPARE(count("消费记录"), 0);
    }

    void goodsLineChecks()
    {
        TestProgram program;
        program.openDatabase();
        addMember(QStringLiteral("A001"));
        Input in = sale(QStringLiteral("A001"), QStringLiteral("5"), QStringLiteral("5"));
        // The GoodsLine fields here run name, unit, spec, price, quantity, total, as the checks
        // below bear out.
        in.lines = {GoodsLine{QStringLiteral("矿泉水"), QStringLiteral("瓶"), {}, QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("4")},
                    GoodsLine{{}, QStringLiteral("瓶"), {}, {}, {}, {}},  // unit alone: skipped
                    GoodsLine{QStringLiteral("可乐"), {}, {}, {}, QStringLiteral("1"), QStringLiteral("1")}};
        auto r = check(in);
        QVERIFY(r);
        QCOMPARE(r->text, QStringLiteral("请将所购商品表格填写完整！"));
        // The unit-only line is skipped, so the first line refused is the third. line counts from
        // 0 and reads 2.
        QCOMPARE(r->line, 2);
        // A name of blanks only counts as no name.
        in.lines[2] = GoodsLine{QStringLiteral("   "), {}, {}, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")};
        r = check(in);
        QVERIFY(r);
        QCOMPARE(r->line, 2);
        // A price that does not read leaves the line no total: the price is
        // what is told, not the missing total.
        in.lines[2] = GoodsLine{QStringLiteral("可乐"), {}, {}, QStringLiteral("2.."), QStringLiteral("1"), {}};
        r = check(in);
        QVERIFY(r);
        // The message counts lines from 1, so index 2 reads 第3行.
        QCOMPARE(r->text, QStringLiteral("第3行商品的单价、数量或总价不是有效的数字，请改正！"));
        QCOMPARE(r->line, 2);
        in.lines[2] = GoodsLine{QStringLiteral("可乐"), {}, {}, QStringLiteral("1"), QStringLiteral("1x"), QStringLiteral("1")};
        r = check(in);
        QVERIFY(r);
        // A goods refusal sends the cursor to the grid.
        QCOMPARE(r->focus, Focus::Grid);
        in.lines[2].quantity = QStringLiteral("1");
        // With quantity 1, all three lines pass, and the unit-only line is still skipped.
        QVERIFY(!check(in));
        // The summary puts a space before each name/quantity pair and leaves out the skipped line.
        QCOMPARE(goodsSummary(in.lines), QStringLiteral(" 矿泉水/2 可乐/1"));
    }

    void goodsLinesUpgradeAndCatalogue()
    {
        TestProgram program;
        program.openDatabase();
        addCardTypes();
        // 可乐 is already in the catalogue, with an empty spec.
        shopDb->exec(QStringLiteral("insert into 商品管理 (拼音, 商品名称, 单位, 规格, 售价) values ('KL', '可乐', '瓶', '', 3)"));
        // 900 + 150 = 1050, which lifts A001 into 银卡's range of 1000 to 4999.
        addMember(QStringLiteral("A001"), 900);
        Input in = sale(QStringLiteral("A001"), QStringLiteral("150"), QStringLiteral("150"));
        in.lines = {GoodsLine{QStringLiteral("矿泉水"), QStringLiteral("瓶"), QStringLiteral("550ml"), QStringLiteral("2"),
                              QStringLiteral("2"), QStringLiteral("4")},
                    GoodsLine{QStringLiteral("可乐"), QStringLiteral("瓶"), {}, QStringLiteral("146"), QStringLiteral("1"),
                              QStringLiteral("146")}};
        QVERIFY(!check(in));
        const Result r = save(in);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(shopDb->scalar(QStringLiteral("select 卡类别 from 会员卡信息")).toString(), QStringLiteral("银卡"));
        QCOMPARE(shopDb->scalar(QStringLiteral("select 商品 from 流水记录")).toString(), QStringLiteral("矿泉水/2 可乐/1"));
        const auto rows = shopDb->rows(QStringLiteral("select 商品, 单位, 规格, 单价, 数量, 消费金额, 编号 from 消费记录 order by rowid"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value(0).toString(), QStringLiteral("矿泉水"));
        QCOMPARE(rows[0].value(2).toString(), QStringLiteral("550ml"));
        QCOMPARE(rows[0].value(5).toDouble(), 4.0);
        QCOMPARE(rows[1].value(0).toString(), QStringLiteral("可乐"));
        QCOMPARE(rows[1].value(6).toString(), r.serial);
        // Only the new goods join the catalogue, with their pinyin initials and price.
        QCOMPARE(count("商品管理"), 2);
        // 矿泉水 joins the catalogue with its unit price of 2 as the sale price.
        const QSqlRecord g = shopDb->firstRow(QStringLiteral("select 拼音, 售价 from 商品管理 where 商品名称='矿泉水'"));
        QCOMPARE(g.value(0).toString(), QStringLiteral("KQS"));
        QCOMPARE(g.value(1).toDouble(), 2.0);
    }

    // The upgrade follows the points of the sale, not its amount (they differ
    // when the ratio is not 1), from the points the card holds.
    void upgradeFollowsPoints_data()
    {
        // The card starts at 300 points.
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("type");
        // 300 + 400 = 700 stays 普通卡, although 300 + 800 from the amount would reach 1100.
        QTest::newRow("amount crosses, points do not") << "800" << "400" << "普通卡";
        // 300 + 800 = 1100 reaches 银卡.
        QTest::newRow("points cross, amount does not") << "400" << "800" << "银卡";
        // 300 + 700 = 1000, the lower bound of 银卡, counts as inside it.
        QTest::newRow("exactly the bound") << "1" << "700" << "银卡";
    }
    void upgradeFollowsPoints()
    {
        QFETCH(QString, amount);
        QFETCH(QString, points);
        QFETCH(QString, type);
        TestProgram program;
        program.openDatabase();
        addCardTypes();
        addMember(QStringLiteral("A001"), 300);
        addBystander();
        const Result r = save(sale(QStringLiteral("A001"), amount, points));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(shopDb->scalar(QStringLiteral("select 卡类别 from 会员卡信息 where 会员卡号='A001'")).toString(), type);
        QCOMPARE(bystander(), QStringLiteral("77|普通卡"));
    }

    // Two tills: A loaded a 普通卡 with 900 points; B sells 9,500 points (the
    // card becomes 金卡 with 10,400) and holds its write while A saves. A's
    // sale of 200 waits for B's commit and then works from what the card
    // holds: 金卡 with 10,600, never a step down to 银卡 from the 900 that
    // stood before B committed.
    void upgradeReadsTheCardInsideTheSave()
    {
        TestProgram program;
        program.openDatabase();
        addCardTypes();
        addMember(QStringLiteral("A001"), 900);
        addBystander();
        const Input tillA = sale(QStringLiteral("A001"), QStringLiteral("200"), QStringLiteral("200"));
        QVERIFY(!check(tillA));
        // How long B keeps its write open after A's save has started.
        const int holdMs = 400;
        std::promise<QString> holding;  // B's error, empty once it holds the write
        std::future<QString> held = holding.get_future();
        QString tillBError;
        // A sets this just before its save; B waits on it, so B's hold spans the save.
        std::atomic_bool tillASaving{false};
        // Till B runs on its own thread with its own named connection to the same database file,
        // since a QSqlDatabase connection may only be used from the thread that created it.
        std::thread tillB([&, path = program.databasePath()] {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tillB"));
                db.setDatabaseName(path);
                const bool opened = db.open();
                QSqlQuery q(db);
                // BEGIN IMMEDIATE takes SQLite's write lock at once, so A cannot write until B
                // commits. The update makes the card 900 + 9500 = 10400 points and 金卡.
                if (!opened || !q.exec(QStringLiteral("BEGIN IMMEDIATE")) ||
                    !q.exec(QStringLiteral("update 会员卡信息 set 积分=积分+9500, 卡类别='金卡' where 会员卡号='A001'"))) {
                    // On failure, the error text goes to A instead of an empty string, and B does
                    // not wait for A.
                    holding.set_value(q.lastError().text() + db.lastError().text());
                } else {
                    holding.set_value(QString());
                    // B commits only after A's save has begun, and a while
                    // after, so that A's save meets B's write.
                    while (!tillASaving)
                        QThread::yieldCurrentThread();
                    QThread::msleep(holdMs);
                    if (!q.exec(QStringLiteral("COMMIT")))
                        tillBError = q.lastError().text();
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("tillB"));
        });
        // held.get blocks A until B either holds the write or has failed.
        const QString started = held.get();
        tillASaving = true;
        // A's save must wait for B's commit and then read 10400 and 金卡: 10400 + 200 = 10600,
        // inside 金卡's range of 5000 to 99999. A save working from the 900 read before would give
        // 1100 and 银卡.
        const Result r = save(tillA);
        // The join comes before the checks, so B's error is set and its connection removed.
        tillB.join();
        QVERIFY2(started.isEmpty(), qPrintable(started));
        QVERIFY2(tillBError.isEmpty(), qPrintable(tillBError));
        // A's save began while B held its write, and waited for it.
        QVERIFY2(r.ok, qPrintable(r.error));
        const QSqlRecord card = shopDb->firstRow(QStringLiteral("select 卡类别, 积分 from 会员卡信息 where 会员卡号='A001'"));
        QCOMPARE(card.value(0).toString(), QStringLiteral("金卡"));
        QCOMPARE(card.value(1).toDouble(), 10600.0);
        QCOMPARE(bystander(), QStringLiteral("77|普通卡"));
    }

    void failureWritesNothing()
    {
        TestProgram program;
        program.openDatabase();
        addMember(QStringLiteral("A001"), 10);
        shopDb->exec(QStringLiteral("update 自动变卡 set 自动变卡='是'"));
        // 银卡 starts at 50 points, so without the failure 10 + 100 = 110 would upgrade the card.
        // The unchanged 普通卡 below shows that the upgrade was undone too.
        shopDb->exec(QStringLiteral("insert into 卡类别 (卡类别, 积分比例, 自动变卡下限) values ('普通卡', 1, 0), ('银卡', 1, 50)"));
        // The trigger aborts every insert into 消费记录 with 'disk full', and that text comes back in
        // the result's error.
        shopDb->exec(QStringLiteral("create trigger fail_consumption before insert on 消费记录 "
                                 "begin select raise(abort, 'disk full'); end"));
        const Result r = save(sale(QStringLiteral("A001"), QStringLiteral("100"), QStringLiteral("100")));
        QVERIFY(!r.ok);
        QVERIFY(r.error.contains(QStringLiteral("disk full")));
        // Points, ledger, 消费记录 and card type are all as they were before the save.
        QCOMPARE(shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息")).toDouble(), 10.0);
        QCOMPARE(count("流水记录"), 0);
        QCOMPARE(count("消费记录"), 0);
        QCOMPARE(shopDb->scalar(QStringLiteral("select 卡类别 from 会员卡信息")).toString(), QStringLiteral("普通卡"));
    }
};

// Runs every private slot of SaleSaveTest, with each _data slot feeding rows to its test.
QTEST_MAIN(SaleSaveTest)
#include "tst_salesave.moc"
