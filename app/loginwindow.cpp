/*
 * Runs the log-in. Every show rereads the operator list and its password hashes in the same order,
 * so an index into the combo box is also an index into passwordHashes. Codes can be picked or
 * typed, and selectedIndex matches them without regard to case. Leaving the code box checks the
 * code, and logIn checks the password with Password::matches; the fifth wrong password rejects the
 * dialog. On success acceptOperator records the operator and the typed password and, when the main
 * window exists, shows the code there and applies that operator's permissions.
 */
#include "app/loginwindow.h"

#include "data/database.h"
#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "app/password.h"
#include "app/permissions.h"
#include "platform/formwidgets.h"
#include "platform/formkeys.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LoginWindow *loginWindow = nullptr;


LoginWindow::LoginWindow(QWidget *parent)
    : QDialog(parent)
{
    // A new log-in dialog means nobody is logged in yet.
    setCurrentOperator(QString());
    setObjectName(QStringLiteral("loginWindow"));
    setWindowTitle(QStringLiteral("系统登陆"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    operatorBox = new QGroupBox(this);
    operatorBox->setObjectName(QStringLiteral("operatorBox"));
    auto *grid = new QGridLayout(operatorBox);
    auto *codeLabel = new QLabel(QStringLiteral("操作员编号"), operatorBox);
    codeLabel->setObjectName(QStringLiteral("codeLabel"));
    auto *nameLabel = new QLabel(QStringLiteral("操作员姓名"), operatorBox);
    nameLabel->setObjectName(QStringLiteral("nameLabel"));
    auto *passwordLabel = new QLabel(QStringLiteral("操作员密码"), operatorBox);
    passwordLabel->setObjectName(QStringLiteral("passwordLabel"));
    operatorCombo = new QComboBox(operatorBox);
    operatorCombo->setObjectName(QStringLiteral("operatorCombo"));
    // Editable so that a code can be typed; NoInsert keeps typed text out of the list, and without
    // a completer a half-typed code is not filled in to a listed one.
    operatorCombo->setEditable(true);
    operatorCombo->setInsertPolicy(QComboBox::NoInsert);
    operatorCombo->setCompleter(nullptr);
    nameEdit = new QLineEdit(operatorBox);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    nameEdit->setReadOnly(true);
    // NoFocus keeps Tab from stopping on the name, which only mirrors the code.
    nameEdit->setFocusPolicy(Qt::NoFocus);
    passwordEdit = new QLineEdit(operatorBox);
    passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    hintLabel = new QLabel(operatorBox);
    hintLabel->setObjectName(QStringLiteral("hintLabel"));
    hintLabel->setText(QStringLiteral("      系统管理员没有初始密码！可以直接\n登录。如果要设置密码请登陆软件后点菜单\n"
                                   "“系统设置”→“修改操作人员登录密码”\n修改登录密码！"));
    QPalette blue = hintLabel->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    hintLabel->setPalette(blue);
    hideHintLabel = new QLabel(QStringLiteral("<u>不再提示</u>"), operatorBox);
    hideHintLabel->setObjectName(QStringLiteral("hideHintLabel"));
    hideHintLabel->setCursor(Qt::PointingHandCursor);
    hideHintLabel->hide();
    // The filter makes the underlined label work as a link; eventFilter handles the click.
    hideHintLabel->installEventFilter(this);
    grid->addWidget(codeLabel, 0, 0);
    grid->addWidget(operatorCombo, 0, 1);
    grid->addWidget(nameLabel, 1, 0);
    grid->addWidget(nameEdit, 1, 1);
    grid->addWidget(passwordLabel, 2, 0);
    grid->addWidget(passwordEdit, 2, 1);
    grid->addWidget(hintLabel, 3, 0, 1, 2);
    grid->addWidget(hideHintLabel, 4, 1, Qt::AlignRight);

    loginButton = Form::button(this, QStringLiteral("loginButton"), QStringLiteral("登陆"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));
    auto *buttons = Form::centredRow({loginButton, exitButton});
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(operatorBox);
    outer->addLayout(buttons);
    setFixedWidth(340);

    connect(loginButton, &QPushButton::clicked, this, &LoginWindow::logIn);
    connect(exitButton, &QPushButton::clicked, this, &LoginWindow::cancel);
    // A code picked from the list moves on to the password at once; a typed
    // code only shows its name while typing (moving the focus after the first
    // character would check a half-typed code): Enter or Tab moves on, and
    // leaving the box checks the code.
    connect(operatorCombo, &QComboBox::activated, this, [this](int) { pickOperator(); });
    connect(operatorCombo->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &) { showOperatorName(); });
    connect(operatorCombo->lineEdit(), &QLineEdit::returnPressed, this, [this] { passwordEdit->setFocus(Qt::TabFocusReason); });
    connect(passwordEdit, &QLineEdit::returnPressed, loginButton, &QPushButton::click);
    // Leaving the code box for another field of the dialog checks the code.
    auto *keys = new FormKeys(this);
    keys->onLeave(operatorCombo, [this] { checkOperatorCode(QApplication::focusWidget()); });
    // resetForm does not reset this count, so failures add up over repeated showings of the same
    // window.
    failedLogins = 0;
}

void LoginWindow::applyLayout(bool withHint)
{
    hintLabel->setVisible(withHint);
    hideHintLabel->setVisible(withHint);
    // The two fixed heights fit the form with and without the hint; the width is fixed in the
    // constructor.
    setFixedHeight(withHint ? 272 : 225);
}

void LoginWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    resetForm();
}

