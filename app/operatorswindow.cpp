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

OperatorsWindow::OperatorsWindow(NewOperatorWindow *addWindow, EditOperatorWindow *changeWindow,
                               QWidget *parent)
    : QDialog(parent), m_add(addWindow), m_change(changeWindow)
{
    setObjectName(QStringLiteral("caozuorenyuan"));
    setWindowTitle(QStringLiteral("操作人员及权限设置"));

    DBGridEh1 = new ResultGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    GridColumn code{QStringLiteral("操作员"), QStringLiteral("操作人员编号")};
    code.kind = GridColumn::Kind::Text;
    GridColumn name{QStringLiteral("姓名"), QStringLiteral("操作人员姓名")};
    DBGridEh1->setColumns({code, name});
    DBGridEh1->setMinimumWidth(240);
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);

    QGroupBox *rights = Operators::buildRightsGroup(this, QStringLiteral("RzCheckBox"), RzCheckBoxes);
    for (QCheckBox *b : std::as_const(RzCheckBoxes)) {
        b->installEventFilter(this);  // read-only: clicks do not change them
        b->setFocusPolicy(Qt::NoFocus);
    }

    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("新增"));
    BitBtn2 = Form::button(this, QStringLiteral("BitBtn2"), QStringLiteral("修改"));
    BitBtn3 = Form::button(this, QStringLiteral("BitBtn3"), QStringLiteral("删除"));
    BitBtn4 = Form::button(this, QStringLiteral("BitBtn4"), QStringLiteral("退出"));
    Label1 = new QLabel(QStringLiteral("<a href=\"#\">操作人员密码忘记了怎么办？</a>"), this);
    Label1->setObjectName(QStringLiteral("Label1"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("修改操作人员"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = PopupMenu1->addAction(QStringLiteral("删除操作人员"));
    N2->setObjectName(QStringLiteral("N2"));

    auto *top = new QHBoxLayout;
    top->addWidget(DBGridEh1);
    top->addWidget(rights, 1);
    auto *buttons = Form::centredRow({BitBtn1, BitBtn2, BitBtn3, BitBtn4});
    buttons->addWidget(Label1);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top, 1);
    outer->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &OperatorsWindow::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &OperatorsWindow::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &OperatorsWindow::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &OperatorsWindow::BitBtn4Click);
    connect(N1, &QAction::triggered, BitBtn2, &QPushButton::click);
    connect(N2, &QAction::triggered, BitBtn3, &QPushButton::click);
    connect(Label1, &QLabel::linkActivated, this, &OperatorsWindow::Label1Click);
    connect(DBGridEh1->view(), &QTableView::clicked, this, &OperatorsWindow::DBGridEh1CellClick);
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        PopupMenu1->popup(DBGridEh1->view()->viewport()->mapToGlobal(p));
    });
    connect(m_add, &NewOperatorWindow::saved, this, &OperatorsWindow::LoadOperators);
    connect(m_change, &EditOperatorWindow::saved, this, &OperatorsWindow::LoadOperators);
}

bool OperatorsWindow::eventFilter(QObject *o, QEvent *e)
{
    const bool click = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease
                       || e->type() == QEvent::MouseButtonDblClick;
    if (click && RzCheckBoxes.contains(qobject_cast<QCheckBox *>(o)))
        return true;
    return QDialog::eventFilter(o, e);
}

void OperatorsWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void OperatorsWindow::FormShow() { LoadOperators(); }

void OperatorsWindow::LoadOperators()
{
    try {
        SharedQuery *q = Operators::reloadList();
        if (DBGridEh1->model()->sourceModel() != q) {
            DBGridEh1->setSourceModel(q);
            connect(DBGridEh1, &ResultGrid::currentSourceRowChanged, q, &SharedQuery::setCurrentRow);
            // The boxes follow the selection however it moves (keys too).
            connect(DBGridEh1, &ResultGrid::currentSourceRowChanged, this, &OperatorsWindow::ShowOperatorRights);
        }
        // The first row is the first one shown in the grid's own order.
        DBGridEh1->setCurrentRow(DBGridEh1->rowCount() > 0 ? 0 : -1);
        q->setCurrentRow(DBGridEh1->currentSourceRow());
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
    ShowOperatorRights();
}

QString OperatorsWindow::currentCode() const
{
    SharedQuery *q = shopDb->operatorList();
    return q->currentRow() < 0 ? QString() : Text::trim(q->text(QStringLiteral("操作员")));
}

void OperatorsWindow::ShowOperatorRights()
{
    const QString code = currentCode();
    QList<bool> flags;
    if (!code.isEmpty()) {
        try {
            flags = Operators::flags(code);
        } catch (const DbError &e) {
            Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        }
    }
    Operators::setChecked(RzCheckBoxes, flags);
}

void OperatorsWindow::DBGridEh1CellClick() { ShowOperatorRights(); }

void OperatorsWindow::BitBtn1Click() { m_add->exec(); }

void OperatorsWindow::BitBtn2Click()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    m_change->OriginalOperator = code;
    m_change->exec();
}

void OperatorsWindow::BitBtn3Click()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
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
    if (!Operators::remove(code, &error))
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
    else
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("删除操作人员成功！"), Msg::Icon::Information);
    LoadOperators();
}

void OperatorsWindow::BitBtn4Click() { reject(); }

void OperatorsWindow::Label1Click()
{
    Msg::box(this, QStringLiteral("提示"),
             QStringLiteral("如果系统管理员密码忘记，请联系软件开发公司找回密码。如果普通操作人员密码忘记，请用系统管理员登录，"
                            "修改忘记密码的操作人员，直接在修改的时候填写要修改的新密码保存修改即可。"),
             Msg::Icon::Information);
}
