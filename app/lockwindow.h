#pragma once
// The lock while the operator is away: once locked, no other window can be
// used until the log-in password is typed.
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class LockWindow : public QDialog
{
    Q_OBJECT
public:
    explicit LockWindow(QWidget *parent = nullptr);

    void FormShow();
    void BitBtn1Click();  // 离开
    void BitBtn2Click();  // 取消
    void BitBtn3Click();  // 继续使用

    bool isLocked() const { return m_locked; }

    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn3 = nullptr;

    // Closing by Escape or by the window system (which rejects) is refused
    // while locked; only the password opens the lock.
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_locked = false;
};

namespace Lock {
// Creates the lock window, shows it modally and frees it when it closes.
void run(QWidget *parent);
}
