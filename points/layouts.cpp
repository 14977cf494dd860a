/*
 * Builds report layouts in code: member receipts for sales, returns and exchanges on 58, 76 and
 * 120 mm rolls, a printer test receipt, and two A4 history lists. Each layout is a list of bands
 * (title, page header, master data, summary, footer) that hold boxes placed in millimetres. A box
 * text is either fixed or a bracketed expression over a named dataset. The narrow receipts read
 * their geometry from constant tables, while the 120 mm receipts and the lists write their numbers
 * inline. Layouts::receipt picks the builder from the paper width and receipt kind, and returns
 * nothing for any other width.
 */
#include "points/layouts.h"

using Report::Align;
using Report::Band;
using Report::BandKind;
using Report::Box;
using Report::Layout;

namespace {

// These are dataset names used in bracketed expressions and as masterDataset. The data given to a
// layout has to carry datasets under these same names.
const QString Ledger = QStringLiteral("ledger");
const QString Goods = QStringLiteral("goods");
const QString Gifts = QStringLiteral("gifts");
const QString Member = QStringLiteral("member");
const QString Footer = QStringLiteral("footer");

// For example, field(Goods, "数量") gives [goods."数量"].
QString field(const QString &dataset, const QString &column)
{
    return QStringLiteral("[%1.\"%2\"]").arg(dataset, column);
}
// For example, sumOf(Goods, "消费金额") gives [Sum([goods."消费金额"])].
QString sumOf(const QString &dataset, const QString &column)
{
    return QStringLiteral("[Sum(%1)]").arg(field(dataset, column));
}

// A label and the value beside it on one line of a receipt.
struct Pair
{
    // The label box starts at labelX and the value box at valueX, both on line y.
    double labelX, valueX, y;
};

void addPair(Band &band, const QString &labelName, const QString &valueName, const Pair &p, double right,
             double h, const QString &label, const QString &value, int px, bool hideZero, bool bold = false)
{
    // The label spans labelX to valueX and the value spans valueX to right, so the two never
    // overlap. For example, the 58 mm date pair {0.8, 10.3, 1.3} with right 43.1 gives a label 9.5
    // wide and a value 32.8 wide. Only the value box takes hideZero.
    band.boxes << Box{.name = labelName, .x = p.labelX, .y = p.y, .w = p.valueX - p.labelX, .h = h, .text = label,
                      .fontPx = px, .bold = bold};
    band.boxes << Box{.name = valueName, .x = p.valueX, .y = p.y, .w = right - p.valueX, .h = h, .text = value,
                      .fontPx = px, .bold = bold, .hideZero = hideZero};
}

// A row of framed, centred table cells; head cells hold fixed texts, data
// cells wrap and grow.
void addCells(Band &band, const QStringList &names, const QList<double> &x, const QList<double> &w, double y,
              double h, const QStringList &texts, int px, bool data, bool hideZero)
{
    // x, w and texts must each hold at least names.size() entries. In data rows, the first cell
    // (the line number) is always blank for zero.
    for (int i = 0; i < names.size(); ++i)
        band.boxes << Box{.name = names.at(i), .x = x.at(i), .y = y, .w = w.at(i), .h = h, .text = texts.at(i),
                          .fontPx = px, .align = Align::Center, .vcenter = true, .frame = true, .wrap = data,
                          .grow = data, .hideZero = hideZero || (data && i == 0)};
}

Layout rollLayout(const QString &name, const QString &title, double paper, double left, double right)
{
    Layout l;
    l.name = name;
    l.title = title;
    l.paper = QSizeF(paper, 0);  // a roll: the receipt ends where its content ends
    // Every roll has a 5 mm top margin and a 15 mm bottom margin; only the left and right margins
    // vary by caller.
    l.margins = QMarginsF(left, 5.0, right, 15.0);
    return l;
}

QString layoutName(int paperWidth, bool leftMargin4)
{
    // For example, 58 with true gives receipt58mm, and 76 with false gives
    // receipt76mmNarrowMargin.
    return QStringLiteral("receipt%1mm%2").arg(paperWidth).arg(leftMargin4 ? QString() : QStringLiteral("NarrowMargin"));
}

struct Texts
{
    QString heading, pointsLabel, amountLabel;
};

Texts textsFor(ReceiptKind kind, int paperWidth)
{
    // Only the return heading changes with width: it carries 会员 on 120 mm paper. The sale heading
    // is the same on every width.
    if (kind == ReceiptKind::Return)
        return {paperWidth == 120 ? QStringLiteral("会员退/换货减少积分") : QStringLiteral("退/换货减少积分"),
                QStringLiteral("减少积分："), QStringLiteral("退货金额：")};
    return {QStringLiteral("会员消费-增加积分"), QStringLiteral("增加积分："), QStringLiteral("消费金额：")};
}

// Geometry of the 58 and 76 mm sale and return receipts (mm).
struct Narrow
{
    int px, headingPx;
    double titleH, headerH, rowH, summaryH;
    double titleX, titleW, headingY;
    double right;  // where the value boxes end
    Pair date, card, name, visits, total;
    double tableY;
    QList<double> colX, colW;
    Pair amount, points, balance, op;
    double footerX, footerY, footerW, blankY;
    bool hideZero;  // every value box blank for a zero
};

// On 58 mm every value shows its zeros; on 76 mm, value boxes go blank for a zero.
const Narrow Narrow58{.px = 12, .headingPx = 16, .titleH = 13.0, .headerH = 25.7, .rowH = 3.7, .summaryH = 34.4,
                      .titleX = 1.1, .titleW = 42.3, .headingY = 6.6, .right = 43.1,
                      .date = {0.8, 10.3, 1.3}, .card = {0.8, 10.3, 5.3}, .name = {0.8, 10.3, 9.3},
                      .visits = {0.5, 16.9, 13.0}, .total = {0.8, 19.8, 16.9}, .tableY = 22.0,
                      .colX = {0.8, 5.0, 22.2, 30.4}, .colW = {4.2, 17.2, 8.2, 13.0},
                      .amount = {0.8, 17.2, 0.5}, .points = {0.8, 17.2, 4.2}, .balance = {0.8, 17.2, 7.9},
                      .op = {0.8, 14.8, 11.4}, .footerX = 1.3, .footerY = 15.9, .footerW = 41.0, .blankY = 22.0,
                      .hideZero = false};

const Narrow Narrow76{.px = 13, .headingPx = 21, .titleH = 14.0, .headerH = 29.1, .rowH = 4.5, .summaryH = 36.2,
                      .titleX = 1.9, .titleW = 56.6, .headingY = 7.0, .right = 58.5,
                      .date = {1.9, 12.4, 1.3}, .card = {1.9, 12.4, 5.8}, .name = {1.9, 12.4, 10.3},
                      .visits = {1.9, 19.8, 14.8}, .total = {2.1, 22.5, 19.3}, .tableY = 24.6,
                      .colX = {1.9, 7.7, 32.5, 43.9}, .colW = {5.8, 24.9, 11.4, 15.1},
                      .amount = {1.9, 18.3, 0.5}, .points = {1.9, 18.3, 5.0}, .balance = {2.1, 19.1, 9.5},
                      .op = {2.1, 16.1, 14.0}, .footerX = 1.9, .footerY = 18.5, .footerW = 56.6, .blankY = 24.5,
                      .hideZero = true};

Layout narrowSaleOrReturn(ReceiptKind kind, int paperWidth, bool leftMargin4)
{
    // Any width other than 58 takes the 76 mm table; receipt only calls this with 58 or 76.
    const Narrow &g = paperWidth == 58 ? Narrow58 : Narrow76;
    const Texts t = textsFor(kind, paperWidth);
    // This is the layout title, not the printed heading: returns use one text, 58 mm sales the
    // long text and 76 mm sales the short one.
    const QString title = kind == ReceiptKind::Return ? QStringLiteral("退/换货减少积分")
                          : paperWidth == 58          ? QStringLiteral("会员消费-增加积分")
                                                      : QStringLiteral("增加积分");
    // The left margin is 4 mm for the plain name and 2 mm for NarrowMargin; the right margin is
    // always 5.5 mm.
    Layout l = rollLayout(layoutName(paperWidth, leftMargin4), title, paperWidth, leftMargin4 ? 4.0 : 2.0, 5.5);
    l.masterDataset = Goods;
    const double h = g.rowH;
    const bool hz = g.hideZero;

    Band titleBand{BandKind::ReportTitle, g.titleH, {}};
    // The shop name box ends 0.5 mm above the heading, and the heading fills the rest of the band
    // less 0.6. On 58 mm that gives 6.6 - 1.6 = 5.0 mm and 13.0 - 6.6 - 0.6 = 5.8 mm.
    titleBand.boxes << Box{.name = "shopName", .x = g.titleX, .y = 1.1, .w = g.titleW, .h = g.headingY - 1.6,
                           .text = "[shopName]", .fontPx = 13, .align = Align::Center, .vcenter = true, .grow = true, .hideZero = true};
    titleBand.boxes << Box{.name = "heading", .x = g.titleX, .y = g.headingY, .w = g.titleW, .h = g.titleH - g.headingY - 0.6,
                           .text = t.heading, .fontPx = g.headingPx, .bold = true, .align = Align::Center};

    Band header{BandKind::PageHeader, g.headerH, {}};
    // All header and summary pairs use the table's row height h as their box height.
    addPair(header, "dateLabel", "date", g.date, g.right, h, "日期：", "[_RM_DateTime]", g.px, hz);
    addPair(header, "cardLabel", "card", g.card, g.right, h, "卡号：", field(Ledger, "会员卡号"), g.px, hz);
    addPair(header, "nameLabel", "name", g.name, g.right, h, "姓名：", field(Ledger, "会员姓名"), g.px, hz);
    addPair(header, "visitCountLabel", "visitCount", g.visits, g.right, h, "消费次数：", "[visitCount]", g.px, hz);
    addPair(header, "lifetimeTotalLabel", "lifetimeTotal", g.total, g.right, h, "历史总金额：", "[lifetimeTotal]", g.px, hz);
    // The head cells never hide zeros or wrap, and the line-number head is blank.
    addCells(header, {"lineHead", "goodsHead", "quantityHead", "amountHead"}, g.colX, g.colW, g.tableY, h,
             {"", "商品名", "数量", "金额"}, g.px, false, false);

    Band master{BandKind::MasterData, h, {}};
    // Each goods record prints one master row at y 0 of its band. These cells wrap and grow, so a
    // long goods name makes the row taller.
    addCells(master, {"line", "goods", "quantity", "amount"}, g.colX, g.colW, 0, h,
             {"[_RM_Line]", field(Goods, "商品"), field(Goods, "数量"), field(Goods, "消费金额")}, g.px, true, hz);

    Band summary{BandKind::ReportSummary, g.summaryH, {}};
    // The amount is summed over the goods rows, while points and operator come from the ledger and
    // the balance from the member dataset.
    addPair(summary, "amountSumLabel", "amountSum", g.amount, g.right, h, t.amountLabel, sumOf(Goods, "消费金额"), g.px, hz);
    addPair(summary, "pointsLabel", "points", g.points, g.right, h, t.pointsLabel, field(Ledger, "增减积分"), g.px, hz);
    addPair(summary, "balanceLabel", "balance", g.balance, g.right, h, "现有积分：", field(Member, "积分"), g.px, hz);
    addPair(summary, "operatorLabel", "operator", g.op, g.right, h, "经手人：", field(Ledger, "经手人"), g.px, hz);
    summary.boxes << Box{.name = "footer", .x = g.footerX, .y = g.footerY, .w = g.footerW, .h = 4.0,
                         .text = field(Footer, "票尾"), .fontPx = g.px, .wrap = true, .grow = true};
    // An empty box with no text holds 11.1 mm after the footer, because a roll ends where its
    // content ends.
    summary.boxes << Box{.name = "blank", .x = 9.0, .y = g.blankY, .w = 25.4, .h = 11.1, .fontPx = 13};

    l.bands = {titleBand, header, master, summary};
    return l;
}

Layout wideSaleOrReturn(ReceiptKind kind, bool leftMargin4)
{
    // The 120 mm receipts have no quantity column. Their three columns run from 1.3 with widths
    // 9.5, 49.7 and 36.0, so the table ends at 96.5.
    const Texts t = textsFor(kind, 120);
    const QString title = kind == ReceiptKind::Return ? QStringLiteral("退/换货减少积分") : QStringLiteral("增加积分");
    // The left margin is 5.5 mm for the plain name and 2 mm for NarrowMargin; the right margin is
    // 10 mm.
    Layout l = rollLayout(layoutName(120, leftMargin4), title, 120, leftMargin4 ? 5.5 : 2.0, 10.0);
    l.masterDataset = Goods;
    const int px = 13;
    const double h = 4.5;
    const double mid = 54.2, right = 96.3;

    Band titleBand{BandKind::ReportTitle, 14.0, {}};
    titleBand.boxes << Box{.name = "shopName", .x = 1.3, .y = 1.1, .w = 95.0, .h = 5.0, .text = "[shopName]",
                           .fontPx = 13, .align = Align::Center, .vcenter = true, .grow = true, .hideZero = true};
    titleBand.boxes << Box{.name = "heading", .x = 1.3, .y = 6.6, .w = 95.0, .h = 6.8, .text = t.heading,
                           .fontPx = 21, .bold = true, .align = Align::Center};

    Band header{BandKind::PageHeader, 15.6, {}};
    // Pairs sit two to a line: the left pair ends at mid 54.2 and the right pair runs from mid to
    // 96.3. Every value box goes blank for a zero.
    addPair(header, "cardLabel", "card", {1.3, 18.3, 1.0}, mid, h, "会员卡号：", field(Ledger, "会员卡号"), px, true);
    addPair(header, "nameLabel", "name", {mid, 64.8, 1.0}, right, h, "姓名：", field(Ledger, "会员姓名"), px, true);
    addPair(header, "visitCountLabel", "visitCount", {1.6, 19.6, 5.5}, 43.9, h, "消费次数：", "[visitCount]", px, true);
    addPair(header, "lifetimeTotalLabel", "lifetimeTotal", {43.9, 65.1, 5.5}, right, h, "历史总金额：", "[lifetimeTotal]",
            px, true);
    const QList<double> colX{1.3, 10.8, 60.5}, colW{9.5, 49.7, 36.0};
    addCells(header, {"lineHead", "goodsHead", "amountHead"}, colX, colW, 10.8, 4.8, {"", "商品名", "金额"}, px, false, false);

    Band master{BandKind::MasterData, 4.8, {}};
    addCells(master, {"line", "goods", "amount"}, colX, colW, 0, 4.8,
             {"[_RM_Line]", field(Goods, "商品"), field(Goods, "消费金额")}, px, true, true);

    Band summary{BandKind::ReportSummary, 31.2, {}};
    // At this width the date moves from the header into the summary, beside the balance, and the
    // operator is not printed.
    addPair(summary, "amountSumLabel", "amountSum", {1.3, 18.3, 1.0}, 45.8, h, t.amountLabel, sumOf(Goods, "消费金额"), px, true);
    addPair(summary, "pointsLabel", "points", {45.8, 62.7, 1.0}, right, h, t.pointsLabel, field(Ledger, "增减积分"), px, true);
    addPair(summary, "balanceLabel", "balance", {1.3, 18.0, 5.5}, 45.2, h, "现有积分：", field(Member, "积分"), px, true);
    addPair(summary, "dateLabel", "date", {45.2, 55.0, 5.5}, right, h, "日期：", "[_RM_DateTime]", px, true);
    summary.boxes << Box{.name = "footer", .x = 1.3, .y = 10.5, .w = 95.2, .h = 4.5,
                         .text = field(Footer, "票尾"), .fontPx = px, .wrap = true, .grow = true};
    summary.boxes << Box{.name = "blank", .x = 9.0, .y = 16.0, .w = 25.4, .h = 12.2, .fontPx = 13};

    l.bands = {titleBand, header, master, summary};
    return l;
}

// Geometry of the exchange receipts (mm).
struct ExchangeNarrow
{
    int px, headingPx;
    double titleH, headerH, rowH, summaryH;
    double titleX, titleW, headingY, right;
    Pair date, card, name, cash;
    double giftsLabelX, giftsLabelY, tableY, headH;
    QList<double> colX, colW;
    Pair points, balance, op;
    double footerX, footerY, footerW, blankY;
};

// The exchange tables add a bold cash-back pair and a gifts heading above the gift table. Their
// values keep zeros at both widths.
const ExchangeNarrow Exchange58{.px = 12, .headingPx = 16, .titleH = 13.5, .headerH = 26.2, .rowH = 4.2,
                                .summaryH = 31.2, .titleX = 1.1, .titleW = 41.3, .headingY = 6.6, .right = 42.3,
                                .date = {0.8, 10.3, 1.3}, .card = {0.8, 10.3, 5.3}, .name = {0.8, 10.3, 9.3},
                                .cash = {1.1, 18.0, 13.3}, .giftsLabelX = 0.8, .giftsLabelY = 17.3, .tableY = 22.0,
                                .headH = 4.2, .colX = {0.8, 5.0, 29.6}, .colW = {4.2, 24.6, 12.7},
                                .points = {1.9, 17.7, 0.5}, .balance = {1.9, 17.7, 4.2}, .op = {1.9, 15.9, 7.9},
                                .footerX = 1.1, .footerY = 11.6, .footerW = 41.3, .blankY = 16.5};

const ExchangeNarrow Exchange76{.px = 13, .headingPx = 21, .titleH = 14.3, .headerH = 30.2, .rowH = 4.8,
                                .summaryH = 34.4, .titleX = 1.9, .titleW = 56.6, .headingY = 7.0, .right = 58.5,
                                .date = {1.9, 12.4, 1.3}, .card = {1.9, 12.4, 5.8}, .name = {1.9, 12.4, 10.3},
                                .cash = {1.9, 21.0, 14.8}, .giftsLabelX = 1.9, .giftsLabelY = 19.3, .tableY = 25.4,
                                .headH = 4.8, .colX = {1.9, 11.4, 42.1}, .colW = {9.5, 30.7, 18.0},
                                .points = {1.9, 19.1, 0.5}, .balance = {1.9, 19.1, 5.0}, .op = {1.9, 16.1, 9.5},
                                .footerX = 1.9, .footerY = 14.0, .footerW = 56.6, .blankY = 19.5};

Layout narrowExchange(int paperWidth, bool leftMargin4)
{
    const ExchangeNarrow &g = paperWidth == 58 ? Exchange58 : Exchange76;
    Layout l = rollLayout(layoutName(paperWidth, leftMargin4), QStringLiteral("积分兑换"), paperWidth,
                          leftMargin4 ? 4.0 : 2.0, 5.5);
    l.masterDataset = Gifts;
    // The pair height follows the font size: 12 px (58 mm) gives 3.7 and otherwise 4.5. rowH and
    // headH size the gift table separately.
    const double h = g.px == 12 ? 3.7 : 4.5;

    Band titleBand{BandKind::ReportTitle, g.titleH, {}};
    titleBand.boxes << Box{.name = "shopName", .x = g.titleX, .y = 1.1, .w = g.titleW, .h = g.headingY - 1.6,
                           .text = "[shopName]", .fontPx = 13, .align = Align::Center, .vcenter = true, .grow = true, .hideZero = true};
    titleBand.boxes << Box{.name = "heading", .x = g.titleX, .y = g.headingY, .w = g.titleW, .h = g.titleH - g.headingY - 0.6,
                           .text = "会员积分兑换", .fontPx = g.headingPx, .bold = true, .align = Align::Center};

    Band header{BandKind::PageHeader, g.headerH, {}};
    addPair(header, "dateLabel", "date", g.date, g.right, h, "日期：", "[_RM_DateTime]", g.px, false);
    addPair(header, "cardLabel", "card", g.card, g.right, h, "卡号：", field(Ledger, "会员卡号"), g.px, false);
    addPair(header, "nameLabel", "name", g.name, g.right, h, "姓名：", field(Ledger, "会员姓名"), g.px, false);
    // Cash back is the only bold pair.
    addPair(header, "cashBackLabel", "cashBack", g.cash, g.right, h, "返还现金：", field(Ledger, "返现金"), g.px, false, true);
    header.boxes << Box{.name = "giftsHeading", .x = g.giftsLabelX, .y = g.giftsLabelY, .w = g.right - g.giftsLabelX, .h = h,
                        .text = "兑换礼品详细情况：", .fontPx = g.px, .bold = true};
    addCells(header, {"lineHead", "giftHead", "quantityHead"}, g.colX, g.colW, g.tableY, g.headH,
             {"", "兑换礼品", "数量"}, g.px, false, false);

    Band master{BandKind::MasterData, g.rowH, {}};
    // Gift rows show zero quantities; only the line-number cell goes blank for zero.
    addCells(master, {"line", "gift", "quantity"}, g.colX, g.colW, 0, g.rowH,
             {"[_RM_Line]", field(Gifts, "礼品名称"), field(Gifts, "数量")}, g.px, true, false);

    Band summary{BandKind::ReportSummary, g.summaryH, {}};
    addPair(summary, "pointsLabel", "points", g.points, g.right, h, "减少积分：", field(Ledger, "增减积分"), g.px, false);
    addPair(summary, "balanceLabel", "balance", g.balance, g.right, h, "现有积分：", field(Member, "积分"), g.px, false);
    addPair(summary, "operatorLabel", "operator", g.op, g.right, h, "经手人：", field(Ledger, "经手人"), g.px, false);
    summary.boxes << Box{.name = "footer", .x = g.footerX, .y = g.footerY, .w = g.footerW, .h = 4.0,
                         .text = field(Footer, "票尾"), .fontPx = g.px, .wrap = true, .grow = true};
    summary.boxes << Box{.name = "blank", .x = 9.0, .y = g.blankY, .w = 25.4, .h = 6.9, .fontPx = 13};

    l.bands = {titleBand, header, master, summary};
    return l;
}

Layout wideExchange(bool leftMargin4)
{
    // The left margin is 5 mm for the plain name and 2 mm for NarrowMargin, and the heading is 16
    // px, smaller than the 120 mm sale receipt's.
    Layout l = rollLayout(layoutName(120, leftMargin4), QStringLiteral("积分兑换"), 120, leftMargin4 ? 5.0 : 2.0, 10.0);
    l.masterDataset = Gifts;
    const int px = 13;
    const double h = 4.5;
    const double mid = 54.2, right = 98.9;

    Band titleBand{BandKind::ReportTitle, 14.0, {}};
    titleBand.boxes << Box{.name = "shopName", .x = 1.3, .y = 1.1, .w = 97.6, .h = 5.0, .text = "[shopName]",
                           .fontPx = 13, .align = Align::Center, .vcenter = true, .grow = true, .hideZero = true};
    titleBand.boxes << Box{.name = "heading", .x = 1.3, .y = 6.6, .w = 97.6, .h = 6.8, .text = "会员积分兑换",
                           .fontPx = 16, .bold = true, .align = Align::Center};

    Band header{BandKind::PageHeader, 21.2, {}};
    addPair(header, "cardLabel", "card", {1.6, 18.3, 1.0}, mid, h, "会员卡号：", field(Ledger, "会员卡号"), px, false);
    addPair(header, "nameLabel", "name", {mid, 64.8, 1.0}, right, h, "姓名：", field(Ledger, "会员姓名"), px, false);
    addPair(header, "cashBackLabel", "cashBack", {1.6, 18.3, 5.5}, mid, h, "返还现金：", field(Ledger, "返现金"), px, false,
            true);
    addPair(header, "dateLabel", "date", {mid, 64.8, 5.5}, right, h, "日期：", "[_RM_DateTime]", px, false);
    header.boxes << Box{.name = "giftsHeading", .x = 1.6, .y = 10.0, .w = 60.0, .h = h, .text = "兑换礼品详细情况：",
                        .fontPx = px, .bold = true};
    // Each x is the previous x plus its width: 1.6 + 9.5 = 11.1, 11.1 + 49.7 = 60.8, and 60.8 +
    // 16.9 = 77.7. A unit column is printed only at 120 mm.
    const QList<double> colX{1.6, 11.1, 60.8, 77.7}, colW{9.5, 49.7, 16.9, 22.5};
    addCells(header, {"lineHead", "giftHead", "unitHead", "quantityHead"}, colX, colW, 16.4, 4.8,
             {"", "兑换礼品", "单位", "数量"}, px, false, false);

    Band master{BandKind::MasterData, 4.8, {}};
    addCells(master, {"line", "gift", "unit", "quantity"}, colX, colW, 0, 4.8,
             {"[_RM_Line]", field(Gifts, "礼品名称"), field(Gifts, "单位"), field(Gifts, "数量")}, px, true, false);

    Band summary{BandKind::ReportSummary, 27.0, {}};
    addPair(summary, "pointsLabel", "points", {1.6, 18.3, 1.0}, mid, h, "减少积分：", field(Ledger, "增减积分"), px, false);
    addPair(summary, "balanceLabel", "balance", {mid, 71.0, 1.0}, right, h, "现有积分：", field(Member, "积分"), px, false);
    summary.boxes << Box{.name = "footer", .x = 1.3, .y = 6.0, .w = 97.6, .h = 4.5,
                         .text = field(Footer, "票尾"), .fontPx = px, .wrap = true, .grow = true};
    summary.boxes << Box{.name = "blank", .x = 9.0, .y = 11.0, .w = 25.4, .h = 12.2, .fontPx = 13};

    l.bands = {titleBand, header, master, summary};
    return l;
}

// An A4 list over the ledger dataset: heading, a framed head cell per column on
// every page, the rows, the summary and "打印日期" with "n of N" at the foot.
struct Column
{
    QString head;
    // An empty column prints [_RM_Line], the running line number, in place of a ledger field.
    QString column;  // empty for the line number
    double width;
    Report::Format format = Report::Format::Plain;
};

// Columns are laid left to right from firstX, each starting where the previous one ended. Column n
// gets a head named Headn and a cell named Celln. The summary band is left empty for the caller to
// fill.
Layout historyList(const QString &name, const QString &title, const QString &heading, double firstX,
                   const QList<Column> &columns)
{
    Layout l;
    l.name = name;
    l.title = title;
    // A4 portrait with 10 mm side margins, which leaves 190 mm of width for the columns.
    l.paper = QSizeF(210, 297);
    l.margins = QMarginsF(10, 15, 10, 15);
    l.masterDataset = Ledger;
    Band titleBand{BandKind::ReportTitle, 11.0, {}};
    titleBand.boxes << Box{.name = "heading", .x = 0.5, .y = 1.5, .w = 186.3, .h = 7.5, .text = heading, .fontPx = 20,
                           .bold = true, .align = Align::Center, .vcenter = true};
    Band header{BandKind::PageHeader, 6.3, {}};
    Band master{BandKind::MasterData, 5.8, {}};
    double x = firstX;
    int n = 0;
    for (const Column &c : columns) {
        ++n;
        header.boxes << Box{.name = QStringLiteral("Head%1").arg(n), .x = x, .y = 0, .w = c.width, .h = 6.3,
                            .text = c.head, .fontPx = 13, .align = Align::Center, .vcenter = true, .frame = true};
        master.boxes << Box{.name = QStringLiteral("Cell%1").arg(n), .x = x, .y = 0, .w = c.width, .h = 5.8,
                            .text = c.column.isEmpty() ? QStringLiteral("[_RM_Line]") : field(Ledger, c.column),
                            .fontPx = 13, .align = Align::Center, .vcenter = true, .frame = true, .wrap = true,
                            .grow = true, .format = c.format};
        x += c.width;
    }
    Band footer{BandKind::PageFooter, 7.0, {}};
    footer.boxes << Box{.name = "footDate", .x = 0.5, .y = 1.5, .w = 90.0, .h = 4.5, .text = "打印日期：[_RM_DateTime]"};
    footer.boxes << Box{.name = "footPage", .x = 150.0, .y = 1.5, .w = 15.0, .h = 4.5, .text = "[_RM_Page]",
                        .align = Align::Right};
    footer.boxes << Box{.name = "footOf", .x = 166.0, .y = 1.5, .w = 6.0, .h = 4.5, .text = "of",
                        .align = Align::Center};
    footer.boxes << Box{.name = "footPageCount", .x = 173.0, .y = 1.5, .w = 15.0, .h = 4.5, .text = "[_RM_TotalPages]"};
    // The empty ReportSummary band is always present, so callers can fetch it by kind.
    l.bands = {titleBand, header, master, Band{BandKind::ReportSummary, 8.0, {}}, footer};
    return l;
}

}  // namespace

