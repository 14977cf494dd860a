/*
 * Prints or previews receipts for points operations. The settings file decides whether a receipt
 * is printed, and sets the paper width, the left margin, the number of copies, preview, and the
 * shop name. For a bill, the code loads its ledger, goods or gift rows, member row and footer into
 * report datasets, builds a layout for the paper, and sends one build per copy. It also hides the
 * switch links after turning receipts or preview off, and previews a test receipt and the full
 * history lists. Printing problems are only warned about; they never undo the saved bill.
 */
#include "points/receipt.h"

#include "data/shopdatabase.h"
#include "platform/busycursor.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "platform/reportpainter.h"
#include "platform/textutil.h"

#include <QWidget>

namespace {

const QString Yes = QStringLiteral("是");
const QString No = QStringLiteral("否");
const QString Caption = QStringLiteral("提示");

// Copies the query's rows 0 to rowCount()-1 into a list, in order.
QList<QSqlRecord> records(SharedQuery *q)
{
    QList<QSqlRecord> out;
    for (int i = 0; i < q->rowCount(); ++i)
        out << q->record(i);
    return out;
}

QList<QSqlRecord> openInto(const QString &query, const QString &sql, const QVariantList &binds)
{
    SharedQuery *q = shopDb->query(query);
    q->open(sql, binds);
    return records(q);
}

// The warning says the operation itself was saved, so the operator knows only the paper is
// missing.
void notPrinted(QWidget *window, const QString &reason)
{
    Msg::box(window, Caption, QStringLiteral("本次操作已经保存成功，但小票没有打印出来：%1").arg(reason),
             Msg::Icon::Warning);
}

// Builds the layout copies times and prints or previews each build; stops at
// the first copy the printer refuses.
void buildAndSend(QWidget *window, const Report::Layout &layout, Report::Data data, int copies, bool preview)
{
    for (int i = 0; i < copies; ++i) {
        // Each copy gets its own time. `data` is taken by value, so the caller's copy is
        // unchanged.
        data.now = Clock::now();
        const Report::Document doc = Report::build(layout, data);
        if (preview) {
            Report::output()->preview(doc, window);
            // In preview mode every copy is previewed in turn, and nothing is sent to the printer.
            continue;
        }
        QString error;
        if (!Report::output()->print(doc, &error)) {
            notPrinted(window, error);
            return;
        }
    }
}

bool writeOff(QWidget *window, const QString &key)
{
    // A failed write shows an error and returns false. Callers then leave the links showing.
    if (Settings::write(key, No))
        return true;
    Msg::box(window, QStringLiteral("错误"), QStringLiteral("无法写入设置文件 myini.ini，设置没有改变。"),
             Msg::Icon::Error);
    return false;
}

}  // namespace

ReceiptSettings ReceiptSettings::read(ReceiptKind kind)
{
    ReceiptSettings s;
    // The print switch depends on the kind of receipt. The defaults are: printing "是", width 58,
    // margin 4, one copy, no preview, and an empty shop name.
    s.print = Settings::read(Receipt::printKey(kind), Yes);
    s.width = Settings::read(QStringLiteral("宽度"), QStringLiteral("58"));
    s.leftMargin = Settings::read(QStringLiteral("左边距"), QStringLiteral("4"));
    s.copies = Settings::read(QStringLiteral("份数"), QStringLiteral("1"));
    s.preview = Settings::read(QStringLiteral("预览"), No);
    s.shopName = Settings::read(QStringLiteral("店铺名称"), QString());
    return s;
}

