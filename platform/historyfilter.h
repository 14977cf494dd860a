#pragma once
// The query panel of the history and log windows: a date range ("从" … "到")
// with its check box "查询全部日期", and a second condition with its own check
// box. A ticked box drops its condition; a date range includes both ends.
// The panel only builds the WHERE part of a statement: every value is bound,
// and a column name typed by the user is taken only when the table has it.
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;

// What the panel asks for, free of widgets.
struct HistoryConditions
{
    bool allDates = true;  // "查询全部日期" ticked
    QDate from, to;
    bool allOther = true;  // the second check box ticked
    // column = value pairs of the second condition (all must hold).
    QList<QPair<QString, QString>> equals;
};

namespace HistoryFilter {

// The WHERE part of a statement with its bound values.
struct Where
{
    QString sql;  // "" or " where (…)and(…)"
    QVariantList binds;
};

// The column of the table that a typed name stands for (letter case does not
// matter); no value when the table has no such column.
std::optional<QString> matchColumn(const QStringList &tableColumns, const QString &typed);

// The conditions as a WHERE part: the column conditions first, then the date
// range on dateColumn ('yyyy-MM-dd' text, both ends included). Columns are
// checked against tableColumns; on a bad one returns no value and sets *error.
std::optional<Where> where(const HistoryConditions &c, const QString &dateColumn, const QStringList &tableColumns,
                           QString *error);

// Only the date range of the conditions (the totals ignore the second one).
Where dateWhere(const HistoryConditions &c, const QString &dateColumn);

}  // namespace HistoryFilter

// The captions of the panel's two groups and of the second check box.
struct HistoryFilterTitles
{
    QString dateGroup = QStringLiteral("日期条件");
    QString otherGroup = QStringLiteral("其他条件");
    QString allOther = QStringLiteral("查询全部其他条件");
};

class HistoryFilterPanel : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryFilterPanel(QWidget *parent = nullptr, const HistoryFilterTitles &titles = HistoryFilterTitles());

    // The "column = value" condition of the histories: columnBox, an editable
    // list of the columns offered (a typed name is taken as well), a red "="
    // and valueEdit for the value.
    void addColumnCondition(const QStringList &columns);
    // Windows with other conditions place their controls here.
    QHBoxLayout *otherLayout() const { return m_otherLayout; }

    // Both dates today, both boxes ticked; the column list refilled with its
    // first entry chosen and the value cleared.
    void reset();
    // Trims the column and value texts and writes them back.
    void trimInputs();
    HistoryConditions conditions() const;

    QGroupBox *dateGroup = nullptr;
    QDateEdit *fromDate = nullptr;
    QDateEdit *toDate = nullptr;
    QCheckBox *allDatesBox = nullptr;
    QGroupBox *otherGroup = nullptr;
    QCheckBox *allOtherBox = nullptr;
    QComboBox *columnBox = nullptr;
    QLabel *equalsLabel = nullptr;
    QLineEdit *valueEdit = nullptr;

private:
    QHBoxLayout *m_otherLayout = nullptr;
    QStringList m_columns;
};
