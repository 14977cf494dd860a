#include "sms/smssettingswindow.h"

#include "data/shopdatabase.h"
#include "platform/formwidgets.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"
#include "sms/sender.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SmsSettingsWindow *duanxin = nullptr;

namespace {

QGroupBox *group(QWidget *parent, const QString &title)
{
    auto *g = new QGroupBox(title, parent);
    return g;
}
}  // namespace

SmsSettingsWindow::SmsSettingsWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("duanxin"));
    setWindowTitle(QStringLiteral("短信功能设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    if (!duanxin)
        duanxin = this;

    auto *account = group(this, QStringLiteral("账户信息"));
    Edit7 = Form::edit(account, QStringLiteral("Edit7"));
    Edit6 = Form::edit(account, QStringLiteral("Edit6"));
    Edit6->setEchoMode(QLineEdit::Password);
    auto *accountGrid = new QGridLayout(account);
    accountGrid->addWidget(new QLabel(QStringLiteral("账号"), account), 0, 0);
    accountGrid->addWidget(Edit7, 0, 1);
    accountGrid->addWidget(new QLabel(QStringLiteral("密码"), account), 1, 0);
    accountGrid->addWidget(Edit6, 1, 1);

    auto *signature = group(this, QStringLiteral("短信签名(比如写:****店)"));
    Edit8 = Form::edit(signature, QStringLiteral("Edit8"));
    (new QVBoxLayout(signature))->addWidget(Edit8);

    auto *switches = group(this, QStringLiteral("自动发送短信设置"));
    CheckBox1 = new QCheckBox(QStringLiteral("会员消费/退货后自动发送短信"), switches);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("会员积分兑换后自动发送短信"), switches);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox3 = new QCheckBox(QStringLiteral("自动发送生日祝福短信"), switches);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    auto *switchBox = new QVBoxLayout(switches);
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3})
        switchBox->addWidget(c);

    auto *balance = group(this, QStringLiteral("本账户剩余短信条数"));
    Edit5 = Form::edit(balance, QStringLiteral("Edit5"));
    Edit5->setReadOnly(true);
    auto *balanceRow = new QHBoxLayout(balance);
    balanceRow->addWidget(new QLabel(QStringLiteral("剩余短信"), balance));
    balanceRow->addWidget(Edit5);
    balanceRow->addWidget(new QLabel(QStringLiteral(" 条"), balance));

    auto *note = group(this, QStringLiteral("说明"));
    Label7 = new QLabel(note);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setWordWrap(true);
    Label7->setText(QStringLiteral(
        "1、使用短信功能，本电脑必须能够连接互联网。\n"
        "2、对单个会员或选中的多个会员发送短信，请在会员档案管理窗口中使用“单个会员发送短信”和"
        "“多个会员群发短信”功能。\n"
        "3、以上三项自动发送短信功能默认关闭，须在此处勾选并保存后才会自动发送。"));
    QPalette red = Label7->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label7->setPalette(red);
    (new QVBoxLayout(note))->addWidget(Label7);

    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("保存"));
    BitBtn2 = Form::button(this, QStringLiteral("BitBtn2"), QStringLiteral("退出"));

    // The sender, never shown.
    Edit1 = Form::edit(this, QStringLiteral("Edit1"));
    edit2 = Form::edit(this, QStringLiteral("edit2"));
    Edit3 = Form::edit(this, QStringLiteral("Edit3"));
    Edit4 = Form::edit(this, QStringLiteral("Edit4"));
    Button1 = Form::button(this, QStringLiteral("Button1"), QStringLiteral("发送"));
    Button2 = Form::button(this, QStringLiteral("Button2"), QStringLiteral("查询"));
    for (QWidget *w : std::initializer_list<QWidget *>{Edit1, edit2, Edit3, Edit4, Button1, Button2})
        w->hide();

    auto *buttons = Form::centredRow({BitBtn1, BitBtn2});
    auto *outer = new QVBoxLayout(this);
    for (QWidget *w : std::initializer_list<QWidget *>{account, signature, switches, balance, note})
        outer->addWidget(w);
    outer->addLayout(buttons);
    setFixedWidth(380);

    // Enter moves on to the next field.
    for (QLineEdit *e : {Edit7, Edit6, Edit8})
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    connect(BitBtn1, &QPushButton::clicked, this, &SmsSettingsWindow::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &SmsSettingsWindow::BitBtn2Click);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

SmsSettingsWindow::~SmsSettingsWindow()
{
    if (duanxin == this)
        duanxin = nullptr;
}

Sms::Dispatch *SmsSettingsWindow::Button1Click()
{
    for (QLineEdit *e : {Edit1, edit2, Edit3, Edit4})
        e->setText(Text::trim(e->text()));
    auto *dispatch = new Sms::Dispatch(Edit1->text(), edit2->text(), {Edit3->text()}, Edit4->text(), this);
    dispatch->autoDelete = true;
    dispatch->start();
    return dispatch;
}

void SmsSettingsWindow::Button2Click()
{
    // The shown account and password, as they stand.
    Edit1->setText(Edit7->text());
    edit2->setText(Edit6->text());
    const int query = ++m_balanceQuery;
    Info::SmsGatewayClient().getbalance(Edit1->text(), edit2->text(), this, [this, query](const Info::Result &r) {
        if (query != m_balanceQuery)
            return;
        if (r.ok())
            Edit5->setText(Sms::balanceDisplay(r.out));
        else if (isVisible())
            Msg::box(this, QStringLiteral("错误"), r.error, Msg::Icon::Error);
    });
}

void SmsSettingsWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void SmsSettingsWindow::FormShow()
{
    for (QLineEdit *e : {Edit5, Edit6, Edit7, Edit8})
        e->clear();
    Edit7->setFocus();
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3})
        c->setChecked(false);
    try {
        const Sms::Account a = Sms::readAccount();
        Edit7->setText(a.account);
        Edit8->setText(a.signature);
        Edit6->setText(a.password);
        CheckBox1->setChecked(a.onSale);
        CheckBox2->setChecked(a.onExchange);
        CheckBox3->setChecked(a.onBirthday);
    } catch (const DbError &err) {
        Msg::box(this, QStringLiteral("错误"), err.text, Msg::Icon::Error);
        return;
    }
    Button2Click();
}

void SmsSettingsWindow::BitBtn1Click()
{
    for (QLineEdit *e : {Edit6, Edit7, Edit8})
        e->setText(Text::trim(e->text()));
    const struct {
        QLineEdit *field;
        QString refusal;
    } checks[] = {
        {Edit7, QStringLiteral("请输入用户账户！")},
        {Edit6, QStringLiteral("请输入用户密码！")},
        {Edit8, QStringLiteral("请输入发送短信的签名！")},
    };
    for (const auto &check : checks) {
        if (check.field->text().isEmpty()) {
            Msg::box(this, QStringLiteral("提示"), check.refusal, Msg::Icon::Error);
            check.field->setFocus();
            return;
        }
    }
    Sms::Account a;
    a.account = Edit7->text();
    a.password = Edit6->text();
    a.signature = Edit8->text();
    a.onSale = CheckBox1->isChecked();
    a.onExchange = CheckBox2->isChecked();
    a.onBirthday = CheckBox3->isChecked();
    QString error;
    if (!Sms::saveAccount(a, &error)) {
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
        return;
    }
    // This box stays until the user closes it.
    Msg::box(this, QStringLiteral("提示"), QStringLiteral("短信功能设置成功！系统自动显示该账户剩余短信条数！"),
             Msg::Icon::Information);
    Button2Click();
}

void SmsSettingsWindow::BitBtn2Click() { close(); }
