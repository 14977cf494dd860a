/*
 * The ConsumptionHistory functions define the grid columns and run the queries on the consumption
 * table. ConsumptionHistoryWindow, a HistoryWindow, wires five buttons and a row action to them.
 * The list lives in shopDb's consumptionHistory shared query, and the per-card totals live in
 * spendingSummary, which another window opened by name displays. Renaming a goods name updates one
 * row by rowid, then reopens the list and reselects that row.
 */
#include "points/consumptionhistorywindow.h"

#include "data/shopdatabase.h"
#include "platform/navigator.h"
#include "platform/gridexport.h"
#include "platform/msgbox.h"
#include "points/receipt.h"
#include "platform/textutil.h"

#include <QAction>
#include <QInputDialog>
#include <QPushButton>
#include <QSqlQuery>

namespace ConsumptionHistory {

// Each entry gives the field, an optional second name, the footer kind and its text, and whether
// the cells are text or numbers; 日期 also gets a display function. The footer row shows a label, a
// count under 会员姓名, and sums under 数量 and 消费金额.
QList<GridColumn> gridColumns()
{
    using F = GridColumn::Footer;
    using K = GridColumn::Kind;
    return {
        {QStringLiteral("会员卡号"), {}, F::Text, QStringLiteral("合计次数"), K::Text},
        {QStringLiteral("会员姓名"), {}, F::Count, {}, K::Text},
        {QStringLiteral("手机"), {}, F::None, {}, K::Text},
        {QStringLiteral("商品"), QStringLiteral("商品名称"), F::Text, QStringLiteral("合计消费"), K::Text},
        {QStringLiteral("单位"), QStringLiteral("包装单位"), F::None, {}, K::Text},
        {QStringLiteral("规格"), {}, F::None, {}, K::Text},
        {QStringLiteral("单价"), {}, F::None, {}, K::Number},
        {QStringLiteral("数量"), {}, F::Sum, {}, K::Number},
        {QStringLiteral("消费金额"), QStringLiteral("总金额"), F::Sum, {}, K::Number},
        {QStringLiteral("增减原因"), {}, F::None, {}, K::Text},
        {QStringLiteral("日期"), {}, F::None, {}, K::Text, Text::showStoredDate},
        {QStringLiteral("时间"), {}, F::None, {}, K::Text},
        {QStringLiteral("经手人"), {}, F::None, {}, K::Text},
        {QStringLiteral("备注"), {}, F::None, {}, K::Text},
    };
}

void query(SharedQuery *q, const HistoryConditions &c)
{
    // rowid is selected with every column because renameGoods uses it to address a single row.
    History::open(q, QStringLiteral("消费记录"), c, QStringLiteral("rowid, *"));
}

void totals(SharedQuery *q, const HistoryConditions &c)
{
    // Closed first, so a failed open does not leave earlier totals showing.
    q->close();
    const HistoryFilter::Where where = HistoryFilter::dateWhere(c, QStringLiteral("日期"));
    try {
        q->open(QStringLiteral("select 会员卡号,会员姓名,sum(消费金额) as 消费总金额 from 消费记录") + where.sql +
                    QStringLiteral(" group by 会员卡号,会员姓名"),
                where.binds);
    } catch (const DbError &) {
        // On a database error the query is closed again and the error is passed on to the caller.
        q->close();
        throw;
    }
}

bool renameGoods(qint64 rowid, const QString &name, QString *error)
{
    return shopDb->transaction(
        [&] {
            // Zero affected rows means the row was deleted after the list was read.
            if (shopDb->exec(QStringLiteral("update 消费记录 set 商品=? where rowid=?"), {name, rowid}).numRowsAffected() != 1)
                throw DbError{QStringLiteral("该消费记录已经不存在，可能已被删除！")};
        },
        error);
}

}  // namespace ConsumptionHistory

ConsumptionHistoryWindow::ConsumptionHistoryWindow(QWidget *parent)
    : HistoryWindow(QStringLiteral("consumptionHistoryWindow"), QStringLiteral("查询会员消费记录"), ConsumptionHistory::gridColumns(),
                    shopDb->consumptionHistory(), QStringLiteral("修改商品名"), parent)
{
    queryButton = addButton(QStringLiteral("queryButton"), QStringLiteral("开始查询"), [this] { runQuery(); });
    printButton = addButton(QStringLiteral("printButton"), QStringLiteral("打印"), [this] { printList(); });
    summaryButton = addButton(QStringLiteral("summaryButton"), QStringLiteral("汇总查询"), [this] { showSummary(); });
    excelButton = addButton(QStringLiteral("excelButton"), QStringLiteral("EXCEL"), [this] { exportToExcel(); });
    exitButton = addButton(QStringLiteral("exitButton"), QStringLiteral("退出"), [this] { closeWindow(); });
    connect(rowAction, &QAction::triggered, this, &ConsumptionHistoryWindow::renameGoods);
}

void ConsumptionHistoryWindow::resetAndQuery()
{
    // This goes through the button, so a reset query takes the same path as a click by the user.
    panel->reset();
    queryButton->click();
}

void ConsumptionHistoryWindow::runQuery()
{
    panel->trimInputs();
    // Inputs are trimmed before the conditions are read from the panel.
    run([this] { ConsumptionHistory::query(shopDb->consumptionHistory(), panel->conditions()); });
}

void ConsumptionHistoryWindow::showSummary()
{
    // opened becomes true only when totals returned without throwing.
    bool opened = false;
    run([&] {
        ConsumptionHistory::totals(shopDb->spendingSummary(), panel->conditions());
        opened = true;
    });
    // The totals window shows only what opened.
    if (opened)
        Navigator::openWindow(QStringLiteral("SpendingSummaryWindow"));
}

void ConsumptionHistoryWindow::renameGoods()
{
    SharedQuery *q = shopDb->consumptionHistory();
    // A negative row means no row is selected.
    if (q->currentRow() < 0) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("请先选择要修改商品名的消费记录！"), Msg::Icon::Error);
        return;
    }
    // The rowid is read before the modal box, so the rename targets the row that was selected when
    // the action was chosen.
    const QVariant rowid = q->field(QStringLiteral("rowid"));
    QInputDialog box(this);
    box.setObjectName(QStringLiteral("goodsNameBox"));
    box.setWindowTitle(QStringLiteral("请输入"));
    box.setLabelText(QStringLiteral("请输入新商品名          "));
    box.setTextValue(QString());
    if (box.exec() != QDialog::Accepted)
        return;
    // The name is taken as typed; nothing typed changes nothing.
    const QString name = box.textValue();
    if (name.isEmpty())
        return;
    QString error;
    if (!ConsumptionHistory::renameGoods(rowid.toLongLong(), name, &error)) {
        showError(error);
        return;
    }
    run([&] {
        q->reopen();
        // Positions can change on reopen, so the row is found again by rowid. If it is gone, the
        // current row stays wherever reopen left it.
        for (int r = 0; r < q->rowCount(); ++r)
            if (q->field(QStringLiteral("rowid"), r) == rowid)
                q->setCurrentRow(r);
    });
}

void ConsumptionHistoryWindow::printList() { Receipt::previewHistoryList(this, Receipt::HistoryList::Consumption); }

void ConsumptionHistoryWindow::exportToExcel()
{
    // The rows shown in historyGrid are exported under the default name 会员消费记录.
    ExportGridToFile(this, historyGrid, QStringLiteral("会员消费记录"), GridExport::alternateFilter());
}

// Closing goes through the shared History routine.
void ConsumptionHistoryWindow::closeWindow() { History::closeWindow(this); }
