#include "app/changepasswordwindow.h"

#include "data/shopdatabase.h"
#include "app/loginwindow.h"
#include "app/operators.h"
#include "platform/formwidgets.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ChangePasswordWindow::ChangePasswordWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("xiugaimima"));
    setWindowTitle(QStringLiteral("修改操作人员登录密码"));

    auto *group = new QGroupBox(QStringLiteral("登录密码修改"), this);
    Edit1 = Form::edit(group, QStringLiteral("Edit1"));
    Edit1->setEnabled(false);
    Edit2 = Form::edit(group, QStringLiteral("Edit2"));
    Edit3 = Form::edit(group, QStringLiteral("Edit3"));
    Edit4 = Form::edit(group, QStringLiteral("Edit4"));
    for (QLineEdit *e : {Edit2, Edit3, Edit4})
        e->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("操作员编号"), Edit1);
    form->addRow(QStringLiteral("旧密码"), Edit2);
    form->addRow(QStringLiteral("新密码"), Edit3);
    form->addRow(QStringLiteral("确认新密码"), Edit4);

    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("确认"));
    BitBtn2 = Form::button(this, QStringLiteral("BitBtn2"), QStringLiteral("退出"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(group);
    outer->addLayout(Form::centredRow({BitBtn1, BitBtn2}));

    connect(Edit2, &QLineEdit::returnPressed, Edit3, [this] { Edit3->setFocus(); });
    connect(Edit3, &QLineEdit::returnPressed, Edit4, [this] { Edit4->setFocus(); });
    connect(Edit4, &QLineEdit::returnPressed, BitBtn1, [this] { BitBtn1->setFocus(); });
    connect(BitBtn1, &QPushButton::clicked, this, &ChangePasswordWindow::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &ChangePasswordWindow::BitBtn2Click);
}

void ChangePasswordWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void ChangePasswordWindow::FormShow()
{
    Edit1->setText(currentOperator());
    Edit2->setFocus();
    for (QLineEdit *e : {Edit2, Edit3, Edit4})
        e->clear();
}

void ChangePasswordWindow::BitBtn1Click()
{
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->setText(Text::trim(e->text()));
    const QString code = Edit1->text();
    bool oldMatches = false;
    try {
        oldMatches = Operators::oldPasswordMatches(code, Edit2->text());
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        return;
    }
    if (!oldMatches) {
        Msg::box(this, QStringLiteral("错误"), QStringLiteral("旧密码不正确！"), Msg::Icon::Error);
        Edit2->setFocus();
        return;
    }
    if (Edit3->text() != Edit4->text()) {
        Msg::box(this, QStringLiteral("错误"), QStringLiteral("两次密码不一致！"), Msg::Icon::Error);
        Edit3->setFocus();
        return;
    }
    QString error;
    if (!Operators::setPassword(code, Edit4->text(), &error)) {
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
        return;
    }
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("登录密码修改成功！下次登录请使用新密码！"));
    accept();
}

void ChangePasswordWindow::BitBtn2Click() { reject(); }
