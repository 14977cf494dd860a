// Receipts: the texts each layout prints for sales, returns and exchanges,
// the PDF of each paper width, and the receipt step with its settings and
// switches. Pages go to the fixture's print recorder, never to a printer or
// a dialog.
#include "data/shopdatabase.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "platform/reportpainter.h"
#include "points/receipt.h"
#include "tests/support/fixture.h"

#include <QLabel>
#include <QPrinterInfo>
#include <QProcess>
#include <QtTest>

namespace {

// Every row is written for this card. Sale and Return are the reasons stored in the ledger; the
// headings on the receipts come from the layouts and do not repeat these stored texts.
const QString Card = QStringLiteral("A001");
const QString Sale = QStringLiteral("会员消费-增加积分");
const QString Return = QStringLiteral("退/货减少积分");

// points is the member's balance, which receipts print as 现有积分.
void addMember(double points)
{
    shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, 积分) values (?, '普通卡', '张三', ?)"),
              {Card, points});
}

// amount and cash may be null, as on exchange rows, which have no amount. The fixed time and the
// operator 8888 appear on the receipts.
void addLedger(const QString &serial, const QString &reason, double points, const QVariant &amount,
               const QVariant &cash = QVariant())
{
    shopDb->exec(QStringLiteral("insert into 流水记录 (编号, 会员卡号, 会员姓名, 增减积分, 增减原因, 消费金额, 返现金, 日期, "
                             "时间, 经手人) values (?, ?, '张三', ?, ?, ?, ?, '2026-12-12', '10:00:00', '8888')"),
              {serial, Card, points, reason, amount, cash});
}

// A null quantity is used for the 无商品 row. Receipts then print its number, name and amount but no
// quantity.
void addGoods(const QString &serial, const QString &reason, const QString &goods, const QVariant &quantity,
              double amount)
{
    shopDb->exec(QStringLiteral("insert into 消费记录 (编号, 会员卡号, 会员姓名, 商品, 数量, 消费金额, 增减原因, 日期, 时间, 经手人) "
                             "values (?, ?, '张三', ?, ?, ?, ?, '2026-12-12', '10:00:00', '8888')"),
              {serial, Card, goods, quantity, amount, reason});
}

// Gift rows carry 单据号 instead of 编号, and no time.
void addGift(const QString &serial, const QString &gift, const QString &unit, double quantity)
{
    shopDb->exec(QStringLiteral("insert into 礼品使用记录 (单据号, 会员卡号, 会员姓名, 礼品名称, 单位, 数量, 日期, 经手人) "
                             "values (?, ?, '张三', ?, ?, ?, '2026-12-12', '8888')"),
              {serial, Card, gift, unit, quantity});
}

// A sale of two goods lines whose amounts add up to 0.1 + 0.2.
void saleWithGoods()
{
    // The member's balance of 100.3 and the sale's 0.3 points are the figures that the sale
    // receipts print.
    addMember(100.3);
    addLedger("0000000001", Sale, 0.3, 0.3);
    addGoods("0000000001", Sale, "矿泉水", 2, 0.1);
    addGoods("0000000001", Sale, "可乐", 1, 0.2);
}

// The receipt data is loaded from the database for the serial and card, then laid out by the
// layout for the kind, width and margin. With no layout, the test stops at once. Passing false for
// margin4 selects the narrow-margin layout.
Report::Document buildReceipt(ReceiptKind kind, int width, const QString &serial, bool margin4 = true,
                              const QString &shopName = QStringLiteral("好又多超市"))
{
    const Report::Data data = Receipt::load(kind, serial, Card, shopName);
    const auto layout = Layouts::receipt(kind, width, margin4);
    if (!layout)
        qFatal("no layout");
    return Report::build(*layout, data);
}

// count rows of the points ledger with the points history's query loaded
// on them, as the history window leaves it; row 5 has a long remark.
void loadLedgerHistory(int count)
{
    // Serials are padded to ten digits, so row 1 gets "0000000001", and cards run from C1 to C100.
    // Every row adds 1.5 points, so 100 rows total 150. Only row 1 has cash, 0.1.
    for (int i = 1; i <= count; ++i)
        shopDb->exec(QStringLiteral("insert into 流水记录 (编号, 会员卡号, 会员姓名, 增减积分, 增减原因, 返现金, 日期, 时间, 备注, "
                                 "经手人) values (?, ?, '张三', 1.5, '会员消费-增加积分', ?, '2026-01-02', '08:05:09', ?, '8888')"),
                  {QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')), QStringLiteral("C%1").arg(i),
                   i == 1 ? QVariant(0.1) : QVariant(),
                   i == 5 ? QStringLiteral("这是一条很长很长的备注，用来把这一行撑高") : QString()});
    // The history model that the printout reads is opened with this query, so previewHistoryList
    // prints these rows in serial order.
    shopDb->ledgerHistory()->open("select * from 流水记录 order by 编号");
}

