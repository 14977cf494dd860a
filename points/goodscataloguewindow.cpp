/*
 * Shows the goods catalogue in a grid bound to the shared catalogue query, beside a navigation
 * panel with the quick search and the add, change, delete, import and export commands. The grid's
 * selection and the query's current row follow each other, and change and delete act on the
 * query's current row. Add, change and import run the given windows modally. Deletes go through
 * mayDeleteStock and then reload the list. Each showing clears the search and lists every item.
 */
#include "points/stockguard.h"
#include "points/goodscataloguewindow.h"

#include "data/shopdatabase.h"
#include "data/session.h"
#include "platform/formwidgets.h"
#include "platform/gridexport.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "points/goodsimportwindow.h"
#include "points/goodscatalogue.h"
#include "points/newgoodswindow.h"
#include "points/editgoodswindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

// The three windows are kept and run later without null checks, so they must outlive this one.
GoodsCatalogueWindow::GoodsCatalogueWindow(NewGoodsWindow *addWindow, EditGoodsWindow *changeWindow, GoodsImportWindow *importWindow,
                             QWidget *parent)
    : QDialog(parent), m_add(addWindow), m_change(changeWindow), m_import(importWindow)
{
    setObjectName(QStringLiteral("goodsCatalogueWindow"));
    setWindowTitle(QStringLiteral("商品档案管理"));

    auto *nav = new QGroupBox(QStringLiteral("操作导航"), this);
    auto *searchBox = new QGroupBox(QStringLiteral("快速检索"), nav);
    searchEdit = Form::edit(searchBox, QStringLiteral("searchEdit"));
    auto *searchLayout = new QVBoxLayout(searchBox);
    searchLayout->addWidget(new QLabel(QStringLiteral("输入部分商品名称、拼音、\n单位或商品规格快速查找"), searchBox));
    searchLayout->addWidget(searchEdit);

    auto *commands = new QGroupBox(QStringLiteral("商品档案操作"), nav);
    addButton = Form::button(commands, QStringLiteral("addButton"), QStringLiteral("增加新商品档案"));
    changeButton = Form::button(commands, QStringLiteral("changeButton"), QStringLiteral("修改商品档案信息"));
    deleteButton = Form::button(commands, QStringLiteral("deleteButton"), QStringLiteral("删除选中的商品档案"));
    deleteAllButton = Form::button(commands, QStringLiteral("deleteAllButton"), QStringLiteral("删除全部商品档案"));
    importButton = Form::button(commands, QStringLiteral("importButton"), QStringLiteral("从EXCEL表格导入"));
    excelButton = Form::button(commands, QStringLiteral("excelButton"), QStringLiteral("导出到EXCEL表格"));
    auto *commandLayout = new QVBoxLayout(commands);
    for (QPushButton *b : {addButton, changeButton, deleteButton, deleteAllButton, importButton, excelButton})
        commandLayout->addWidget(b);
    exitButton = Form::button(nav, QStringLiteral("exitButton"), QStringLiteral("退出"));
    auto *navLayout = new QVBoxLayout(nav);
    navLayout->addWidget(searchBox);
    navLayout->addWidget(commands);
    navLayout->addStretch();
    navLayout->addWidget(exitButton);

    auto *listBox = new QGroupBox(QStringLiteral("商品档案列表"), this);
    goodsGrid = new ResultGrid(listBox);
    goodsGrid->setObjectName(QStringLiteral("goodsGrid"));
    goodsGrid->setToolTip(QStringLiteral("双击表格修改商品信息！"));
    goodsGrid->setColumns(Goods::gridColumns());
    SharedQuery *q = Goods::catalogue();
    goodsGrid->setSourceModel(q);
    // Because selection and current row are linked in both directions, changeGoods and
    // deleteChosenGoods can read the chosen row from the query.
    connect(goodsGrid, &ResultGrid::currentSourceRowChanged, q, &SharedQuery::setCurrentRow);
    connect(q, &SharedQuery::currentRowChanged, goodsGrid, &ResultGrid::setCurrentSourceRow);
    auto *listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(goodsGrid);

    gridMenu = new QMenu(this);
    gridMenu->setObjectName(QStringLiteral("gridMenu"));
    changeAction = gridMenu->addAction(QStringLiteral("修改商品档案信息"));
    changeAction->setObjectName(QStringLiteral("changeAction"));
    deleteAction = gridMenu->addAction(QStringLiteral("删除商品档案"));
    deleteAction->setObjectName(QStringLiteral("deleteAction"));
    excelAction = gridMenu->addAction(QStringLiteral("导出到EXCEL"));
    excelAction->setObjectName(QStringLiteral("excelAction"));
    goodsGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(goodsGrid->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { gridMenu->popup(goodsGrid->view()->viewport()->mapToGlobal(at)); });

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(nav);
    layout->addWidget(listBox, 1);
    resize(820, 560);

    connect(searchEdit, &QLineEdit::textChanged, this, &GoodsCatalogueWindow::searchGoods);
    connect(addButton, &QPushButton::clicked, this, &GoodsCatalogueWindow::addGoods);
    connect(changeButton, &QPushButton::clicked, this, &GoodsCatalogueWindow::changeGoods);
    connect(deleteButton, &QPushButton::clicked, this, &GoodsCatalogueWindow::deleteChosenGoods);
    connect(deleteAllButton, &QPushButton::clicked, this, &GoodsCatalogueWindow::deleteAllGoods);
    connect(importButton, &QPushButton::clicked, this, &GoodsCatalogueWindow::importGoods);
    connect(excelButton, &QPushButton::clicked, this, &GoodsCatalogueWindow::exportToExcel);
    connect(exitButton, &QPushButton::clicked, this, &GoodsCatalogueWindow::closeWindow);
    // The menu's change action and a double-click on a row both click changeButton. So they pass
    // through the same administrator and selection checks in changeGoods.
    connect(changeAction, &QAction::triggered, changeButton, &QPushButton::click);
    connect(deleteAction, &QAction::triggered, this, &GoodsCatalogueWindow::deleteChosenGoods);
    connect(excelAction, &QAction::triggered, this, &GoodsCatalogueWindow::exportToExcel);
    connect(goodsGrid, &ResultGrid::rowDoubleClicked, changeButton, &QPushButton::click);
}

void GoodsCatalogueWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    resetSearch();
}

void GoodsCatalogueWindow::showError(const QString &text) { Msg::box(this, QStringLiteral("错误"), text, Msg::Icon::Error); }

void GoodsCatalogueWindow::resetSearch()
{
    // Every showing lists all goods, also when the search box was empty already.
    {
        // The blocker stops clear() from running the search through textChanged. The explicit call
        // below runs it exactly once.
        const QSignalBlocker block(searchEdit);
        searchEdit->clear();
    }
    searchGoods();
    searchEdit->setFocus();
}

void GoodsCatalogueWindow::searchGoods()
{
    SharedQuery *q = Goods::catalogue();
    try {
        // Runs on every keystroke with the text as typed. Goods::search trims it, so text made
        // only of blanks lists every item.
        Goods::search(q, searchEdit->text());
    } catch (const DbError &e) {
        q->close();
        showError(e.text);
    }
}

void GoodsCatalogueWindow::addGoods() { m_add->exec(); }

void GoodsCatalogueWindow::changeGoods()
{
    // Permission is checked before the selection, so a non-administrator is refused even with no
    // row chosen.
    if (!isAdministrator()) {
        Msg::box(this, QStringLiteral("提示"),
                 QStringLiteral("只有系统管理员有修改的权限！请用系统管理员身份登陆后进行操作！"), Msg::Icon::Error);
        return;
    }
    SharedQuery *q = Goods::catalogue();
    if (q->currentRow() < 0) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("请先选择要修改的商品档案！"), Msg::Icon::Error);
        return;
    }
    // The change window gets the whole current record, its rowid included, and runs modally.
    m_change->fill(q->record(q->currentRow()));
    m_change->exec();
}

void GoodsCatalogueWindow::deleteChosenGoods()
{
    SharedQuery *q = Goods::catalogue();
    // Only an administrator is stopped for a missing selection. Anyone else reaches mayDeleteStock
    // first, and a false result deletes nothing.
    if (isAdministrator() && q->currentRow() < 0) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("请先选择要删除的商品档案！"), Msg::Icon::Error);
        return;
    }
    if (!mayDeleteStock(this, QStringLiteral("只有系统管理员有删除的权限！请用系统管理员身份登陆后进行操作！"),
                   QStringLiteral("确实要删除该商品档案？该操作不可恢复！")))
        return;
    const int row = q->currentRow();
    QString error;
    // The delete uses the current row's rowid, so only that row goes, even when another row has
    // the same name, unit and spec. A failed delete returns before the list is touched.
    if (!Goods::deleteRow(q->field(QStringLiteral("rowid"), row).toLongLong(), &error)) {
        showError(error);
        return;
    }
    try {
        // The row after the deleted one (or the new last row) becomes current.
        q->reopen();
        // Example: rows 0 to 4 with row 4 current; after the delete, qMin(4, 3) selects row 3. An
        // emptied list sets no current row.
        if (q->rowCount() > 0)
            q->setCurrentRow(qMin(row, q->rowCount() - 1));
    } catch (const DbError &e) {
        // The row is already deleted, so a reload error is shown and the success message still
        // follows.
        showError(e.text);
    }
    Msg::box(this, QStringLiteral("提示"), QStringLiteral("商品档案删除成功！"), Msg::Icon::Information);
}

void GoodsCatalogueWindow::deleteAllGoods()
{
    if (!mayDeleteStock(this, QStringLiteral("只有系统管理员有删除全部商品档案的权限！请用系统管理员身份登陆后进行操作！"),
                   QStringLiteral("确实要删除全部商品档案？该操作不可恢复！")))
        return;
    QString error;
    if (!Goods::deleteAll(&error)) {
        showError(error);
        return;
    }
    // The delete has succeeded by now, so a failed reload is shown and the success message still
    // follows.
    if (!Goods::refreshCatalogue(&error))
        showError(error);
    Msg::box(this, QStringLiteral("提示"), QStringLiteral("全部商品档案删除成功！"), Msg::Icon::Information);
}

void GoodsCatalogueWindow::importGoods() { m_import->exec(); }

void GoodsCatalogueWindow::exportToExcel() { ExportGridToFile(this, goodsGrid, QStringLiteral("商品档案")); }

// close() hides the dialog; the next showing resets the search through showEvent.
void GoodsCatalogueWindow::closeWindow() { close(); }
