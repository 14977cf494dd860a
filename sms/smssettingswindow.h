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

    // The sender: trims the four hidden send fields (written back) and starts
    // sending the text to the numbers in one gateway call; the returned
    // dispatch reports how it went and deletes itself when done.
    Sms::Dispatch *sendMessage();
    // Starts the balance query with the shown account and password; the
    // answer goes into balanceEdit, a failure into the standard error box
    // while the window is open. Only the latest query's answer counts.
    void queryBalance();
    void loadSettings();
    void save();
    void closeWindow();

    QLineEdit *accountEdit = nullptr;
    QLineEdit *passwordEdit = nullptr;
    QLineEdit *signatureEdit = nullptr;
    // The switches stored in 消费发, 兑换发 and 生日发.
    QCheckBox *onSaleBox = nullptr;
    QCheckBox *onExchangeBox = nullptr;
    QCheckBox *onBirthdayBox = nullptr;
    QLineEdit *balanceEdit = nullptr;  // messages left
    QLabel *noteLabel = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *exitButton = nullptr;

    // The sender's hidden fields: account, password, recipients, text.
    QLineEdit *sendAccountEdit = nullptr;
    QLineEdit *sendPasswordEdit = nullptr;
    QLineEdit *sendNumbersEdit = nullptr;
    QLineEdit *sendTextEdit = nullptr;
    QPushButton *sendButton = nullptr;
    QPushButton *balanceButton = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    int m_balanceQuery = 0;
};

// The one instance, created with the windows that live for the run.
extern SmsSettingsWindow *smsSettingsWindow;
