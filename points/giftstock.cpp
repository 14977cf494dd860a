/*
 * Keeps the gift stock table and the queries that show it. A stock-in writes a log row and then
 * adds to or creates the gift row, all in one transaction. The list functions close and reopen a
 * shared query: the full list, a search, a low-stock alert, or a log filtered by history
 * conditions. The full list and the search select `rowid` as 行号 so that one row can be deleted by
 * its key. `GiftPickList` is an editable combo box that reloads its entries from a source function
 * each time its list drops down.
 */
#include "points/giftstock.h"

#include "data/shopdatabase.h"
#include "platform/textutil.h"

#include <QLineEdit>
#include <QSqlRecord>

namespace GiftStock {

namespace {
// The stock list carries each row's key so that the delete of one gift
// removes exactly the row under the cursor.
const QString kListSelect = QStringLiteral("select rowid as 行号, * from 礼品");
const QString kListOrder = QStringLiteral(" order by 礼品名称 collate PINYIN, 单位 collate PINYIN");
}  // namespace

// In one transaction, the stock-in is logged and then the matching name-and-unit row gains the
// quantity and takes the new points, or a new row is inserted. For example, stock 5 plus an input
// of 3 gives 8. The result and error come from the transaction.
bool stockIn(const StockIn &in, QString *error)
{
    return shopDb->transaction(
        [&] {
            shopDb->exec(QStringLiteral("insert into 礼品入库记录 (礼品名称, 单位, 数量, 备注, 日期, 需要积分, 经手人) "
                                     "values (?, ?, ?, ?, ?, ?, ?)"),
                      {in.name, in.unit, in.quantity, Text::trim(in.remark), Text::dbDate(in.date), in.points,
                       Text::trim(in.operatorCode)});
            // Name and unit together identify a gift. The remark and the operator are trimmed; the
            // name and the unit are not.
            if (shopDb->exists(QStringLiteral("select 1 from 礼品 where 礼品名称=? and 单位=?"), {in.name, in.unit}))
                shopDb->exec(QStringLiteral("update 礼品 set 数量=数量+?, 需要积分=? where 礼品名称=? and 单位=?"),
                          {in.quantity, in.points, in.name, in.unit});
            else
                shopDb->exec(QStringLiteral("insert into 礼品 (需要积分, 礼品名称, 单位, 数量) values (?, ?, ?, ?)"),
                          {in.points, in.name, in.unit, in.quantity});
        },
        error);
}

SharedQuery *stockList() { return shopDb->giftStockList(); }

void showAll(SharedQuery *q)
{
    q->close();
    q->open(kListSelect + kListOrder);
}

void search(SharedQuery *q, const QString &text)
{
    // Empty text gives the full list rather than a pattern search.
    if (text.isEmpty())
        return showAll(q);
    q->close();
    const QString pattern = Text::likeContains(text);
    q->open(kListSelect + QStringLiteral(" where (礼品名称 like ? escape '\\') or (单位 like ? escape '\\')") + kListOrder,
            {pattern, pattern});
}

// A null `QVariant` means no current row. The 行号 field exists only in queries opened by `showAll`
// or `search`.
QVariant currentGift(const SharedQuery *q)
{
    if (q->currentRow() < 0)
        return {};
    return q->field(QStringLiteral("行号"));
}

void deleteGift(const QVariant &rowKey) { shopDb->exec(QStringLiteral("delete from 礼品 where rowid=?"), {rowKey}); }

void deleteAll() { shopDb->exec(QStringLiteral("delete from 礼品")); }

// Lists rows whose quantity is at or below the threshold; a threshold of 2 lists quantities 0, 1
// and 2.
void showAlert(SharedQuery *q, double threshold)
{
    q->close();
    q->open(QStringLiteral("select * from 礼品 where 数量<=?") + kListOrder, {threshold});
}

QList<GridColumn> stockColumns(const QString &quantityTitle)
{
    using F = GridColumn::Footer;
    using K = GridColumn::Kind;
    // The unit column's footer shows a label, and the quantity column's footer sums the
    // quantities.
    return {
        {QStringLiteral("礼品名称"), {}, F::None, {}, K::Text},
        {QStringLiteral("单位"), {}, F::Text, QStringLiteral("合计数量"), K::Text},
        {QStringLiteral("数量"), quantityTitle, F::Sum, {}, K::Number},
        {QStringLiteral("需要积分"), QStringLiteral("兑换需要积分"), F::None, {}, K::Number},
    };
}

void queryLog(SharedQuery *q, const QString &table, const HistoryConditions &conditions)
{
    QString error;
    const std::optional<HistoryFilter::Where> where = HistoryFilter::where(
        conditions, QStringLiteral("日期"), {QStringLiteral("礼品名称"), QStringLiteral("单位")}, &error);
    // The query is closed before the check, so a failed filter leaves it closed and throws the
    // builder's message.
    q->close();
    if (!where)
        throw DbError{error};
    q->open(QStringLiteral("select * from ") + table + where->sql + QStringLiteral(" order by 日期"), where->binds);
}

QStringList distinctValues(const QString &table, const QString &column)
{
    QStringList out;
    // `%1` is the table and `%2` the column. Null and empty values are left out.
    const QString sql = QStringLiteral("select distinct %2 from %1 where ifnull(%2,'')<>'' order by %2 collate PINYIN")
                            .arg(table, column);
    for (const QSqlRecord &r : shopDb->rows(sql))
        out << r.value(0).toString();
    return out;
}

}  // namespace GiftStock

GiftPickList::GiftPickList(const QString &name, std::function<QStringList()> source, QWidget *parent)
    : QComboBox(parent), m_source(std::move(source))
{
    setObjectName(name);
    setEditable(true);
    // `NoInsert` keeps typed text from becoming an entry. The entries come only from the source.
    setInsertPolicy(QComboBox::NoInsert);
    setMinimumContentsLength(10);
}

void GiftPickList::refill()
{
    // Clearing would drop the typed text, so it is saved and put back. The blocker keeps `clear`
    // and `addItems` from emitting change signals.
    const QString typed = currentText();
    QStringList entries;
    try {
        entries = m_source();
    } catch (const DbError &) {
        // An unreadable list stays empty; typing still works.
    }
    const QSignalBlocker block(this);
    clear();
    addItems(entries);
    setEditText(typed);
}

void GiftPickList::showPopup()
{
    // The entries are reloaded at each opening, so new values show without a restart.
    refill();
    QComboBox::showPopup();
}
