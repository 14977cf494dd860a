/*
 * Edits the single 短信设置 row and shows how many messages the account has left. Each show clears the
 * fields, reads the row through Sms::readAccount and, if that worked, asks the gateway for the
 * balance. save() trims and checks the three texts, stores them with Sms::saveAccount and asks for
 * the balance again. Hidden edits and buttons hold the account, numbers and text that
 * sendMessage() and queryBalance() read instead of the visible fields. A counter matches balance
 * replies to the latest request, so a late answer to an older one is ignored.
 */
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

SmsSettingsWindow *smsSettingsWindow = nullptr;

namespace {

QGroupBox *group(QWidget *parent, const QString &title)
{
    auto *g = new QGroupBox(title, parent);
    return g;
}
}  // namespace

SmsSettingsWindow::SmsSettingsWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("smsSettingsWindow"));
    setWindowTitle(QStringLiteral("短信功能设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Only the first window registers; a second instance leaves the global pointing at the first.
    if (!smsSettingsWindow)
        smsSettingsWindow = this;

    auto *account = group(this, QStringLiteral("账户信息"));
    accountEdit = Form::edit(account, QStringLiteral("accountEdit"));
    passwordEdit = Form::edit(account, QStringLiteral("passwordEdit"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    auto *accountGrid = new QGridLayout(account);
    accountGrid->addWidget(new QLabel(QStringLiteral("账号"), account), 0, 0);
    accountGrid->addWidget(accountEdit, 0, 1);
    accountGrid->addWidget(new QLabel(QStringLiteral("密码"), account), 1, 0);
    accountGrid->addWidget(passwordEdit, 1, 1);

    auto *signature = group(this, QStringLiteral("短信签名(比如写:****店)"));
    signatureEdit = Form::edit(signature, QStringLiteral("signatureEdit"));
    (new QVBoxLayout(signature))->addWidget(signatureEdit);

    auto *switches = group(this, QStringLiteral("自动发送短信设置"));
    onSaleBox = new QCheckBox(QStringLiteral("会员消费/退货后自动发送短信"), switches);
    onSaleBox->setObjectName(QStringLiteral("onSaleBox"));
    onExchangeBox = new QCheckBox(QStringLiteral("会员积分兑换后自动发送短信"), switches);
    onExchangeBox->setObjectName(QStringLiteral("onExchangeBox"));
    onBirthdayBox = new QCheckBox(QStringLiteral("自动发送生日祝福短信"), switches);
    onBirthdayBox->setObjectName(QStringLiteral("onBirthdayBox"));
    auto *switchBox = new QVBoxLayout(switches);
    for (QCheckBox *c : {onSaleBox, onExchangeBox, onBirthdayBox})
        switchBox->addWidget(c);

    auto *balance = group(this, QStringLiteral("本账户剩余短信条数"));
    balanceEdit = Form::edit(balance, QStringLiteral("balanceEdit"));
    balanceEdit->setReadOnly(true);
    auto *balanceRow = new QHBoxLayout(balance);
    balanceRow->addWidget(new QLabel(QStringLiteral("剩余短信"), balance));
    balanceRow->addWidget(balanceEdit);
    balanceRow->addWidget(new QLabel(QStringLiteral(" 条"), balance));

    auto *note = group(this, QStringLiteral("说明"));
    noteLabel = new QLabel(note);
    noteLabel->setObjectName(QStringLiteral("noteLabel"));
    noteLabel->setWordWrap(true);
    noteLabel->setText(QStringLiteral(
        "1、使用短信功能，本电脑必须能够连接互联网。\n"
        "2、对单个会员或选中的多个会员发送短信，请在会员档案管理窗口中使用“单个会员发送短信”和"
        "“多个会员群发短信”功能。\n"
        "3、以上三项自动发送短信功能默认关闭，须在此处勾选并保存后才会自动发送。"));
    // A copy of the label's own palette with red text, so only this label turns red.
    QPalette red = noteLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    noteLabel->setPalette(red);
    (new QVBoxLayout(note))->addWidget(noteLabel);

    saveButton = Form::button(this, QStringLiteral("saveButton"), QStringLiteral("保存"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));

    // The sender, never shown.
    sendAccountEdit = Form::edit(this, QStringLiteral("sendAccountEdit"));
    sendPasswordEdit = Form::edit(this, QStringLiteral("sendPasswordEdit"));
    sendNumbersEdit = Form::edit(this, QStringLiteral("sendNumbersEdit"));
    sendTextEdit = Form::edit(this, QStringLiteral("sendTextEdit"));
    sendButton = Form::button(this, QStringLiteral("sendButton"), QStringLiteral("发送"));
    balanceButton = Form::button(this, QStringLiteral("balanceButton"), QStringLiteral("查询"));
    // Though hidden, these still hold text and emit clicked, so sendMessage and queryBalance can
    // be driven through them.
    for (QWidget *w : std::initializer_list<QWidget *>{sendAccountEdit, sendPasswordEdit, sendNumbersEdit, sendTextEdit, sendButton, balanceButton})
        w->hide();

    auto *buttons = Form::centredRow({saveButton, exitButton});
    auto *outer = new QVBoxLayout(this);
    for (QWidget *w : std::initializer_list<QWidget *>{account, signature, switches, balance, note})
        outer->addWidget(w);
    outer->addLayout(buttons);
    // The fixed width lets heightForWidth in showEvent work out a height that fits the wrapped
    // notes.
    setFixedWidth(380);

    // Enter moves on to the next field.
    for (QLineEdit *e : {accountEdit, passwordEdit, signatureEdit})
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    connect(saveButton, &QPushButton::clicked, this, &SmsSettingsWindow::save);
    connect(exitButton, &QPushButton::clicked, this, &SmsSettingsWindow::closeWindow);
    connect(sendButton, &QPushButton::clicked, this, [this] { sendMessage(); });
    connect(balanceButton, &QPushButton::clicked, this, [this] { queryBalance(); });
}

SmsSettingsWindow::~SmsSettingsWindow()
{
    if (smsSettingsWindow == this)
        smsSettingsWindow = nullptr;
}

Sms::Dispatch *SmsSettingsWindow::sendMessage()
{
    // The hidden fields are trimmed in place, so afterwards they show exactly what was sent.
    for (QLineEdit *e : {sendAccountEdit, sendPasswordEdit, sendNumbersEdit, sendTextEdit})
        e->setText(Text::trim(e->text()));
    // The whole numbers text goes as one batch, without Sms::batches splitting it; the dispatch is
    // a child of this window and deletes itself once finished, and the caller gets it back to
    // connect to its signals.
    auto *dispatch = new Sms::Dispatch(sendAccountEdit->text(), sendPasswordEdit->text(), {sendNumbersEdit->text()}, sendTextEdit->text(), this);
    dispatch->autoDelete = true;
    dispatch->start();
    return dispatch;
}

void SmsSettingsWindow::queryBalance()
{
    // The shown account and password, as they stand.
    sendAccountEdit->setText(accountEdit->text());
    sendPasswordEdit->setText(passwordEdit->text());
    // Example: loadSettings and save each ask; if reply 1 arrives after request 2 has set the
    // counter to 2, reply 1 is dropped.
    const int query = ++m_balanceQuery;
    SmsGateway::Client().getbalance(sendAccountEdit->text(), sendPasswordEdit->text(), this, [this, query](const SmsGateway::Result &r) {
        if (query != m_balanceQuery)
            return;
        // A successful reply fills the field even when the window is hidden; an error is shown
        // only while the window is visible.
        if (r.ok())
            balanceEdit->setText(Sms::balanceDisplay(r.out));
        else if (isVisible())
            Msg::box(this, QStringLiteral("错误"), r.error, Msg::Icon::Error);
    });
}

void SmsSettingsWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The notes wrap at the fixed width; the size the window takes from its
    // layout counts them on fewer, longer lines and cut the last one.
    setMinimumHeight(heightForWidth(width()));
    loadSettings();
}

void SmsSettingsWindow::loadSettings()
{
    // Cleared first, so a failed read leaves blank fields rather than values from an earlier
    // showing.
    for (QLineEdit *e : {balanceEdit, passwordEdit, accountEdit, signatureEdit})
        e->clear();
    accountEdit->setFocus();
    for (QCheckBox *c : {onSaleBox, onExchangeBox, onBirthdayBox})
        c->setChecked(false);
    try {
        const Sms::Account a = Sms::readAccount();
        accountEdit->setText(a.account);
        signatureEdit->setText(a.signature);
        passwordEdit->setText(a.password);
        onSaleBox->setChecked(a.onSale);
        onExchangeBox->setChecked(a.onExchange);
        onBirthdayBox->setChecked(a.onBirthday);
    } catch (const DbError &err) {
        Msg::box(this, QStringLiteral("错误"), err.text, Msg::Icon::Error);
        // A failed read skips the balance query, since no account was loaded to ask about.
        return;
    }
    queryBalance();
}

void SmsSettingsWindow::save()
{
    // Trimmed in place, so the checks below and the stored values match what the fields show.
    for (QLineEdit *e : {passwordEdit, accountEdit, signatureEdit})
        e->setText(Text::trim(e->text()));
    const struct {
        QLineEdit *field;
        QString refusal;
    } checks[] = {
        {accountEdit, QStringLiteral("请输入用户账户！")},
        {passwordEdit, QStringLiteral("请输入用户密码！")},
        {signatureEdit, QStringLiteral("请输入发送短信的签名！")},
    };
    // The first empty field in the order account, password, signature gets the box and the focus,
    // and nothing is stored.
    for (const auto &check : checks) {
        if (check.field->text().isEmpty()) {
            Msg::box(this, QStringLiteral("提示"), check.refusal, Msg::Icon::Error);
            check.field->setFocus();
            return;
        }
    }
    Sms::Account a;
    a.account = accountEdit->text();
    a.password = passwordEdit->text();
    a.signature = signatureEdit->text();
    a.onSale = onSaleBox->isChecked();
    a.onExchange = onExchangeBox->isChecked();
    a.onBirthday = onBirthdayBox->isChecked();
    QString error;
    // On failure saveAccount has changed nothing, and no balance is asked for.
    if (!Sms::saveAccount(a, &error)) {
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
        return;
    }
    // This box stays until the user closes it.
    Msg::box(this, QStringLiteral("提示"), QStringLiteral("短信功能设置成功！系统自动显示该账户剩余短信条数！"),
             Msg::Icon::Information);
    // Asks for the balance of the account just saved, which may differ from the one loaded.
    queryBalance();
}

void SmsSettingsWindow::closeWindow() { close(); }
