/*
 * Implements the away lock. The dialog opens unlocked, offering 离开 and 取消. lock switches it to a
 * password prompt, after which only unlock, given the current operator's log-in password and
 * checked by Operators::unlocks, closes it. reject is overridden so that Escape does nothing while
 * locked. Lock::run wraps one modal run and afterwards gives the focus back to the window and
 * widget that had it before.
 */
#include "app/lockwindow.h"

#include "data/shopdatabase.h"
#include "app/loginwindow.h"
#include "app/operators.h"
#include "platform/formwidgets.h"
#include "platform/msgbox.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// CustomizeWindowHint with only a title hint leaves the frame without a close button.
LockWindow::LockWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("lockWindow"));
    setWindowTitle(QStringLiteral("暂时离开"));
    // ApplicationModal blocks input to every other window of the program while the dialog is open.
    setWindowModality(Qt::ApplicationModal);

    lockBox = new QGroupBox(QStringLiteral("暂时离开"), this);
    lockBox->setObjectName(QStringLiteral("lockBox"));
    passwordLabel = new QLabel(QStringLiteral("密  码"), lockBox);
    passwordLabel->setObjectName(QStringLiteral("passwordLabel"));
    passwordEdit = Form::edit(lockBox, QStringLiteral("passwordEdit"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    leaveButton = Form::button(lockBox, QStringLiteral("leaveButton"), QStringLiteral("离开"));
    cancelButton = Form::button(lockBox, QStringLiteral("cancelButton"), QStringLiteral("取消"));
    continueButton = Form::button(lockBox, QStringLiteral("continueButton"), QStringLiteral("继续使用"));

    auto *passwordRow = new QHBoxLayout;
    passwordRow->addWidget(passwordLabel);
    passwordRow->addWidget(passwordEdit, 1);
    auto *inner = new QVBoxLayout(lockBox);
    inner->addLayout(passwordRow);
    inner->addLayout(Form::centredRow({leaveButton, cancelButton, continueButton}));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(lockBox);
    setMinimumWidth(320);

    connect(leaveButton, &QPushButton::clicked, this, &LockWindow::lock);
    connect(cancelButton, &QPushButton::clicked, this, &LockWindow::cancel);
    connect(continueButton, &QPushButton::clicked, this, &LockWindow::unlock);
    // The password box is shown only while locked.
    connect(passwordEdit, &QLineEdit::returnPressed, this, &LockWindow::unlock);
}

void LockWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    resetLock();
}

void LockWindow::resetLock()
{
    // A show event that arrives while locked leaves the password prompt as it is.
    if (m_locked)
        return;
    passwordEdit->clear();
    // These stay hidden until lock(), so before locking only 离开 and 取消 can be used.
    for (QWidget *w : std::initializer_list<QWidget *>{continueButton, passwordLabel, passwordEdit})
        w->hide();
}

void LockWindow::lock()
{
    m_locked = true;
    continueButton->show();
    passwordLabel->show();
    passwordEdit->show();
    lockBox->setTitle(QStringLiteral("继续使用系统"));
    setWindowTitle(QStringLiteral("继续使用系统"));
    // With 取消 hidden, cancel can no longer be reached once locked.
    cancelButton->hide();
    leaveButton->hide();
    passwordEdit->clear();
    passwordEdit->setFocus();
}

void LockWindow::cancel() { QDialog::reject(); }

void LockWindow::unlock()
{
    // A database error leaves the lock closed and the typed password in the box.
    bool opens = false;
    try {
        opens = Operators::unlocks(currentOperator(), passwordEdit->text());
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        return;
    }
    if (!opens) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("对不起，密码错误！注意：密码就是您的登陆本软件的密码！"),
                 Msg::Icon::Error);
        // The next try starts on an empty box, not after the wrong one.
        passwordEdit->clear();
        passwordEdit->setFocus();
        return;
    }
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("系统可以继续使用！"));
    accept();
}

void LockWindow::reject()
{
    if (!m_locked)
        QDialog::reject();
}

namespace Lock {
void run(QWidget *parent)
{
    // The cashier goes on where the lock interrupted: the same window and the
    // same box (a card number typed next must not go astray).
    const QPointer<QWidget> window = QApplication::activeWindow();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    {
        // The inner scope destroys the dialog before the earlier window is activated again.
        LockWindow w(parent);
        w.exec();
    }
    // Each QPointer turns null if its widget was deleted during the lock; the visibility and
    // enabled checks skip widgets that were hidden or disabled in the meantime.
    if (window && window->isVisible()) {
        window->activateWindow();
        window->raise();
    }
    if (focus && focus->isVisible() && focus->isEnabled())
        focus->setFocus(Qt::ActiveWindowFocusReason);
}
}  // namespace Lock
