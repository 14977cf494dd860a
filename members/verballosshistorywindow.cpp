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

VerbalLossHistoryWindow *koutoujilu = nullptr;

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
    panel->CheckBox2->hide();  // the filter has no "all" box: an empty text lists every row
    DateTimePicker1 = panel->DateTimePicker1;
    DateTimePicker2 = panel->DateTimePicker2;
    CheckBox1 = panel->CheckBox1;
    BitBtn2 = Form::button(this, QStringLiteral("BitBtn2"), QStringLiteral("查询"));
    filterLayout = panel->otherLayout();
    Edit1 = Form::edit(panel->otherGroup, QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(140);
    filterLayout->addWidget(new QLabel(texts.filterLabel, panel->otherGroup));
    filterLayout->addWidget(Edit1, 1);

    auto *gridGroup = new QGroupBox(texts.gridGroup, this);
    DBGridEh1 = new ResultGrid(gridGroup);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns(columns);
    DBGridEh1->setSourceModel(m_query);
    DBGridEh1->view()->horizontalHeader()->setToolTip(QStringLiteral("单击列头可实现排序"));
    // The grid's selection is the query's current row (the delete acts on it).
    connect(DBGridEh1, &ResultGrid::currentSourceRowChanged, m_query, &SharedQuery::setCurrentRow);
    connect(m_query, &SharedQuery::currentRowChanged, DBGridEh1, &ResultGrid::setCurrentSourceRow);
    auto *gridLayout = new QVBoxLayout(gridGroup);
    gridLayout->addWidget(DBGridEh1);

    BitBtn6 = Form::button(this, QStringLiteral("BitBtn6"), QStringLiteral("EXCEL"));
    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("退出"));

    auto *top = new QHBoxLayout;
    top->addWidget(panel, 1);
    top->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(gridGroup, 1);
    layout->addLayout(Form::centredRow({BitBtn6, BitBtn1}));

    connect(BitBtn2, &QPushButton::clicked, this, &LossHistoryWindow::BitBtn2Click);
    connect(Edit1, &QLineEdit::textChanged, this, &LossHistoryWindow::Edit1Change);
    connect(BitBtn6, &QPushButton::clicked, this, &LossHistoryWindow::BitBtn6Click);
    connect(BitBtn1, &QPushButton::clicked, this, &LossHistoryWindow::BitBtn1Click);
    resize(820, 520);
}

void LossHistoryWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void LossHistoryWindow::showError(const QString &text) { Msg::box(this, QStringLiteral("错误"), text, Msg::Icon::Error); }

void LossHistoryWindow::FormShow()
{
    panel->reset();  // all dates ticked, both dates today; the filter text stays
    // A caller that handed over one card's rows cleared the flag: its rows
    // stay as they are.
    if (!Navigator::current() || Navigator::current()->HistoryAutoQuery)
        BitBtn2Click();
    if (Navigator::current())
        Navigator::current()->HistoryAutoQuery = true;
    DBGridEh1->setCurrentSourceRow(m_query->currentRow());
    Edit1->setFocus();
}

void LossHistoryWindow::BitBtn2Click()
{
    try {
        CardLoss::queryByDate(m_query, m_log, panel->conditions());
    } catch (const DbError &e) {
        showError(e.text);
    }
}

void LossHistoryWindow::Edit1Change()
{
    try {
        CardLoss::queryByFilter(m_query, m_log, Edit1->text());
    } catch (const DbError &e) {
        showError(e.text);
    }
}

void LossHistoryWindow::BitBtn6Click() { ExportGridToFile(this, DBGridEh1, m_exportName); }

void LossHistoryWindow::BitBtn1Click() { close(); }

namespace {
QList<GridColumn> verbalLossColumns()
{
    using F = GridColumn::Footer;
    using K = GridColumn::Kind;
    QList<GridColumn> columns = {
        {QStringLiteral("会员卡号"), {}, F::Text, QStringLiteral("合计条数"), K::Text},
        {QStringLiteral("会员姓名"), {}, F::Count, {}, K::Text},
    };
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
                        {QStringLiteral("koutoujilu"), QStringLiteral("会员卡口头挂失历史记录"), QStringLiteral("口头挂失日期"),
                         QStringLiteral("会员卡号、会员姓名包含"), QStringLiteral("口头挂失历史记录"),
                         QStringLiteral("会员卡口头挂失历史记录")},
                        verbalLossColumns(), parent)
{
}

VerbalLossHistoryWindow::~VerbalLossHistoryWindow()
{
    if (koutoujilu == this)
        koutoujilu = nullptr;
}
