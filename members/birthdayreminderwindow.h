#pragma once
// The birthday and lapsed-customer reminder: whose birthday is today or in
// the next days (solar or lunar), who has not bought for some months, and the
// hidden button that sends today's birthday greetings.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class ResultGrid;

class BirthdayReminderWindow : public QDialog
{
    Q_OBJECT
public:
    explicit BirthdayReminderWindow(QWidget *parent = nullptr);
    ~BirthdayReminderWindow() override;

    // At each showing: today's dates and birthdays, the start-up switch and
    // six months for the lapsed list.
    void refresh();
    void showToday();
    void showThreeDays();
    void showFiveDays();
    void exportBirthdays();
    void exportLapsed();
    void queryLapsedCustomers();
    // Runs the lapsed-customer query unless it ran since the last showing.
    void ensureLapsedList();
    // The birthday greeting of the day (also run by the start-up timer).
    void sendGreetings();

    QTabWidget *tabs = nullptr;
    QLabel *solarTodayLabel = nullptr;
    QLabel *lunarTodayLabel = nullptr;
    QPushButton *todayButton = nullptr, *threeDaysButton = nullptr, *fiveDaysButton = nullptr;
    QPushButton *exportBirthdaysButton = nullptr, *exitButton = nullptr, *exportLapsedButton = nullptr;
    QCheckBox *showAtStartBox = nullptr;
    QToolButton *greetingButton = nullptr;
    ResultGrid *birthdaysGrid = nullptr;
    ResultGrid *lapsedGrid = nullptr;
    QComboBox *monthsBox = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void queryBirthdays(int days);
    bool m_lapsedListStale = true;
    bool m_shownRemind = true;  // as read at the showing
};

extern BirthdayReminderWindow *birthdayReminderWindow;
