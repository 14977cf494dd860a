/*
 * The birthday and lapsed-customer reminder dialog. One tab lists members with a birthday in the
 * next one, three or five days; the other lists members who have not bought for a chosen number of
 * months. Both grids show shared lists of the shop database (birthdayList and lapsedCustomers),
 * which Birthdays' queries fill, while the window picks the period and reports errors. Each
 * showing resets the window through refresh(). The lapsed list is marked stale and is queried only
 * when its tab is shown or exported. On closing, the show-at-start setting is written only when
 * its box was changed.
 */
#include "members/birthdayreminderwindow.h"

#include "data/shopdatabase.h"
#include "members/lunarcalendar.h"
#include "members/birthdays.h"
#include "platform/busycursor.h"
#include "platform/clock.h"
#include "platform/formwidgets.h"
#include "platform/gridexport.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "platform/textutil.h"
#include "sms/sender.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Set by the constructor, and cleared by the destructor only while it still points at this window.
BirthdayReminderWindow *birthdayReminderWindow = nullptr;

namespace {
// A label whose text is drawn red through its palette's WindowText colour.
QLabel *redLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(p);
    return l;
}

// A text column titled with its field name unless a title is given.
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
    setObjectName(QStringLiteral("birthdayReminderWindow"));
    setWindowTitle(QStringLiteral("会员生日/流失客户提醒"));
    birthdayReminderWindow = this;

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));

    auto *tab1 = new QWidget;
    tab1->setObjectName(QStringLiteral("birthdayTab"));
    solarTodayLabel = redLabel(tab1, "solarTodayLabel");
    lunarTodayLabel = redLabel(tab1, "lunarTodayLabel");
    todayButton = Form::button(tab1, QStringLiteral("todayButton"), QStringLiteral("当天(默认)"));
    threeDaysButton = Form::button(tab1, QStringLiteral("threeDaysButton"), QStringLiteral("三日"));
    fiveDaysButton = Form::button(tab1, QStringLiteral("fiveDaysButton"), QStringLiteral("五日"));
    exportBirthdaysButton = Form::button(tab1, QStringLiteral("exportBirthdaysButton"), QStringLiteral("EXCEL"));
    exitButton = Form::button(tab1, QStringLiteral("exitButton"), QStringLiteral("退出"));
    showAtStartBox = new QCheckBox(QStringLiteral("软件启动后自动显示该提示"), tab1);
    showAtStartBox->setObjectName(QStringLiteral("showAtStartBox"));
    greetingButton = new QToolButton(tab1);
    greetingButton->setObjectName(QStringLiteral("greetingButton"));
    greetingButton->setText(QStringLiteral("生日短信"));
    // Hidden from the start; its click still starts sendGreetings.
    greetingButton->hide();
    birthdaysGrid = new ResultGrid(tab1);
    birthdaysGrid->setObjectName(QStringLiteral("birthdaysGrid"));
    birthdaysGrid->setToolTip(QStringLiteral("单机列头可以排序！"));
    // Built by hand because it is a Number column, unlike the text columns around it.
    GridColumn points;
    points.field = QStringLiteral("积分");
    points.kind = GridColumn::Kind::Number;
    birthdaysGrid->setColumns({textColumn("会员卡号"), textColumn("会员姓名"), textColumn("生日类型"),
                           textColumn("会员生日"), points, textColumn("固定电话"), textColumn("手机")});
    // The grid shows whatever the shared birthday list last ran, so a query in Birthdays changes
    // it without a call here.
    birthdaysGrid->setSourceModel(shopDb->birthdayList());
    auto *today = new QHBoxLayout;
    today->addWidget(new QLabel(QStringLiteral("今日公历日期："), tab1));
    today->addWidget(solarTodayLabel);
    today->addSpacing(24);
    today->addWidget(new QLabel(QStringLiteral("今日农历日期："), tab1));
    today->addWidget(lunarTodayLabel);
    today->addStretch();
    auto *buttons = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(todayButton), static_cast<QWidget *>(threeDaysButton),
                       static_cast<QWidget *>(fiveDaysButton), static_cast<QWidget *>(exportBirthdaysButton)})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(showAtStartBox);
    buttons->addWidget(exitButton);
    auto *l1 = new QVBoxLayout(tab1);
    l1->addLayout(today);
    l1->addLayout(buttons);
    l1->addWidget(birthdaysGrid, 1);
    tabs->addTab(tab1, QStringLiteral("会员生日提醒"));

    auto *tab2 = new QWidget;
    tab2->setObjectName(QStringLiteral("lapsedTab"));
    monthsBox = new QComboBox(tab2);
    monthsBox->setObjectName(QStringLiteral("monthsBox"));
    monthsBox->setEditable(true);
    monthsBox->setInsertPolicy(QComboBox::NoInsert);
    exportLapsedButton = Form::button(tab2, QStringLiteral("exportLapsedButton"), QStringLiteral("导出到EXCEL"));
    lapsedGrid = new ResultGrid(tab2);
    lapsedGrid->setObjectName(QStringLiteral("lapsedGrid"));
    lapsedGrid->setToolTip(QStringLiteral("单击列头可以排序！"));
    // Shows the query's 最大日期 field under the title 上次消费日期, passing each value through
    // Text::showStoredDate.
    GridColumn lastVisit = textColumn("最大日期", "上次消费日期");
    lastVisit.convert = Text::showStoredDate;
    lapsedGrid->setColumns({textColumn("会员卡号"), textColumn("会员姓名"), lastVisit});
    lapsedGrid->setSourceModel(shopDb->lapsedCustomers());
    auto *months = new QHBoxLayout;
    months->addWidget(new QLabel(QStringLiteral("超过"), tab2));
    months->addWidget(monthsBox);
    months->addWidget(new QLabel(QStringLiteral("个月未在本店消费的会员列表"), tab2));
    months->addStretch();
    months->addWidget(exportLapsedButton);
    auto *l2 = new QVBoxLayout(tab2);
    l2->addLayout(months);
    l2->addWidget(lapsedGrid, 1);
    tabs->addTab(tab2, QStringLiteral("客户流失提醒"));

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(tabs);
    resize(820, 520);

    connect(todayButton, &QPushButton::clicked, this, &BirthdayReminderWindow::showToday);
    connect(threeDaysButton, &QPushButton::clicked, this, &BirthdayReminderWindow::showThreeDays);
    connect(fiveDaysButton, &QPushButton::clicked, this, &BirthdayReminderWindow::showFiveDays);
    connect(exportBirthdaysButton, &QPushButton::clicked, this, &BirthdayReminderWindow::exportBirthdays);
    connect(exportLapsedButton, &QPushButton::clicked, this, &BirthdayReminderWindow::exportLapsed);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(greetingButton, &QToolButton::clicked, this, &BirthdayReminderWindow::sendGreetings);
    // Typed or picked month counts; the list filled by the program does not count.
    connect(monthsBox, &QComboBox::activated, this, &BirthdayReminderWindow::queryLapsedCustomers);
    // textEdited fires only on typing, so every keystroke queries again: typing "12" first queries
    // with 1, then with 12.
    connect(monthsBox->lineEdit(), &QLineEdit::textEdited, this, &BirthdayReminderWindow::queryLapsedCustomers);
    // The lapsed-customer list reads every purchase ever made: it is made
    // when its tab is first looked at, not at every showing (the reminder
    // opens right after the log-in).
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // Only the lapsed tab's index triggers the query; showing the birthday tab does nothing
        // here.
        if (index == tabs->indexOf(lapsedGrid->parentWidget()))
            ensureLapsedList();
    });
}

void BirthdayReminderWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Every showing resets the window, not just the first.
    refresh();
}

void BirthdayReminderWindow::refresh()
{
    // Kept so that done() can tell whether the box was changed; the setting counts as true when it
    // was never written.
    m_shownRemind = Settings::readBool(QStringLiteral("提醒"), true);
    showAtStartBox->setChecked(m_shownRemind);
    const QDate today = Clock::today();
    solarTodayLabel->setText(Birthdays::solarKey(today));
    lunarTodayLabel->setText(LunarCalendar::lunarDateText(today));
    // Showing the window always lists today's birthdays, whichever period was picked before.
    showToday();
    {
        // Blocks the box's signals while it is refilled, so clearing it and picking the default
        // runs no query.
        const QSignalBlocker block(monthsBox);
        monthsBox->clear();
        for (int m = 1; m <= 12; ++m)
            monthsBox->addItem(QString::number(m));
        // Index 5 holds "6", so the default period is six months.
        monthsBox->setCurrentIndex(5);
    }
    // The six-month list is made again when its tab is shown.
    m_lapsedListStale = true;
    // Going back to the birthday tab runs no lapsed query, because the tab-change handler only
    // reacts to the lapsed tab.
    tabs->setCurrentIndex(0);
    // Closing the shared list empties the grid, so the previous showing's rows are not seen before
    // the list is queried again.
    shopDb->lapsedCustomers()->close();
}

