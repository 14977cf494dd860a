#include "app/editoperatorwindow.h"

#include "data/shopdatabase.h"
#include "platform/msgbox.h"

#include <QLineEdit>
#include <QPushButton>

const QString EditOperatorWindow::StoredPasswordMark = QStringLiteral("********");

EditOperatorWindow::EditOperatorWindow(QWidget *parent)
    : OperatorEditForm(QStringLiteral("xiugaicaozuoyuan"), QStringLiteral("修改操作人员"), parent)
{
    Edit1->setReadOnly(true);
    for (QLineEdit *e : {Edit3, Edit4})
        connect(e, &QLineEdit::textEdited, this, [this] { m_passwordTyped = true; });
    connect(BitBtn1, &QPushButton::clicked, this, &EditOperatorWindow::BitBtn1Click);
}

void EditOperatorWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void EditOperatorWindow::FormShow()
{
    for (QLineEdit *e : {Edit2, Edit3, Edit4})
        e->clear();
    Edit1->setText(OriginalOperator);
    Edit1->setFocus();
    m_passwordTyped = false;
    Operators::Stored s;
    QList<bool> flags;
    try {
        s = Operators::stored(OriginalOperator);
        flags = Operators::flags(OriginalOperator);
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
    Edit2->setText(s.name);
    if (s.hasPassword) {
        Edit3->setText(StoredPasswordMark);
        Edit4->setText(StoredPasswordMark);
    }
    Operators::setChecked(CheckBoxes, flags);
}

void EditOperatorWindow::BitBtn1Click()
{
    Operators::Input in = trimmedInput();
    if (!checkCode() || !checkPasswords())
        return;
    in.keepPassword = !m_passwordTyped && in.password == StoredPasswordMark;
    QString error;
    if (!Operators::change(OriginalOperator, in, &error)) {
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
        return;
    }
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("修改操作人员成功！请提醒操作人员牢记编号和密码！"));
    emit saved();
    accept();
}
