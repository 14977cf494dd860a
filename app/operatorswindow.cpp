/*
 * A dialog that lists operators in a grid fed by the shared query from Operators::reloadList, and
 * shows the chosen operator's permission flags in check boxes that the user cannot change. Adding
 * and changing go through the two windows passed in, and each one's saved signal reloads the list.
 * Deleting is handled here and needs an administrator plus confirmation. The selected operator's
 * code is read from the current row of shopDb->operatorList(). loadOperators moves that current
 * row together with the grid's selection, so every action works on the row the grid shows as
 * selected.
 */
#include "app/operatorswindow.h"

#include "data/shopdatabase.h"
#include "app/loginwindow.h"
#include "app/operators.h"
#include "app/newoperatorwindow.h"
#include "app/editoperatorwindow.h"
#include "platform/formwidgets.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "platform/textutil.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The add and change windows are passed in, not created here; only their exec, originalOperator
// and saved signal are used.
OperatorsWindow::OperatorsWindow(NewOperatorWindow *addWindow, EditOperatorWindow *changeWindow,
                               QWidget *parent)
    : QDialog(parent), m_add(addWindow), m_change(changeWindow)
{
    setObjectName(QStringLiteral("operatorsWindow"));
    setWindowTitle(QStringLiteral("操作人员及权限设置"));

    operatorsGrid = new ResultGrid(this);
    operatorsGrid->setObjectName(QStringLiteral("operatorsGrid"));
    // Only the code column is marked Text; the name column keeps the grid's default kind.
    GridColumn code{QStringLiteral("操作员"), QStringLiteral("操作人员编号")};
    code.kind = GridColumn::Kind::Text;
    GridColumn name{QStringLiteral("姓名"), QStringLiteral("操作人员姓名")};
    operatorsGrid->setColumns({code, name});
    operatorsGrid->setMinimumWidth(240);
    // CustomContextMenu makes the view emit customContextMenuRequested, which the lambda below
    // turns into the popup menu.
    operatorsGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);

    // Fills rightBoxes with the group's check boxes; showOperatorRights later passes this list to
    // Operators::setChecked together with the operator's flags.
    QGroupBox *rights = Operators::buildRightsGroup(this, QStringLiteral("rightBox"), rightBoxes);
    for (QCheckBox *b : std::as_const(rightBoxes)) {
        b->installEventFilter(this);  // read-only: clicks do not change them
        // The event filter only swallows mouse events, so without NoFocus a box could take focus
        // and be toggled with the space bar.
        b->setFocusPolicy(Qt::NoFocus);
    }

    addButton = Form::button(this, QStringLiteral("addButton"), QStringLiteral("新增"));
    editButton = Form::button(this, QStringLiteral("editButton"), QStringLiteral("修改"));
    deleteButton = Form::button(this, QStringLiteral("deleteButton"), QStringLiteral("删除"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));
    forgottenPasswordLink = new QLabel(QStringLiteral("<a href=\"#\">操作人员密码忘记了怎么办？</a>"), this);
    forgottenPasswordLink->setObjectName(QStringLiteral("forgottenPasswordLink"));

    gridMenu = new QMenu(this);
    gridMenu->setObjectName(QStringLiteral("gridMenu"));
    editAction = gridMenu->addAction(QStringLiteral("修改操作人员"));
    editAction->setObjectName(QStringLiteral("editAction"));
    deleteAction = gridMenu->addAction(QStringLiteral("删除操作人员"));
    deleteAction->setObjectName(QStringLiteral("deleteAction"));

    auto *top = new QHBoxLayout;
    top->addWidget(operatorsGrid);
    top->addWidget(rights, 1);
    auto *buttons = Form::centredRow({addButton, editButton, deleteButton, exitButton});
    buttons->addWidget(forgottenPasswordLink);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top, 1);
    outer->addLayout(buttons);

    connect(addButton, &QPushButton::clicked, this, &OperatorsWindow::addOperator);
    connect(editButton, &QPushButton::clicked, this, &OperatorsWindow::editOperator);
    connect(deleteButton, &QPushButton::clicked, this, &OperatorsWindow::deleteOperator);
    connect(exitButton, &QPushButton::clicked, this, &OperatorsWindow::closeWindow);
    // The menu actions click the buttons, so menu and button share one path;
    // QAbstractButton::click does nothing on a disabled button.
    connect(editAction, &QAction::triggered, editButton, &QPushButton::click);
    connect(deleteAction, &QAction::triggered, deleteButton, &QPushButton::click);
    connect(forgottenPasswordLink, &QLabel::linkActivated, this, &OperatorsWindow::explainForgottenPassword);
    connect(operatorsGrid->view(), &QTableView::clicked, this, &OperatorsWindow::showClickedOperator);
    // For a scroll area the requested position is in viewport coordinates, so it is mapped from
    // the viewport, not from the view.
    connect(operatorsGrid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        gridMenu->popup(operatorsGrid->view()->viewport()->mapToGlobal(p));
    });
    // After either window saves, the list is reloaded so a new or renamed operator shows up, and
    // the selection returns to the first row.
    connect(m_add, &NewOperatorWindow::saved, this, &OperatorsWindow::loadOperators);
    connect(m_change, &EditOperatorWindow::saved, this, &OperatorsWindow::loadOperators);
}

