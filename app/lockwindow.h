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

    void resetLock();
    void lock();
    void cancel();
    void unlock();

    bool isLocked() const { return m_locked; }

    QGroupBox *lockBox = nullptr;
    QLabel *passwordLabel = nullptr;
    QLineEdit *passwordEdit = nullptr;
    QPushButton *leaveButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *continueButton = nullptr;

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