QStringList split(const char *texts) { return QString::fromUtf8(texts).split(u'|'); }

// Only the first page is searched. The result is null when no box has that name.
const Report::Placed *box(const Report::Document &doc, const QString &name)
{
    for (const Report::Placed &p : doc.pages.first().boxes)
        if (p.name == name)
            return &p;
    return nullptr;
}

// Waits up to 30 seconds and returns only standard output, which is empty when the program cannot
// start or produces nothing.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class ReceiptTest : public QObject
{
    Q_OBJECT
private slots:
    // The ordered texts of every layout family, with the clock fixed.
    void receiptTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");  // 0 sale with goods, 1 sale without, 2 return, 3 exchange, 4 cash only
        QTest::addColumn<QStringList>("texts");
        const int sale = int(ReceiptKind::Sale), ret = int(ReceiptKind::Return), ex = int(ReceiptKind::Exchange);
        // The 58 and 76 mm layouts print the same texts. The 120 mm layout says 会员卡号, drops the
        // quantity and the operator, and moves the date to the end. The lifetime total of 0.3 is
        // the sum of the two goods amounts.
        QTest::newRow("58 sale with goods") << sale << 58 << 0 << split(
            "好又多超市|会员消费-增加积分|日期：|2026-12-12 10:00:00|卡号：|A001|姓名：|张三|消费次数：|1|历史总金额：|0.3|"
            "商品名|数量|金额|1|矿泉水|2|0.1|2|可乐|1|0.2|消费金额：|0.3|增加积分：|0.3|现有积分：|100.3|经手人：|8888|谢谢惠顾");
        QTest::newRow("58 sale without goods") << sale << 58 << 1 << split(
            "好又多超市|会员消费-增加积分|日期：|2026-12-12 10:00:00|卡号：|A001|姓名：|张三|消费次数：|1|历史总金额：|100|"
            "商品名|数量|金额|1|无商品|100|消费金额：|100|增加积分：|100|现有积分：|200|经手人：|8888|谢谢惠顾");
        QTest::newRow("76 sale with goods") << sale << 76 << 0 << split(
            "好又多超市|会员消费-增加积分|日期：|2026-12-12 10:00:00|卡号：|A001|姓名：|张三|消费次数：|1|历史总金额：|0.3|"
            "商品名|数量|金额|1|矿泉水|2|0.1|2|可乐|1|0.2|消费金额：|0.3|增加积分：|0.3|现有积分：|100.3|经手人：|8888|谢谢惠顾");
        // The return's lifetime total of 90 is the sale's 100 plus the return's -10. The visit
        // count stays 1 because only sales count.
        QTest::newRow("58 return") << ret << 58 << 2 << split(
            "好又多超市|退/换货减少积分|日期：|2026-12-12 10:00:00|卡号：|A001|姓名：|张三|消费次数：|1|历史总金额：|90|"
            "商品名|数量|金额|1|矿泉水|-2|-10|退货金额：|-10|减少积分：|-10|现有积分：|90|经手人：|8888|谢谢惠顾");
        QTest::newRow("120 sale with goods") << sale << 120 << 0 << split(
            "好又多超市|会员消费-增加积分|会员卡号：|A001|姓名：|张三|消费次数：|1|历史总金额：|0.3|商品名|金额|"
            "1|矿泉水|0.1|2|可乐|0.2|消费金额：|0.3|增加积分：|0.3|现有积分：|100.3|日期：|2026-12-12 10:00:00|谢谢惠顾");
        QTest::newRow("120 sale without goods") << sale << 120 << 1 << split(
            "好又多超市|会员消费-增加积分|会员卡号：|A001|姓名：|张三|消费次数：|1|历史总金额：|100|商品名|金额|"
            "1|无商品|100|消费金额：|100|增加积分：|100|现有积分：|200|日期：|2026-12-12 10:00:00|谢谢惠顾");
        QTest::newRow("120 return") << ret << 120 << 2 << split(
            "好又多超市|会员退/换货减少积分|会员卡号：|A001|姓名：|张三|消费次数：|1|历史总金额：|90|商品名|金额|"
            "1|矿泉水|-10|退货金额：|-10|减少积分：|-10|现有积分：|90|日期：|2026-12-12 10:00:00|谢谢惠顾");
        QTest::newRow("58 exchange") << ex << 58 << 3 << split(
            "好又多超市|会员积分兑换|日期：|2026-12-12 10:00:00|卡号：|A001|姓名：|张三|返还现金：|0|兑换礼品详细情况：|"
            "兑换礼品|数量|1|毛巾|2|减少积分：|-50|现有积分：|50|经手人：|8888|谢谢惠顾");
        // With cash only and no gifts, the gift table prints its heads and no row.
        QTest::newRow("76 exchange for cash") << ex << 76 << 4 << split(
            "好又多超市|会员积分兑换|日期：|2026-12-12 10:00:00|卡号：|A001|姓名：|张三|返还现金：|5|兑换礼品详细情况：|"
            "兑换礼品|数量|减少积分：|-50|现有积分：|50|经手人：|8888|谢谢惠顾");
        QTest::newRow("120 exchange") << ex << 120 << 3 << split(
            "好又多超市|会员积分兑换|会员卡号：|A001|姓名：|张三|返还现金：|0|日期：|2026-12-12 10:00:00|兑换礼品详细情况：|"
            "兑换礼品|单位|数量|1|毛巾|条|2|减少积分：|-50|现有积分：|50|谢谢惠顾");
    }
    void receiptTexts()
    {
        QFETCH(int, kind);
        QFETCH(int, width);
        QFETCH(int, rows);
        QFETCH(QStringList, texts);
        TestProgram program;
        program.openDatabase();
        // rows picks the data set described in the column comment. Every case other than 0, 1 and
        // 2 builds an exchange, with a gift for 3 and 5 cash for 4.
        switch (rows) {
        case 0:
            saleWithGoods();
            break;
        case 1:
            addMember(200);
            addLedger("0000000001", Sale, 100, 100);
            addGoods("0000000001", Sale, "无商品", QVariant(), 100);
            break;
        case 2:
            addMember(90);
            addLedger("0000000001", Sale, 100, 100);
            addGoods("0000000001", Sale, "无商品", QVariant(), 100);
            addLedger("0000000002", Return, -10, -10);
            addGoods("0000000002", Return, "矿泉水", -2, -10);
            break;
        default:
            addMember(50);
            addLedger("0000000001", "兑换积分", -50, QVariant(), rows == 3 ? 0 : 5);
            if (rows == 3)
                addGift("0000000001", "毛巾", "条", 2);
        }
        // The return receipt reads the second serial; every other receipt reads the first.
        const QString serial = rows == 2 ? "0000000002" : "0000000001";
        const Report::Document doc = buildReceipt(ReceiptKind(kind), width, serial);
        QCOMPARE(doc.pages.size(), 1);
        QCOMPARE(doc.texts(), texts);
    }

    // 58 mm receipts print a zero; the wider ones leave a zero value blank.
    // The exchange prints zeros at every width.
    void hideZero_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("zeroShown");
        QTest::newRow("sale 58") << int(ReceiptKind::Sale) << 58 << true;
        QTest::newRow("sale 76") << int(ReceiptKind::Sale) << 76 << false;
        QTest::newRow("sale 120") << int(ReceiptKind::Sale) << 120 << false;
        QTest::newRow("return 76 (2 mm)") << int(ReceiptKind::Return) << 76 << false;
        QTest::newRow("exchange 76") << int(ReceiptKind::Exchange) << 76 << true;
        QTest::newRow("exchange 120") << int(ReceiptKind::Exchange) << 120 << true;
    }
    void hideZero()
    {
        QFETCH(int, kind);
        QFETCH(int, width);
        QFETCH(bool, zeroShown);
        TestProgram program;
        program.openDatabase();
        addMember(0);
        // The member's balance and the row's points are both 0, so the points box and the balance
        // box each hold a zero.
        addLedger("0000000001", kind == int(ReceiptKind::Exchange) ? "兑换积分" : Sale, 0, 100, 0);
        addGoods("0000000001", Sale, "无商品", QVariant(), 100);
        // The 76 mm rows use the narrow-margin layout, and the others the 4 mm one.
        const Report::Document doc = buildReceipt(ReceiptKind(kind), width, "0000000001", width != 76);
        QCOMPARE(box(doc, "points")->text(), zeroShown ? QStringLiteral("0") : QString());  // the points
        QCOMPARE(box(doc, "balance")->text(), zeroShown ? QStringLiteral("0") : QString());  // the balance
        QCOMPARE(box(doc, "card")->text(), Card);
    }

    // A footer longer than the paper wraps; the summary grows and the blank
    // below the footer moves down, so nothing is cut.
    void longFooterGrowsTheSummary()
    {
        TestProgram program;
        program.openDatabase();
        saleWithGoods();
        const Report::Document shortFooter = buildReceipt(ReceiptKind::Sale, 58, "0000000001");
        const QString footer = QStringLiteral("谢谢惠顾，欢迎再次光临！本店地址：幸福路88号，电话 0571-88886666，"
                                              "积分可兑换精美礼品，详情请咨询收银台。");
        shopDb->exec(QStringLiteral("update 票尾 set 票尾=?"), {footer});
        const Report::Document longFooter = buildReceipt(ReceiptKind::Sale, 58, "0000000001");

        const Report::Placed *f = box(longFooter, "footer");
        QCOMPARE(f->text(), footer);
        // The long footer wraps to at least four lines, and its box is at least that many lines of
        // 12 px 宋体 high.
        QVERIFY(f->lines.size() >= 4);
        QVERIFY(f->rect.height() >= f->lines.size() * Report::lineHeight("宋体", 12, false));
        QVERIFY(box(longFooter, "blank")->rect.top() >= f->rect.bottom() - 0.01);
        const double grown = f->rect.height() - box(shortFooter, "footer")->rect.height();
        QVERIFY(grown > 5);
        // The paper grows by exactly the footer's growth, within 0.01, and the receipt still fits
        // on one page.
        QVERIFY(qAbs(longFooter.paper.height() - shortFooter.paper.height() - grown) < 0.01);
        QCOMPARE(longFooter.pages.size(), 1);
    }

    // A shop name of two lines prints both, and the title stands below them
    // instead of running into the second; on the test receipts too.
    void twoLineShopNameStandsAboveTheTitle_data()
    {
        // The test receipt has no heading, so the box that must stand below the shop name is its
        // text box.
        QTest::addColumn<int>("kind");  // -1: the test receipt
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("below");
        for (const int width : {58, 76, 120}) {
            QTest::addRow("sale %d", width) << int(ReceiptKind::Sale) << width << "heading";
            QTest::addRow("exchange %d", width) << int(ReceiptKind::Exchange) << width << "heading";
            QTest::addRow("test receipt %d", width) << -1 << width << "text";
        }
    }
    void twoLineShopNameStandsAboveTheTitle()
    {
        QFETCH(int, kind);
        QFETCH(int, width);
        QFETCH(QString, below);
        TestProgram program;
        program.openDatabase();
        saleWithGoods();
        addLedger("0000000002", "兑换积分", -50, QVariant(), 0);
        const QString shopName = QStringLiteral("好运来超市\n幸福路二店");
        Report::Document doc;
        // The test receipt needs only the shop name, so it is built from a bare data set.
        if (kind < 0) {
            Report::Data data;
            data.values.insert(QStringLiteral("shopName"), shopName);
            doc = Report::build(*Layouts::testReceipt(width), data);
        } else {
            doc = buildReceipt(ReceiptKind(kind), width, kind == int(ReceiptKind::Sale) ? "0000000001" : "0000000002",
                               true, shopName);
        }
        const Report::Placed *name = box(doc, QStringLiteral("shopName"));
        const Report::Placed *title = box(doc, below);
        QVERIFY(name && title);
        QCOMPARE(name->lines, (QStringList{QStringLiteral("好运来超市"), QStringLiteral("幸福路二店")}));
        QVERIFY(name->rect.height() >= 2 * Report::lineHeight(name->font, name->fontPx, name->bold));
        QVERIFY2(title->rect.top() >= name->rect.bottom() - 0.01,
                 qPrintable(QStringLiteral("%1 below %2").arg(title->rect.top()).arg(name->rect.bottom())));
        QCOMPARE(doc.pages.size(), 1);
        // Only the 58 mm sale is checked through a written PDF. In the extracted text, the first
        // three non-empty lines must be the two name lines and then the heading.
        if (kind == int(ReceiptKind::Sale) && width == 58) {
            const QString pdf = program.path(QStringLiteral("receipt.pdf"));
            QVERIFY(Report::writePdf(doc, pdf));
            const QStringList lines = run("pdftotext", {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                                          .split(u'\n', Qt::SkipEmptyParts);
            QVERIFY(lines.size() >= 3);
            QCOMPARE(lines.at(0).trimmed(), QStringLiteral("好运来超市"));
            QCOMPARE(lines.at(1).trimmed(), QStringLiteral("幸福路二店"));
            QCOMPARE(lines.at(2).trimmed(), QStringLiteral("会员消费-增加积分"));
        }
    }

    // One PDF per paper width: the page is as wide as the paper and the text
    // can be found in it.
    void pdfPerWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("points");
        // The expected sizes are the widths in points: millimetres × 72 / 25.4. For example, 58 ×
        // 72 / 25.4 = 164.41.
        QTest::newRow("58") << 58 << 164.4;
        QTest::newRow("76") << 76 << 215.4;
        QTest::newRow("120") << 120 << 340.2;
    }
    void pdfPerWidth()
    {
        QFETCH(int, width);
        QFETCH(double, points);
        TestProgram program;
        program.openDatabase();
        saleWithGoods();
        const Report::Document doc = buildReceipt(ReceiptKind::Sale, width, "0000000001");
        const QString pdf = program.path(QStringLiteral("receipt.pdf"));
        QVERIFY(Report::writePdf(doc, pdf));

        const QString info = run("pdfinfo", {pdf});
        const QRegularExpressionMatch m = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)").match(info);
        QVERIFY2(m.hasMatch(), qPrintable(info));
        QVERIFY2(qAbs(m.captured(1).toDouble() - points) < 0.1, qPrintable(info));
        // The height (any length for a roll) is rounded to whole points by the writer.
        QVERIFY(qAbs(m.captured(2).toDouble() - doc.paper.height() * 72 / 25.4) < 0.6);
        QVERIFY(info.contains(QRegularExpression(R"(Pages:\s+1\b)")));

        const QString text = run("pdftotext", {pdf, "-"});
        for (const char *expected : {"好又多超市", "张三", "A001", "矿泉水", "谢谢惠顾"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }

    // The receipt step: which settings print, preview or do nothing.
    void receiptStep_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("print");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("margin");
        QTest::addColumn<QString>("copies");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<int>("printed");
        QTest::addColumn<int>("previewed");
        QTest::addColumn<QString>("layout");
        const int sale = int(ReceiptKind::Sale), ex = int(ReceiptKind::Exchange);
        // A layout is used only when the width is exactly 58, 76 or 120 ("80" and "58 " print
        // nothing). A margin of 4 gives the normal layout and anything else gives the narrow one.
        // A copies value of 0 prints nothing, and 1.5, text or empty give one copy. Any preview
        // value but 否 previews instead of printing.
        QTest::newRow("one copy") << sale << "是" << "58" << "4" << "1" << "否" << 1 << 0 << "receipt58mm";
        QTest::newRow("print off") << sale << "否" << "58" << "4" << "1" << "否" << 0 << 0 << "";
        QTest::newRow("two copies") << sale << "是" << "76" << "4" << "2" << "否" << 2 << 0 << "receipt76mm";
        QTest::newRow("two previews") << sale << "是" << "120" << "4" << "2" << "是" << 0 << 2 << "receipt120mm";
        QTest::newRow("preview any but 否") << sale << "是" << "58" << "4" << "1" << "" << 0 << 1 << "receipt58mm";
        QTest::newRow("margin 2") << sale << "是" << "58" << "2" << "1" << "否" << 1 << 0 << "receipt58mmNarrowMargin";
        QTest::newRow("margin 3") << ex << "是" << "120" << "3" << "1" << "否" << 1 << 0 << "receipt120mmNarrowMargin";
        QTest::newRow("margin empty") << sale << "是" << "76" << "" << "1" << "否" << 1 << 0 << "receipt76mmNarrowMargin";
        QTest::newRow("width 80") << sale << "是" << "80" << "4" << "1" << "否" << 0 << 0 << "";
        QTest::newRow("width with blank") << sale << "是" << "58 " << "4" << "1" << "否" << 0 << 0 << "";
        QTest::newRow("no copies") << sale << "是" << "58" << "4" << "0" << "否" << 0 << 0 << "";
        QTest::newRow("copies 1.5") << sale << "是" << "58" << "4" << "1.5" << "否" << 1 << 0 << "receipt58mm";
        QTest::newRow("copies text") << sale << "是" << "58" << "4" << "两份" << "否" << 1 << 0 << "receipt58mm";
        QTest::newRow("copies empty") << sale << "是" << "58" << "4" << "" << "否" << 1 << 0 << "receipt58mm";
    }
    void receiptStep()
    {
        QFETCH(int, kind);
        QFETCH(QString, print);
        QFETCH(QString, width);
        QFETCH(QString, margin);
        QFETCH(QString, copies);
        QFETCH(QString, preview);
        QFETCH(int, printed);
        QFETCH(int, previewed);
        QFETCH(QString, layout);
        TestProgram program;
        program.openDatabase();
        saleWithGoods();
        // The fields are in this order: print switch, width, left margin, copies, preview and shop
        // name.
        const ReceiptSettings settings{print, width, margin, copies, preview, QStringLiteral("好又多超市")};
        printReceipt(nullptr, ReceiptKind(kind), "0000000001", Card, settings);
        QCOMPARE(program.printer().printed.size(), printed);
        QCOMPARE(program.printer().previewed.size(), previewed);
        for (const auto &doc : program.printer().printed + program.printer().previewed) {
            QCOMPARE(doc.name, layout);
            QVERIFY(doc.texts().contains(QStringLiteral("好又多超市")));
        }
        // None of these rows may raise a message box.
        QVERIFY(Msg::records().isEmpty());
    }

    // The settings the step reads, with their defaults.
    void settingsAreReadWithDefaults()
    {
        TestProgram program;
        ReceiptSettings s = ReceiptSettings::read(ReceiptKind::Sale);
        // With nothing written, the defaults are print on, 58 mm, a 4 mm margin, one copy, no
        // preview and an empty shop name.
        QCOMPARE(QStringList({s.print, s.width, s.leftMargin, s.copies, s.preview, s.shopName}),
                 QStringList({"是", "58", "4", "1", "否", ""}));
        // 消费打印 applies to sales and 兑换打印 to exchanges, while width and copies are shared by both.
        Settings::write("消费打印", "否");
        Settings::write("兑换打印", "是");
        Settings::write("宽度", "120");
        Settings::write("份数", "3");
        QCOMPARE(ReceiptSettings::read(ReceiptKind::Sale).print, QStringLiteral("否"));
        s = ReceiptSettings::read(ReceiptKind::Exchange);
        QCOMPARE(s.print, QStringLiteral("是"));
        QCOMPARE(s.width, QStringLiteral("120"));
        QCOMPARE(s.copies, QStringLiteral("3"));
    }

    // A printer that is missing or fails: one box after the save, whatever
    // the number of copies; the saved rows stay.
    void printerFailureGivesOneBox()
    {
        TestProgram program;
        program.openDatabase();
        saleWithGoods();
        // The recorder fails every print with this text. Only the first of the three copies is
        // attempted, and the box says that the save itself succeeded.
        program.printer().failWith = QStringLiteral("没有找到默认打印机。");
        printReceipt(nullptr, ReceiptKind::Sale, "0000000001", Card,
                     {"是", "58", "4", "3", "否", QStringLiteral("好又多超市")});
        QCOMPARE(program.printer().printed.size(), 1);
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().first().caption, QStringLiteral("提示"));
        QCOMPARE(Msg::records().first().icon, Msg::Icon::Warning);
        QVERIFY(Msg::records().first().text.contains(QStringLiteral("没有找到默认打印机")));
        QVERIFY(Msg::records().first().text.contains(QStringLiteral("保存成功")));
        QCOMPARE(shopDb->scalar("select count(*) from 流水记录").toInt(), 1);
    }

    // The real printer path on a machine without a default printer: the box
    // names the reason, nothing else happens.
    void noDefaultPrinter()
    {
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this machine has a default printer");
        TestProgram program;
        program.openDatabase();
        saleWithGoods();
        // With the recorder removed, printReceipt goes down the real printer path.
        Report::setOutput(nullptr);
        printReceipt(nullptr, ReceiptKind::Sale, "0000000001", Card, {"是", "58", "4", "2", "否", ""});
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().first().text,
                 QStringLiteral("本次操作已经保存成功，但小票没有打印出来：没有找到默认打印机。"));
    }

    // A database error while loading the receipt is reported the same way
    // and nothing is printed.
    void loadFailureGivesOneBox()
    {
        TestProgram program;
        program.openDatabase();
        saleWithGoods();
        // Without the footer table, loading the receipt fails before anything reaches the printer.
        shopDb->exec("drop table 票尾");
        printReceipt(nullptr, ReceiptKind::Sale, "0000000001", Card, {"是", "58", "4", "1", "否", ""});
        QCOMPARE(program.printer().printed.size(), 0);
        QCOMPARE(Msg::records().size(), 1);
        QVERIFY(Msg::records().first().text.contains(QStringLiteral("小票没有打印出来")));
    }

    // Visit count: sales on the card only. Lifetime total: every consumption
    // row, returns negative; empty without rows.
    void figures()
    {
        TestProgram program;
        program.openDatabase();
        addMember(0);
        ReceiptFigures f;
        // With no ledger rows, the visit count is "0" and the lifetime total is empty.
        Receipt::load(ReceiptKind::Sale, "0000000001", Card, QString(), &f);
        QCOMPARE(f.visitCount, QStringLiteral("0"));
        QCOMPARE(f.lifetimeTotal, QString());
        addLedger("0000000001", Sale, 100, 100);
        addGoods("0000000001", Sale, "无商品", QVariant(), 100);
        addLedger("0000000002", Sale, 0.1, 0.1);
        addGoods("0000000002", Sale, "无商品", QVariant(), 0.1);
        addLedger("0000000003", Return, -0.4, -0.4);
        addGoods("0000000003", Return, "无商品", QVariant(), -0.4);
        addLedger("0000000004", "兑换积分", -10, QVariant());
        addLedger("0000000005", "赠送积分", 10, QVariant());
        // The serial and the card, padded with blanks, are still found. Only the two sales count
        // as visits. The total 100 + 0.1 - 0.4 = 99.7 takes no part from the exchange or gift
        // rows, which have no consumption rows. The return receipt prints -0.4.
        f = printReceipt(nullptr, ReceiptKind::Sale, " 0000000003 ", Card + " ", {"是", "58", "4", "1", "否", ""});
        QCOMPARE(f.visitCount, QStringLiteral("2"));
        QCOMPARE(f.lifetimeTotal, QStringLiteral("99.7"));
        QCOMPARE(program.printer().printed.size(), 1);
        QVERIFY(program.printer().printed.first().texts().contains(QStringLiteral("-0.4")));
    }

    // The switches "关闭小票打印" and "小票不预览直接打印".
    void switches()
    {
        TestProgram program;
        QLabel receiptsLink, previewLink;
        Settings::write("预览", "是");
        Receipt::showSwitches(ReceiptKind::Sale, &receiptsLink, &previewLink);
        QVERIFY(!receiptsLink.isHidden());
        QVERIFY(!previewLink.isHidden());

        // The queued Cancel answers only the first confirmation, so that call changes nothing. The
        // second call goes through, writes 否 and hides the preview link.
        Msg::queueAnswer(Msg::Cancel);
        Receipt::turnOffPreview(nullptr, &previewLink);
        QCOMPARE(Settings::read("预览", ""), QStringLiteral("是"));
        QVERIFY(!previewLink.isHidden());
        Receipt::turnOffPreview(nullptr, &previewLink);
        QCOMPARE(Settings::read("预览", ""), QStringLiteral("否"));
        QVERIFY(previewLink.isHidden());
        QCOMPARE(Msg::records().last().text,
                 QStringLiteral("打印预览关闭成功，如果要恢复预览，请点“系统设置”→“店铺名称及小票打印设置”找到预览的设置恢复。"));

        Settings::write("预览", "是");
        Receipt::showSwitches(ReceiptKind::Exchange, &receiptsLink, &previewLink);
        Receipt::turnOffReceipts(nullptr, ReceiptKind::Exchange, &receiptsLink, &previewLink);
        // The fourth record comes after the cancelled question, the second question and the
        // success notice.
        QCOMPARE(Msg::records().at(3).caption, QStringLiteral("提示"));
        QCOMPARE(Msg::records().at(3).text, QStringLiteral("确定关闭小票打印？"));
        QCOMPARE(Msg::records().at(3).icon, Msg::Icon::Question);
        QCOMPARE(Settings::read("兑换打印", ""), QStringLiteral("否"));
        // Turning receipts off for exchanges writes only 兑换打印; the sale setting stays unset.
        QCOMPARE(Settings::read("消费打印", "unset"), QStringLiteral("unset"));
        QVERIFY(receiptsLink.isHidden());
        QVERIFY(previewLink.isHidden());

        // Printing off in the sale window: neither link, whatever 预览 says.
        Settings::write("消费打印", "否");
        // Both links are shown first, so that hiding them is actually observed.
        receiptsLink.show();
        previewLink.show();
        Receipt::showSwitches(ReceiptKind::Sale, &receiptsLink, &previewLink);
        QVERIFY(receiptsLink.isHidden());
        QVERIFY(previewLink.isHidden());
    }

    // A list over several A4 pages: title once, the column heads on every
    // page, rows numbered on, the summary at the end, "n of N" at each foot,
    // and nothing placed below the foot's top.
    void historyListPages()
    {
        TestProgram program;
        program.openDatabase();
        loadLedgerHistory(100);
        Receipt::previewHistoryList(nullptr, Receipt::HistoryList::Points);
        QCOMPARE(program.printer().previewed.size(), 1);
        const Report::Document doc = program.printer().previewed.first();
        const Report::Layout layout = Layouts::pointsHistoryList();
        QVERIFY(doc.pages.size() >= 3);
        const int n = int(doc.pages.size());
        const QStringList heads{"序号", "会员卡号", "会员姓名", "增减积分", "增减原因", "兑换礼品", "返还现金", "日期", "时间", "备注", "经手人"};
        int lastLine = 0;
        for (int p = 0; p < n; ++p) {
            QStringList texts = doc.texts(p);
            // Only the first page begins with the title, which is removed before the column heads
            // are compared.
            QCOMPARE(texts.first() == "会员积分增减历史记录", p == 0);
            if (p == 0)
                texts.removeFirst();
            QCOMPARE(texts.mid(0, heads.size()), heads);
            // Each page ends with the print date, its own page number, "of" and the page count.
            QCOMPARE(texts.mid(texts.size() - 4),
                     QStringList({"打印日期：2026-12-12 10:00:00", QString::number(p + 1), "of", QString::number(n)}));
            QCOMPARE(texts.contains("合计积分："), p == n - 1);
            // The first cell of each row is its line number, continuing from the last page.
            const int firstLine = texts.at(heads.size()).toInt();
            QCOMPARE(firstLine, lastLine + 1);
            for (const Report::Placed &b : doc.pages.at(p).boxes)
                if (b.name == "Cell1")
                    lastLine = b.text().toInt();
            // The foot's top is the A4 height of 297 mm, minus the 15 mm left below it, minus the
            // height of the page footer band.
            const double footTop = 297 - 15 - layout.band(Report::BandKind::PageFooter)->height;
            for (const Report::Placed &b : doc.pages.at(p).boxes)
                if (!b.name.startsWith("foot"))
                    QVERIFY2(b.rect.bottom() <= footTop + 0.01, qPrintable(b.name));
        }
        QCOMPARE(lastLine, 100);
        const QStringList last = doc.texts(n - 1);
        // 0.1 is row 1's cash, and 150 is 100 rows of 1.5 points.
        QCOMPARE(last.mid(last.indexOf("合计返还现金："), 4), QStringList({"合计返还现金：", "0.1", "合计积分：", "150"}));
        // The stored date prints without leading zeros in the month and the day.
        QVERIFY(doc.texts(0).contains("2026-1-2"));
        QVERIFY(doc.texts(0).contains("08:05:09"));
        QVERIFY(doc.texts(0).contains("这是一条很长很长的备注，用来把这一行撑高"));
    }

    // The painted list: A4 pages, one per page of the model, text found.
    void historyListPdf()
    {
        TestProgram program;
        program.openDatabase();
        loadLedgerHistory(100);
        Receipt::previewHistoryList(nullptr, Receipt::HistoryList::Points);
        const Report::Document doc = program.printer().previewed.first();
        const QString pdf = program.path("list.pdf");
        QVERIFY(Report::writePdf(doc, pdf));
        const QString info = run("pdfinfo", {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral(R"(Pages:\s+%1\b)").arg(doc.pages.size()))),
                 qPrintable(info));
        // 595.27 × 842 points is the A4 page size.
        QVERIFY2(info.contains(QRegularExpression(R"(Page size:\s+595\.27\d* x 842 pts)")), qPrintable(info));
        // Only the last page is extracted, which must hold the totals and the last card, C100.
        const QString last = run("pdftotext", {"-f", QString::number(doc.pages.size()), pdf, "-"});
        QVERIFY(last.contains(QStringLiteral("合计积分")));
        QVERIFY(last.contains(QStringLiteral("C100")));
        // Writing into a folder that does not exist returns false.
        QVERIFY(!Report::writePdf(doc, program.path("no/such/folder/list.pdf")));
    }

    // Test receipts and history lists always go to the preview.
    void testReceiptsAndListsPreview()
    {
        TestProgram program;
        program.openDatabase();
        for (int width : {58, 76, 120})
            Receipt::previewTestReceipt(nullptr, width, QStringLiteral("好又多超市"));
        QCOMPARE(program.printer().previewed.size(), 3);
        // The 58 mm test receipt prints only its greeting, the shop name and its check sentence.
        QCOMPARE(program.printer().previewed.at(0).texts(),
                 split("欢迎光临|好又多超市|    恭喜你，如果你能看到这段文字，说明58毫米宽的打印是正常的！"));
        QCOMPARE(program.printer().previewed.at(2).paper.width(), 115.0);

        saleWithGoods();
        shopDb->consumptionHistory()->open("select * from 消费记录 order by rowid");
        Receipt::previewHistoryList(nullptr, Receipt::HistoryList::Consumption);
        QCOMPARE(program.printer().previewed.size(), 4);
        // The consumption list numbers both goods rows and totals their amounts to 0.3, on one
        // page.
        QCOMPARE(program.printer().previewed.last().texts(), split("会员消费历史记录|序号|会员卡号|会员姓名|商品|消费金额|增减原因|日期|时间|经手人|"
                                                          "1|A001|张三|矿泉水|0.1|会员消费-增加积分|2026-12-12|10:00:00|8888|"
                                                          "2|A001|张三|可乐|0.2|会员消费-增加积分|2026-12-12|10:00:00|8888|"
                                                          "合计金额：|0.3|打印日期：2026-12-12 10:00:00|1|of|1"));
        // Previews never print: nothing reached the printed list.
        QVERIFY(program.printer().printed.isEmpty());
    }
};

QTEST_MAIN(ReceiptTest)
#include "tst_receipt.moc"
