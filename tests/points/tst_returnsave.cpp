// The return's checks and its one transaction: the sale's steps with the
// amounts, quantities and points stored negative and no card-type change.
#include "data/shopdatabase.h"
#include "points/salesave.h"
#include "platform/textutil.h"
#include "tests/support/fixture.h"

#include <QtTest>

using namespace SaleSave;

namespace {
// Inserts a member whose loss flag is 0. Name and mobile match the values input() fills in.
void addMember(const QString &card, double points, const QString &type = QStringLiteral("普通卡"))
{
    shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, 手机, 积分, 口头挂失标志) values (?,?,?,?,?,0)"),
              {card, type, QStringLiteral("张三"), QStringLiteral("13800000000"), points});
}

// Builds a save input for card A001 with a fixed date, time and operator code. Amount and points
// stay strings, so check() sees them exactly as typed.
Input input(Kind kind, const QString &amount, const QString &points)
{
    Input in;
    in.kind = kind;
    in.card = QStringLiteral("A001");
    in.name = QStringLiteral("张三");
    in.mobile = QStringLiteral("13800000000");
    in.amount = amount;
    in.points = points;
    in.date = QDate(2026, 12, 11);
    in.time = QTime(9, 30, 5);
    in.operatorCode = QStringLiteral("8888");
    return in;
}

Input returned(const QString &amount, const QString &points) { return input(Kind::Return, amount, points); }

double pointsOf(const QString &card)
{
    return shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号=?"), {card}).toDouble();
}

// The table name is joined straight into the SQL. Callers pass fixed names only.
int count(const char *table)
{
    return shopDb->scalar(QStringLiteral("select count(*) from ") + QString::fromUtf8(table)).toInt();
}
}  // namespace

