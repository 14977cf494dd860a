// The exchange's checks, its one transaction and the member's message.
#include "data/shopdatabase.h"
#include "platform/textutil.h"
#include "points/exchange.h"
#include "tests/support/fixture.h"

#include <QtTest>

using namespace Exchange;

namespace {
// Inserts one member card with a fixed class, name and mobile; the lost flag is stored as 1 or 0
// in the verbal-loss column, which the "verbal loss" refusal row depends on.
void addMember(const QString &card, double points, bool lost = false)
{
    shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, 手机, 积分, 口头挂失标志) values (?,?,?,?,?,?)"),
              {card, QStringLiteral("普通卡"), QStringLiteral("张三"), QStringLiteral("13800000000"), points, lost ? 1 : 0});
}

// Adds one stock row on every call, so calling it twice with the same name and unit gives the
// duplicate that the "two rows of it" case needs.
void addGift(const QString &name, const QString &unit, double stock, double points)
{
    shopDb->exec(QStringLiteral("insert into 礼品 (礼品名称, 单位, 数量, 需要积分) values (?,?,?,?)"),
              {name, unit, stock, points});
}

// Builds a grid line whose shown points are computed by linePoints from quantity and points each,
// for example "2" and "50" give "100"; value_or(0) shows 0 when the quantity does not parse
// instead of failing the helper.
GiftLine line(const QString &name, const QString &unit, const QString &quantity, const QString &each)
{
    return {name, unit, quantity, each, Text::number(linePoints(quantity, each).value_or(0))};
}

// Every exchange is for card A001 with cash "0" and a fixed date, time and operator, so the
// ledger's date, time and operator columns can be compared exactly; tests change card or cash on
// the returned copy.
Input exchange(Mode mode, const QString &points, const QString &current, QList<GiftLine> lines = {})
{
    Input in;
    in.mode = mode;
    in.card = QStringLiteral("A001");
    in.name = QStringLiteral("张三");
    in.mobile = QStringLiteral("13800000000");
    in.currentPoints = current;
    in.points = points;
    in.cash = QStringLiteral("0");
    in.date = QDate(2026, 12, 11);
    in.time = QTime(9, 30, 5);
    in.operatorCode = QStringLiteral("8888");
    in.lines = lines;
    return in;
}

// Reads the quantity of the gift by name only; where a name has two stock rows the tests sum them
// with their own query instead.
double stock(const QString &gift)
{
    return shopDb->scalar(QStringLiteral("select 数量 from 礼品 where 礼品名称=?"), {gift}).toDouble();
}

// Always reads card A001, the card that exchange() fills in.
double points() { return shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号='A001'")).toDouble(); }

// The table name is pasted into the SQL, so it is only ever given literal table names.
int count(const char *table)
{
    return shopDb->scalar(QStringLiteral("select count(*) from ") + QString::fromUtf8(table)).toInt();
}

// Lets a test show that a member other than A001 kept their points.
double pointsOf(const QString &card)
{
    return shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号=?"), {card}).toDouble();
}
}  // namespace

