#pragma once
// The recipient chooser of a mass message: every member with a check box;
// the message goes to the ticked members' mobile numbers, 100 to a call.
#include <QDialog>

class QCheckBox;
class QPushButton;
class QTableWidget;

class SmsRecipientsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SmsRecipientsWindow(QWidget *parent = nullptr);
    ~SmsRecipientsWindow() override;

    // The account and text of the message the chooser sends.
    void prepare(const QString &account, const QString &password, const QString &text);

    void fillList();
    void tickAllFromBox();
    void send();  // 确定发送

    QTableWidget *membersList = nullptr;
    QCheckBox *tickAllBox = nullptr;
    QPushButton *sendButton = nullptr, *cancelButton = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void tickAll(bool on);
    QString m_account, m_password, m_text;
};

extern SmsRecipientsWindow *smsRecipientsWindow;