class ReturnSaveTest : public QObject
{
    Q_OBJECT
private slots:
    // No test against the current points: 30 points less 100 leaves -70.
    void returnWithoutGoodsGoesBelowZero()
    {
        TestProgram program;
        program.openDatabase();
        addMember(QStringLiteral("A001"), 30);
        addMember(QStringLiteral("B002"), 30, QStringLiteral("银卡"));
        const Input in = returned(QStringLiteral("100"), QStringLiteral("100"));
        QVERIFY(!check(in));
        const Result r = save(in);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(pointsOf(QStringLiteral("A001")), -70.0);
        // Another card is not touched.
        QCOMPARE(pointsOf(QStringLiteral("B002")), 30.0);
        QCOMPARE(shopDb->scalar(QStringLiteral("select 卡类别 from 会员卡信息 where 会员卡号='B002'")).toString(),
                 QStringLiteral("银卡"));
        const QSqlRecord l = shopDb->firstRow(QStringLiteral("select * from 流水记录"));
        QCOMPARE(l.value(QStringLiteral("编号")).toString(), r.serial);
        QCOMPARE(l.value(QStringLiteral("消费金额")).toDouble(), -100.0);
        QCOMPARE(l.value(QStringLiteral("增减积分")).toDouble(), -100.0);
        QCOMPARE(l.value(QStringLiteral("增减原因")).toString(), QStringLiteral("退/货减少积分"));
        QCOMPARE(l.value(QStringLiteral("日期")).toString(), QStringLiteral("2026-12-11"));
        // With no goods lines, the ledger's goods field is empty, while the single consumption row
        // below carries a no-goods marker instead.
        QCOMPARE(l.value(QStringLiteral("商品")).toString(), QString());
        const auto rows = shopDb->rows(QStringLiteral("select 商品, 消费金额, 增减原因, 编号 from 消费记录"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(0).toString(), QStringLiteral("无商品"));
        QCOMPARE(rows[0].value(1).toDouble(), -100.0);
        QCOMPARE(rows[0].value(2).toString(), QStringLiteral("退/货减少积分"));
        QCOMPARE(rows[0].value(3).toString(), r.serial);
    }

    // Price as typed, quantity and total negative; the catalogue learns the
    // new goods with the positive price, as on a sale.
    void goodsLinesStoredNegative()
    {
        TestProgram program;
        program.openDatabase();
        addMember(QStringLiteral("A001"), 30);
        shopDb->exec(QStringLiteral("insert into 商品管理 (拼音, 商品名称, 单位, 规格, 售价) values ('KL', '可乐', '瓶', '', 3)"));
        Input in = returned(QStringLiteral("13.5"), QStringLiteral("13.5"));
        // The empty middle line is skipped, not refused, so only two consumption rows are written.
        // The catalogue already holds one of the two goods and gains only the other.
        in.lines = {GoodsLine{QStringLiteral("毛巾"), QStringLiteral("条"), {}, QStringLiteral("5"), QStringLiteral("2"),
                              QStringLiteral("10")},
                    GoodsLine{},
                    GoodsLine{QStringLiteral("可乐"), QStringLiteral("瓶"), {}, QStringLiteral("3.5"), QStringLiteral("1"),
                              QStringLiteral("3.5")}};
        QVERIFY(!check(in));
        const Result r = save(in);
        QVERIFY2(r.ok, qPrintable(r.error));
        // The ledger's goods text joins each name with its quantity, separated by spaces.
        QCOMPARE(shopDb->scalar(QStringLiteral("select 商品 from 流水记录")).toString(), QStringLiteral("毛巾/2 可乐/1"));
        const auto rows = shopDb->rows(QStringLiteral("select 商品, 单价, 数量, 消费金额, 增减原因 from 消费记录 order by rowid"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value(0).toString(), QStringLiteral("毛巾"));
        QCOMPARE(rows[0].value(1).toDouble(), 5.0);
        QCOMPARE(rows[0].value(2).toDouble(), -2.0);
        QCOMPARE(rows[0].value(3).toDouble(), -10.0);
        QCOMPARE(rows[0].value(4).toString(), QStringLiteral("退/货减少积分"));
        QCOMPARE(rows[1].value(3).toDouble(), -3.5);
        QCOMPARE(count("商品管理"), 2);
        const QSqlRecord g = shopDb->firstRow(QStringLiteral("select 拼音, 售价 from 商品管理 where 商品名称='毛巾'"));
        // The new catalogue entry gets an initial-letter code and the positive unit price of 5.
        QCOMPARE(g.value(0).toString(), QStringLiteral("MJ"));
        QCOMPARE(g.value(1).toDouble(), 5.0);
        // Worked points: 30 − 13.5 = 16.5.
        QCOMPARE(pointsOf(QStringLiteral("A001")), 16.5);
    }

    // With the upgrade switched on, neither an upgrade (the points are already
    // above the type's range) nor a step down happens on a return.
    void cardTypeNeverChanges_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("before");
        QTest::addColumn<QString>("points");
        // Worked cases: 6000 points on the 0–999 type stay above its range; 5000 − 4900 = 100
        // falls below the 5000 lower bound; 1000 − 1200 = −200 goes below zero. In every case the
        // stored type must be unchanged.
        QTest::newRow("points above the type") << "普通卡" << 6000.0 << "10";
        QTest::newRow("points fall below the type") << "金卡" << 5000.0 << "4900";
        QTest::newRow("points below zero") << "银卡" << 1000.0 << "1200";
    }
    void cardTypeNeverChanges()
    {
        QFETCH(QString, type);
        QFETCH(double, before);
        QFETCH(QString, points);
        TestProgram program;
        program.openDatabase();
        shopDb->exec(QStringLiteral("update 自动变卡 set 自动变卡='是'"));
        shopDb->exec(QStringLiteral("insert into 卡类别 (卡类别, 积分比例, 自动变卡下限, 自动变卡上限) values "
                                 "('普通卡', 1, 0, 999), ('银卡', 1, 1000, 4999), ('金卡', 1, 5000, 99999)"));
        addMember(QStringLiteral("A001"), before, type);
        Input in = returned(points, points);
        const Result r = save(in);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(shopDb->scalar(QStringLiteral("select 卡类别 from 会员卡信息")).toString(), type);
        QCOMPARE(pointsOf(QStringLiteral("A001")), before - points.toDouble());
    }

    // Each row gives the expected refusal text and the widget that should take focus. An amount of
    // zero is refused whether it is written as 0 or 0.00.
    void refusals_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("points");
        QTest::addColumn<bool>("incompleteLine");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("focus");
        const QString zero = QStringLiteral("退货金额为0，无法保存，如果要给会员赠送积分，请点菜单“会员管理”→“单个会员赠送积分”使用单个会员赠送积分功能！");
        QTest::newRow("amount 0") << "0" << "0" << false << zero << int(Focus::Amount);
        QTest::newRow("amount 0.00") << "0.00" << "0" << false << zero << int(Focus::Amount);
        QTest::newRow("amount not a number") << "1.2.3" << "1" << false << "本次退货金额不是有效的数字，请重新输入！"
                                             << int(Focus::Amount);
        QTest::newRow("negative points") << "10" << "-1" << false << "积分减少小于零，不能保存！" << int(Focus::Points);
        QTest::newRow("points not a number") << "10" << "abc" << false << "本次减少积分不是有效的数字，请重新输入！"
                                             << int(Focus::Points);
        QTest::newRow("incomplete line") << "10" << "10" << true << "请将退货商品表格填写完整！" << int(Focus::Grid);
    }
    void refusals()
    {
        QFETCH(QString, amount);
        QFETCH(QString, points);
        QFETCH(bool, incompleteLine);
        QFETCH(QString, text);
        QFETCH(int, focus);
        TestProgram program;
        program.openDatabase();
        addMember(QStringLiteral("A001"), 30);
        Input in = returned(amount, points);
        // A line with a name and a quantity but no price or total counts as incomplete. A fully
        // empty line does not, as goodsLinesStoredNegative shows.
        if (incompleteLine)
            in.lines = {GoodsLine{QStringLiteral("毛巾"), QStringLiteral("条"), {}, {}, QStringLiteral("2"), {}}};
        const auto refusal = check(in);
        QVERIFY(refusal);
        QCOMPARE(refusal->caption, QStringLiteral("提示"));
        QCOMPARE(refusal->text, text);
        QCOMPARE(int(refusal->focus), focus);
        // Every refusal uses the same caption and the error icon.
        QCOMPARE(refusal->icon, Msg::Icon::Error);
    }

