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

    RzGroupBox1 = new QGroupBox(this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    auto *grid = new QGridLayout(RzGroupBox1);
    auto *Label1 = new QLabel(QStringLiteral("操作员编号"), RzGroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto *Label4 = new QLabel(QStringLiteral("操作员姓名"), RzGroupBox1);
    Label4->setObjectName(QStringLiteral("Label4"));
    auto *Label2 = new QLabel(QStringLiteral("操作员密码"), RzGroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    cbusername = new QComboBox(RzGroupBox1);
    cbusername->setObjectName(QStringLiteral("cbusername"));
    cbusername->setEditable(true);
    cbusername->setInsertPolicy(QComboBox::NoInsert);
    cbusername->setCompleter(nullptr);
    Edit1 = new QLineEdit(RzGroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setFocusPolicy(Qt::NoFocus);
    edtpassword = new QLineEdit(RzGroupBox1);
    edtpassword->setObjectName(QStringLiteral("edtpassword"));
    edtpassword->setEchoMode(QLineEdit::Password);
    Label3 = new QLabel(RzGroupBox1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setText(QStringLiteral("      系统管理员没有初始密码！可以直接\n登录。如果要设置密码请登陆软件后点菜单\n"
                                   "“系统设置”→“修改操作人员登录密码”\n修改登录密码！"));
    QPalette blue = Label3->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label3->setPalette(blue);
    Label16 = new QLabel(QStringLiteral("<u>不再提示</u>"), RzGroupBox1);
    Label16->setObjectName(QStringLiteral("Label16"));
    Label16->setCursor(Qt::PointingHandCursor);
    Label16->hide();
    Label16->installEventFilter(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(cbusername, 0, 1);
    grid->addWidget(Label4, 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(edtpassword, 2, 1);
    grid->addWidget(Label3, 3, 0, 1, 2);
    grid->addWidget(Label16, 4, 1, Qt::AlignRight);

    button1 = Form::button(this, QStringLiteral("button1"), QStringLiteral("登陆"));
    button2 = Form::button(this, QStringLiteral("button2"), QStringLiteral("退出"));
    auto *buttons = Form::centredRow({button1, button2});
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(RzGroupBox1);
    outer->addLayout(buttons);
    setFixedWidth(340);

    connect(button1, &QPushButton::clicked, this, &LoginWindow::Button1Click);
    connect(button2, &QPushButton::clicked, this, &LoginWindow::Button2Click);
    // A code picked from the list moves on to the password at once; a typed
    // code only shows its name while typing (moving the focus after the first
    // character would check a half-typed code): Enter or Tab moves on, and
    // leaving the box checks the code.
    connect(cbusername, &QComboBox::activated, this, [this](int) { cbusernameChange(); });
    connect(cbusername->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &) { showOperatorName(); });
    connect(cbusername->lineEdit(), &QLineEdit::returnPressed, this, [this] { edtpassword->setFocus(Qt::TabFocusReason); });
    connect(edtpassword, &QLineEdit::returnPressed, button1, &QPushButton::click);
    // Leaving the code box for another field of the dialog checks the code.
    auto *keys = new FormKeys(this);
    keys->onLeave(cbusername, [this] { cbusernameExit(QApplication::focusWidget()); });
    FailedLogins = 0;
}

void LoginWindow::applyLayout(bool withHint)
{
    Label3->setVisible(withHint);
    Label16->setVisible(withHint);
    setFixedHeight(withHint ? 272 : 225);
}

void LoginWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void LoginWindow::FormShow()
{
    applyLayout(Settings::read(QStringLiteral("登陆提示"), QStringLiteral("是")) == QStringLiteral("是"));
    FillOperatorList();
    cbusername->setFocus();
    Edit1->clear();
    showOperatorName();
}

void LoginWindow::FillOperatorList()
{
    cbusername->clear();
    PasswordList.clear();
    try {
        for (const QSqlRecord &r : shopDb->rows(QStringLiteral("select 操作员, 密码 from 操作员 order by rowid"))) {
            cbusername->addItem(r.value(0).toString());
            PasswordList.append(r.value(1).toString());
        }
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
    cbusername->setCurrentIndex(cbusername->count() > 0 ? 0 : -1);
    edtpassword->clear();
}

void LoginWindow::showOperatorName()
{
    try {
        Edit1->setText(shopDb->scalar(QStringLiteral("select 姓名 from 操作员 where 操作员=?"),
                                   {cbusername->currentText()})
                           .toString());
    } catch (const DbError &e) {
        Edit1->clear();
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
}

void LoginWindow::cbusernameChange()
{
    showOperatorName();
    edtpassword->setFocus();
}

int LoginWindow::selectedIndex() const
{
    const QString t = cbusername->currentText();
    for (int i = 0; i < cbusername->count(); ++i)
        if (cbusername->itemText(i).compare(t, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void LoginWindow::cbusernameExit(QWidget *focusGoesTo)
{
    const int i = selectedIndex();
    if (i >= 0) {
        if (cbusername->currentIndex() != i || cbusername->currentText() != cbusername->itemText(i))
            cbusername->setCurrentIndex(i);
        return;
    }
    if (focusGoesTo == edtpassword) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("不存在的用户！"), Msg::Icon::Error);
        cbusername->setFocus();
        cbusername->lineEdit()->selectAll();
    }
}

bool LoginWindow::eventFilter(QObject *o, QEvent *e)
{
    if (o == Label16 && e->type() == QEvent::MouseButtonRelease) {
        Label16Click();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void LoginWindow::Label16Click()
{
    if (!Settings::write(QStringLiteral("登陆提示"), QStringLiteral("否")))
        Msg::box(this, QStringLiteral("错误"), Settings::WriteFailed, Msg::Icon::Error);
    applyLayout(false);
}

void LoginWindow::Button1Click()
{
    const int i = selectedIndex();
    if (i < 0) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("不存在的操作人员！"), Msg::Icon::Error);
        cbusername->setFocus();
        cbusername->lineEdit()->selectAll();
        return;
    }
    const QString typed = edtpassword->text();
    if (!Password::matches(PasswordList.value(i), typed)) {
        ++FailedLogins;
        if (FailedLogins > 4) {
            Msg::box(this, QStringLiteral("提示"),
                     QStringLiteral("密码错误超过五次，软件将被关闭！请联系系统管理员或软件开发公司帮您找回密码。"),
                     Msg::Icon::Error);
            done(QDialog::Rejected);
            return;
        }
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("密码错误，请重新输入！"), Msg::Icon::Error);
        edtpassword->clear();
        edtpassword->setFocus();
        return;
    }
    acceptOperator(cbusername->itemText(i), typed);
    done(QDialog::Accepted);
}

LoginWindow::~LoginWindow() { setCurrentOperator(QString()); }

void LoginWindow::acceptOperator(const QString &code, const QString &typedPassword)
{
    setCurrentOperator(code);
    CurrentPassword = typedPassword;
    if (mainWindow) {
        mainWindow->RzStatusPane1->setText(QStringLiteral("当前用户为:") + code);
        QSqlRecord row;
        try {
            row = shopDb->firstRow(QStringLiteral("select * from 操作员 where 操作员=?"), {code});
        } catch (const DbError &e) {
            Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        }
        Permissions::apply(mainWindow, row);
    }
}

void LoginWindow::Button2Click() { done(QDialog::Rejected); }
