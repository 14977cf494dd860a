#include "app/newoperatorwindow.h"

#include "data/shopdatabase.h"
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
    Edit1 = Form::edit(basic, QStringLiteral("Edit1"));
    Edit2 = Form::edit(basic, QStringLiteral("Edit2"));
    Edit3 = Form::edit(basic, QStringLiteral("Edit3"));
    Edit4 = Form::edit(basic, QStringLiteral("Edit4"));
    Edit3->setEchoMode(QLineEdit::Password);
    Edit4->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout(basic);
    form->addRow(QStringLiteral("编号"), Edit1);
    form->addRow(QStringLiteral("姓名"), Edit2);
    form->addRow(QStringLiteral("密码"), Edit3);
    form->addRow(QStringLiteral("重复密码"), Edit4);

    QGroupBox *rights = Operators::buildRightsGroup(this, QStringLiteral("CheckBox"), CheckBoxes);
    Button1 = Form::button(this, QStringLiteral("Button1"), QStringLiteral("全选"));
    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("保存"));
    BitBtn3 = Form::button(this, QStringLiteral("BitBtn3"), QStringLiteral("退出"));

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(basic);
    outer->addWidget(rights, 1);
    outer->addLayout(Form::centredRow({Button1, BitBtn1, BitBtn3}));

    // Enter moves from field to field and then to the save button (which it
    // does not press).
    connect(Edit1, &QLineEdit::returnPressed, Edit2, [this] { Edit2->setFocus(); });
    connect(Edit2, &QLineEdit::returnPressed, Edit3, [this] { Edit3->setFocus(); });
    connect(Edit3, &QLineEdit::returnPressed, Edit4, [this] { Edit4->setFocus(); });
    connect(Edit4, &QLineEdit::returnPressed, BitBtn1, [this] { BitBtn1->setFocus(); });
    connect(Button1, &QPushButton::clicked, this, &OperatorEditForm::Button1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &OperatorEditForm::BitBtn3Click);
}

void OperatorEditForm::Button1Click()
{
    const bool all = Button1->text() == QStringLiteral("全选");
    for (QCheckBox *b : std::as_const(CheckBoxes))
        b->setChecked(all);
    Button1->setText(all ? QStringLiteral("全清") : QStringLiteral("全选"));
}

void OperatorEditForm::BitBtn3Click() { reject(); }

Operators::Input OperatorEditForm::trimmedInput()
{
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->setText(Text::trim(e->text()));
    Operators::Input in;
    in.code = Edit1->text();
    in.name = Text::trim(Edit2->text());
    in.password = Edit3->text();
    in.flags = Operators::checked(CheckBoxes);
    return in;
}

bool OperatorEditForm::checkCode()
{
    if (!Edit1->text().isEmpty())
        return true;
    Msg::box(this, QStringLiteral("提示"), QStringLiteral("必须输入操作人员编号！"), Msg::Icon::Error);
    Edit1->setFocus();
    return false;
}

bool OperatorEditForm::checkPasswords()
{
    if (Edit3->text() == Edit4->text())
        return true;
    Msg::box(this, QStringLiteral("提示"), QStringLiteral("两次密码不一致！"), Msg::Icon::Error);
    Edit3->clear();
    Edit4->clear();
    Edit3->setFocus();
    return false;
}

NewOperatorWindow::NewOperatorWindow(QWidget *parent)
    : OperatorEditForm(QStringLiteral("xinzengcaozuorenyuan"), QStringLiteral("新增操作人员"), parent)
{
    connect(BitBtn1, &QPushButton::clicked, this, &NewOperatorWindow::BitBtn1Click);
}

void NewOperatorWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void NewOperatorWindow::FormShow() { ClearInputs(); }

void NewOperatorWindow::ClearInputs()
{
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->clear();
    Operators::setChecked(CheckBoxes, {});
    Edit1->setFocus();
}

void NewOperatorWindow::BitBtn1Click()
{
    const Operators::Input in = trimmedInput();
    if (!checkCode())
        return;
    try {
        if (Operators::exists(in.code)) {
            Msg::box(this, QStringLiteral("提示"), QStringLiteral("此操作人员编号已经存在！"), Msg::Icon::Error);
            Edit1->clear();
            Edit1->setFocus();
            return;
        }
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        return;
    }
    if (!checkPasswords())
        return;
    QString error;
    if (!Operators::add(in, &error)) {
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
        return;
    }
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("新增操作人员成功！"));
    ClearInputs();
    emit saved();
}