// Each slot builds its own TestProgram and opens its database, so rows written by one slot are not
// seen by the next.
class ExchangeSaveTest : public QObject
{
    Q_OBJECT
private slots:
    // Two members, two gifts and one ledger row whose serial ends in 41, so the save is expected
    // to take the next serial, ending in 42.
    void giftsForPoints()
    {
        TestProgram program;
        program.openDatabase();
        addMember(QStringLiteral("A001"), 700);
        addMember(QStringLiteral("B002"), 300);
        addGift(QStringLiteral("茶杯"), QStringLiteral("个"), 10, 50);
        addGift(QStringLiteral("雨伞"), QStringLiteral("把"), 3, 100);
        shopDb->exec(QStringLiteral("insert into 流水记录 (编号) values ('0000000041')"));
        // The empty middle line and the name padded with blanks show that blank lines are skipped
        // and that names are trimmed before the stock is matched.
        QList<GiftLine> lines = {line(QStringLiteral("茶杯"), QStringLiteral("个"), "2", "50"),
                                 {}, line(QStringLiteral(" 雨伞 "), QStringLiteral("把"), "5", "100")};
        // A line's shown points may be stale: the total comes from quantity × points each.
        lines[0].linePoints = QStringLiteral("50");
        // The total is 2 × 50 + 5 × 100 = 600, with the blank line adding nothing, even though the
        // first line's shown points were overwritten to 50.
        QCOMPARE(totalPoints(lines), std::optional<double>(600));
        // The summary joins "name/quantity" for each non-blank line with one space, using the
        // trimmed name.
        QCOMPARE(giftSummary(lines), QStringLiteral("茶杯/2 雨伞/5"));
        // A stale total in the points box takes nothing: the save takes the lines' points.
        const Input in = exchange(Mode::Gifts, "200", "700", lines);
        // check() passes with 200 in the points box because it weighs the lines' 600 against the
        // member's 700.
        QVERIFY(!check(in));
        const Result r = save(in);
        QVERIFY2(r.ok, qPrintable(r.error));
        // The serial is one past the highest ledger serial and keeps ten digits with leading
        // zeros.
        QCOMPARE(r.serial, QStringLiteral("0000000042"));
        QCOMPARE(stock(QStringLiteral("茶杯")), 8.0);
        // The umbrella stock goes from 3 to 3 − 5 = −2; the save does not refuse a quantity beyond
        // the stock.
        QCOMPARE(stock(QStringLiteral("雨伞")), -2.0);  // handed over beyond the stock
        // 700 − 600 = 100: the lines' points are deducted, not the 200 typed in the box.
        QCOMPARE(points(), 100.0);
        QCOMPARE(pointsOf(QStringLiteral("B002")), 300.0);
        const QList<QSqlRecord> used = shopDb->rows(QStringLiteral(
            "select 单据号, 会员卡号, 会员姓名, 手机, 礼品名称, 单位, 数量, 日期, 经手人 from 礼品使用记录 order by rowid"));
        // One usage row per non-blank line, in line order, and each carries the new ledger serial
        // as its bill number.
        QCOMPARE(used.size(), 2);
        QCOMPARE(used[1].value(0).toString(), QStringLiteral("0000000042"));
        QCOMPARE(used[1].value(4).toString(), QStringLiteral("雨伞"));
        QCOMPARE(used[1].value(6).toDouble(), 5.0);
        // The usage row's date is written as yyyy-MM-dd.
        QCOMPARE(used[0].value(7).toString(), QStringLiteral("2026-12-11"));
        QCOMPARE(used[0].value(8).toString(), QStringLiteral("8888"));
        const QSqlRecord l = shopDb->firstRow(QStringLiteral("select * from 流水记录 where 编号='0000000042'"));
        QCOMPARE(l.value(QStringLiteral("兑换礼品")).toString(), QStringLiteral("茶杯/2 雨伞/5"));
        QCOMPARE(l.value(QStringLiteral("返现金")).toDouble(), 0.0);
        // The ledger stores the exchange as a negative change of points, −600, with zero cash
        // back.
        QCOMPARE(l.value(QStringLiteral("增减积分")).toDouble(), -600.0);
        QCOMPARE(l.value(QStringLiteral("增减原因")).toString(), QStringLiteral("兑换积分"));
        QCOMPARE(l.value(QStringLiteral("会员姓名")).toString(), QStringLiteral("张三"));
        QCOMPARE(l.value(QStringLiteral("手机")).toString(), QStringLiteral("13800000000"));
        // The time is written as HH:mm:ss.
        QCOMPARE(l.value(QStringLiteral("时间")).toString(), QStringLiteral("09:30:05"));
    }

