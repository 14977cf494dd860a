/*
 * A history dialog over one gift log table, set up entirely by a GiftLogKind: its names, captions,
 * table, shared query and grid columns. The constructor lays out a date range, a gift name and
 * unit filter, three buttons and a grid that shows the data module's shared query of that name.
 * Every show resets the filters and runs the query at once. The query button reads the filters
 * into a GiftStock::LogFilter and reloads the shared query through GiftStock::queryLog. Trukujilu
 * is the instance for the gift stock-in records.
 */
#include "points/rukujilu.h"

#include "app/dm1frm.h"
#include "platform/clock.h"
#include "platform/formwidgets.h"
#include "platform/gridexport.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"
#include "points/giftstock.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The kind is taken by value and moved in, so m_kind owns every name and column the window reads
// later.
GiftLogWindow::GiftLogWindow(GiftLogKind kind, QWidget *parent)
    : QDialog(parent), m_kind(std::move(kind))
{
    setObjectName(m_kind.formName);
    setWindowTitle(m_kind.caption);

    auto datePicker = [this](const char *name) {
        auto *d = new QDateEdit(this);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-M-d"));
        return d;
    };
    auto checkBox = [this](const char *name, const QString &text) {
        auto *c = new QCheckBox(text, this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };

    auto *dateBox = new QGroupBox(m_kind.dateGroup, this);
    DateTimePicker1 = datePicker("DateTimePicker1");
    DateTimePicker2 = datePicker("DateTimePicker2");
    CheckBox1 = checkBox("CheckBox1", QStringLiteral("查询全部日期"));
    auto *dateLayout = new QGridLayout(dateBox);
    dateLayout->addWidget(new QLabel(QStringLiteral("从"), dateBox), 0, 0);
    dateLayout->addWidget(DateTimePicker1, 0, 1);
    dateLayout->addWidget(new QLabel(QStringLiteral("到"), dateBox), 1, 0);
    dateLayout->addWidget(DateTimePicker2, 1, 1);
    dateLayout->addWidget(CheckBox1, 2, 0, 1, 2);

    // The pick-list lambdas capture their own copy of the table name rather than this. Each
    // returns the distinct 礼品名称 or 单位 values of that table whenever the pick list calls it.
    const QString table = m_kind.table;
    auto *giftBox = new QGroupBox(m_kind.giftGroup, this);
    ComboBox1 = new GiftPickList(QStringLiteral("ComboBox1"),
                                 [table] { return GiftStock::distinctValues(table, QStringLiteral("礼品名称")); }, this);
    ComboBox2 = new GiftPickList(QStringLiteral("ComboBox2"),
                                 [table] { return GiftStock::distinctValues(table, QStringLiteral("单位")); }, this);
    CheckBox2 = checkBox("CheckBox2", QStringLiteral("查询全部礼品"));
    auto *giftLayout = new QGridLayout(giftBox);
    giftLayout->addWidget(new QLabel(QStringLiteral("礼品名称"), giftBox), 0, 0);
    giftLayout->addWidget(ComboBox1, 0, 1);
    giftLayout->addWidget(new QLabel(QStringLiteral("包装单位"), giftBox), 1, 0);
    giftLayout->addWidget(ComboBox2, 1, 1);
    giftLayout->addWidget(CheckBox2, 2, 0, 1, 2);

    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    BitBtn6 = Form::button(this, QStringLiteral("BitBtn6"), QStringLiteral("EXCEL"));
    BitBtn3 = Form::button(this, QStringLiteral("BitBtn3"), QStringLiteral("退出"));
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {BitBtn1, BitBtn6, BitBtn3})
        buttons->addWidget(b);

    DBGridEh1 = new ResultGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns(m_kind.columns);
    DBGridEh1->setToolTip(QStringLiteral("单击列头可以实现排序！"));
    // The grid's source model is the named shared query of DM1, so each reload of that query in
    // BitBtn1Click is what the grid shows.
    DBGridEh1->setSourceModel(DM1->query(m_kind.queryName));

    auto *top = new QHBoxLayout;
    top->addWidget(dateBox);
    top->addWidget(giftBox);
    top->addLayout(buttons);
    top->addStretch();
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(DBGridEh1, 1);
    resize(820, 540);

    connect(BitBtn1, &QPushButton::clicked, this, &GiftLogWindow::BitBtn1Click);
    connect(BitBtn6, &QPushButton::clicked, this, &GiftLogWindow::BitBtn6Click);
    connect(BitBtn3, &QPushButton::clicked, this, &GiftLogWindow::BitBtn3Click);
}

// Runs after the base handling on every show, not only the first, so a reopened window starts
// again from its reset filters.
void GiftLogWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void GiftLogWindow::FormShow()
{
    DateTimePicker1->setDate(Clock::today());
    DateTimePicker2->setDate(Clock::today());
    // Both boxes are ticked and the pick lists emptied before the query runs, so the query started
    // at show carries allDates and allGifts set. The pickers still start at today for narrowing.
    CheckBox1->setChecked(true);
    CheckBox2->setChecked(true);
    for (GiftPickList *c : {ComboBox1, ComboBox2}) {
        c->clear();
        c->clearEditText();
    }
    // click() emits clicked, so the show runs the same BitBtn1Click as the button.
    BitBtn1->click();
}

void GiftLogWindow::BitBtn1Click()
{
    // The trimmed texts are written back first, so the boxes show exactly the name and unit the
    // filter receives.
    ComboBox1->setEditText(Text::trim(ComboBox1->currentText()));
    ComboBox2->setEditText(Text::trim(ComboBox2->currentText()));
    GiftStock::LogFilter filter;
    filter.allDates = CheckBox1->isChecked();
    filter.from = DateTimePicker1->date();
    filter.to = DateTimePicker2->date();
    filter.allGifts = CheckBox2->isChecked();
    filter.name = ComboBox1->currentText();
    filter.unit = ComboBox2->currentText();
    SharedQuery *q = DM1->query(m_kind.queryName);
    try {
        GiftStock::queryLog(q, m_kind.table, filter);
    } catch (const DbError &e) {
        // The shared query the grid shows is closed before the message, so the grid is not left on
        // the result of an earlier query.
        q->close();
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
}

void GiftLogWindow::BitBtn6Click() { ExportGridToFile(this, DBGridEh1, m_kind.exportName); }

void GiftLogWindow::BitBtn3Click() { reject(); }

// The gift stock-in history: table 礼品入库记录 through shared query ADOQuery20. The 单位 column's footer
// holds the text 合计数量, and the 数量 column's footer sums it.
Trukujilu::Trukujilu(QWidget *parent)
    : GiftLogWindow(
          [] {
              using F = GridColumn::Footer;
              using K = GridColumn::Kind;
              GiftLogKind k;
              k.formName = QStringLiteral("rukujilu");
              k.caption = QStringLiteral("礼品入库历史记录");
              k.table = QStringLiteral("礼品入库记录");
              k.queryName = QStringLiteral("ADOQuery20");
              k.dateGroup = QStringLiteral("入库日期");
              k.giftGroup = QStringLiteral("礼品名称、包装单位");
              k.columns = {
                  {QStringLiteral("礼品名称"), {}, F::None, {}, K::Text},
                  {QStringLiteral("单位"), {}, F::Text, QStringLiteral("合计数量"), K::Text},
                  {QStringLiteral("数量"), QStringLiteral("入库数量"), F::Sum, {}, K::Number},
                  {QStringLiteral("日期"), {}, F::None, {}, K::Text},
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
