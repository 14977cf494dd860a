/*
 * Lets the operator tick members and sends one prepared message to their mobile numbers. prepare()
 * sets the account, password and text that send() uses. Each show reloads the table from
 * shopDb->smsRecipients() and restores the saved tick-all choice. send() gathers the phone column
 * of the ticked rows, splits it with Sms::batches, hands it to sendByHand and then closes the
 * chooser. The global smsRecipientsWindow points at the newest instance until that instance is
 * destroyed.
 */
#include "sms/smsrecipientswindow.h"

#include "data/shopdatabase.h"
#include "platform/formwidgets.h"
#include "platform/inifile.h"
#include "platform/textutil.h"
#include "sms/sendprogress.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

SmsRecipientsWindow *smsRecipientsWindow = nullptr;

namespace {
// One table column: its caption, its width in pixels, and the query field it is filled from.
struct Column
{
    const char *caption;
    int width;
    const char *field;
};
// Caption and field differ for 会员类型, read from 卡类别, and for 联系电话, read from 手机.
const Column Columns[] = {{"会员卡号", 100, "会员卡号"}, {"会员姓名", 70, "会员姓名"}, {"会员类型", 75, "卡类别"},
                          {"联系电话", 150, "手机"},     {"积分", 80, "积分"},         {"起用日期", 100, "起用日期"}};
// Index of 联系电话 in Columns; send() reads the numbers from it, so it must move with that entry.
constexpr int PhoneColumn = 3;
}  // namespace

SmsRecipientsWindow::SmsRecipientsWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("smsRecipientsWindow"));
    setWindowTitle(QStringLiteral("请选择要发送短信的会员"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Each new chooser takes over the global pointer; the destructor clears it only if it still
    // points here.
    smsRecipientsWindow = this;

    membersList = new QTableWidget(this);
    membersList->setObjectName(QStringLiteral("membersList"));
    membersList->setColumnCount(6);
    membersList->setSelectionBehavior(QAbstractItemView::SelectRows);
    membersList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    membersList->verticalHeader()->hide();
    membersList->verticalHeader()->setDefaultSectionSize(20);
    for (int c = 0; c < 6; ++c) {
        membersList->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(Columns[c].caption)));
        membersList->setColumnWidth(c, Columns[c].width);
    }
    tickAllBox = new QCheckBox(this);
    tickAllBox->setObjectName(QStringLiteral("tickAllBox"));
    tickAllBox->setToolTip(QStringLiteral("全选/全不选"));
    sendButton = Form::button(this, QStringLiteral("sendButton"), QStringLiteral("确定发送"));
    cancelButton = Form::button(this, QStringLiteral("cancelButton"), QStringLiteral("取消发送"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(tickAllBox);
    buttons->addStretch();
    buttons->addWidget(sendButton);
    buttons->addWidget(cancelButton);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(membersList, 1);
    outer->addLayout(buttons);
    resize(640, 480);

    // clicked rather than toggled: the setChecked in fillList emits no clicked, so loading the
    // list does not write the setting back.
    connect(tickAllBox, &QCheckBox::clicked, this, &SmsRecipientsWindow::tickAllFromBox);
    connect(sendButton, &QPushButton::clicked, this, &SmsRecipientsWindow::send);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void SmsRecipientsWindow::prepare(const QString &account, const QString &password, const QString &text)
{
    m_account = account;
    m_password = password;
    m_text = text;
}

void SmsRecipientsWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Reloading on every show brings in member changes made since the last show and resets the
    // ticks.
    fillList();
}

void SmsRecipientsWindow::fillList()
{
    // The rows of smsRecipients, as the caller prepared it, each with a check box.
    SharedQuery *q = shopDb->smsRecipients();
    membersList->setRowCount(q->rowCount());
    for (int r = 0; r < q->rowCount(); ++r) {
        for (int c = 0; c < 6; ++c) {
            const QVariant v = q->field(QString::fromUtf8(Columns[c].field), r);
            // 积分 goes through Text::number, so it shows in that function's number format rather
            // than as QVariant's text.
            const QString text = c == 4 ? Text::number(v.toDouble()) : v.toString();
            auto *item = new QTableWidgetItem(text);
            // Only the first column carries the check box that send() and tickAll() read.
            if (c == 0)
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            membersList->setItem(r, c, item);
        }
    }
    // A missing setting counts as "是", so every row starts ticked.
    const bool all = Settings::read(QStringLiteral("全选短信"), QStringLiteral("是")) == QStringLiteral("是");
    tickAllBox->setChecked(all);
    tickAll(all);
}

void SmsRecipientsWindow::tickAll(bool on)
{
    for (int r = 0; r < membersList->rowCount(); ++r)
        membersList->item(r, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void SmsRecipientsWindow::tickAllFromBox()
{
    const bool on = tickAllBox->isChecked();
    tickAll(on);
    Settings::write(QStringLiteral("全选短信"), on ? QStringLiteral("是") : QStringLiteral("否"));
}

void SmsRecipientsWindow::send()
{
    QStringList numbers;
    // Unticked rows are skipped; blank numbers of ticked rows are dropped later by batches().
    for (int r = 0; r < membersList->rowCount(); ++r)
        if (membersList->item(r, 0)->checkState() == Qt::Checked)
            numbers << membersList->item(r, PhoneColumn)->text();
    // A failed batch does not stop the next; the operator is told at the end.
    Sms::sendByHand(this, m_account, m_password, Sms::batches(numbers), m_text);
    // Runs after sendByHand's summary box has been closed, whatever the outcome.
    accept();
}

SmsRecipientsWindow::~SmsRecipientsWindow()
{
    if (smsRecipientsWindow == this)
        smsRecipientsWindow = nullptr;
}