namespace Layouts {

std::optional<Layout> receipt(ReceiptKind kind, int paperWidth, bool leftMargin4)
{
    // Only these three widths get a receipt; any other width gives nothing.
    if (paperWidth != 58 && paperWidth != 76 && paperWidth != 120)
        return std::nullopt;
    if (kind == ReceiptKind::Exchange)
        return paperWidth == 120 ? wideExchange(leftMargin4) : narrowExchange(paperWidth, leftMargin4);
    return paperWidth == 120 ? wideSaleOrReturn(kind, leftMargin4) : narrowSaleOrReturn(kind, paperWidth, leftMargin4);
}

std::optional<Layout> testReceipt(int paperWidth)
{
    struct Test
    {
        int width;
        double paper;
        QString title, text;
        double textWidth;
    };
    // The 120 mm test prints on 115 mm paper, and textWidth sets how wide each test text wraps.
    static const QList<Test> tests = {
        {58, 58.0, "58毫米打印纸测试", "    恭喜你，如果你能看到这段文字，说明58毫米宽的打印是正常的！", 44.5},
        {76, 76.0, "76毫米宽度打印测试", "    恭喜你，如果你能看到这段完整的文字，说明76毫米宽的打印是正常的！", 61.4},
        {120, 115.0, "120毫米宽度打印测试",
         "   恭喜你，如果你能看到这段完整的文字，那就说明120毫米宽的打印是正常的！", 97.4},
    };
    for (const Test &t : tests) {
        if (t.width != paperWidth)
            continue;
        Layout l;
        l.name = QStringLiteral("testReceipt%1mm").arg(t.width);
        l.title = t.title;
        l.paper = QSizeF(t.paper, 0);
        l.margins = QMarginsF(5.5, 5.5, 5.5, 15.0);
        // The usable width is the paper minus the two 5.5 mm side margins, for example 58 - 11 =
        // 47 mm.
        const double width = t.paper - 11.0;
        Band header{BandKind::PageHeader, 26.5, {}};
        header.boxes << Box{.name = "welcome", .x = 0, .y = 1.0, .w = width, .h = 5.0, .text = "欢迎光临", .fontPx = 13,
                            .font = "黑体", .align = Align::Center};
        header.boxes << Box{.name = "shopName", .x = 0, .y = 6.0, .w = width, .h = 5.0, .text = "[shopName]",
                            .fontPx = 13, .font = "黑体", .align = Align::Center, .grow = true};
        header.boxes << Box{.name = "text", .x = 0, .y = 11.0, .w = t.textWidth, .h = 4.5, .text = t.text,
                            .fontPx = 13, .wrap = true, .grow = true};
        // An empty 10.1 mm box keeps space after the text at the end of the roll.
        header.boxes << Box{.name = "blank", .x = 0, .y = 16.0, .w = t.textWidth, .h = 10.1, .fontPx = 13};
        l.bands = {header};
        return l;
    }
    // Reached only for a width that has no test entry.
    return std::nullopt;
}

Layout pointsHistoryList()
{
    using F = Report::Format;
    // The 返还现金 column reads the ledger's 返现金 field. The widths add up to 188.6, so starting from
    // 0.5 the last column ends at 189.1, inside the 190 mm width.
    Layout l = historyList(QStringLiteral("pointsHistoryList"), QStringLiteral("会员积分增减历史记录"),
                           QStringLiteral("会员积分增减历史记录"), 0.5,
                           {{"序号", "", 8.5},
                            {"会员卡号", "会员卡号", 27.5},
                            {"会员姓名", "会员姓名", 15.3},
                            {"增减积分", "增减积分", 14.6},
                            {"增减原因", "增减原因", 16.9},
                            {"兑换礼品", "兑换礼品", 15.1},
                            {"返还现金", "返现金", 14.8},
                            {"日期", "日期", 19.6, F::Date},
                            {"时间", "时间", 20.1, F::Time},
                            {"备注", "备注", 21.4},
                            {"经手人", "经手人", 14.8}});
    // historyList always adds a ReportSummary band, so this lookup finds it. Both sums add up the
    // ledger rows.
    Band *summary = l.band(BandKind::ReportSummary);
    summary->boxes << Box{.name = "cashBackSumLabel", .x = 0.5, .y = 1.5, .w = 35.0, .h = 5.0, .text = "合计返还现金：",
                          .fontPx = 13, .align = Align::Right};
    summary->boxes << Box{.name = "cashBackSum", .x = 35.5, .y = 1.5, .w = 40.0, .h = 5.0,
                          .text = sumOf(Ledger, "返现金"), .fontPx = 13};
    summary->boxes << Box{.name = "pointsSumLabel", .x = 120.0, .y = 1.5, .w = 25.0, .h = 5.0, .text = "合计积分：",
                          .fontPx = 13, .align = Align::Right};
    summary->boxes << Box{.name = "pointsSum", .x = 145.0, .y = 1.5, .w = 40.0, .h = 5.0,
                          .text = sumOf(Ledger, "增减积分"), .fontPx = 13};
    return l;
}

Layout consumptionHistoryList()
{
    using F = Report::Format;
    // The layout title differs from the printed heading. The widths add up to 186.8, so starting
    // from 2.1 the table ends at 188.9.
    Layout l = historyList(QStringLiteral("consumptionHistoryList"), QStringLiteral("会员消费记录"),
                           QStringLiteral("会员消费历史记录"), 2.1,
                           {{"序号", "", 8.5},
                            {"会员卡号", "会员卡号", 27.5},
                            {"会员姓名", "会员姓名", 18.0},
                            {"商品", "商品", 21.2},
                            {"消费金额", "消费金额", 18.0},
                            {"增减原因", "增减原因", 31.2},
                            {"日期", "日期", 22.2, F::Date},
                            {"时间", "时间", 20.1, F::Time},
                            {"经手人", "经手人", 20.1}});
    // The amount total sums 消费金额 over every ledger row in the list.
    Band *summary = l.band(BandKind::ReportSummary);
    summary->boxes << Box{.name = "amountSumLabel", .x = 120.0, .y = 1.5, .w = 25.0, .h = 5.0, .text = "合计金额：",
                          .fontPx = 13, .align = Align::Right};
    summary->boxes << Box{.name = "amountSum", .x = 145.0, .y = 1.5, .w = 40.0, .h = 5.0,
                          .text = sumOf(Ledger, "消费金额"), .fontPx = 13};
    return l;
}

}  // namespace Layouts
