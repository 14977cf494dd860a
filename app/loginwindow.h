#pragma once
// The log-in dialog: the operator picks a code and types the password; it
// remembers who logged in for the whole run and enables the menus.
#include "data/session.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class LoginWindow : public QDialog
{
    Q_OBJECT
public:
    explicit LoginWindow(QWidget *parent = nullptr);
    ~LoginWindow() override;

    void FillOperatorList();
    void cbusernameChange();
    void cbusernameExit(QWidget *focusGoesTo);
    void Label16Click();
    void Button1Click();
    void Button2Click();

    // Steps after a right password: remember the operator, write the status
    // pane and apply the permissions. Also used by tests to log in directly.
    void acceptOperator(const QString &code, const QString &typedPassword);

    QString CurrentPassword;
    QStringList PasswordList;  // stored password hashes, parallel to the code list
    int FailedLogins = 0;

    QGroupBox *RzGroupBox1 = nullptr;
    QComboBox *cbusername = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *edtpassword = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label16 = nullptr;
    QPushButton *button1 = nullptr;
    QPushButton *button2 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void FormShow();
    void applyLayout(bool withHint);
    void showOperatorName();
    int selectedIndex() const;
};

extern LoginWindow *loginWindow;
