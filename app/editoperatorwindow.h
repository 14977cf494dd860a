#pragma once
// The window that changes an operator's name, password and permissions.
#include "app/newoperatorwindow.h"

class EditOperatorWindow : public OperatorEditForm
{
    Q_OBJECT
public:
    explicit EditOperatorWindow(QWidget *parent = nullptr);

    void resetForm();
    void save();

    // The code of the operator to change, set before the window is shown.
    QString originalOperator;

    // Stands in both password fields for a stored password: the hash is
    // never shown, and saving the fields untouched keeps the password.
    static const QString StoredPasswordMark;

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_passwordTyped = false;
};