void LoginWindow::resetForm()
{
    // Only the stored value 是 shows the hint; turnOffHint writes 否.
    applyLayout(Settings::read(QStringLiteral("登陆提示"), QStringLiteral("是")) == QStringLiteral("是"));
    fillOperatorList();
    operatorCombo->setFocus();
    nameEdit->clear();
    // Shows the name of the code now in the box, which is the first listed operator after the list
    // is refilled.
    showOperatorName();
}

void LoginWindow::fillOperatorList()
{
    operatorCombo->clear();
    passwordHashes.clear();
    try {
        // Order by rowid keeps the list in insertion order; each row appends to both lists, so
        // they stay the same length with matching indices.
        for (const QSqlRecord &r : shopDb->rows(QStringLiteral("select 操作员, 密码 from 操作员 order by rowid"))) {
            operatorCombo->addItem(r.value(0).toString());
            passwordHashes.append(r.value(1).toString());
        }
    } catch (const DbError &e) {
        // A failed read is shown, and the list is left empty.
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
    // -1 leaves no code selected when there is no operator.
    operatorCombo->setCurrentIndex(operatorCombo->count() > 0 ? 0 : -1);
    passwordEdit->clear();
}

void LoginWindow::showOperatorName()
{
    try {
        // Called on every keystroke, so the name follows the text as it is typed, even when that
        // text is only part of a code.
        nameEdit->setText(shopDb->scalar(QStringLiteral("select 姓名 from 操作员 where 操作员=?"),
                                   {operatorCombo->currentText()})
                           .toString());
    } catch (const DbError &e) {
        nameEdit->clear();
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
}

void LoginWindow::pickOperator()
{
    showOperatorName();
    passwordEdit->setFocus();
}

int LoginWindow::selectedIndex() const
{
    const QString t = operatorCombo->currentText();
    // The first case-insensitive match wins; for example, a typed "admin" matches a listed "Admin"
    // at index 0.
    for (int i = 0; i < operatorCombo->count(); ++i)
        if (operatorCombo->itemText(i).compare(t, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void LoginWindow::checkOperatorCode(QWidget *focusGoesTo)
{
    const int i = selectedIndex();
    if (i >= 0) {
        // A code that differs only in case is replaced by the listed spelling: "admin" becomes
        // "Admin".
        if (operatorCombo->currentIndex() != i || operatorCombo->currentText() != operatorCombo->itemText(i))
            operatorCombo->setCurrentIndex(i);
        return;
    }
    // An unknown code is reported only when the focus moves to the password box; moving to the
    // buttons passes silently, and logIn reports it instead.
    if (focusGoesTo == passwordEdit) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("不存在的用户！"), Msg::Icon::Error);
        operatorCombo->setFocus();
        // This runs while the box is still losing the focus, and its line edit
        // drops any selection once that is done: select after it, so the next
        // typing replaces the unknown code.
        QMetaObject::invokeMethod(operatorCombo->lineEdit(), &QLineEdit::selectAll, Qt::QueuedConnection);
    }
}

bool LoginWindow::eventFilter(QObject *o, QEvent *e)
{
    // A mouse release on the label turns the hint off; returning true ends the handling of that
    // event.
    if (o == hideHintLabel && e->type() == QEvent::MouseButtonRelease) {
        turnOffHint();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void LoginWindow::turnOffHint()
{
    // A failed write is reported, but the hint is still hidden for this showing.
    if (!Settings::write(QStringLiteral("登陆提示"), QStringLiteral("否")))
        Msg::box(this, QStringLiteral("错误"), Settings::whyNotWritten(), Msg::Icon::Error);
    applyLayout(false);
}

void LoginWindow::logIn()
{
    const int i = selectedIndex();
    if (i < 0) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("不存在的操作人员！"), Msg::Icon::Error);
        operatorCombo->setFocus();
        operatorCombo->lineEdit()->selectAll();
        return;
    }
    const QString typed = passwordEdit->text();
    if (!Password::matches(passwordHashes.value(i), typed)) {
        ++failedLogins;
        // The count passes 4 on the fifth failure: the first four failures clear the box for
        // another try, and the fifth ends the dialog as Rejected.
        if (failedLogins > 4) {
            Msg::box(this, QStringLiteral("提示"),
                     QStringLiteral("密码错误超过五次，软件将被关闭！请联系系统管理员或软件开发公司帮您找回密码。"),
                     Msg::Icon::Error);
            done(QDialog::Rejected);
            return;
        }
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("密码错误，请重新输入！"), Msg::Icon::Error);
        passwordEdit->clear();
        passwordEdit->setFocus();
        return;
    }
    // The listed spelling, itemText(i), becomes the current operator, not the case-insensitive
    // text that was typed.
    acceptOperator(operatorCombo->itemText(i), typed);
    done(QDialog::Accepted);
}

LoginWindow::~LoginWindow()
{
    // QDialog's destructor hides the window, which takes the focus off the
    // code box: its handlers would then check or pick the code on a window
    // already half destroyed.
    operatorCombo->blockSignals(true);
    operatorCombo->lineEdit()->blockSignals(true);
    // The FormKeys child is deleted now, rather than later with the other children, so its leave
    // callback cannot run while the dialog is hidden during destruction.
    qDeleteAll(findChildren<FormKeys *>(Qt::FindDirectChildrenOnly));
    setCurrentOperator(QString());
}

void LoginWindow::acceptOperator(const QString &code, const QString &typedPassword)
{
    setCurrentOperator(code);
    currentPassword = typedPassword;
    // Without a main window, only the current operator and the password are recorded.
    if (mainWindow) {
        mainWindow->operatorLabel->setText(QStringLiteral("当前用户为:") + code);
        QSqlRecord row;
        try {
            row = shopDb->firstRow(QStringLiteral("select * from 操作员 where 操作员=?"), {code});
        } catch (const DbError &e) {
            Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        }
        // After a read error, row is empty and Permissions::apply is still called with it.
        Permissions::apply(mainWindow, row);
    }
}

// Same result as too many wrong passwords: the dialog ends Rejected.
void LoginWindow::cancel() { done(QDialog::Rejected); }
