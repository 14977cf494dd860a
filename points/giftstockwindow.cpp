/*
 * Shows the gift stock in a grid bound to the shared stock list query, with a quick search,
 * deletes, the export and the way into the stock-in window. The grid's selection and the query's
 * current row follow each other, so every action reads the current gift from the query, not from
 * the grid. Each showing clears the search and lists every gift again. The stock-in actions fill
 * the fields of the given StockInWindow and open it through the current navigator. Database errors
 * are caught in each action and shown in an error box.
 */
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

// m_stockIn is used by every stock-in action without a null check, so it must outlive this window.
// Buttons and menu actions are connected at the end, once every widget exists.
GiftStockWindow::GiftStockWindow(StockInWindow *stockIn, QWidget *parent)
    : QDialog(parent), m_stockIn(stockIn)
{
    setObjectName(QStringLiteral("giftStockWindow"));
    setWindowTitle(QStringLiteral("礼品库存查询"));

    auto *searchBox = new QGroupBox(QStringLiteral("快速检索"), this);
    auto *hint = new QLabel(QStringLiteral("输入部分礼品名称\n或者单位快速查找"), searchBox);
    searchEdit = Form::edit(searchBox, QStringLiteral("searchEdit"));
    showAllButton = Form::button(searchBox, QStringLiteral("showAllButton"), QStringLiteral("显示全部礼品"));
    auto *searchLayout = new QHBoxLayout(searchBox);
    searchLayout->addWidget(hint);
    searchLayout->addWidget(searchEdit, 1);
    searchLayout->addWidget(showAllButton);

    stockInButton = Form::button(this, QStringLiteral("stockInButton"), QStringLiteral("礼品入库"));
    deleteButton = Form::button(this, QStringLiteral("deleteButton"), QStringLiteral("删除选中礼品"));
    deleteAllButton = Form::button(this, QStringLiteral("deleteAllButton"), QStringLiteral("删除全部礼品"));
    excelButton = Form::button(this, QStringLiteral("excelButton"), QStringLiteral("导出到EXCEL"));
    excelButton->setToolTip(QStringLiteral("将数据导出到EXCEL文件！"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));

    auto *listBox = new QGroupBox(QStringLiteral("全部库存礼品列表"), this);
    giftsGrid = new ResultGrid(listBox);
    giftsGrid->setObjectName(QStringLiteral("giftsGrid"));
    giftsGrid->setColumns(GiftStock::stockColumns());
    giftsGrid->setToolTip(QStringLiteral("单击列头可以实现排序！"));
    SharedQuery *q = GiftStock::stockList();
    giftsGrid->setSourceModel(q);
    // The grid's selection is the list's current gift, which the stock-in
    // and the delete act on.
    connect(giftsGrid, &ResultGrid::currentSourceRowChanged, q, &SharedQuery::setCurrentRow);
    connect(q, &SharedQuery::currentRowChanged, giftsGrid, &ResultGrid::setCurrentSourceRow);
    auto *listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(giftsGrid);

    gridMenu = new QMenu(this);
    gridMenu->setObjectName(QStringLiteral("gridMenu"));
    stockInAction = gridMenu->addAction(QStringLiteral("对选中的礼品入库"));
    stockInAction->setObjectName(QStringLiteral("stockInAction"));
    deleteAction = gridMenu->addAction(QStringLiteral("删除礼品"));
    deleteAction->setObjectName(QStringLiteral("deleteAction"));
    excelAction = gridMenu->addAction(QStringLiteral("导出到EXCEL"));
    excelAction->setObjectName(QStringLiteral("excelAction"));
    giftsGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens at the click point, mapped from viewport to screen coordinates. Its stock-in
    // action prefills the chosen gift, while stockInButton starts an empty stock-in.
    connect(giftsGrid->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { gridMenu->popup(giftsGrid->view()->viewport()->mapToGlobal(at)); });

    // The search box has a row of its own, wide enough for a gift's name;
    // the buttons line up under it.
    Form::fitText(searchEdit, QString(16, QChar(0x6C49)));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {stockInButton, deleteButton, deleteAllButton, excelButton, exitButton})
        buttons->addWidget(b);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(searchBox);
    outer->addLayout(buttons);
    outer->addWidget(listBox, 1);
    resize(760, 520);

    connect(searchEdit, &QLineEdit::textChanged, this, &GiftStockWindow::searchGifts);
    connect(showAllButton, &QPushButton::clicked, this, &GiftStockWindow::showAllGifts);
    connect(stockInButton, &QPushButton::clicked, this, &GiftStockWindow::stockInNewGift);
    connect(deleteButton, &QPushButton::clicked, this, &GiftStockWindow::deleteChosenGift);
    connect(deleteAllButton, &QPushButton::clicked, this, &GiftStockWindow::deleteAllGifts);
    connect(excelButton, &QPushButton::clicked, this, &GiftStockWindow::exportToExcel);
    connect(exitButton, &QPushButton::clicked, this, &GiftStockWindow::closeWindow);
    connect(stockInAction, &QAction::triggered, this, &GiftStockWindow::stockInChosenGift);
    connect(deleteAction, &QAction::triggered, this, &GiftStockWindow::deleteChosenGift);
    connect(excelAction, &QAction::triggered, this, &GiftStockWindow::exportToExcel);
}

