#pragma once
// The receipt step that the sale, return and exchange saves run after their
// commit, the two print switches of those windows, and the printed lists of
// the two history windows. Pages go to Report::output() (reportpainter.h).
#include "points/layouts.h"

#include <QString>

class QWidget;

// The receipt settings of myini.ini, read once at the start of a save.
struct ReceiptSettings
{
    QString print;       // 消费打印 (sale, return) or 兑换打印 (exchange); "是" prints
    QString width;       // 宽度: "58", "76" or "120"
    QString leftMargin;  // 左边距: "4" picks the 4 mm layouts, anything else the 2 mm ones
    QString copies;      // 份数
    QString preview;     // 预览: "否" prints at once, anything else previews
    QString shopName;    // 店铺名称

    static ReceiptSettings read(ReceiptKind kind);
};

// The visit count and lifetime total the step printed (the sale and return
// windows keep them in hidden boxes).
struct ReceiptFigures
{
    QString visitCount;
    QString lifetimeTotal;
};

// The receipt of the transaction just committed under serial (编号) for the
// card: loads the receipt's rows, picks the layout by 宽度 and 左边距, and
// builds and prints (or previews) it 份数 times. Never undoes or throws:
// when the receipt cannot be printed the user gets one box saying so and
// the transaction stays saved.
ReceiptFigures printReceipt(QWidget *window, ReceiptKind kind, const QString &serial, const QString &cardNumber,
                            const ReceiptSettings &settings);

namespace Receipt {

// The settings key that switches the window's receipts on and off.
QString printKey(ReceiptKind kind);

// 份数 as a number of copies: a whole number as written (0 or less: none),
// anything else 1.
int copies(const QString &text);

// The rows the receipt is built from, loaded into the data module's shared
// queries (receiptLedgerRows, receiptConsumptionRows, receiptGiftRows,
// receiptMember, receiptFooter) under the datasets' names.
// Throws DbError.
Report::Data load(ReceiptKind kind, const QString &serial, const QString &cardNumber, const QString &shopName,
                  ReceiptFigures *figures = nullptr);

// The print switches, the links "关闭小票打印" and "小票不预览直接打印":
// on show, which of the two links the window shows; on a click,
// ask, write "否" and hide the links that no longer apply.
void showSwitches(ReceiptKind kind, QWidget *receiptsLink, QWidget *previewLink);
void turnOffReceipts(QWidget *window, ReceiptKind kind, QWidget *receiptsLink, QWidget *previewLink);
void turnOffPreview(QWidget *window, QWidget *previewLink);

// The test receipt of the receipt settings window for 58, 76 or 120 mm,
// always shown in the preview.
void previewTestReceipt(QWidget *window, int paperWidth, const QString &shopName);

// The "打印" button of the points history (ledgerHistory) and of the
// consumption history (consumptionHistory): the rows the window shows, in the preview.
enum class HistoryList { Points, Consumption };
void previewHistoryList(QWidget *window, HistoryList list);

}  // namespace Receipt
