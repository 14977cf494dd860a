#pragma once
// SMS settings window: the administrator keeps the gateway account, the
// signature and the automatic-message switches and sees the balance; its
// hidden fields and button are the message sender the other windows fill.
#include <QDialog>

namespace Sms {
class Dispatch;
}
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class SmsSettingsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SmsSettingsWindow(QWidget *parent = nullptr);
    ~SmsSettingsWindow() override;

    // The sender: trims Edit1, edit2, Edit3 and Edit4 (written back) and
    // starts sending Edit4 to the numbers of Edit3 in one gateway call; the
    // returned dispatch reports how it went and deletes itself when done.
    Sms::Dispatch *Button1Click();
    // Starts the balance query with the shown account and password; the
    // answer goes into Edit5, a failure into the standard error box while the
    // window is open. Only the latest query's answer counts.
    void Button2Click();
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();

    QLineEdit *Edit7 = nullptr;  // account
    QLineEdit *Edit6 = nullptr;  // password, masked
    QLineEdit *Edit8 = nullptr;  // signature
    QCheckBox *CheckBox1 = nullptr;  // 消费发
    QCheckBox *CheckBox2 = nullptr;  // 兑换发
    QCheckBox *CheckBox3 = nullptr;  // 生日发
    QLineEdit *Edit5 = nullptr;  // messages left
    QLabel *Label7 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

    // The sender's hidden fields: account, password, recipients, text.
    QLineEdit *Edit1 = nullptr;
    QLineEdit *edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    int m_balanceQuery = 0;
};

// The one instance, created with the windows that live for the run.
extern SmsSettingsWindow *duanxin;
