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
    setObjectName(m_kind.formName);
    setWindowTitle(m_kind.caption);

    // The shared query panel: its dates, and the gift as second condition.
    HistoryFilterTitles titles;
    titles.dateGroup = m_kind.dateGroup;
    titles.otherGroup = m_kind.giftGroup;
    titles.allOther = QStringLiteral("查询全部礼品");
    panel = new HistoryFilterPanel(this, titles);
    DateTimePicker1 = panel->DateTimePicker1;
    DateTimePicker2 = panel->DateTimePicker2;
    CheckBox1 = panel->CheckBox1;
    CheckBox2 = panel->CheckBox2;
    const QString table = m_kind.table;
    QWidget *giftBox = panel->otherGroup;
    ComboBox1 = new GiftPickList(QStringLiteral("ComboBox1"),
                                 [table] { return GiftStock::distinctValues(table, QStringLiteral("礼品名称")); }, giftBox);
    ComboBox2 = new GiftPickList(QStringLiteral("ComboBox2"),
                                 [table] { return GiftStock::distinctValues(table, QStringLiteral("单位")); }, giftBox);
    auto *giftLayout = new QGridLayout;
    giftLayout->addWidget(new QLabel(QStringLiteral("礼品名称"), giftBox), 0, 0);
    giftLayout->addWidget(ComboBox1, 0, 1);
    giftLayout->addWidget(new QLabel(QStringLiteral("包装单位"), giftBox), 1, 0);
    giftLayout->addWidget(ComboBox2, 1, 1);
    panel->otherLayout()->addLayout(giftLayout);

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
    DBGridEh1->setSourceModel(shopDb->query(m_kind.queryName));

    auto *top = new QHBoxLayout;
    top->addWidget(panel);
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

void GiftLogWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void GiftLogWindow::FormShow()
{
    panel->reset();
    for (GiftPickList *c : {ComboBox1, ComboBox2}) {
        c->clear();
        c->clearEditText();
    }
    BitBtn1->click();
}

void GiftLogWindow::BitBtn1Click()
{
    ComboBox1->setEditText(Text::trim(ComboBox1->currentText()));
    ComboBox2->setEditText(Text::trim(ComboBox2->currentText()));
    HistoryConditions filter = panel->conditions();
    filter.equals = {{QStringLiteral("礼品名称"), ComboBox1->currentText()},
                     {QStringLiteral("单位"), ComboBox2->currentText()}};
    SharedQuery *q = shopDb->query(m_kind.queryName);
    try {
        GiftStock::queryLog(q, m_kind.table, filter);
    } catch (const DbError &e) {
        q->close();
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
}

void GiftLogWindow::BitBtn6Click() { ExportGridToFile(this, DBGridEh1, m_kind.exportName); }

void GiftLogWindow::BitBtn3Click() { reject(); }

StockInHistoryWindow::StockInHistoryWindow(QWidget *parent)
    : GiftLogWindow(
          [] {
              using F = GridColumn::Footer;
              using K = GridColumn::Kind;
              GiftLogKind k;
              k.formName = QStringLiteral("rukujilu");
              k.caption = QStringLiteral("礼品入库历史记录");
              k.table = QStringLiteral("礼品入库记录");
              k.queryName = QStringLiteral("stockInLog");
              k.dateGroup = QStringLiteral("入库日期");
              k.giftGroup = QStringLiteral("礼品名称、包装单位");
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
