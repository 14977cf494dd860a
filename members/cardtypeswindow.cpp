/*
 * A dialog that lists the card types, adds new ones through the shared CardTypeFields group,
 * changes the chosen one through CardTypeEditWindow and deletes it. The grid shows the shared
 * cardTypes query through TypeListView. The row picked in the grid is copied into the query's
 * current row, and editType and deleteType read that row. Each showing empties the fields, reloads
 * the list and applies the upgrade switch to the bounds.
 */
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

    // Only horizontal display titles are renamed, and only for four database column names; every
    // other title passes through unchanged.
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

    // Every column after the first (the type name) is shown through Text::number. A null cell
    // stays null, so it shows blank instead of 0.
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
    setObjectName(QStringLiteral("cardTypesWindow"));
    setWindowTitle(QStringLiteral("会员类型设置"));
    fields.build(this, false);
    saveButton = Form::button(this, QStringLiteral("saveButton"), QStringLiteral("保存"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));
    editButton = Form::button(this, QStringLiteral("editButton"), QStringLiteral("修改会员类型"));
    deleteButton = Form::button(this, QStringLiteral("deleteButton"), QStringLiteral("删除会员类型"));

    auto *listGroup = new QGroupBox(QStringLiteral("会员类型列表"), this);
    typesGrid = new QTableView(listGroup);
    typesGrid->setObjectName(QStringLiteral("typesGrid"));
    // The grid is read-only and selects one whole row, because that row is the type the change and
    // delete buttons act on.
    typesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    typesGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    typesGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    typesGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The proxy has no source until reloadList() first succeeds.
    typesGrid->setModel(new TypeListView(typesGrid));
    typesGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    gridMenu = new QMenu(this);
    gridMenu->setObjectName(QStringLiteral("gridMenu"));
    editAction = gridMenu->addAction(QStringLiteral("修改会员类型"));
    editAction->setObjectName(QStringLiteral("editAction"));
    deleteAction = gridMenu->addAction(QStringLiteral("删除会员类型"));
    deleteAction->setObjectName(QStringLiteral("deleteAction"));
    auto *listLayout = new QVBoxLayout(listGroup);
    listLayout->addWidget(typesGrid);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {saveButton, exitButton, editButton, deleteButton})
        buttons->addWidget(b);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(fields.group);
    outer->addLayout(buttons);
    outer->addWidget(listGroup, 1);
    resize(560, 560);

    // The last argument sends Enter from the upper bound box on to save.
    fields.linkKeys(m_keys, saveButton, true);
    // After a save the empty name waits for the next type.
    m_keys->holdWhileEmpty(fields.nameEdit);
    // A duplicate name is refused as soon as the box is left, before a save is tried.
    m_keys->onLeave(fields.nameEdit, [this] { checkNewName(); });
    connect(saveButton, &QPushButton::clicked, this, &CardTypesWindow::save);
    connect(exitButton, &QPushButton::clicked, this, &CardTypesWindow::quit);
    connect(editButton, &QPushButton::clicked, this, &CardTypesWindow::editType);
    connect(deleteButton, &QPushButton::clicked, this, &CardTypesWindow::deleteType);
    // Both menu actions click the matching buttons, so the menu and the buttons run the same slot.
    connect(editAction, &QAction::triggered, editButton, &QPushButton::click);
    connect(deleteAction, &QAction::triggered, deleteButton, &QPushButton::click);
    // upgradeButton is created only in the list window, which builds its fields with editWindow
    // false.
    connect(fields.upgradeButton, &QToolButton::clicked, this, &CardTypesWindow::openUpgradeRules);
    connect(typesGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { gridMenu->popup(typesGrid->viewport()->mapToGlobal(p)); });
}

void CardTypesWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The reset runs after the base handling on every showing, not only the first.
    reset();
}

void CardTypesWindow::resetFields()
{
    fields.nameEdit->clear();
    fields.lowerEdit->clear();
    fields.upperEdit->clear();
    // A ratio of 1 and both rights on match the defaults of Input and check().
    fields.ratioEdit->setText(QStringLiteral("1"));
    fields.allowGiftBox->setChecked(true);
    fields.allowCashBox->setChecked(true);
}

