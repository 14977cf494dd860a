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

    void FormShow();
    void BitBtn6Click();  // 当天(默认)
    void BitBtn1Click();  // 三日
    void BitBtn2Click();  // 五日
    void BitBtn5Click();  // EXCEL
    void BitBtn4Click();  // 导出到EXCEL
    void QueryLapsedCustomers();
    // Runs the lapsed-customer query unless it ran since the last showing.
    void ensureLapsedList();
    // The birthday greeting of the day (also run by the start-up timer).
    void SpeedButton1Click();

    QTabWidget *RzPageControl1 = nullptr;
    QLabel *Label3 = nullptr;  // today, month-day
    QLabel *Label4 = nullptr;  // today, lunar
    QPushButton *BitBtn6 = nullptr, *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn5 = nullptr,
                *BitBtn3 = nullptr, *BitBtn4 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    ResultGrid *DBGridEh1 = nullptr;
    ResultGrid *DBGridEh2 = nullptr;
    QComboBox *ComboBox1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void queryBirthdays(int days);
    bool m_lapsedListStale = true;
};

extern BirthdayReminderWindow *shengri;
