/*
 * Declares the password dialog with its edits and buttons as public members, so code outside the
 * class can reach them; showEvent refills the fields each time it appears.
 */
#pragma once
// The window where the logged-in operator changes the own log-in password.
#include <QDialog>

class QLineEdit;
class QPushButton;

class ChangePasswordWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ChangePasswordWindow(QWidget *parent = nullptr);

    void resetFields();
    void save();
    void closeWindow();

    QLineEdit *codeEdit = nullptr;
    QLineEdit *oldPasswordEdit = nullptr;
    QLineEdit *newPasswordEdit = nullptr;
    QLineEdit *repeatPasswordEdit = nullptr;
    QPushButton *confirmButton = nullptr;
    QPushButton *exitButton = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
};
