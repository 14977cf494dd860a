#include "members/cardtypeswindow.h"

#include "data/shopdatabase.h"
#include "platform/navigator.h"
#include "platform/formkeys.h"
#include "members/cardtypeeditwindow.h"
#include "platform/formwidgets.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The card-type list as the grid shows it: titles, numbers without
// trailing zeros, the two rights hidden.
class TypeListView : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole) {
            const QString name = QIdentityProxyModel::headerData(section, o, role).toString();
            if (name == QStringLiteral("卡类别")) return QStringLiteral("会员类型");
            if (name == QStringLiteral("允许返现金")) return QStringLiteral("允许返还现金");
            if (name == QStringLiteral("自动变卡下限")) return QStringLiteral("积分下限");
            if (name == QStringLiteral("自动变卡上限")) return QStringLiteral("积分上限");
            return name;
        }
        return QIdentityProxyModel::headerData(section, o, role);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const QVariant v = QIdentityProxyModel::data(index, role);
        if (role == Qt::DisplayRole && index.column() > 0 && !v.isNull())
            return Text::number(v.toDouble());
        return v;
    }
};

}  // namespace

CardTypesWindow::CardTypesWindow(CardTypeEditWindow *editWindow, QWidget *parent)
    : QDialog(parent), m_edit(editWindow), m_keys(new FormKeys(this))
{
    setObjectName(QStringLiteral("leibie"));
    setWindowTitle(QStringLiteral("会员类型设置"));
    fields.build(this, false);
    BitBtn4 = Form::button(this, QStringLiteral("BitBtn4"), QStringLiteral("保存"));
    BitBtn5 = Form::button(this, QStringLiteral("BitBtn5"), QStringLiteral("退出"));
    BitBtn2 = Form::button(this, QStringLiteral("BitBtn2"), QStringLiteral("修改会员类型"));
    BitBtn3 = Form::button(this, QStringLiteral("BitBtn3"), QStringLiteral("删除会员类型"));

    auto *listGroup = new QGroupBox(QStringLiteral("会员类型列表"), this);
    DBGridEh1 = new QTableView(listGroup);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    DBGridEh1->setModel(new TypeListView(DBGridEh1));
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("修改会员类型"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = PopupMenu1->addAction(QStringLiteral("删除会员类型"));
    N2->setObjectName(QStringLiteral("N2"));
    auto *listLayout = new QVBoxLayout(listGroup);
    listLayout->addWidget(DBGridEh1);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BitBtn4, BitBtn5, BitBtn2, BitBtn3})
        buttons->addWidget(b);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(fields.group);
    outer->addLayout(buttons);
    outer->addWidget(listGroup, 1);
    resize(560, 560);

    fields.linkKeys(m_keys, BitBtn4, true);
    m_keys->onLeave(fields.Edit1, [this] { Edit1Exit(); });
    connect(BitBtn4, &QPushButton::clicked, this, &CardTypesWindow::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &CardTypesWindow::BitBtn5Click);
    connect(BitBtn2, &QPushButton::clicked, this, &CardTypesWindow::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &CardTypesWindow::BitBtn3Click);
    connect(N1, &QAction::triggered, BitBtn2, &QPushButton::click);
    connect(N2, &QAction::triggered, BitBtn3, &QPushButton::click);
    connect(fields.SpeedButton1, &QToolButton::clicked, this, &CardTypesWindow::SpeedButton1Click);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(p)); });
}

void CardTypesWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void CardTypesWindow::resetFields()
{
    fields.Edit1->clear();
    fields.Edit2->clear();
    fields.Edit4->clear();
    fields.Edit3->setText(QStringLiteral("1"));
    fields.CheckBox1->setChecked(true);
    fields.CheckBox2->setChecked(true);
}

void CardTypesWindow::reloadList()
{
    try {
        SharedQuery *q = CardTypes::reloadList();
        auto *view = static_cast<QIdentityProxyModel *>(DBGridEh1->model());
        if (view->sourceModel() != q) {
            view->setSourceModel(q);
            for (const char *hidden : {"允许兑换礼品", "允许返现金"})
                DBGridEh1->setColumnHidden(q->record().indexOf(QString::fromUtf8(hidden)), true);
            connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, q,
                    [q](const QModelIndex &current) { q->setCurrentRow(current.row()); });
            connect(q, &SharedQuery::reopened, this, &CardTypesWindow::showCurrentRow);
        }
        showCurrentRow();
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
}

void CardTypesWindow::showCurrentRow()
{
    auto *view = static_cast<QIdentityProxyModel *>(DBGridEh1->model());
    auto *q = qobject_cast<SharedQuery *>(view->sourceModel());
    if (q && q->currentRow() >= 0)
        DBGridEh1->selectRow(q->currentRow());
}

void CardTypesWindow::FormShow()
{
    resetFields();
    reloadList();
    fields.Edit1->setFocus();
    fields.applyUpgradingSwitch(this);
}

void CardTypesWindow::Edit1Exit()
{
    const QString name = Text::trim(fields.Edit1->text());
    fields.Edit1->setText(name);
    try {
        if (!CardTypes::nameExists(name))
            return;
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        return;
    }
    Msg::box(this, QStringLiteral("提示"), QStringLiteral("该会员类型名称已经存在！请重新设定一个新的会员类型名称！"),
             Msg::Icon::Error);
    fields.Edit1->clear();
    fields.Edit1->setFocus();
}

void CardTypesWindow::BitBtn4Click()
{
    CardTypes::Input in = fields.input();
    for (QString *t : {&in.name, &in.ratio, &in.lower, &in.upper})
        *t = Text::trim(*t);
    if (!fields.checkAndSave(this, in, true))
        return;
    resetFields();
    reloadList();
    fields.Edit1->setFocus();
}

void CardTypesWindow::BitBtn2Click()
{
    SharedQuery *q = shopDb->cardTypes();
    if (q->currentRow() < 0)
        return;
    m_edit->load(q->record(q->currentRow()));
    m_edit->exec();
}

void CardTypesWindow::BitBtn3Click()
{
    SharedQuery *q = shopDb->cardTypes();
    if (q->currentRow() < 0)
        return;
    const QString name = q->text(QStringLiteral("卡类别"));
    if (!Msg::confirm(this, QStringLiteral("删除提示"), QStringLiteral("确实删除当前会员类型？该操作不可恢复！")))
        return;
    QString error;
    if (!CardTypes::remove(name, &error)) {
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
        return;
    }
    reloadList();
    Msg::box(this, QStringLiteral("提示"), QStringLiteral("删除当前会员类型成功！"), Msg::Icon::Information);
}

void CardTypesWindow::SpeedButton1Click()
{
    if (Navigator::current())
        Navigator::current()->click(QStringLiteral("N48"));
    reject();
}

void CardTypesWindow::BitBtn5Click() { reject(); }