    void cashAndFreeGifts()
    {
        TestProgram program;
        program.openDatabase();
        // The gift's name holds an apostrophe and its unit is empty, to show that both are bound
        // as values rather than pasted into the SQL.
        addMember(QStringLiteral("A001"), 80);
        addGift(QStringLiteral("O'Brien杯"), QString(), 5, 50);

        // All 80 points are taken: check() allows points equal to the member's current points.
        Input cash = exchange(Mode::Cash, "80", "80");  // every point: leaves 0
        cash.cash = QStringLiteral("8");
        QVERIFY(!check(cash));
        const Result c = save(cash);
        QVERIFY2(c.ok, qPrintable(c.error));
        QCOMPARE(points(), 0.0);
        // A cash exchange writes no gift usage rows.
        QCOMPARE(count("礼品使用记录"), 0);

        // Free gifts take no points whatever the box says, so a typed number
        // cannot refuse them; a quote is just text.
        const Input free = exchange(Mode::Free, "500", "0", {line(QStringLiteral("O'Brien杯"), QString(), "2", "50")});
        // check() passes a free exchange even though the box says 500 and the member has 0.
        QVERIFY(!check(free));
        const Result f = save(free);
        QVERIFY2(f.ok, qPrintable(f.error));
        // Free gifts leave the points at 0 and take the stock from 5 to 5 − 2 = 3.
        QCOMPARE(points(), 0.0);
        QCOMPARE(stock(QStringLiteral("O'Brien杯")), 3.0);

        const QList<QSqlRecord> ledger =
            shopDb->rows(QStringLiteral("select 兑换礼品, 返现金, 增减积分, 增减原因, 编号 from 流水记录 order by 编号"));
        QCOMPARE(ledger.size(), 2);
        // The cash row's gift column holds an empty string, not NULL, as the next line checks.
        QCOMPARE(ledger[0].value(0).toString(), QString());
        QVERIFY(!ledger[0].value(0).isNull());
        QCOMPARE(ledger[0].value(1).toDouble(), 8.0);
        // The cash exchange is stored as −80 points with 8 cash back.
        QCOMPARE(ledger[0].value(2).toDouble(), -80.0);
        QCOMPARE(ledger[0].value(3).toString(), QStringLiteral("兑换积分"));
        QCOMPARE(ledger[1].value(0).toString(), QStringLiteral("O'Brien杯/2"));
        // A free exchange stores its change of points as the text "0", never "−0".
        QCOMPARE(ledger[1].value(2).toString(), QStringLiteral("0"));  // not "-0"
        QCOMPARE(ledger[1].value(3).toString(), QStringLiteral("赠送礼品"));
        // The free gift's usage row carries the serial of the ledger row written by the same save.
        QCOMPARE(shopDb->scalar(QStringLiteral("select 单据号 from 礼品使用记录")).toString(), ledger[1].value(4).toString());
    }