void CardTypesWindow::reloadList()
{
    try {
        SharedQuery *q = CardTypes::reloadList();
        // The cast relies on the constructor having installed TypeListView as the grid's model.
        auto *view = static_cast<QIdentityProxyModel *>(typesGrid->model());
        // The wiring below runs once for each query object, so repeated reloads do not connect the
        // signals again.
        if (view->sourceModel() != q) {
            view->setSourceModel(q);
            // The rights columns stay in the model, so the edit window can read them from the
            // record; they are only hidden in the grid.
            for (const char *hidden : {"允许兑换礼品", "允许返现金"})
                typesGrid->setColumnHidden(q->record().indexOf(QString::fromUtf8(hidden)), true);
            // Moving the selection sets the shared query's current row, which editType and
            // deleteType read.
            connect(typesGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, q,
                    [q](const QModelIndex &current) { q->setCurrentRow(current.row()); });
            // After each reopen of the query, for example after the edit window saves, the grid
            // selects the query's current row again.
            connect(q, &SharedQuery::reopened, this, &CardTypesWindow::showCurrentRow);
        }
        showCurrentRow();
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
}

void CardTypesWindow::showCurrentRow()
{
    // Before the first successful reload the proxy has no SharedQuery and the cast yields null. A
    // negative row means no row is current; in both cases nothing is selected.
    auto *view = static_cast<QIdentityProxyModel *>(typesGrid->model());
    auto *q = qobject_cast<SharedQuery *>(view->sourceModel());
    if (q && q->currentRow() >= 0)
        typesGrid->selectRow(q->currentRow());
}

void CardTypesWindow::reset()
{
    // The fields are emptied before the focus moves to the name and before the switch enables or
    // disables the bounds.
    resetFields();
    reloadList();
    fields.nameEdit->setFocus();
    fields.applyUpgradingSwitch(this);
}

void CardTypesWindow::checkNewName()
{
    // The trimmed name is written back into the box before the look-up.
    const QString name = Text::trim(fields.nameEdit->text());
    fields.nameEdit->setText(name);
    try {
        if (!CardTypes::nameExists(name))
            return;
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        return;
    }
    Msg::box(this, QStringLiteral("提示"), QStringLiteral("该会员类型名称已经存在！请重新设定一个新的会员类型名称！"),
             Msg::Icon::Error);
    // A taken name is handled the same way as check()'s refusal with clearField: the box is
    // emptied and gets the focus.
    fields.nameEdit->clear();
    fields.nameEdit->setFocus();
}

void CardTypesWindow::save()
{
    CardTypes::Input in = fields.input();
    // check() trims the numbers only for its emptiness test, so all four texts are trimmed here
    // first.
    for (QString *t : {&in.name, &in.ratio, &in.lower, &in.upper})
        *t = Text::trim(*t);
    // true means adding. On a refusal, checkAndSave has already shown it and moved the focus, so
    // the typed values stay.
    if (!fields.checkAndSave(this, in, true))
        return;
    // After a save the fields are emptied and the list is reloaded, so the new type shows.
    resetFields();
    reloadList();
    fields.nameEdit->setFocus();
}

void CardTypesWindow::editType()
{
    SharedQuery *q = shopDb->cardTypes();
    // A negative current row means nothing is picked, and the button does nothing.
    if (q->currentRow() < 0)
        return;
    // The edit window is modal; its save reopens the shared query, and the reopened connection
    // then selects the row again.
    m_edit->load(q->record(q->currentRow()));
    m_edit->exec();
    // In the list, not on 修改: a stray Enter meant for the self-closing
    // success box must not open the change window again.
    typesGrid->setFocus();
}

void CardTypesWindow::deleteType()
{
    SharedQuery *q = shopDb->cardTypes();
    if (q->currentRow() < 0)
        return;
    // The name is read before the question is asked, from the row current at the click.
    const QString name = q->text(QStringLiteral("卡类别"));
    if (!Msg::confirm(this, QStringLiteral("删除提示"), QStringLiteral("确实删除当前会员类型？该操作不可恢复！")))
        return;
    QString error;
    // On a failure the list is left as it was and the database's text is shown.
    if (!CardTypes::remove(name, &error)) {
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
        return;
    }
    // The list is reloaded before the success box, so the deleted row is already gone behind it.
    reloadList();
    Msg::box(this, QStringLiteral("提示"), QStringLiteral("删除当前会员类型成功！"), Msg::Icon::Information);
}

void CardTypesWindow::openUpgradeRules()
{
    // With no navigator, nothing opens, but the window still closes.
    if (Navigator::current())
        Navigator::current()->click(QStringLiteral("pointsRulesItem"));
    reject();
}

void CardTypesWindow::quit() { reject(); }
