#pragma once
// Member statistics: members selected by issue dates, points and card type,
// counted and summed, and exported.
#include <QDate>
#include <QString>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class ResultGrid;

namespace MemberStatistics {
// The conditions of a query; an unset one selects everything.
struct Conditions
{
    std::optional<QPair<QDate, QDate>> issued;   // both ends included
    std::optional<QPair<double, double>> points; // lower ≤ 积分 ≤ upper
    std::optional<QString> cardType;
};
// Loads the members meeting the conditions into the shared memberList.
// Throws DbError.
void query(const Conditions &c);
}  // namespace MemberStatistics

class MemberStatisticsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MemberStatisticsWindow(QWidget *parent = nullptr);

    void FormShow();
    void BitBtn1Click();  // 开始查询
    void BitBtn6Click();  // 导出到EXCEL

    QDateEdit *DateTimePicker1 = nullptr, *DateTimePicker2 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn6 = nullptr, *BitBtn2 = nullptr;
    ResultGrid *DBGridEh1 = nullptr;
};
