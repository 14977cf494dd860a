/*
 * LossHistoryWindow is the shared base: it builds the date filter panel, a free-text filter, a
 * grid bound to a named query from the shop database, and export and exit buttons, and the
 * CardLoss::Log value picks which log is queried. The date query runs on the query button and the
 * text filter on every edit; both replace the query's rows and show database errors in a box. The
 * grid's current row and the query's current row are kept in step both ways.
 * VerbalLossHistoryWindow only supplies the verbal-loss texts, query name and eight columns.
 */
#include "members/verballosshistorywindow.h"

#include "data/shopdatabase.h"
#include "platform/navigator.h"
#include "platform/formwidgets.h"
#include "platform/gridexport.h"
#include "platform/historyfilter.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

VerbalLossHistoryWindow *verbalLossHistoryWindow = nullptr;

LossHistoryWindow::LossHistoryWindow(CardLoss::Log log, const QString &queryName, const Texts &texts,
                                     const QList<GridColumn> &columns, QWidget *parent)
    : QDialog(parent), m_log(log), m_query(shopDb->query(queryName)), m_exportName(texts.exportName)
{
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);

    HistoryFilterTitles titles;
    titles.dateGroup = texts.dateGroup;
    titles.otherGroup = QStringLiteral("模糊查找");
    panel = new HistoryFilterPanel(this, titles);
    panel->allOtherBox->hide();  // the filter has no "all" box: an empty text lists every row
    fromDate = panel->fromDate;
    toDate = panel->toDate;
    allDatesBox = panel->allDatesBox;
    queryButton = Form::button(this, QStringLiteral("queryButton"), QStringLiteral("查询"));
    // Kept as a member so subclasses can add widgets after the filter edit, as the replacement
    // window adds its delete label.
    filterLayout = panel->otherLayout();
    filterEdit = Form::edit(panel->otherGroup, QStringLiteral("filterEdit"));
    filterEdit->setMinimumWidth(140);
    filterLayout->addWidget(new QLabel(texts.filterLabel, panel->otherGroup));
    filterLayout->addWidget(filterEdit, 1);

    auto *gridGroup = new QGroupBox(texts.gridGroup, this);
    historyGrid = new ResultGrid(gridGroup);
    historyGrid->setObjectName(QStringLiteral("historyGrid"));
    historyGrid->setColumns(columns);
    historyGrid->setSourceModel(m_query);
    historyGrid->view()->horizontalHeader()->setToolTip(QStringLiteral("单击列头可实现排序"));
    // The grid's selection is the query's current row (the delete acts on it).
    connect(historyGrid, &ResultGrid::currentSourceRowChanged, m_query, &SharedQuery::setCurrentRow);
    // The reverse direction moves the grid when something other than the grid sets the query's
    // current row.
    connect(m_query, &SharedQuery::currentRowChanged, historyGrid, &ResultGrid::setCurrentSourceRow);
    auto *gridLayout = new QVBoxLayout(gridGroup);
    gridLayout->addWidget(historyGrid);

    exportButton = Form::button(this, QStringLiteral("exportButton"), QStringLiteral("EXCEL"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));

    auto *top = new QHBoxLayout;
    top->addWidget(panel, 1);
    top->addWidget(queryButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(gridGroup, 1);
    layout->addLayout(Form::centredRow({exportButton, exitButton}));

    connect(queryButton, &QPushButton::clicked, this, &LossHistoryWindow::queryByDate);
    // Every change of the text, typed or set in code, re-runs the query; only the text is passed,
    // so the date settings do not narrow it.
    connect(filterEdit, &QLineEdit::textChanged, this, &LossHistoryWindow::queryByFilter);
    connect(exportButton, &QPushButton::clicked, this, &LossHistoryWindow::exportList);
    connect(exitButton, &QPushButton::clicked, this, &LossHistoryWindow::quit);
    resize(820, 520);
}

void LossHistoryWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Each show resets the dates and, unless a caller said otherwise, queries again.
    refresh();
}

void LossHistoryWindow::showError(const QString &text) { Msg::box(this, QStringLiteral("错误"), text, Msg::Icon::Error); }

void LossHistoryWindow::refresh()
{
    panel->reset();  // all dates ticked, both dates today; the filter text stays
    // A caller that handed over one card's rows cleared the flag: its rows
    // stay as they are.
    if (!Navigator::current() || Navigator::current()->HistoryAutoQuery)
        queryByDate();
    if (Navigator::current())
        Navigator::current()->HistoryAutoQuery = true;
    // Puts the grid back on the query's current row after the query, and focus in the filter for
    // typing.
    historyGrid->setCurrentSourceRow(m_query->currentRow());
    filterEdit->setFocus();
}

void LossHistoryWindow::queryByDate()
{
    // Only DbError is caught and shown; any other exception goes on to the caller.
    try {
        CardLoss::queryByDate(m_query, m_log, panel->conditions());
    } catch (const DbError &e) {
        showError(e.text);
    }
}

void LossHistoryWindow::queryByFilter()
{
    try {
        CardLoss::queryByFilter(m_query, m_log, filterEdit->text());
    } catch (const DbError &e) {
        showError(e.text);
    }
}

void LossHistoryWindow::exportList() { ExportGridToFile(this, historyGrid, m_exportName); }

void LossHistoryWindow::quit() { close(); }

namespace {
QList<GridColumn> verbalLossColumns()
{
    using F = GridColumn::Footer;
    using K = GridColumn::Kind;
    QList<GridColumn> columns = {
        {QStringLiteral("会员卡号"), {}, F::Text, QStringLiteral("合计条数"), K::Text},
        {QStringLiteral("会员姓名"), {}, F::Count, {}, K::Text},
    };
    // The six log columns: those ending in "日期" (the loss and cancel dates) are shown through
    // Text::showStoredDate, the times and handlers as stored.
    for (const char *c : {"口头挂失日期", "口头挂失时间", "挂失经手人", "取消挂失日期", "取消挂失时间", "取消挂失经手人"}) {
        const QString field = QString::fromUtf8(c);
        columns.append({field, {}, F::None, {}, K::Text,
                        field.endsWith(QStringLiteral("日期")) ? Text::showStoredDate : nullptr});
    }
    return columns;
}
}  // namespace

VerbalLossHistoryWindow::VerbalLossHistoryWindow(QWidget *parent)
    : LossHistoryWindow(CardLoss::Log::VerbalLoss, QStringLiteral("verbalLossLog"),
                        {QStringLiteral("verbalLossHistoryWindow"), QStringLiteral("会员卡口头挂失历史记录"), QStringLiteral("口头挂失日期"),
                         QStringLiteral("会员卡号、会员姓名包含"), QStringLiteral("口头挂失历史记录"),
                         QStringLiteral("会员卡口头挂失历史记录")},
                        verbalLossColumns(), parent)
{
}

VerbalLossHistoryWindow::~VerbalLossHistoryWindow()
{
    // Cleared only while the global still points at this window, so destroying another instance
    // leaves it alone.
    if (verbalLossHistoryWindow == this)
        verbalLossHistoryWindow = nullptr;
}
