/*
 * Lets the logged-in operator replace the own log-in password. The operator code is filled in from
 * currentOperator() each time the window is shown, and it cannot be edited. The old password is
 * checked by Operators::oldPasswordMatches, and the new one, typed twice, is stored by
 * Operators::setPassword. Each refusal shows a box and leaves the window open, with focus on the
 * field to correct. Success shows a notice that closes by itself and accepts the dialog.
 */
#include "app/changepasswordwindow.h"

#include "data/shopdatabase.h"
#include "app/loginwindow.h"
#include "app/operators.h"
#include "platform/formkeys.h"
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
    setObjectName(QStringLiteral("changePasswordWindow"));
    setWindowTitle(QStringLiteral("修改操作人员登录密码"));

    auto *group = new QGroupBox(QStringLiteral("登录密码修改"), this);
    codeEdit = Form::edit(group, QStringLiteral("codeEdit"));
    codeEdit->setEnabled(false);
    oldPasswordEdit = Form::edit(group, QStringLiteral("oldPasswordEdit"));
    newPasswordEdit = Form::edit(group, QStringLiteral("newPasswordEdit"));
    repeatPasswordEdit = Form::edit(group, QStringLiteral("repeatPasswordEdit"));
    // All three password fields hide what is typed; the operator code stays readable.
    for (QLineEdit *e : {oldPasswordEdit, newPasswordEdit, repeatPasswordEdit})
        e->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("操作员编号"), codeEdit);
    form->addRow(QStringLiteral("旧密码"), oldPasswordEdit);
    form->addRow(QStringLiteral("新密码"), newPasswordEdit);
    form->addRow(QStringLiteral("确认新密码"), repeatPasswordEdit);

    confirmButton = Form::button(this, QStringLiteral("confirmButton"), QStringLiteral("确认"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(group);
    outer->addLayout(Form::centredRow({confirmButton, exitButton}));

    // Links each password field to the next one and the last to 确认, in the order the operator
    // fills them in.
    auto *keys = new FormKeys(this);
    keys->link(oldPasswordEdit, newPasswordEdit);
    keys->link(newPasswordEdit, repeatPasswordEdit);
    keys->link(repeatPasswordEdit, confirmButton);
    connect(confirmButton, &QPushButton::clicked, this, &ChangePasswordWindow::save);
    connect(exitButton, &QPushButton::clicked, this, &ChangePasswordWindow::closeWindow);
}

void ChangePasswordWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Runs on every showing, so a window opened again starts empty and names whoever is logged in
    // now.
    resetFields();
}

void ChangePasswordWindow::resetFields()
{
    codeEdit->setText(currentOperator());
    oldPasswordEdit->setFocus();
    for (QLineEdit *e : {oldPasswordEdit, newPasswordEdit, repeatPasswordEdit})
        e->clear();
}

void ChangePasswordWindow::save()
{
    // Writes the trimmed text back into each field, so spaces around a password are neither
    // checked nor stored.
    for (QLineEdit *e : {codeEdit, oldPasswordEdit, newPasswordEdit, repeatPasswordEdit})
        e->setText(Text::trim(e->text()));
    const QString code = codeEdit->text();
    bool oldMatches = false;
    // A database failure during the check is reported as it is and stops the save, rather than
    // being taken for a wrong password.
    try {
        oldMatches = Operators::oldPasswordMatches(code, oldPasswordEdit->text());
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        return;
    }
    if (!oldMatches) {
        Msg::box(this, QStringLiteral("错误"), QStringLiteral("旧密码不正确！"), Msg::Icon::Error);
        oldPasswordEdit->setFocus();
        return;
    }
    if (newPasswordEdit->text() != repeatPasswordEdit->text()) {
        Msg::box(this, QStringLiteral("错误"), QStringLiteral("两次密码不一致！"), Msg::Icon::Error);
        newPasswordEdit->setFocus();
        return;
    }
    QString error;
    // The repeat field holds the same text as the new one once the comparison above has passed.
    if (!Operators::setPassword(code, repeatPasswordEdit->text(), &error)) {
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
        return;
    }
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("登录密码修改成功！下次登录请使用新密码！"));
    accept();
}

void ChangePasswordWindow::closeWindow() { reject(); }
