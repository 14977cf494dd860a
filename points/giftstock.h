#pragma once
// The gift stock: stock-ins, the stock list and its searches, deleting gifts,
// the stock alert list and the two gift logs, as plain functions the gift
// windows and the tests call.
#include "platform/historyfilter.h"
#include "platform/resultgrid.h"

#include <QComboBox>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class SharedQuery;

namespace GiftStock {

// One receipt of gifts, with the numbers already parsed.
struct StockIn
{
    QDate date;
    QString name;
    QString unit;
    double quantity = 0;
    double points = 0;
    QString remark;
    QString operatorCode;
};

// Writes the stock-in log row and adds the quantity to every gift with the
// same name and unit, setting their points to the value entered, or creates
// the gift; all in one transaction. False with the database's error text
// when nothing was written.
bool stockIn(const StockIn &in, QString *error = nullptr);

// The gift list shared by the stock list and the stock-in window (giftStockList).
SharedQuery *stockList();
// Every gift by name and unit. Throws DbError.
void showAll(SharedQuery *q);
// The gifts whose name or unit contains the text (every gift for an empty
// text). Throws DbError.
void search(SharedQuery *q, const QString &text);
// The row key of the stock list's current gift (null when there is none).
QVariant currentGift(const SharedQuery *q);
// Deletes one gift by its row key; deleting every gift. The logs keep their
// rows. Both throw DbError.
void deleteGift(const QVariant &rowKey);
void deleteAll();

// The gifts whose stock is at or below the threshold (stockAlertList's rows).
// Throws DbError.
void showAlert(SharedQuery *q, double threshold);
// The stock list's and the alert's grid columns; the alert titles the
// stock "库存数量".
QList<GridColumn> stockColumns(const QString &quantityTitle = QString());

// Opens the log query on 礼品使用记录 or 礼品入库记录, ordered by date: the
// dates of the panel and, unless dropped, the gift's name and unit (both
// must match, an empty unit matches only an empty unit). Throws DbError.
void queryLog(SharedQuery *q, const QString &table, const HistoryConditions &conditions);

// The distinct non-empty values of one column of a gift table, in pinyin
// order, for the pick lists. table and column come from the program, never
// from typed text.
QStringList distinctValues(const QString &table, const QString &column);

}  // namespace GiftStock

// A drop-down list that also takes free text and refills its entries from
// the database each time it is opened, keeping the typed text.
class GiftPickList : public QComboBox
{
    Q_OBJECT
public:
    GiftPickList(const QString &name, std::function<QStringList()> source, QWidget *parent = nullptr);
    // Refills the entries (what opening the list does).
    void refill();
    void showPopup() override;

private:
    std::function<QStringList()> m_source;
};