void BirthdayReminderWindow::queryBirthdays(int days)
{
    try {
        Birthdays::queryBirthdays(Clock::today(), days);
    } catch (const DbError &e) {
        // Any database error ends the query with a box; the grid keeps what the shared list last
        // held.
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
}

void BirthdayReminderWindow::showToday() { queryBirthdays(1); }
void BirthdayReminderWindow::showThreeDays() { queryBirthdays(3); }
void BirthdayReminderWindow::showFiveDays() { queryBirthdays(5); }
void BirthdayReminderWindow::exportBirthdays() { ExportGridToFile(this, birthdaysGrid, QStringLiteral("会员生日提醒")); }
void BirthdayReminderWindow::exportLapsed()
{
    // Exporting before the tab was ever shown queries first, so the file does not come out empty.
    ensureLapsedList();
    ExportGridToFile(this, lapsedGrid, QStringLiteral("客户流失提醒"));
}

void BirthdayReminderWindow::ensureLapsedList()
{
    if (m_lapsedListStale)
        queryLapsedCustomers();
}

void BirthdayReminderWindow::queryLapsedCustomers()
{
    // A month count that is not a whole number leaves the list as it was.
    bool ok = false;
    // The text is trimmed first, so " 6 " gives 6, while "6个" or an empty box fails and returns
    // early.
    const int months = Text::trim(monthsBox->currentText()).toInt(&ok);
    if (!ok)
        return;
    // The stale mark is cleared before the query runs, so a failing query is not tried again on
    // the next tab change. Such a failure shows no box.
    m_lapsedListStale = false;
    const BusyCursor busy;
    try {
        // The cut-off date is derived from today and the month count; the shared lapsed list is
        // filled from it.
        Birthdays::queryLapsedCustomers(Birthdays::lapsedCutOff(Clock::today(), months));
    } catch (const DbError &) {
    }
}

void BirthdayReminderWindow::sendGreetings()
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
    // The window opens at every start: a close that changed nothing writes
    // nothing, so a full disk does not bring an error box at each start.
    if (showAtStartBox->isChecked() != m_shownRemind) {
        // When the write fails, m_shownRemind keeps its old value, so the next close tries again
        // and the box says why it failed.
        if (Settings::writeBool(QStringLiteral("提醒"), showAtStartBox->isChecked()))
            m_shownRemind = showAtStartBox->isChecked();
        else
            Msg::box(this, QStringLiteral("错误"), Settings::whyNotWritten(), Msg::Icon::Error);
    }
    // The dialog closes even when the setting could not be written.
    QDialog::done(r);
}

BirthdayReminderWindow::~BirthdayReminderWindow()
{
    // Clears the global only if no other reminder window has taken it since.
    if (birthdayReminderWindow == this)
        birthdayReminderWindow = nullptr;
}
