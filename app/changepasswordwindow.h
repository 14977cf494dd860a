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

    void FormShow();
    void BitBtn1Click();  // 确认
    void BitBtn2Click();  // 退出

    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
};
