/*
 * Builds the operator form that the add and change windows share, and runs the add window's save.
 * The base constructor lays out the four text fields, the permission group and the three buttons,
 * and wires Enter to step through the fields. save() trims the input, checks the code, refuses a
 * code already in the table, compares the two passwords and then writes through Operators::add.
 * Each show and each successful save empties the fields and boxes and puts focus back in the code
 * box.
 */
#include "app/newoperatorwindow.h"

#include "data/shopdatabase.h"
#include "platform/formkeys.h"
#include "platform/formwidgets.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

OperatorEditForm::OperatorEditForm(const QString &name, const QString &caption, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(caption);

    auto *basic = new QGroupBox(QStringLiteral("基本信息"), this);
    codeEdit = Form::edit(basic, QStringLiteral("codeEdit"));
    nameEdit = Form::edit(basic, QStringLiteral("nameEdit"));
    passwordEdit = Form::edit(basic, QStringLiteral("passwordEdit"));
    repeatPasswordEdit = Form::edit(basic, QStringLiteral("repeatPasswordEdit"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    repeatPasswordEdit->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout(basic);
    form->addRow(QStringLiteral("编号"), codeEdit);
    form->addRow(QStringLiteral("姓名"), nameEdit);
    form->addRow(QStringLiteral("密码"), passwordEdit);
    form->addRow(QStringLiteral("重复密码"), repeatPasswordEdit);

    // rightBoxes is filled in flag order, so box i stands for column i+1; Operators::checked and
    // setChecked match boxes to flags by position.
    QGroupBox *rights = Operators::buildRightsGroup(this, QStringLiteral("rightBox"), rightBoxes);
    selectAllButton = Form::button(this, QStringLiteral("selectAllButton"), QStringLiteral("全选"));
    saveButton = Form::button(this, QStringLiteral("saveButton"), QStringLiteral("保存"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(basic);
    outer->addWidget(rights, 1);
    outer->addLayout(Form::centredRow({selectAllButton, saveButton, exitButton}));

    // Enter moves from field to field and then to the save button (which it
    // does not press).
    auto *keys = new FormKeys(this);
    keys->link(codeEdit, nameEdit);
    keys->link(nameEdit, passwordEdit);
    keys->link(passwordEdit, repeatPasswordEdit);
    keys->link(repeatPasswordEdit, saveButton);
    // After a save the empty code box waits for the next operator's code.
    keys->holdWhileEmpty(codeEdit);
    connect(selectAllButton, &QPushButton::clicked, this, &OperatorEditForm::toggleAllRights);
    connect(exitButton, &QPushButton::clicked, this, &OperatorEditForm::closeWindow);
}

void OperatorEditForm::toggleAllRights()
{
    // The caption holds the state. While it shows 全选, a press checks every box and the caption
    // turns to 全清; the next press clears every box and 全选 returns.
    const bool all = selectAllButton->text() == QStringLiteral("全选");
    for (QCheckBox *b : std::as_const(rightBoxes))
        b->setChecked(all);
    selectAllButton->setText(all ? QStringLiteral("全清") : QStringLiteral("全选"));
}

void OperatorEditForm::closeWindow() { reject(); }

Operators::Input OperatorEditForm::trimmedInput()
{
    // The trimmed texts go back into the fields, so the later checks read exactly what will be
    // saved.
    for (QLineEdit *e : {codeEdit, nameEdit, passwordEdit, repeatPasswordEdit})
        e->setText(Text::trim(e->text()));
    Operators::Input in;
    in.code = codeEdit->text();
    in.name = Text::trim(nameEdit->text());
    in.password = passwordEdit->text();
    in.flags = Operators::checked(rightBoxes);
    return in;
}

bool OperatorEditForm::checkCode()
{
    if (!codeEdit->text().isEmpty())
        return true;
    Msg::box(this, QStringLiteral("提示"), QStringLiteral("必须输入操作人员编号！"), Msg::Icon::Error);
    codeEdit->setFocus();
    return false;
}

bool OperatorEditForm::checkPasswords()
{
    if (passwordEdit->text() == repeatPasswordEdit->text())
        return true;
    Msg::box(this, QStringLiteral("提示"), QStringLiteral("两次密码不一致！"), Msg::Icon::Error);
    passwordEdit->clear();
    repeatPasswordEdit->clear();
    passwordEdit->setFocus();
    return false;
}

NewOperatorWindow::NewOperatorWindow(QWidget *parent)
    : OperatorEditForm(QStringLiteral("newOperatorWindow"), QStringLiteral("新增操作人员"), parent)
{
    connect(saveButton, &QPushButton::clicked, this, &NewOperatorWindow::save);
}

void NewOperatorWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Emptied on every show, so a reopened window never carries the last entry.
    resetForm();
}

void NewOperatorWindow::resetForm() { clearInputs(); }

void NewOperatorWindow::clearInputs()
{
    for (QLineEdit *e : {codeEdit, nameEdit, passwordEdit, repeatPasswordEdit})
        e->clear();
    // An empty list checks nothing, because setChecked reads missing flags as false.
    Operators::setChecked(rightBoxes, {});
    codeEdit->setFocus();
}

void NewOperatorWindow::save()
{
    const Operators::Input in = trimmedInput();
    // The code is tested on the trimmed text, before any database call.
    if (!checkCode())
        return;
    try {
        // A taken code empties only the code box; name, passwords and rights stay for a retry with
        // another code.
        if (Operators::exists(in.code)) {
            Msg::box(this, QStringLiteral("提示"), QStringLiteral("此操作人员编号已经存在！"), Msg::Icon::Error);
            codeEdit->clear();
            codeEdit->setFocus();
            return;
        }
    } catch (const DbError &e) {
        // A failed lookup stops the save with the database's text, and nothing is written.
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        return;
    }
    // Passwords are compared only once the code is known to be free, so a duplicate code is
    // reported first.
    if (!checkPasswords())
        return;
    QString error;
    if (!Operators::add(in, &error)) {
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
        return;
    }
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("新增操作人员成功！"));
    // The window stays open and empty for the next operator; saved() then lets the operators list
    // reload.
    clearInputs();
    emit saved();
}
