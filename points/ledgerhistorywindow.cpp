/*
 * Builds the points history window: the History helpers load a filtered, date-ordered query on a
 * ledger table into a shared query and tie it to a grid, keeping the grid's row and the query's
 * current row in step. HistoryWindow assembles the filter panel, button row, grid and one-item
 * pop-up menu, and calls resetAndQuery at the first show only. LedgerHistoryWindow adds the query,
 * delete, print, export and exit buttons on the shared ledger query. The navigator's
 * HistoryAutoQuery flag decides whether that first show runs a fresh query or keeps rows another
 * window already loaded.
 */
#include "points/ledgerhistorywindow.h"

#include "data/shopdatabase.h"
#include "data/session.h"
#include "platform/navigator.h"
#include "platform/formwidgets.h"
#include "platform/gridexport.h"
#include "platform/msgbox.h"
#include "points/receipt.h"
#include "points/undo.h"
#include "platform/textutil.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace History {

void open(SharedQuery *q, const QString &table, const HistoryConditions &c, const QString &fields)
{
    // Closing first means a filter error thrown below leaves q empty rather than showing the
    // previous result.
    q->close();
    QStringList columns;
    // The table's real column names go to the filter, so a condition on a column this table lacks
    // fails with an error instead of reaching the database.
    const QSqlRecord record = shopDb->tableColumns(table);
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    QString error;
    // The date range of the conditions is applied to the 日期 column.
    const std::optional<HistoryFilter::Where> where = HistoryFilter::where(c, QStringLiteral("日期"), columns, &error);
    if (!where)
        throw DbError{error};
    try {
        // The filter's SQL text is appended as returned, and its values are passed only through
        // binds.
        q->open(QStringLiteral("select %1 from %2").arg(fields, table) + where->sql +
                    QStringLiteral(" order by 日期,会员卡号"),
                where->binds);
    } catch (const DbError &) {
        // On a database error q is closed again and the error is rethrown for the caller, such as
        // run, to show.
        q->close();
        throw;
    }
}

QStringList conditionColumns() { return {QStringLiteral("会员卡号"), QStringLiteral("会员姓名")}; }

void showInGrid(ResultGrid *grid, SharedQuery *q)
{
    grid->setSourceModel(q);
    grid->view()->horizontalHeader()->setToolTip(QStringLiteral("单击列头可实现排序"));
    // The two connections keep the grid selection and q's current row in step in both directions.
    QObject::connect(grid, &ResultGrid::currentSourceRowChanged, q, &SharedQuery::setCurrentRow);
    QObject::connect(q, &SharedQuery::currentRowChanged, grid, &ResultGrid::setCurrentSourceRow);
    // Rows loaded by another window show at once, with their current row.
    QObject::connect(q, &SharedQuery::reopened, grid, [grid, q] { grid->setCurrentSourceRow(q->currentRow()); });
    // Syncs the grid to whatever row q already has, for a query opened before this grid existed.
    grid->setCurrentSourceRow(q->currentRow());
}

void closeWindow(QWidget *w)
{
    // Inside the main window the widget sits in an MDI frame; closing only the widget would leave
    // the empty frame behind.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        sub->close();
    else
        w->close();
}

}  // namespace History

