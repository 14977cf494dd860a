#include "app/lockwindow.h"

#include "data/shopdatabase.h"
#include "app/loginwindow.h"
#include "app/operators.h"
#include "platform/formwidgets.h"
#include "platform/msgbox.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LockWindow::LockWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("guaqi"));
    setWindowTitle(QStringLiteral("暂时离开"));
    setWindowModality(Qt::ApplicationModal);

    GroupBox1 = new QGroupBox(QStringLiteral("暂时离开"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label1 = new QLabel(QStringLiteral("密  码"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = Form::edit(GroupBox1, QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    BitBtn1 = Form::button(GroupBox1, QStringLiteral("BitBtn1"), QStringLiteral("离开"));
    BitBtn2 = Form::button(GroupBox1, QStringLiteral("BitBtn2"), QStringLiteral("取消"));
    BitBtn3 = Form::button(GroupBox1, QStringLiteral("BitBtn3"), QStringLiteral("继续使用"));

    auto *passwordRow = new QHBoxLayout;
    passwordRow->addWidget(Label1);
    passwordRow->addWidget(Edit1, 1);
    auto *inner = new QVBoxLayout(GroupBox1);
    inner->addLayout(passwordRow);
    inner->addLayout(Form::centredRow({BitBtn1, BitBtn2, BitBtn3}));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(GroupBox1);
    setMinimumWidth(320);

    connect(BitBtn1, &QPushButton::clicked, this, &LockWindow::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &LockWindow::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &LockWindow::BitBtn3Click);
}

void LockWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void LockWindow::FormShow()
{
    if (m_locked)
        return;
    Edit1->clear();
    for (QWidget *w : std::initializer_list<QWidget *>{BitBtn3, Label1, Edit1})
        w->hide();
}

void LockWindow::BitBtn1Click()
{
    m_locked = true;
    BitBtn3->show();
    Label1->show();
    Edit1->show();
    GroupBox1->setTitle(QStringLiteral("继续使用系统"));
    setWindowTitle(QStringLiteral("继续使用系统"));
    BitBtn2->hide();
    BitBtn1->hide();
    Edit1->clear();
    Edit1->setFocus();
}

void LockWindow::BitBtn2Click() { QDialog::reject(); }

void LockWindow::BitBtn3Click()
{
    bool opens = false;
    try {
        opens = Operators::unlocks(currentOperator(), Edit1->text());
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        return;
    }
    if (!opens) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("对不起，密码错误！注意：密码就是您的登陆本软件的密码！"),
                 Msg::Icon::Error);
        return;
    }
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("系统可以继续使用！"));
    accept();
}

void LockWindow::reject()
{
    if (!m_locked)
        QDialog::reject();
}

namespace Lock {
void run(QWidget *parent)
{
    LockWindow w(parent);
    w.exec();
}
}  // namespace Lock