ReceiptFigures printReceipt(QWidget *window, ReceiptKind kind, const QString &serial, const QString &cardNumber,
                            const ReceiptSettings &settings)
{
    ReceiptFigures figures;
    // Only the exact text "是" prints. Any other value, "否" or otherwise, returns empty figures at
    // once.
    if (settings.print != Yes)
        return figures;
    Report::Data data;
    try {
        // If the data cannot be read, no receipt is made, and the figures stay empty.
        data = Receipt::load(kind, serial, cardNumber, settings.shopName, &figures);
    } catch (const DbError &e) {
        notPrinted(window, e.text);
        return figures;
    }
    const std::optional<Report::Layout> layout =
        Layouts::receipt(kind, settings.width == QLatin1String("58")    ? 58
                               : settings.width == QLatin1String("76")  ? 76
                               : settings.width == QLatin1String("120") ? 120
                                                                        : 0,
                         settings.leftMargin == QLatin1String("4"));
    // With no layout for these settings, nothing is printed, and no warning is shown.
    if (!layout)
        return figures;
    // Any preview value other than "否" previews. The copy count comes from Receipt::copies.
    buildAndSend(window, *layout, data, Receipt::copies(settings.copies), settings.preview != No);
    return figures;
}

namespace Receipt {

QString printKey(ReceiptKind kind)
{
    // Exchange receipts have their own switch; every other kind shares the consumption switch.
    return kind == ReceiptKind::Exchange ? QStringLiteral("兑换打印") : QStringLiteral("消费打印");
}

int copies(const QString &text)
{
    bool ok = false;
    // Unreadable text gives 1 copy, and a negative count gives 0: " 3 " gives 3, "abc" gives 1,
    // "-2" gives 0.
    const int n = Text::trim(text).toInt(&ok);
    if (!ok)
        return 1;
    return std::max(n, 0);
}

Report::Data load(ReceiptKind kind, const QString &serial, const QString &cardNumber, const QString &shopName,
                  ReceiptFigures *figures)
{
    // The bill and card numbers are trimmed before they are bound.
    const QString bill = Text::trim(serial);
    const QString card = Text::trim(cardNumber);
    Report::Data data;
    data.now = Clock::now();
    data.values.insert(QStringLiteral("shopName"), shopName);
    const QString footer = QStringLiteral("select * from 票尾");
    const QString ledger = QStringLiteral("select * from 流水记录 where 编号=?");
    const QString member = QStringLiteral("select * from 会员卡信息 where 会员卡号=?");
    // An exchange receipt holds the bill's gift rows, ledger rows, member and footer. It returns
    // before the figures, so `*figures` is left untouched.
    if (kind == ReceiptKind::Exchange) {
        data.datasets.insert(QStringLiteral("gifts"),
                             openInto(QStringLiteral("receiptGiftRows"),
                                      QStringLiteral("select * from 礼品使用记录 where 单据号=? order by rowid"), {bill}));
        data.datasets.insert(QStringLiteral("ledger"), openInto(QStringLiteral("receiptLedgerRows"), ledger, {bill}));
        data.datasets.insert(QStringLiteral("member"), openInto(QStringLiteral("receiptMember"), member, {card}));
        data.datasets.insert(QStringLiteral("footer"), openInto(QStringLiteral("receiptFooter"), footer, {}));
        return data;
    }
    // Any other kind loads the bill's consumption rows as "goods".
    data.datasets.insert(QStringLiteral("footer"), openInto(QStringLiteral("receiptFooter"), footer, {}));
    data.datasets.insert(QStringLiteral("ledger"), openInto(QStringLiteral("receiptLedgerRows"), ledger, {bill}));
    data.datasets.insert(QStringLiteral("goods"),
                         openInto(QStringLiteral("receiptConsumptionRows"),
                                  QStringLiteral("select * from 消费记录 where 编号=? order by rowid"), {bill}));
    data.datasets.insert(QStringLiteral("member"), openInto(QStringLiteral("receiptMember"), member, {card}));

    // The visit count counts the sales on the card, this one included; the
    // lifetime total adds every consumption row, returns negative. Either
    // falls back to "0" when it cannot be read; no rows leave the total empty.
    ReceiptFigures f;
    try {
        // Only ledger rows whose reason is "会员消费-增加积分" are counted.
        f.visitCount = QString::number(
            shopDb->scalar(QStringLiteral("select count(*) from 流水记录 where 会员卡号=? and 增减原因='会员消费-增加积分'"),
                        {card})
                .toLongLong());
    } catch (const DbError &) {
        f.visitCount = QStringLiteral("0");
    }
    try {
        const QVariant total =
            shopDb->scalar(QStringLiteral("select sum(消费金额) as 总消费 from 消费记录 where 会员卡号=?"), {card});
        // sum() is null when the card has no consumption rows, which gives an empty text.
        // Otherwise the sum is rounded to 15 significant digits before it is formatted.
        f.lifetimeTotal = total.isNull() ? QString() : Text::number(Text::round15(total.toDouble()));
    } catch (const DbError &) {
        f.lifetimeTotal = QStringLiteral("0");
    }
    data.values.insert(QStringLiteral("visitCount"), f.visitCount);
    data.values.insert(QStringLiteral("lifetimeTotal"), f.lifetimeTotal);
    // The figures go into the report values in either case; `figures` is optional.
    if (figures)
        *figures = f;
    return data;
}

void showSwitches(ReceiptKind kind, QWidget *receiptsLink, QWidget *previewLink)
{
    // With printing off, both links are hidden. The preview link shows only when the preview
    // setting is exactly "是".
    const bool printing = Settings::read(printKey(kind), Yes) == Yes;
    receiptsLink->setVisible(printing);
    previewLink->setVisible(printing && Settings::read(QStringLiteral("预览"), No) == Yes);
}

void turnOffReceipts(QWidget *window, ReceiptKind kind, QWidget *receiptsLink, QWidget *previewLink)
{
    // Cancelling leaves the setting and the links as they are.
    if (!Msg::confirm(window, Caption, QStringLiteral("确定关闭小票打印？")))
        return;
    if (!writeOff(window, printKey(kind)))
        return;
    // The links are hidden only after the setting is written.
    previewLink->hide();
    receiptsLink->hide();
    Msg::box(window, Caption,
             QStringLiteral("小票打印关闭成功，如果要恢复打印，请点“系统设置”→“店铺名称及小票打印设置”找到小票打印的设置恢复。"),
             Msg::Icon::Information);
}

void turnOffPreview(QWidget *window, QWidget *previewLink)
{
    if (!Msg::confirm(window, Caption, QStringLiteral("确定关闭打印小票打印预览？")))
        return;
    if (!writeOff(window, QStringLiteral("预览")))
        return;
    previewLink->hide();
    Msg::box(window, Caption,
             QStringLiteral("打印预览关闭成功，如果要恢复预览，请点“系统设置”→“店铺名称及小票打印设置”找到预览的设置恢复。"),
             Msg::Icon::Information);
}

void previewTestReceipt(QWidget *window, int paperWidth, const QString &shopName)
{
    // If no test layout exists for this width, nothing is shown.
    const std::optional<Report::Layout> layout = Layouts::testReceipt(paperWidth);
    if (!layout)
        return;
    Report::Data data;
    data.values.insert(QStringLiteral("shopName"), shopName);
    // One copy, always as a preview.
    buildAndSend(window, *layout, data, 1, true);
}

void previewHistoryList(QWidget *window, HistoryList list)
{
    const bool points = list == HistoryList::Points;
    Report::Data data;
    {
        // Every row of the list goes on paper: on a big shop reading them
        // takes a while.
        const BusyCursor busy;
        data.datasets.insert(QStringLiteral("ledger"),
                             records(points ? shopDb->ledgerHistory() : shopDb->consumptionHistory()));
    }
    // The points list and the consumption list each use their own layout, one copy, as a preview.
    buildAndSend(window, points ? Layouts::pointsHistoryList() : Layouts::consumptionHistoryList(), data, 1, true);
}

}  // namespace Receipt
