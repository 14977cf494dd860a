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

SmsRecipientsWindow *duanxinhuiyuan = nullptr;

namespace {
struct Column
{
    const char *caption;
    int width;
    const char *field;
};
const Column Columns[] = {{"会员卡号", 100, "会员卡号"}, {"会员姓名", 70, "会员姓名"}, {"会员类型", 75, "卡类别"},
                          {"联系电话", 150, "手机"},     {"积分", 80, "积分"},         {"起用日期", 100, "起用日期"}};
constexpr int PhoneColumn = 3;
}  // namespace

SmsRecipientsWindow::SmsRecipientsWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("duanxinhuiyuan"));
    setWindowTitle(QStringLiteral("请选择要发送短信的会员"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    duanxinhuiyuan = this;

    DBAdvListView1 = new QTableWidget(this);
    DBAdvListView1->setObjectName(QStringLiteral("DBAdvListView1"));
    DBAdvListView1->setColumnCount(6);
    DBAdvListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBAdvListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBAdvListView1->verticalHeader()->hide();
    DBAdvListView1->verticalHeader()->setDefaultSectionSize(20);
    for (int c = 0; c < 6; ++c) {
        DBAdvListView1->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(Columns[c].caption)));
        DBAdvListView1->setColumnWidth(c, Columns[c].width);
    }
    CheckBox1 = new QCheckBox(this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setToolTip(QStringLiteral("全选/全不选"));
    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("确定发送"));
    BitBtn2 = Form::button(this, QStringLiteral("BitBtn2"), QStringLiteral("取消发送"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(DBAdvListView1, 1);
    outer->addLayout(buttons);
    resize(640, 480);

    connect(CheckBox1, &QCheckBox::clicked, this, &SmsRecipientsWindow::CheckBox1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &SmsRecipientsWindow::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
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
    FormShow();
}

void SmsRecipientsWindow::FormShow()
{
    // The rows of smsRecipients, as the caller prepared it, each with a check box.
    SharedQuery *q = shopDb->smsRecipients();
    DBAdvListView1->setRowCount(q->rowCount());
    for (int r = 0; r < q->rowCount(); ++r) {
        for (int c = 0; c < 6; ++c) {
            const QVariant v = q->field(QString::fromUtf8(Columns[c].field), r);
            const QString text = c == 4 ? Text::number(v.toDouble()) : v.toString();
            auto *item = new QTableWidgetItem(text);
            if (c == 0)
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            DBAdvListView1->setItem(r, c, item);
        }
    }
    const bool all = Settings::read(QStringLiteral("全选短信"), QStringLiteral("是")) == QStringLiteral("是");
    CheckBox1->setChecked(all);
    tickAll(all);
}

void SmsRecipientsWindow::tickAll(bool on)
{
    for (int r = 0; r < DBAdvListView1->rowCount(); ++r)
        DBAdvListView1->item(r, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void SmsRecipientsWindow::CheckBox1Click()
{
    const bool on = CheckBox1->isChecked();
    tickAll(on);
    Settings::write(QStringLiteral("全选短信"), on ? QStringLiteral("是") : QStringLiteral("否"));
}

void SmsRecipientsWindow::BitBtn1Click()
{
    QStringList numbers;
    for (int r = 0; r < DBAdvListView1->rowCount(); ++r)
        if (DBAdvListView1->item(r, 0)->checkState() == Qt::Checked)
            numbers << DBAdvListView1->item(r, PhoneColumn)->text();
    // A failed batch does not stop the next; the operator is told at the end.
    Sms::sendByHand(this, m_account, m_password, Sms::batches(numbers), m_text);
    accept();
}

SmsRecipientsWindow::~SmsRecipientsWindow()
{
    if (duanxinhuiyuan == this)
        duanxinhuiyuan = nullptr;
}
