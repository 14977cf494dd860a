/*
 * Edits an existing operator: each time the window is shown, resetForm reads the stored name,
 * password presence and permission flags of originalOperator, and save writes the form back
 * through Operators::change. A stored password is never loaded; the mark stands in both fields
 * instead.
 */
#include "app/editoperatorwindow.h"

#include "data/shopdatabase.h"
#include "platform/msgbox.h"

#include <QLineEdit>
#include <QPushButton>

const QString EditOperatorWindow::StoredPasswordMark = QStringLiteral("********");

EditOperatorWindow::EditOperatorWindow(QWidget *parent)
    : OperatorEditForm(QStringLiteral("editOperatorWindow"), QStringLiteral("修改操作人员"), parent)
{
    codeEdit->setReadOnly(true);
    // Only user edits fire textEdited, so the mark that resetForm fills in does not count as
    // typing, while typing the mark by hand does.
    for (QLineEdit *e : {passwordEdit, repeatPasswordEdit})
        connect(e, &QLineEdit::textEdited, this, [this] { m_passwordTyped = true; });
    connect(saveButton, &QPushButton::clicked, this, &EditOperatorWindow::save);
}

void EditOperatorWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    resetForm();
}

void EditOperatorWindow::resetForm()
{
    for (QLineEdit *e : {nameEdit, passwordEdit, repeatPasswordEdit})
        e->clear();
    codeEdit->setText(originalOperator);
    codeEdit->setFocus();
    m_passwordTyped = false;
    Operators::Stored s;
    QList<bool> flags;
    try {
        s = Operators::stored(originalOperator);
        flags = Operators::flags(originalOperator);
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
    nameEdit->setText(s.name);
    if (s.hasPassword) {
        passwordEdit->setText(StoredPasswordMark);
        repeatPasswordEdit->setText(StoredPasswordMark);
    }
    Operators::setChecked(rightBoxes, flags);
}

void EditOperatorWindow::save()
{
    Operators::Input in = trimmedInput();
    if (!checkCode() || !checkPasswords())
        return;
    // Example: untouched fields holding the mark give keepPassword true; clearing them, or editing
    // either field at all, gives false and saves the typed text.
    in.keepPassword = !m_passwordTyped && in.password == StoredPasswordMark;
    QString error;
    if (!Operators::change(originalOperator, in, &error)) {
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
        return;
    }
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("修改操作人员成功！请提醒操作人员牢记编号和密码！"));
    emit saved();
    accept();
}