    void saleAndReturnTakeConsecutiveSerials()
    {
        TestProgram program;
        program.openDatabase();
        addMember(QStringLiteral("A001"), 30);
        addMember(QStringLiteral("B002"), 0);
        Input first = input(Kind::Sale, QStringLiteral("20"), QStringLiteral("20"));
        first.lines = {GoodsLine{QStringLiteral("毛巾"), QStringLiteral("条"), {}, QStringLiteral("5"),
                                 QStringLiteral("4"), QStringLiteral("20")}};
        // A sale and then a return, saved one after the other. The return takes the next serial
        // from the same sequence.
        const Result sale = save(first);
        Input back = returned(QStringLiteral("5"), QStringLiteral("5"));
        back.lines = {GoodsLine{QStringLiteral("牙刷"), QStringLiteral("支"), {}, QStringLiteral("5"),
                                QStringLiteral("1"), QStringLiteral("5")}};
        const Result returnSaved = save(back);
        QVERIFY(sale.ok && returnSaved.ok);
        QCOMPARE(sale.serial, QStringLiteral("0000000001"));
        QCOMPARE(returnSaved.serial, QStringLiteral("0000000002"));
        // Worked points: 30 + 20 − 5 = 45.
        QCOMPARE(pointsOf(QStringLiteral("A001")), 45.0);
        // The history boxes count sales and returns, summing their signed
        // points; the last goods are the last sale's, not the return's.
        const History h = historyOf(QStringLiteral("A001"));
        QCOMPARE(h.count, 2);
        // The history sum of signed points is 20 − 5 = 15.
        QCOMPARE(h.points, 15.0);
        QCOMPARE(h.lastGoods, QStringLiteral("毛巾"));
        const History none = historyOf(QStringLiteral("B002"));
        QCOMPARE(none.count, 0);
        QCOMPARE(none.points, 0.0);
        QCOMPARE(none.lastGoods, QString());
    }

