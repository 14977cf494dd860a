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

GoodsCatalogueWindow::GoodsCatalogueWindow(NewGoodsWindow *addWindow, EditGoodsWindow *changeWindow, GoodsImportWindow *importWindow,
                             QWidget *parent)
    : QDialog(parent), m_add(addWindow), m_change(changeWindow), m_import(importWindow)
{
    setObjectName(QStringLiteral("peijiankucun"));
    setWindowTitle(QStringLiteral("商品档案管理"));

    auto *nav = new QGroupBox(QStringLiteral("操作导航"), this);
    auto *searchBox = new QGroupBox(QStringLiteral("快速检索"), nav);
    Edit3 = Form::edit(searchBox, QStringLiteral("Edit3"));
    auto *searchLayout = new QVBoxLayout(searchBox);
    searchLayout->addWidget(new QLabel(QStringLiteral("输入部分商品名称、拼音、\n单位或商品规格快速查找"), searchBox));
    searchLayout->addWidget(Edit3);

    auto *commands = new QGroupBox(QStringLiteral("商品档案操作"), nav);
    BitBtn4 = Form::button(commands, QStringLiteral("BitBtn4"), QStringLiteral("增加新商品档案"));
    BitBtn8 = Form::button(commands, QStringLiteral("BitBtn8"), QStringLiteral("修改商品档案信息"));
    BitBtn1 = Form::button(commands, QStringLiteral("BitBtn1"), QStringLiteral("删除选中的商品档案"));
    BitBtn6 = Form::button(commands, QStringLiteral("BitBtn6"), QStringLiteral("删除全部商品档案"));
    BitBtn5 = Form::button(commands, QStringLiteral("BitBtn5"), QStringLiteral("从EXCEL表格导入"));
    BitBtn3 = Form::button(commands, QStringLiteral("BitBtn3"), QStringLiteral("导出到EXCEL表格"));
    auto *commandLayout = new QVBoxLayout(commands);
    for (QPushButton *b : {BitBtn4, BitBtn8, BitBtn1, BitBtn6, BitBtn5, BitBtn3})
        commandLayout->addWidget(b);
    BitBtn2 = Form::button(nav, QStringLiteral("BitBtn2"), QStringLiteral("退出"));
    auto *navLayout = new QVBoxLayout(nav);
    navLayout->addWidget(searchBox);
    navLayout->addWidget(commands);
    navLayout->addStretch();
    navLayout->addWidget(BitBtn2);

    auto *listBox = new QGroupBox(QStringLiteral("商品档案列表"), this);
    DBGridEh1 = new ResultGrid(listBox);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setToolTip(QStringLiteral("双击表格修改商品信息！"));
    DBGridEh1->setColumns(Goods::gridColumns());
    SharedQuery *q = Goods::catalogue();
    DBGridEh1->setSourceModel(q);
    connect(DBGridEh1, &ResultGrid::currentSourceRowChanged, q, &SharedQuery::setCurrentRow);
    connect(q, &SharedQuery::currentRowChanged, DBGridEh1, &ResultGrid::setCurrentSourceRow);
    auto *listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(DBGridEh1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N3 = PopupMenu1->addAction(QStringLiteral("修改商品档案信息"));
    N3->setObjectName(QStringLiteral("N3"));
    N2 = PopupMenu1->addAction(QStringLiteral("删除商品档案"));
    N2->setObjectName(QStringLiteral("N2"));
    EXCEL1 = PopupMenu1->addAction(QStringLiteral("导出到EXCEL"));
    EXCEL1->setObjectName(QStringLiteral("EXCEL1"));
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(DBGridEh1->view()->viewport()->mapToGlobal(at)); });

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(nav);
    layout->addWidget(listBox, 1);
    resize(820, 560);

    connect(Edit3, &QLineEdit::textChanged, this, &GoodsCatalogueWindow::Edit3Change);
    connect(BitBtn4, &QPushButton::clicked, this, &GoodsCatalogueWindow::BitBtn4Click);
    connect(BitBtn8, &QPushButton::clicked, this, &GoodsCatalogueWindow::BitBtn8Click);
    connect(BitBtn1, &QPushButton::clicked, this, &GoodsCatalogueWindow::BitBtn1Click);
    connect(BitBtn6, &QPushButton::clicked, this, &GoodsCatalogueWindow::BitBtn6Click);
    connect(BitBtn5, &QPushButton::clicked, this, &GoodsCatalogueWindow::BitBtn5Click);
    connect(BitBtn3, &QPushButton::clicked, this, &GoodsCatalogueWindow::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &GoodsCatalogueWindow::BitBtn2Click);
    connect(N3, &QAction::triggered, BitBtn8, &QPushButton::click);
    connect(N2, &QAction::triggered, this, &GoodsCatalogueWindow::BitBtn1Click);
    connect(EXCEL1, &QAction::triggered, this, &GoodsCatalogueWindow::BitBtn3Click);
    connect(DBGridEh1, &ResultGrid::rowDoubleClicked, BitBtn8, &QPushButton::click);
}

void GoodsCatalogueWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void GoodsCatalogueWindow::showError(const QString &text) { Msg::box(this, QStringLiteral("错误"), text, Msg::Icon::Error); }

void GoodsCatalogueWindow::FormShow()
{
    // Every showing lists all goods, also when the search box was empty already.
    {
        const QSignalBlocker block(Edit3);
        Edit3->clear();
    }
    Edit3Change();
    Edit3->setFocus();
}

void GoodsCatalogueWindow::Edit3Change()
{
    SharedQuery *q = Goods::catalogue();
    try {
        Goods::search(q, Edit3->text());
    } catch (const DbError &e) {
        q->close();
        showError(e.text);
    }
}

void GoodsCatalogueWindow::BitBtn4Click() { m_add->exec(); }

void GoodsCatalogueWindow::BitBtn8Click()
{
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
    m_change->fill(q->record(q->currentRow()));
    m_change->exec();
}

void GoodsCatalogueWindow::BitBtn1Click()
{
    SharedQuery *q = Goods::catalogue();
    if (isAdministrator() && q->currentRow() < 0) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("请先选择要删除的商品档案！"), Msg::Icon::Error);
        return;
    }
    if (!mayDeleteStock(this, QStringLiteral("只有系统管理员有删除的权限！请用系统管理员身份登陆后进行操作！"),
                   QStringLiteral("确实要删除该商品档案？该操作不可恢复！")))
        return;
    const int row = q->currentRow();
    QString error;
    if (!Goods::deleteRow(q->field(QStringLiteral("rowid"), row).toLongLong(), &error)) {
        showError(error);
        return;
    }
    try {
        // The row after the deleted one (or the new last row) becomes current.
        q->reopen();
        if (q->rowCount() > 0)
            q->setCurrentRow(qMin(row, q->rowCount() - 1));
    } catch (const DbError &e) {
        showError(e.text);
    }
    Msg::box(this, QStringLiteral("提示"), QStringLiteral("商品档案删除成功！"), Msg::Icon::Information);
}

void GoodsCatalogueWindow::BitBtn6Click()
{
    if (!mayDeleteStock(this, QStringLiteral("只有系统管理员有删除全部商品档案的权限！请用系统管理员身份登陆后进行操作！"),
                   QStringLiteral("确实要删除全部商品档案？该操作不可恢复！")))
        return;
    QString error;
    if (!Goods::deleteAll(&error)) {
        showError(error);
        return;
    }
    if (!Goods::refreshCatalogue(&error))
        showError(error);
    Msg::box(this, QStringLiteral("提示"), QStringLiteral("全部商品档案删除成功！"), Msg::Icon::Information);
}

void GoodsCatalogueWindow::BitBtn5Click() { m_import->exec(); }

void GoodsCatalogueWindow::BitBtn3Click() { ExportGridToFile(this, DBGridEh1, QStringLiteral("商品档案")); }

void GoodsCatalogueWindow::BitBtn2Click() { close(); }
