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

    // Loads the card types, sets every condition to "all" and runs the query.
    void showAll();
    void runQuery();
    void exportList();

    QDateEdit *fromDate = nullptr, *toDate = nullptr;
    QCheckBox *allDatesBox = nullptr, *allPointsBox = nullptr, *allTypesBox = nullptr;
    QLineEdit *lowerPointsEdit = nullptr, *upperPointsEdit = nullptr;
    QComboBox *cardTypeBox = nullptr;
    QPushButton *queryButton = nullptr, *exportButton = nullptr, *exitButton = nullptr;
    ResultGrid *membersGrid = nullptr;
};