void GiftStockWindow::showEvent(QShowEvent *e)
{
    // Every showing, not only the first, clears the search and reloads the list, so changes made
    // since the last showing appear.
    QDialog::showEvent(e);
    resetSearch();
}

void GiftStockWindow::showError(const QString &text) { Msg::box(this, QStringLiteral("错误"), text, Msg::Icon::Error); }

void GiftStockWindow::resetSearch()
{
    // Emptying the search box lists every gift, also when it was empty.
    {
        // The blocker keeps clear() from firing textChanged, so a non-empty box does not run the
        // search twice. The explicit call below runs it exactly once either way.
        const QSignalBlocker block(searchEdit);
        searchEdit->clear();
    }
    searchGifts();
    searchEdit->setFocus();
}

void GiftStockWindow::searchGifts()
{
    try {
        // Runs on every keystroke against the shared list. A DbError is shown and not passed on.
        GiftStock::search(GiftStock::stockList(), searchEdit->text());
    } catch (const DbError &e) {
        showError(e.text);
    }
}

void GiftStockWindow::showAllGifts()
{
    // Lists every gift but leaves the typed text in the search box, so the box and the list
    // disagree until the text changes again.
    try {
        GiftStock::showAll(GiftStock::stockList());
    } catch (const DbError &e) {
        showError(e.text);
    }
}

void GiftStockWindow::openStockIn()
{
    // The stock-in date starts at today each time. The window itself is opened only when a
    // navigator is current, through its stockInItem entry; otherwise only the fields are prepared.
    m_stockIn->dateEdit->setDate(Clock::today());
    if (Navigator::current())
        Navigator::current()->click(QStringLiteral("stockInItem"));
}

void GiftStockWindow::stockInNewGift()
{
    // Clearing first means nothing from an earlier stock-in is carried over.
    m_stockIn->clearFields();
    openStockIn();
}

void GiftStockWindow::stockInChosenGift()
{
    SharedQuery *q = GiftStock::stockList();
    m_stockIn->clearFields();
    // With no current gift (row -1) the fields stay cleared, as for a new gift. Name and unit are
    // trimmed, and a null points value leaves the points field empty instead of showing 0.
    if (q->currentRow() >= 0) {
        m_stockIn->giftNameBox->setEditText(Text::trim(q->text(QStringLiteral("礼品名称"))));
        m_stockIn->unitBox->setEditText(Text::trim(q->text(QStringLiteral("单位"))));
        const QVariant points = q->field(QStringLiteral("需要积分"));
        m_stockIn->pointsEdit->setText(points.isNull() ? QString() : Text::number(points.toDouble()));
    }
    openStockIn();
}

void GiftStockWindow::deleteChosenGift()
{
    SharedQuery *q = GiftStock::stockList();
    const QVariant gift = GiftStock::currentGift(q);
    // Only an administrator is stopped for a missing selection. Anyone else goes straight to
    // mayDeleteStock with the refusal text and the confirm question. A false result returns with
    // nothing deleted.
    if (isAdministrator() && gift.isNull()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("请先选择要删除的礼品！"), Msg::Icon::Error);
        return;
    }
    if (!mayDeleteStock(this, QStringLiteral("只有系统管理员有删除的权限！请用系统管理员身份登陆后进行操作！"),
                   QStringLiteral("确实要删除该礼品库存？该操作不可恢复！")))
        return;
    // The row is taken before the reopen reloads the list. Example: five gifts with row 4 current;
    // after the delete four remain, and qMin(4, 3) selects row 3. With the last gift deleted,
    // rowCount() is 0 and the row passed is -1.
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

void GiftStockWindow::deleteAllGifts()
{
    if (!mayDeleteStock(this, QStringLiteral("只有系统管理员有删除全部礼品的权限！请用系统管理员身份登陆后进行操作！"),
                   QStringLiteral("确实要删除全部礼品？该操作不可恢复！")))
        return;
    try {
        // No selection is needed; only mayDeleteStock guards this. The list is reopened so the
        // grid drops the deleted rows, and a DbError from either step skips the success message.
        GiftStock::deleteAll();
        GiftStock::stockList()->reopen();
    } catch (const DbError &e) {
        showError(e.text);
        return;
    }
    Msg::box(this, QStringLiteral("提示"), QStringLiteral("全部礼品删除成功！"), Msg::Icon::Information);
}

void GiftStockWindow::exportToExcel() { ExportGridToFile(this, giftsGrid, QStringLiteral("礼品库存信息")); }

// reject() hides the dialog; the next showing resets the search through showEvent.
void GiftStockWindow::closeWindow() { reject(); }