namespace PointsHistory {

QList<GridColumn> gridColumns()
{
    using F = GridColumn::Footer;
    using K = GridColumn::Kind;
    // The 会员卡号 footer shows the label 合计次数 beside the row count under 会员姓名, and the 商品 footer
    // shows 合计 before the sums of the amount, cash and points columns.
    return {
        {QStringLiteral("会员卡号"), {}, F::Text, QStringLiteral("合计次数"), K::Text},
        {QStringLiteral("会员姓名"), {}, F::Count, {}, K::Text},
        {QStringLiteral("手机"), {}, F::None, {}, K::Text},
        {QStringLiteral("商品"), QStringLiteral("购买商品"), F::Text, QStringLiteral("合计"), K::Text},
        {QStringLiteral("消费金额"), {}, F::Sum, {}, K::Number},
        {QStringLiteral("兑换礼品"), {}, F::None, {}, K::Text},
        {QStringLiteral("返现金"), QStringLiteral("返还现金"), F::Sum, {}, K::Number},
        {QStringLiteral("增减积分"), {}, F::Sum, {}, K::Number},
        {QStringLiteral("增减原因"), {}, F::None, {}, K::Text},
        {QStringLiteral("日期"), {}, F::None, {}, K::Text, Text::showStoredDate},
        {QStringLiteral("时间"), {}, F::None, {}, K::Text},
        {QStringLiteral("经手人"), {}, F::None, {}, K::Text},
        {QStringLiteral("备注"), {}, F::None, {}, K::Text},
    };
}

// No field list is given, so every column of 流水记录 is selected.
void query(SharedQuery *q, const HistoryConditions &c) { History::open(q, QStringLiteral("流水记录"), c); }

}  // namespace PointsHistory

HistoryWindow::HistoryWindow(const QString &name, const QString &caption, const QList<GridColumn> &columns,
                             SharedQuery *q, const QString &popupItem, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    setWindowTitle(caption);

    panel = new HistoryFilterPanel(this);
    panel->addColumnCondition(History::conditionColumns());
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch();

    historyGrid = new ResultGrid(this);
    historyGrid->setObjectName(QStringLiteral("historyGrid"));
    historyGrid->setColumns(columns);
    History::showInGrid(historyGrid, q);

    gridMenu = new QMenu(this);
    gridMenu->setObjectName(QStringLiteral("gridMenu"));
    rowAction = gridMenu->addAction(popupItem);
    rowAction->setObjectName(QStringLiteral("rowAction"));
    historyGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(historyGrid->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { gridMenu->popup(historyGrid->view()->viewport()->mapToGlobal(at)); });

    auto *top = new QHBoxLayout;
    top->addWidget(panel);
    top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(m_buttons);
    layout->addWidget(historyGrid, 1);
}

QPushButton *HistoryWindow::addButton(const QString &name, const QString &text, const std::function<void()> &onClick)
{
    QPushButton *b = Form::button(this, name, text);
    // The last item of the row is the stretch added in the constructor, so each new button goes
    // just before it and buttons line up left in the order added.
    m_buttons->insertWidget(m_buttons->count() - 1, b);
    connect(b, &QPushButton::clicked, this, onClick);
    return b;
}

// The window asks for at least 1000 by 600 pixels, more if its contents need it.
QSize HistoryWindow::sizeHint() const { return QWidget::sizeHint().expandedTo(QSize(1000, 600)); }

void HistoryWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Later shows, such as after restoring a minimized frame, keep the current rows and filter.
    if (m_shown)
        return;
    m_shown = true;
    resetAndQuery();
}

void HistoryWindow::showError(const QString &text) { Msg::box(this, QStringLiteral("错误"), text, Msg::Icon::Error); }

// Only DbError is caught; any other exception still reaches the caller.
void HistoryWindow::run(const std::function<void()> &query)
{
    try {
        query();
    } catch (const DbError &e) {
        showError(e.text);
    }
}

