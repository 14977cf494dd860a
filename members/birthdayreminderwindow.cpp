#include "members/birthdayreminderwindow.h"

#include "data/shopdatabase.h"
#include "members/lunarcalendar.h"
#include "members/birthdays.h"
#include "platform/clock.h"
#include "platform/formwidgets.h"
#include "platform/gridexport.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "platform/textutil.h"
#include "sms/sender.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

BirthdayReminderWindow *shengri = nullptr;

namespace {
QLabel *redLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(p);
    return l;
}

GridColumn textColumn(const char *field, const char *title = nullptr)
{
    GridColumn c;
    c.field = QString::fromUtf8(field);
    c.title = title ? QString::fromUtf8(title) : c.field;
    c.kind = GridColumn::Kind::Text;
    return c;
}
}  // namespace

BirthdayReminderWindow::BirthdayReminderWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("shengri"));
    setWindowTitle(QStringLiteral("会员生日/流失客户提醒"));
    shengri = this;

    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));

    auto *tab1 = new QWidget;
    tab1->setObjectName(QStringLiteral("TabSheet1"));
    Label3 = redLabel(tab1, "Label3");
    Label4 = redLabel(tab1, "Label4");
    BitBtn6 = Form::button(tab1, QStringLiteral("BitBtn6"), QStringLiteral("当天(默认)"));
    BitBtn1 = Form::button(tab1, QStringLiteral("BitBtn1"), QStringLiteral("三日"));
    BitBtn2 = Form::button(tab1, QStringLiteral("BitBtn2"), QStringLiteral("五日"));
    BitBtn5 = Form::button(tab1, QStringLiteral("BitBtn5"), QStringLiteral("EXCEL"));
    BitBtn3 = Form::button(tab1, QStringLiteral("BitBtn3"), QStringLiteral("退出"));
    CheckBox1 = new QCheckBox(QStringLiteral("软件启动后自动显示该提示"), tab1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    SpeedButton1 = new QToolButton(tab1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("生日短信"));
    SpeedButton1->hide();
    DBGridEh1 = new ResultGrid(tab1);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setToolTip(QStringLiteral("单机列头可以排序！"));
    GridColumn points;
    points.field = QStringLiteral("积分");
    points.kind = GridColumn::Kind::Number;
    DBGridEh1->setColumns({textColumn("会员卡号"), textColumn("会员姓名"), textColumn("生日类型"),
                           textColumn("会员生日"), points, textColumn("固定电话"), textColumn("手机")});
    DBGridEh1->setSourceModel(shopDb->birthdayList());
    auto *today = new QHBoxLayout;
    today->addWidget(new QLabel(QStringLiteral("今日公历日期："), tab1));
    today->addWidget(Label3);
    today->addSpacing(24);
    today->addWidget(new QLabel(QStringLiteral("今日农历日期："), tab1));
    today->addWidget(Label4);
    today->addStretch();
    auto *buttons = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(BitBtn6), static_cast<QWidget *>(BitBtn1),
                       static_cast<QWidget *>(BitBtn2), static_cast<QWidget *>(BitBtn5)})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(CheckBox1);
    buttons->addWidget(BitBtn3);
    auto *l1 = new QVBoxLayout(tab1);
    l1->addLayout(today);
    l1->addLayout(buttons);
    l1->addWidget(DBGridEh1, 1);
    RzPageControl1->addTab(tab1, QStringLiteral("会员生日提醒"));

    auto *tab2 = new QWidget;
    tab2->setObjectName(QStringLiteral("TabSheet2"));
    ComboBox1 = new QComboBox(tab2);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    BitBtn4 = Form::button(tab2, QStringLiteral("BitBtn4"), QStringLiteral("导出到EXCEL"));
    DBGridEh2 = new ResultGrid(tab2);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setToolTip(QStringLiteral("单击列头可以排序！"));
    GridColumn lastVisit = textColumn("最大日期", "上次消费日期");
    lastVisit.convert = Text::showStoredDate;
    DBGridEh2->setColumns({textColumn("会员卡号"), textColumn("会员姓名"), lastVisit});
    DBGridEh2->setSourceModel(shopDb->lapsedCustomers());
    auto *months = new QHBoxLayout;
    months->addWidget(new QLabel(QStringLiteral("超过"), tab2));
    months->addWidget(ComboBox1);
    months->addWidget(new QLabel(QStringLiteral("个月未在本店消费的会员列表"), tab2));
    months->addStretch();
    months->addWidget(BitBtn4);
    auto *l2 = new QVBoxLayout(tab2);
    l2->addLayout(months);
    l2->addWidget(DBGridEh2, 1);
    RzPageControl1->addTab(tab2, QStringLiteral("客户流失提醒"));

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(RzPageControl1);
    resize(820, 520);

    connect(BitBtn6, &QPushButton::clicked, this, &BirthdayReminderWindow::BitBtn6Click);
    connect(BitBtn1, &QPushButton::clicked, this, &BirthdayReminderWindow::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &BirthdayReminderWindow::BitBtn2Click);
    connect(BitBtn5, &QPushButton::clicked, this, &BirthdayReminderWindow::BitBtn5Click);
    connect(BitBtn4, &QPushButton::clicked, this, &BirthdayReminderWindow::BitBtn4Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::accept);
    connect(SpeedButton1, &QToolButton::clicked, this, &BirthdayReminderWindow::SpeedButton1Click);
    // Typed or picked month counts; the list filled by the program does not count.
    connect(ComboBox1, &QComboBox::activated, this, &BirthdayReminderWindow::QueryLapsedCustomers);
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, &BirthdayReminderWindow::QueryLapsedCustomers);
    // The lapsed-customer list reads every purchase ever made: it is made
    // when its tab is first looked at, not at every showing (the reminder
    // opens right after the log-in).
    connect(RzPageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == RzPageControl1->indexOf(DBGridEh2->parentWidget()))
            ensureLapsedList();
    });
}

void BirthdayReminderWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void BirthdayReminderWindow::FormShow()
{
    CheckBox1->setChecked(Settings::readBool(QStringLiteral("提醒"), true));
    const QDate today = Clock::today();
    Label3->setText(Birthdays::solarKey(today));
    Label4->setText(LunarCalendar::LunarDateText(today));
    BitBtn6Click();
    {
        const QSignalBlocker block(ComboBox1);
        ComboBox1->clear();
        for (int m = 1; m <= 12; ++m)
            ComboBox1->addItem(QString::number(m));
        ComboBox1->setCurrentIndex(5);
    }
    // The six-month list is made again when its tab is shown.
    m_lapsedListStale = true;
    RzPageControl1->setCurrentIndex(0);
    shopDb->lapsedCustomers()->close();
}

void BirthdayReminderWindow::queryBirthdays(int days)
{
    try {
        Birthdays::queryBirthdays(Clock::today(), days);
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
}

void BirthdayReminderWindow::BitBtn6Click() { queryBirthdays(1); }
void BirthdayReminderWindow::BitBtn1Click() { queryBirthdays(3); }
void BirthdayReminderWindow::BitBtn2Click() { queryBirthdays(5); }
void BirthdayReminderWindow::BitBtn5Click() { ExportGridToFile(this, DBGridEh1, QStringLiteral("会员生日提醒")); }
void BirthdayReminderWindow::BitBtn4Click()
{
    ensureLapsedList();
    ExportGridToFile(this, DBGridEh2, QStringLiteral("客户流失提醒"));
}

void BirthdayReminderWindow::ensureLapsedList()
{
    if (m_lapsedListStale)
        QueryLapsedCustomers();
}

void BirthdayReminderWindow::QueryLapsedCustomers()
{
    // A month count that is not a whole number leaves the list as it was.
    bool ok = false;
    const int months = Text::trim(ComboBox1->currentText()).toInt(&ok);
    if (!ok)
        return;
    m_lapsedListStale = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        Birthdays::queryLapsedCustomers(Birthdays::lapsedCutOff(Clock::today(), months));
    } catch (const DbError &) {
    }
    QApplication::restoreOverrideCursor();
}

void BirthdayReminderWindow::SpeedButton1Click()
{
    // In the background; its failures become notes in the status bar.
    try {
        Birthdays::startGreetings(Clock::today());
    } catch (const DbError &e) {
        Sms::Notices::instance()->report(QStringLiteral("生日祝福短信"), e.text);
    }
}

void BirthdayReminderWindow::done(int r)
{
    if (!Settings::writeBool(QStringLiteral("提醒"), CheckBox1->isChecked()))
        Msg::box(this, QStringLiteral("错误"), Settings::WriteFailed, Msg::Icon::Error);
    QDialog::done(r);
}

BirthdayReminderWindow::~BirthdayReminderWindow()
{
    if (shengri == this)
        shengri = nullptr;
}
