#include "points/stockguard.h"
#include "points/giftstockwindow.h"

#include "data/shopdatabase.h"
#include "data/session.h"
#include "platform/navigator.h"
#include "platform/clock.h"
#include "platform/formwidgets.h"
#include "platform/gridexport.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "platform/textutil.h"
#include "points/giftstock.h"
#include "points/stockinwindow.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

GiftStockWindow::GiftStockWindow(StockInWindow *stockIn, QWidget *parent)
    : QDialog(parent), m_stockIn(stockIn)
{
    setObjectName(QStringLiteral("kucunchaxun"));
    setWindowTitle(QStringLiteral("礼品库存查询"));

    auto *searchBox = new QGroupBox(QStringLiteral("快速检索"), this);
    auto *hint = new QLabel(QStringLiteral("输入部分礼品名称\n或者单位快速查找"), searchBox);
    Edit3 = Form::edit(searchBox, QStringLiteral("Edit3"));
    BitBtn2 = Form::button(searchBox, QStringLiteral("BitBtn2"), QStringLiteral("显示全部礼品"));
    auto *searchLayout = new QHBoxLayout(searchBox);
    searchLayout->addWidget(hint);
    searchLayout->addWidget(Edit3, 1);
    searchLayout->addWidget(BitBtn2);

    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("礼品入库"));
    BitBtn5 = Form::button(this, QStringLiteral("BitBtn5"), QStringLiteral("删除选中礼品"));
    BitBtn6 = Form::button(this, QStringLiteral("BitBtn6"), QStringLiteral("删除全部礼品"));
    BitBtn4 = Form::button(this, QStringLiteral("BitBtn4"), QStringLiteral("导出到EXCEL"));
    BitBtn4->setToolTip(QStringLiteral("将数据导出到EXCEL文件！"));
    BitBtn3 = Form::button(this, QStringLiteral("BitBtn3"), QStringLiteral("退出"));

    auto *listBox = new QGroupBox(QStringLiteral("全部库存礼品列表"), this);
    DBGridEh1 = new ResultGrid(listBox);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns(GiftStock::stockColumns());
    DBGridEh1->setToolTip(QStringLiteral("单击列头可以实现排序！"));
    SharedQuery *q = GiftStock::stockList();
    DBGridEh1->setSourceModel(q);
    // The grid's selection is the list's current gift, which the stock-in
    // and the delete act on.
    connect(DBGridEh1, &ResultGrid::currentSourceRowChanged, q, &SharedQuery::setCurrentRow);
    connect(q, &SharedQuery::currentRowChanged, DBGridEh1, &ResultGrid::setCurrentSourceRow);
    auto *listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(DBGridEh1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N3 = PopupMenu1->addAction(QStringLiteral("对选中的礼品入库"));
    N3->setObjectName(QStringLiteral("N3"));
    N2 = PopupMenu1->addAction(QStringLiteral("删除礼品"));
    N2->setObjectName(QStringLiteral("N2"));
    EXCEL1 = PopupMenu1->addAction(QStringLiteral("导出到EXCEL"));
    EXCEL1->setObjectName(QStringLiteral("EXCEL1"));
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(DBGridEh1->view()->viewport()->mapToGlobal(at)); });

    // The search box has a row of its own, wide enough for a gift's name;
    // the buttons line up under it.
    Form::fitText(Edit3, QString(16, QChar(0x6C49)));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {BitBtn1, BitBtn5, BitBtn6, BitBtn4, BitBtn3})
        buttons->addWidget(b);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(searchBox);
    outer->addLayout(buttons);
    outer->addWidget(listBox, 1);
    resize(760, 520);

    connect(Edit3, &QLineEdit::textChanged, this, &GiftStockWindow::Edit3Change);
    connect(BitBtn2, &QPushButton::clicked, this, &GiftStockWindow::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &GiftStockWindow::BitBtn1Click);
    connect(BitBtn5, &QPushButton::clicked, this, &GiftStockWindow::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &GiftStockWindow::BitBtn6Click);
    connect(BitBtn4, &QPushButton::clicked, this, &GiftStockWindow::BitBtn4Click);
    connect(BitBtn3, &QPushButton::clicked, this, &GiftStockWindow::BitBtn3Click);
    connect(N3, &QAction::triggered, this, &GiftStockWindow::N3Click);
    connect(N2, &QAction::triggered, this, &GiftStockWindow::BitBtn5Click);
    connect(EXCEL1, &QAction::triggered, this, &GiftStockWindow::BitBtn4Click);
}

void GiftStockWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void GiftStockWindow::showError(const QString &text) { Msg::box(this, QStringLiteral("错误"), text, Msg::Icon::Error); }

void GiftStockWindow::FormShow()
{
    // Emptying the search box lists every gift, also when it was empty.
    {
        const QSignalBlocker block(Edit3);
        Edit3->clear();
    }
    Edit3Change();
    Edit3->setFocus();
}

void GiftStockWindow::Edit3Change()
{
    try {
        GiftStock::search(GiftStock::stockList(), Edit3->text());
    } catch (const DbError &e) {
        showError(e.text);
    }
}

void GiftStockWindow::BitBtn2Click()
{
    try {
        GiftStock::showAll(GiftStock::stockList());
    } catch (const DbError &e) {
        showError(e.text);
    }
}

void GiftStockWindow::openStockIn()
{
    m_stockIn->DateTimePicker1->setDate(Clock::today());
    if (Navigator::current())
        Navigator::current()->click(QStringLiteral("N44"));
}

void GiftStockWindow::BitBtn1Click()
{
    m_stockIn->clearFields();
    openStockIn();
}

void GiftStockWindow::N3Click()
{
    SharedQuery *q = GiftStock::stockList();
    m_stockIn->clearFields();
    if (q->currentRow() >= 0) {
        m_stockIn->ComboBox1->setEditText(Text::trim(q->text(QStringLiteral("礼品名称"))));
        m_stockIn->ComboBox2->setEditText(Text::trim(q->text(QStringLiteral("单位"))));
        const QVariant points = q->field(QStringLiteral("需要积分"));
        m_stockIn->Edit4->setText(points.isNull() ? QString() : Text::number(points.toDouble()));
    }
    openStockIn();
}

void GiftStockWindow::BitBtn5Click()
{
    SharedQuery *q = GiftStock::stockList();
    const QVariant gift = GiftStock::currentGift(q);
    if (isAdministrator() && gift.isNull()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("请先选择要删除的礼品！"), Msg::Icon::Error);
        return;
    }
    if (!mayDeleteStock(this, QStringLiteral("只有系统管理员有删除的权限！请用系统管理员身份登陆后进行操作！"),
                   QStringLiteral("确实要删除该礼品库存？该操作不可恢复！")))
        return;
    const int row = q->currentRow();
    try {
        GiftStock::deleteGift(gift);
        // The row after the deleted one (or the new last row) becomes current.
        q->reopen();
        q->setCurrentRow(qMin(row, q->rowCount() - 1));
    } catch (const DbError &e) {
        showError(e.text);
        return;
    }
    Msg::box(this, QStringLiteral("提示"), QStringLiteral("礼品库存删除成功！"), Msg::Icon::Information);
}

void GiftStockWindow::BitBtn6Click()
{
    if (!mayDeleteStock(this, QStringLiteral("只有系统管理员有删除全部礼品的权限！请用系统管理员身份登陆后进行操作！"),
                   QStringLiteral("确实要删除全部礼品？该操作不可恢复！")))
        return;
    try {
        GiftStock::deleteAll();
        GiftStock::stockList()->reopen();
    } catch (const DbError &e) {
        showError(e.text);
        return;
    }
    Msg::box(this, QStringLiteral("提示"), QStringLiteral("全部礼品删除成功！"), Msg::Icon::Information);
}

void GiftStockWindow::BitBtn4Click() { ExportGridToFile(this, DBGridEh1, QStringLiteral("礼品库存信息")); }

void GiftStockWindow::BitBtn3Click() { reject(); }
