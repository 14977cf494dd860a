/*
 * GiftLogWindow is a query dialog over one gift log table, with its table, query name, texts and
 * grid columns given by a GiftLogKind. StockInHistoryWindow is the kind for the gift stock-in
 * records. The shared HistoryFilterPanel supplies the date conditions and hosts two pick lists,
 * gift name and unit, whose entries come from the table's distinct values. Each showing resets the
 * panel and the lists and then clicks the query button, so the grid opens on a fresh query.
 * runQuery merges the panel's conditions with two equality conditions and hands them to
 * GiftStock::queryLog.
 */
#include "points/stockinhistorywindow.h"

#include "data/shopdatabase.h"
#include "platform/formwidgets.h"
#include "platform/gridexport.h"
#include "platform/historyfilter.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"
#include "points/giftstock.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

GiftLogWindow::GiftLogWindow(GiftLogKind kind, QWidget *parent)
    : QDialog(parent), m_kind(std::move(kind))
{
    setObjectName(m_kind.objectName);
    setWindowTitle(m_kind.caption);

    // The shared query panel: its dates, and the gift as second condition.
    HistoryFilterTitles titles;
    titles.dateGroup = m_kind.dateGroup;
    titles.otherGroup = m_kind.giftGroup;
    titles.allOther = QStringLiteral("查询全部礼品");
    panel = new HistoryFilterPanel(this, titles);
    fromDate = panel->fromDate;
    toDate = panel->toDate;
    allDatesBox = panel->allDatesBox;
    allGiftsBox = panel->allOtherBox;
    // The lambdas capture the table name by value, so each one reads the distinct 礼品名称 or 单位
    // values of that table whenever it is called.
    const QString table = m_kind.table;
    QWidget *giftBox = panel->otherGroup;
    giftNameBox = new GiftPickList(QStringLiteral("giftNameBox"),
                                   [table] { return GiftStock::distinctValues(table, QStringLiteral("礼品名称")); }, giftBox);
    unitBox = new GiftPickList(QStringLiteral("unitBox"),
                               [table] { return GiftStock::distinctValues(table, QStringLiteral("单位")); }, giftBox);
    auto *giftLayout = new QGridLayout;
    giftLayout->addWidget(new QLabel(QStringLiteral("礼品名称"), giftBox), 0, 0);
    giftLayout->addWidget(giftNameBox, 0, 1);
    giftLayout->addWidget(new QLabel(QStringLiteral("包装单位"), giftBox), 1, 0);
    giftLayout->addWidget(unitBox, 1, 1);
    panel->otherLayout()->addLayout(giftLayout);

    queryButton = Form::button(this, QStringLiteral("queryButton"), QStringLiteral("查询"));
    excelButton = Form::button(this, QStringLiteral("excelButton"), QStringLiteral("EXCEL"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {queryButton, excelButton, exitButton})
        buttons->addWidget(b);

    logGrid = new ResultGrid(this);
    logGrid->setObjectName(QStringLiteral("logGrid"));
    logGrid->setColumns(m_kind.columns);
    logGrid->setToolTip(QStringLiteral("单击列头可以实现排序！"));
    // The grid is bound to the shared query named by m_kind.queryName, and runQuery fetches that
    // same named query and reruns it.
    logGrid->setSourceModel(shopDb->query(m_kind.queryName));

    auto *top = new QHBoxLayout;
    top->addWidget(panel);
    top->addLayout(buttons);
    top->addStretch();
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(logGrid, 1);
    resize(820, 540);

    connect(queryButton, &QPushButton::clicked, this, &GiftLogWindow::runQuery);
    connect(excelButton, &QPushButton::clicked, this, &GiftLogWindow::exportToExcel);
    connect(exitButton, &QPushButton::clicked, this, &GiftLogWindow::closeWindow);
}

void GiftLogWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    resetAndQuery();
}

void GiftLogWindow::resetAndQuery()
{
    panel->reset();
    // Each showing starts with no gift or unit picked and no typed text left from the last use.
    for (GiftPickList *c : {giftNameBox, unitBox}) {
        c->clear();
        c->clearEditText();
    }
    // click() goes through the clicked signal, so the opening query takes the same path as a press
    // of the button.
    queryButton->click();
}

void GiftLogWindow::runQuery()
{
    // The trimmed text is written back into each box, so the box shows the very text the query
    // uses.
    giftNameBox->setEditText(Text::trim(giftNameBox->currentText()));
    unitBox->setEditText(Text::trim(unitBox->currentText()));
    HistoryConditions filter = panel->conditions();
    // This assignment replaces any equals that panel->conditions() set. Both pairs are passed even
    // when a box is empty, and queryLog decides what an empty value means.
    filter.equals = {{QStringLiteral("礼品名称"), giftNameBox->currentText()},
                     {QStringLiteral("单位"), unitBox->currentText()}};
    SharedQuery *q = shopDb->query(m_kind.queryName);
    try {
        GiftStock::queryLog(q, m_kind.table, filter);
    } catch (const DbError &e) {
        // On a database error, the shared query is closed and the message is shown, and the window
        // stays open for another query.
        q->close();
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
}

void GiftLogWindow::exportToExcel() { ExportGridToFile(this, logGrid, m_kind.exportName); }

void GiftLogWindow::closeWindow() { reject(); }

// The GiftLogKind is built in a lambda that is called at once, because the base class must receive
// it in the initializer list.
StockInHistoryWindow::StockInHistoryWindow(QWidget *parent)
    : GiftLogWindow(
          [] {
              using F = GridColumn::Footer;
              using K = GridColumn::Kind;
              GiftLogKind k;
              k.objectName = QStringLiteral("stockInHistoryWindow");
              k.caption = QStringLiteral("礼品入库历史记录");
              k.table = QStringLiteral("礼品入库记录");
              k.queryName = QStringLiteral("stockInLog");
              k.dateGroup = QStringLiteral("入库日期");
              k.giftGroup = QStringLiteral("礼品名称、包装单位");
              // The 单位 column's footer holds the label 合计数量 beside the Sum footer of 数量, and 日期 is
              // shown through Text::showStoredDate.
              k.columns = {
                  {QStringLiteral("礼品名称"), {}, F::None, {}, K::Text},
                  {QStringLiteral("单位"), {}, F::Text, QStringLiteral("合计数量"), K::Text},
                  {QStringLiteral("数量"), QStringLiteral("入库数量"), F::Sum, {}, K::Number},
                  {QStringLiteral("日期"), {}, F::None, {}, K::Text, Text::showStoredDate},
                  {QStringLiteral("需要积分"), QStringLiteral("兑换需要积分"), F::None, {}, K::Number},
                  {QStringLiteral("备注"), {}, F::None, {}, K::Text},
                  {QStringLiteral("经手人"), {}, F::None, {}, K::Text},
              };
              k.exportName = QStringLiteral("礼品入库历史记录");
              return k;
          }(),
          parent)
{
}