    // mode is cast to Mode; as the rows' names show, 0 is gifts, 1 is cash and 2 is free gifts.
    void refusals_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        // Rows that expect no refusal give an empty caption and an empty text.
        const QString none;
        // X9 was never inserted, so the refusal matches the one for a card whose points were not
        // loaded.
        QTest::newRow("unknown card") << 0 << "X9" << "10" << "300" << "1" << "0" << "提示"
                                      << "请刷卡或者输入正确的卡号后回车！";
        QTest::newRow("verbal loss") << 0 << "L001" << "10" << "300" << "1" << "0" << "系统提示"
                                     << "此卡已经口头挂失，不能使用！如果确定本卡没有问题，请打开”会员管理“→“会员卡口头挂失/取消口头挂失”把本卡的口头挂失取消即可。";
        // An empty current-points field is treated as a card not yet loaded, even though A001
        // exists.
        QTest::newRow("card not loaded") << 0 << "A001" << "10" << "" << "1" << "0" << "提示"
                                         << "请刷卡或者输入正确的卡号后回车！";
        // A 22-digit current balance breaks the bound of 12 integer digits.
        QTest::newRow("member's points beyond the bound") << 1 << "A001" << "10" << "1000000000000000000000" << "1" << "0"
                                                          << "提示" << "现有积分超出范围，整数部分最多12位，请重新输入！";
        QTest::newRow("quantity not a number") << 0 << "A001" << "10" << "300" << "1.2.3" << "0" << "提示"
                                               << "第1行礼品的兑换数量不是有效的数字，请改正！";
        // An empty quantity is refused as not a number, not as zero.
        QTest::newRow("quantity empty") << 0 << "A001" << "10" << "300" << "" << "0" << "提示"
                                        << "第1行礼品的兑换数量不是有效的数字，请改正！";
        const QString whole = QStringLiteral("第1行礼品的兑换数量必须是大于0的整数，请改正！");
        QTest::newRow("quantity negative") << 0 << "A001" << "10" << "300" << "-2" << "0" << "提示" << whole;
        QTest::newRow("quantity 0") << 0 << "A001" << "10" << "300" << "0" << "0" << "提示" << whole;
        QTest::newRow("quantity 1.5") << 0 << "A001" << "10" << "300" << "1.5" << "0" << "提示" << whole;
        // The whole-number rule for quantities holds for free gifts too.
        QTest::newRow("quantity 1.5, free gift") << 2 << "A001" << "0" << "300" << "1.5" << "0" << "提示" << whole;
        // 1000000000000 has 13 integer digits, one more than the bound allows.
        QTest::newRow("quantity of 13 digits") << 0 << "A001" << "10" << "300" << "1000000000000" << "0" << "提示"
                                               << "第1行礼品的兑换数量超出范围，整数部分最多12位，请重新输入！";
        // "2.0" passes because its value is whole.
        QTest::newRow("quantity 2.0 is whole") << 0 << "A001" << "10" << "300" << "2.0" << "0" << none << none;
        // Free gifts skip the points checks: 500 above the 300 held, and a member at −5, both
        // pass.
        QTest::newRow("free gift, points over") << 2 << "A001" << "500" << "300" << "1" << "0" << none << none;
        QTest::newRow("free gift, member below 0") << 2 << "A001" << "0" << "-5" << "1" << "0" << none << none;
        // An empty points box in cash mode counts as 0 and is refused.
        QTest::newRow("no points") << 1 << "A001" << "" << "300" << "1" << "0" << "提示" << "兑换积分等于0，不能保存！";
        QTest::newRow("points not a number") << 1 << "A001" << "1..5" << "300" << "1" << "0" << "提示"
                                             << "本次兑换积分不是有效的数字，请重新输入！";
        QTest::newRow("points of 21 digits") << 1 << "A001" << "999999999999999999999" << "300" << "1" << "0" << "提示"
                                             << "本次兑换积分超出范围，整数部分最多12位，请重新输入！";
        QTest::newRow("negative points") << 1 << "A001" << "-5" << "300" << "1" << "0" << "提示"
                                         << "兑换积分小于0，不能保存！";
        // 300.01 against 300 is refused, so the comparison is not rounded to whole points.
        QTest::newRow("more than the member has") << 1 << "A001" << "300.01" << "300" << "1" << "0" << "提示"
                                                  << "兑换积分大于现有积分，不能保存！";
        // Gifts take the lines' points (7 × 50), whatever the box says.
        QTest::newRow("lines over the member's points") << 0 << "A001" << "10" << "300" << "7" << "0" << "提示"
                                                        << "兑换积分大于现有积分，不能保存！";
        // An unparsable cash amount is refused only after the points have passed.
        QTest::newRow("cash not a number") << 1 << "A001" << "10" << "300" << "1" << "1.2.3" << "提示"
                                           << "本次返还现金不是有效的数字，请重新输入！";
        // Free gifts pass at 0 points, where cash with no points is refused.
        QTest::newRow("free gifts at 0 points") << 2 << "A001" << "0" << "300" << "1" << "0" << none << none;
        // 6 × 50 = 300 equals the member's 300 and passes; an empty cash field is not refused.
        QTest::newRow("all points") << 0 << "A001" << "300" << "300" << "6" << "" << none << none;
    }
    void refusals()
    {
        QFETCH(int, mode);
        QFETCH(QString, card);
        QFETCH(QString, points);
        QFETCH(QString, current);
        QFETCH(QString, quantity);
        QFETCH(QString, cash);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        TestProgram program;
        program.openDatabase();
        addMember(QStringLiteral("A001"), 300);
        // L001 carries the verbal-loss flag for the "verbal loss" row.
        addMember(QStringLiteral("L001"), 300, true);
        // One line of 茶杯 with an empty unit and 50 points each; no gift row exists, which check()
        // does not look at.
        Input in = exchange(Mode(mode), points, current, {{QStringLiteral("茶杯"), {}, quantity, "50", {}}});
        in.card = card;
        in.cash = cash;
        const std::optional<Refusal> r = check(in);
        // Without a refusal both sides compare as empty, so a row that expects no refusal fails if
        // check() returns one.
        QCOMPARE(r ? r->caption : QString(), caption);
        QCOMPARE(r ? r->text : QString(), text);
        // Every refusal from check() carries the error icon.
        if (r)
            QCOMPARE(r->icon, Msg::Icon::Error);
    }

    void nothingHalfWritten()
    {
        TestProgram program;
        program.openDatabase();
        addMember(QStringLiteral("A001"), 300);
        addGift(QStringLiteral("茶杯"), QStringLiteral("个"), 10, 50);
        const Input in = exchange(Mode::Gifts, "100", "300", {line(QStringLiteral("茶杯"), QStringLiteral("个"), "2", "50")});
        // The trigger aborts any insert into the ledger, so the save fails after the usage rows,
        // stock and points may already have been touched.
        shopDb->exec(QStringLiteral("create trigger fail before insert on 流水记录 begin select raise(abort, 'forced'); end"));
        const Result r = save(in);
        // A database failure gives ok false with the database's message and no refusal, so
        // failures and refusals can be told apart.
        QVERIFY(!r.ok);
        QVERIFY(r.error.contains(QStringLiteral("forced")));
        QVERIFY(!r.refusal);
        // Stock, points and usage rows are as before: the whole save is undone together.
        QCOMPARE(stock(QStringLiteral("茶杯")), 10.0);
        QCOMPARE(points(), 300.0);
        QCOMPARE(count("礼品使用记录"), 0);

        // Another till took points after the card was loaded: refused, nothing written.
        shopDb->exec(QStringLiteral("drop trigger fail"));
        // Stored points drop to 50 while the Input still says 300; the save checks again against
        // the stored points and refuses the lines' 100.
        shopDb->exec(QStringLiteral("update 会员卡信息 set 积分=50"));
        const Result stale = save(in);
        QVERIFY(!stale.ok);
        QVERIFY(stale.refusal);
        QCOMPARE(stale.refusal->text, QStringLiteral("兑换积分大于现有积分，不能保存！"));
        QCOMPARE(stock(QStringLiteral("茶杯")), 10.0);
        QCOMPARE(points(), 50.0);
        // The ledger is still empty: neither save left a row.
        QCOMPARE(count("流水记录"), 0);
    }

    // A line that names no gift of the stock (typed into the list) takes no
    // points and writes nothing; neither does a line that names two.
    void unknownGiftWritesNothing_data()
    {
        QTest::addColumn<QString>("gift");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("text");
        // The message counts lines from 1, so the second line is "第2行", while refusal->line below
        // is 1.
        QTest::newRow("no such gift") << "不存在礼品" << "个"
                                      << "第2行的礼品“不存在礼品”（包装单位“个”）在礼品库存中不存在，本次兑换没有保存！";
        // Name and unit must both match: 茶杯 exists only with the unit 个.
        QTest::newRow("other unit") << "茶杯" << "箱" << "第2行的礼品“茶杯”（包装单位“箱”）在礼品库存中不存在，本次兑换没有保存！";
        // Two umbrella rows, with stock 3 and 4, both match, so the save refuses rather than pick
        // one.
        QTest::newRow("two rows of it") << "雨伞" << "把"
                                        << "第2行的礼品“雨伞”（包装单位“把”）在礼品库存中有多条，无法确定扣减哪一条库存，本次兑换没有保存！";
    }
    void unknownGiftWritesNothing()
    {
        QFETCH(QString, gift);
        QFETCH(QString, unit);
        QFETCH(QString, text);
        TestProgram program;
        program.openDatabase();
        addMember(QStringLiteral("A001"), 300);
        addGift(QStringLiteral("茶杯"), QStringLiteral("个"), 10, 50);
        addGift(QStringLiteral("雨伞"), QStringLiteral("把"), 3, 100);
        addGift(QStringLiteral("雨伞"), QStringLiteral("把"), 4, 100);
        // The first line is valid, so whatever the save does for it must be undone when the second
        // line is refused.
        const Input in = exchange(Mode::Gifts, "60", "300",
                                  {line(QStringLiteral("茶杯"), QStringLiteral("个"), "1", "50"), line(gift, unit, "1", "10")});
        // check() passes; the stock lookup happens only in save().
        QVERIFY(!check(in));
        const Result r = save(in);
        QVERIFY(!r.ok);
        QVERIFY(r.refusal);
        QCOMPARE(r.refusal->text, text);
        // The refusal puts focus on the grid at the offending line, counted from 0.
        QCOMPARE(r.refusal->focus, Focus::Grid);
        QCOMPARE(r.refusal->line, 1);
        QCOMPARE(points(), 300.0);
        QCOMPARE(stock(QStringLiteral("茶杯")), 10.0);
        // 3 + 4 = 7: neither umbrella row lost stock.
        QCOMPARE(shopDb->scalar(QStringLiteral("select sum(数量) from 礼品 where 礼品名称='雨伞'")).toDouble(), 7.0);
        QCOMPARE(count("礼品使用记录"), 0);
        QCOMPARE(count("流水记录"), 0);
    }

    void messages_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("gifts") << 0 << "进行兑换礼品活动，兑换积分";
        QTest::newRow("cash") << 1 << "进行返还现金活动，兑换积分";
        QTest::newRow("free") << 2 << "进行赠送礼品活动，兑换积分";
    }
    // The date is written without a leading zero on the day, the points text is used as given, the
    // current points print as 100.5, and the signature is appended last.
    void messages()
    {
        QFETCH(int, mode);
        QFETCH(QString, phrase);
        QCOMPARE(message(Mode(mode), QStringLiteral("李四"), QStringLiteral("A001"), QDate(2026, 12, 2),
                         QStringLiteral("200"), 100.5, QStringLiteral("【好运来】")),
                 QStringLiteral("尊敬的李四！卡号A001于2026-12-2") + phrase + QStringLiteral("200分。现有积分100.5分。【好运来】"));
    }
};

QTEST_MAIN(ExchangeSaveTest)
#include "tst_exchangesave.moc"
