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
    q->close();
    QStringList columns;
    const QSqlRecord record = shopDb->connection().record(table);
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    QString error;
    const std::optional<HistoryFilter::Where> where = HistoryFilter::where(c, QStringLiteral("日期"), columns, &error);
    if (!where)
        throw DbError{error};
    try {
        q->open(QStringLiteral("select %1 from %2").arg(fields, table) + where->sql +
                    QStringLiteral(" order by 日期,会员卡号"),
                where->binds);
    } catch (const DbError &) {
        q->close();
        throw;
    }
}

QStringList conditionColumns() { return {QStringLiteral("会员卡号"), QStringLiteral("会员姓名")}; }

void showInGrid(ResultGrid *grid, SharedQuery *q)
{
    grid->setSourceModel(q);
    grid->view()->horizontalHeader()->setToolTip(QStringLiteral("单击列头可实现排序"));
    QObject::connect(grid, &ResultGrid::currentSourceRowChanged, q, &SharedQuery::setCurrentRow);
    QObject::connect(q, &SharedQuery::currentRowChanged, grid, &ResultGrid::setCurrentSourceRow);
    // Rows loaded by another window show at once, with their current row.
    QObject::connect(q, &SharedQuery::reopened, grid, [grid, q] { grid->setCurrentSourceRow(q->currentRow()); });
    grid->setCurrentSourceRow(q->currentRow());
}

void closeWindow(QWidget *w)
{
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

    DBGridEh1 = new ResultGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns(columns);
    History::showInGrid(DBGridEh1, q);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(popupItem);
    N1->setObjectName(QStringLiteral("N1"));
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(DBGridEh1->view()->viewport()->mapToGlobal(at)); });

    auto *top = new QHBoxLayout;
    top->addWidget(panel);
    top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(m_buttons);
    layout->addWidget(DBGridEh1, 1);
}

QPushButton *HistoryWindow::addButton(const QString &name, const QString &text, const std::function<void()> &onClick)
{
    QPushButton *b = Form::button(this, name, text);
    m_buttons->insertWidget(m_buttons->count() - 1, b);
    connect(b, &QPushButton::clicked, this, onClick);
    return b;
}

QSize HistoryWindow::sizeHint() const { return QWidget::sizeHint().expandedTo(QSize(1000, 600)); }

void HistoryWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void HistoryWindow::showError(const QString &text) { Msg::box(this, QStringLiteral("错误"), text, Msg::Icon::Error); }

void HistoryWindow::run(const std::function<void()> &query)
{
    try {
        query();
    } catch (const DbError &e) {
        showError(e.text);
    }
}

namespace {
SharedQuery *ledger() { return shopDb->ledgerHistory(); }
}  // namespace

LedgerHistoryWindow::LedgerHistoryWindow(QWidget *parent)
    : HistoryWindow(QStringLiteral("xiangxijilu"), QStringLiteral("会员积分增减历史记录"), PointsHistory::gridColumns(),
                    ledger(), QStringLiteral("删除记录"), parent)
{
    BitBtn2 = addButton(QStringLiteral("BitBtn2"), QStringLiteral("开始查询"), [this] { BitBtn2Click(); });
    BitBtn1 = addButton(QStringLiteral("BitBtn1"), QStringLiteral("删除记录"), [this] { BitBtn1Click(); });
    BitBtn4 = addButton(QStringLiteral("BitBtn4"), QStringLiteral("打印"), [this] { BitBtn4Click(); });
    BitBtn6 = addButton(QStringLiteral("BitBtn6"), QStringLiteral("EXCEL"), [this] { BitBtn6Click(); });
    BitBtn3 = addButton(QStringLiteral("BitBtn3"), QStringLiteral("退出"), [this] { BitBtn3Click(); });
    connect(N1, &QAction::triggered, BitBtn1, &QPushButton::click);

    // A hand-over while the window is shown only brings it forward and shows
    // the caller's rows; the flag it cleared is set again here, so the next
    // opening from the menu lists the whole ledger again.
    if (Navigator::current()) {
        if (QAction *n39 = Navigator::current()->action(QStringLiteral("N39")))
            connect(n39, &QAction::triggered, this, [this] {
                if (Navigator::current() && shownOnce())
                    Navigator::current()->HistoryAutoQuery = true;
            });
    }
}

void LedgerHistoryWindow::FormShow()
{
    panel->reset();
    // A caller that handed over one card's rows cleared the flag: its rows
    // stay as they are.
    if (!Navigator::current() || Navigator::current()->HistoryAutoQuery)
        BitBtn2->click();
    if (Navigator::current())
        Navigator::current()->HistoryAutoQuery = true;
}

void LedgerHistoryWindow::BitBtn2Click()
{
    panel->trimInputs();
    run([this] { PointsHistory::query(ledger(), panel->conditions()); });
}

void LedgerHistoryWindow::BitBtn1Click()
{
    const QString caption = QStringLiteral("提示");
    if (!isAdministrator()) {
        Msg::box(this, caption, QStringLiteral("只有系统管理员有删除历史记录的权限！"), Msg::Icon::Error);
        return;
    }
    SharedQuery *q = ledger();
    const int row = q->currentRow();
    if (row < 0) {
        Msg::box(this, caption, QStringLiteral("请先选择要删除的历史记录！"), Msg::Icon::Error);
        return;
    }
    const QString serial = q->text(QStringLiteral("编号"));
    const QString question = QStringLiteral("确实删除该历史记录？该操作不可恢复！请谨慎操作！");
    if (!Msg::confirmThreeTimes(this, caption, question))
        return;
    QString error;
    if (!Undo::undoTransaction(serial, &error)) {
        showError(error);
        return;
    }
    // The row leaves the list; the row after it (or the new last row)
    // becomes current.
    run([&] {
        q->reopen();
        if (row < q->rowCount())
            q->setCurrentRow(row);
        else if (q->rowCount() > 0)
            q->setCurrentRow(q->rowCount() - 1);
    });
    Msg::box(this, caption, QStringLiteral("删除成功！如果是错误录入，请重新录入！"), Msg::Icon::Information);
}

void LedgerHistoryWindow::BitBtn4Click() { Receipt::previewHistoryList(this, Receipt::HistoryList::Points); }

void LedgerHistoryWindow::BitBtn6Click() { ExportGridToFile(this, DBGridEh1, QStringLiteral("会员积分增减历史记录")); }

void LedgerHistoryWindow::BitBtn3Click() { History::closeWindow(this); }