    // The last goods are the goods of the card's latest sale by date, then by
    // the order the rows were written; returns and other cards do not count.
    void lastGoodsAreTheLatestSale_data()
    {
        QTest::addColumn<QStringList>("rows");  // card|goods|reason (S or R)|date, in the order written
        QTest::addColumn<QString>("lastGoods");
        QTest::newRow("a later day's return")
            << QStringList{"A001|毛巾|S|2026-12-01", "A001|牙刷|S|2026-12-05", "A001|肥皂|R|2026-12-09"} << "牙刷";
        QTest::newRow("two sales in a day") << QStringList{"A001|毛巾|S|2026-12-05", "A001|牙刷|S|2026-12-05"}
                                            << "牙刷";
        QTest::newRow("written out of date order")
            << QStringList{"A001|毛巾|S|2026-12-05", "A001|牙刷|S|2026-12-01", "A001|肥皂|R|2026-12-05"} << "毛巾";
        QTest::newRow("another card's later sale")
            << QStringList{"A001|毛巾|S|2026-12-01", "B002|牙刷|S|2026-12-09"} << "毛巾";
        QTest::newRow("only returns") << QStringList{"A001|毛巾|R|2026-12-01"} << "";
        QTest::newRow("a sale without a date")
            << QStringList{"A001|毛巾|S|", "A001|牙刷|R|2026-12-01"} << "毛巾";
    }

    // Writes only card, goods, reason and date, so historyOf() must choose the last goods from
    // these columns alone. Rows keep their write order, which breaks ties within a day.
    void lastGoodsAreTheLatestSale()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, lastGoods);
        TestProgram program;
        program.openDatabase();
        for (const QString &row : rows) {
            const QStringList f = row.split(QLatin1Char('|'));
            // S maps to the sale reason and R to the return reason. An empty date field is stored
            // as NULL.
            shopDb->exec(QStringLiteral("insert into 消费记录 (会员卡号, 商品, 增减原因, 日期) values (?,?,?,?)"),
                         {f[0], f[1],
                          f[2] == u"S" ? QStringLiteral("会员消费-增加积分") : QStringLiteral("退/货减少积分"),
                          f[3].isEmpty() ? QVariant() : QVariant(f[3])});
        }
        QCOMPARE(historyOf(QStringLiteral("A001")).lastGoods, lastGoods);
    }

    // A failure anywhere in the transaction takes back the decrease, the
    // ledger row, the consumption rows and the catalogue additions together.
    void failureWritesNothing()
    {
        TestProgram program;
        program.openDatabase();
        addMember(QStringLiteral("A001"), 30);
        // The trigger aborts any catalogue insert with a fixed error. The save therefore fails
        // partway through, and the checks below show that nothing it wrote remains.
        shopDb->exec(QStringLiteral("create trigger fail_catalogue before insert on 商品管理 "
                                 "begin select raise(abort, 'disk full'); end"));
        Input in = returned(QStringLiteral("10"), QStringLiteral("10"));
        in.lines = {GoodsLine{QStringLiteral("毛巾"), QStringLiteral("条"), {}, QStringLiteral("5"), QStringLiteral("2"),
                              QStringLiteral("10")}};
        const Result r = save(in);
        QVERIFY(!r.ok);
        QVERIFY(r.error.contains(QStringLiteral("disk full")));
        QCOMPARE(pointsOf(QStringLiteral("A001")), 30.0);
        QCOMPARE(count("流水记录"), 0);
        QCOMPARE(count("消费记录"), 0);
        QCOMPARE(count("商品管理"), 0);
    }

    // Formats the return message with the negative remaining points, without touching the
    // database.
    void message()
    {
        QCOMPARE(purchaseMessage(QStringLiteral("张三"), QStringLiteral("A001"), QDate(2026, 12, 12), QStringLiteral("100"),
                                 QStringLiteral("100"), -70, QStringLiteral("【好运来】"), Kind::Return),
                 QStringLiteral("尊敬的张三！卡号A001于2026-12-12退款100元。减少积分100分。现有积分-70分。【好运来】"));
    }
};

QTEST_MAIN(ReturnSaveTest)
#include "tst_returnsave.moc"