bool OperatorsWindow::eventFilter(QObject *o, QEvent *e)
{
    const bool click = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease
                       || e->type() == QEvent::MouseButtonDblClick;
    // qobject_cast yields null for anything that is not a check box, so other watched objects fall
    // through; returning true drops the mouse event before the box can toggle.
    if (click && rightBoxes.contains(qobject_cast<QCheckBox *>(o)))
        return true;
    return QDialog::eventFilter(o, e);
}

void OperatorsWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Reloads on every show, not only the first, so changes made while the window was closed are
    // listed.
    resetForm();
}

void OperatorsWindow::resetForm() { loadOperators(); }

void OperatorsWindow::loadOperators()
{
    try {
        SharedQuery *q = Operators::reloadList();
        // The source model is set and connected only when the query object changes; reconnecting
        // on every reload would add duplicate connections, and each row move would then load the
        // rights several times.
        if (operatorsGrid->model()->sourceModel() != q) {
            operatorsGrid->setSourceModel(q);
            connect(operatorsGrid, &ResultGrid::currentSourceRowChanged, q, &SharedQuery::setCurrentRow);
            // The boxes follow the selection however it moves (keys too).
            connect(operatorsGrid, &ResultGrid::currentSourceRowChanged, this, &OperatorsWindow::showOperatorRights);
        }
        // The first row is the first one shown in the grid's own order.
        operatorsGrid->setCurrentRow(operatorsGrid->rowCount() > 0 ? 0 : -1);
        // Passes the source row to the query, which may differ from the grid row: in a sorted
        // grid, row 0 may be source row 3, and the query then goes to 3. It gets -1 when the grid
        // is empty.
        q->setCurrentRow(operatorsGrid->currentSourceRow());
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
    // Runs after a load error too, so the boxes show the current row's rights, or are cleared,
    // instead of keeping stale ticks.
    showOperatorRights();
}

QString OperatorsWindow::currentCode() const
{
    SharedQuery *q = shopDb->operatorList();
    // A negative current row, as on an empty list, gives an empty code, which the edit and delete
    // handlers treat as nothing chosen.
    return q->currentRow() < 0 ? QString() : Text::trim(q->text(QStringLiteral("操作员")));
}

void OperatorsWindow::showOperatorRights()
{
    const QString code = currentCode();
    QList<bool> flags;
    // With no code, or after a DbError, flags stays empty and that empty list is passed to
    // setChecked.
    if (!code.isEmpty()) {
        try {
            flags = Operators::flags(code);
        } catch (const DbError &e) {
            Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        }
    }
    Operators::setChecked(rightBoxes, flags);
}

void OperatorsWindow::showClickedOperator() { showOperatorRights(); }

// No reload here; the saved signal connected in the constructor does it.
void OperatorsWindow::addOperator() { m_add->exec(); }

void OperatorsWindow::editOperator()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    // Must be set before exec so the change window knows which operator it edits.
    m_change->originalOperator = code;
    m_change->exec();
    // In the list, not on 修改: a stray Enter meant for the self-closing
    // success box must not open the change window again.
    operatorsGrid->view()->setFocus();
}

void OperatorsWindow::deleteOperator()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    // The administrator check comes before the confirmation, so a user who is not an administrator
    // is never asked to confirm.
    if (!isAdministrator()) {
        Msg::box(this, QStringLiteral("提示"),
                 QStringLiteral("只有系统管理员有删除其他操作人员的权限！请用系统管理员重新登录进行删除其他操作人员！"),
                 Msg::Icon::Error);
        return;
    }
    const QString question = QStringLiteral("确实删除该操作人员？该操作不可恢复！请谨慎删除！");
    if (!Msg::confirmThreeTimes(this, QStringLiteral("删除操作人员"), question))
        return;
    QString error;
    // On failure, remove fills error with the text shown in the box.
    if (!Operators::remove(code, &error))
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
    else
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("删除操作人员成功！"), Msg::Icon::Information);
    // Reloads whether removal succeeded or not, so the grid matches the database and the selection
    // returns to the first row.
    loadOperators();
}

void OperatorsWindow::closeWindow() { reject(); }

void OperatorsWindow::explainForgottenPassword()
{
    Msg::box(this, QStringLiteral("提示"),
             QStringLiteral("如果系统管理员密码忘记，请联系软件开发公司找回密码。如果普通操作人员密码忘记，请用系统管理员登录，"
                            "修改忘记密码的操作人员，直接在修改的时候填写要修改的新密码保存修改即可。"),
             Msg::Icon::Information);
}