LedgerHistoryWindow::LedgerHistoryWindow(QWidget *parent)
    : HistoryWindow(QStringLiteral("ledgerHistoryWindow"), QStringLiteral("会员积分增减历史记录"), PointsHistory::gridColumns(),
                    shopDb->ledgerHistory(), QStringLiteral("删除记录"), parent)
{
    queryButton = addButton(QStringLiteral("queryButton"), QStringLiteral("开始查询"), [this] { runQuery(); });
    deleteButton = addButton(QStringLiteral("deleteButton"), QStringLiteral("删除记录"), [this] { deleteRecord(); });
    printButton = addButton(QStringLiteral("printButton"), QStringLiteral("打印"), [this] { printList(); });
    excelButton = addButton(QStringLiteral("excelButton"), QStringLiteral("EXCEL"), [this] { exportToExcel(); });
    exitButton = addButton(QStringLiteral("exitButton"), QStringLiteral("退出"), [this] { closeWindow(); });
    // The pop-up item presses the delete button, so both go through the same checks.
    connect(rowAction, &QAction::triggered, deleteButton, &QPushButton::click);

    // A hand-over while the window is shown only brings it forward and shows
    // the caller's rows; the flag it cleared is set again here, so the next
    // opening from the menu lists the whole ledger again.
    if (Navigator::current()) {
        if (QAction *ledgerItem = Navigator::current()->action(QStringLiteral("ledgerHistoryItem")))
            connect(ledgerItem, &QAction::triggered, this, [this] {
                // Before the first show the flag is left as the caller set it, so a hand-over
                // still reaches resetAndQuery intact.
                if (Navigator::current() && shownOnce())
                    Navigator::current()->HistoryAutoQuery = true;
            });
    }
}

void LedgerHistoryWindow::resetAndQuery()
{
    // The filter is cleared at every first show, even when the handed-over rows are kept.
    panel->reset();
    // A caller that handed over one card's rows cleared the flag: its rows
    // stay as they are.
    if (!Navigator::current() || Navigator::current()->HistoryAutoQuery)
        queryButton->click();
    // The flag is set again after use, so a hand-over affects only this one showing.
    if (Navigator::current())
        Navigator::current()->HistoryAutoQuery = true;
}

void LedgerHistoryWindow::runQuery()
{
    panel->trimInputs();
    run([this] { PointsHistory::query(shopDb->ledgerHistory(), panel->conditions()); });
}

void LedgerHistoryWindow::deleteRecord()
{
    const QString caption = QStringLiteral("提示");
    if (!isAdministrator()) {
        Msg::box(this, caption, QStringLiteral("只有系统管理员有删除历史记录的权限！"), Msg::Icon::Error);
        return;
    }
    SharedQuery *q = shopDb->ledgerHistory();
    // A negative row means the list has no current row, for example when it is empty.
    const int row = q->currentRow();
    if (row < 0) {
        Msg::box(this, caption, QStringLiteral("请先选择要删除的历史记录！"), Msg::Icon::Error);
        return;
    }
    // The serial is read before the dialogs, while the current row is still the one the user
    // chose.
    const QString serial = q->text(QStringLiteral("编号"));
    const QString question = QStringLiteral("确实删除该历史记录？该操作不可恢复！请谨慎操作！");
    if (!Msg::confirmThreeTimes(this, caption, question))
        return;
    QString error;
    // If the undo fails, its error is shown and the list is left as it was, without a reload.
    if (!Undo::undoTransaction(serial, &error)) {
        showError(error);
        return;
    }
    // The row leaves the list; the row after it (or the new last row)
    // becomes current.
    run([&] {
        // With rows 0 to 9, deleting row 3 makes the former row 4 current at index 3; deleting row
        // 9 leaves 9 rows, so 9 is not less than 9 and row 8 becomes current; an empty result sets
        // no row.
        q->reopen();
        if (row < q->rowCount())
            q->setCurrentRow(row);
        else if (q->rowCount() > 0)
            q->setCurrentRow(q->rowCount() - 1);
    });
    Msg::box(this, caption, QStringLiteral("删除成功！如果是错误录入，请重新录入！"), Msg::Icon::Information);
}

// The printed list is built from the rows of the ledger query.
void LedgerHistoryWindow::printList() { Receipt::previewHistoryList(this, Receipt::HistoryList::Points); }

// The export writes the grid as it is shown, under the window's title.
void LedgerHistoryWindow::exportToExcel() { ExportGridToFile(this, historyGrid, QStringLiteral("会员积分增减历史记录")); }

void LedgerHistoryWindow::closeWindow() { History::closeWindow(this); }
