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

    void fillOperatorList();
    void pickOperator();
    void checkOperatorCode(QWidget *focusGoesTo);
    void turnOffHint();
    void logIn();
    void cancel();

    // Steps after a right password: remember the operator, write the status
    // pane and apply the permissions. Also used by tests to log in directly.
    void acceptOperator(const QString &code, const QString &typedPassword);

    QString currentPassword;
    QStringList passwordHashes;  // stored password hashes, parallel to the code list
    int failedLogins = 0;

    QGroupBox *operatorBox = nullptr;
    QComboBox *operatorCombo = nullptr;
    QLineEdit *nameEdit = nullptr;
    QLineEdit *passwordEdit = nullptr;
    QLabel *hintLabel = nullptr;
    QLabel *hideHintLabel = nullptr;
    QPushButton *loginButton = nullptr;
    QPushButton *exitButton = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void resetForm();
    void applyLayout(bool withHint);
    void showOperatorName();
    int selectedIndex() const;
};

extern LoginWindow *loginWindow;
