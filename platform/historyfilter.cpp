/*
 * Builds the WHERE part of the history queries and the panel that collects their conditions. The
 * panel's conditions() turns the widgets into a widget-free HistoryConditions, and where() or
 * dateWhere() turn that into SQL text with '?' placeholders plus binds in the same order. Column
 * conditions come first and the date range last, so the binds follow the placeholders. A column
 * condition exists only after addColumnCondition; reset() fills its list, and trimInputs() is
 * meant to run before conditions() so padded input still matches a column.
 */
#include "platform/historyfilter.h"

#include "platform/clock.h"
#include "platform/textutil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace HistoryFilter {

// Returns the table's own spelling, so the SQL never carries the user's text as a column name. The
// first case-insensitive match wins, and an empty typed name finds no column.
std::optional<QString> matchColumn(const QStringList &tableColumns, const QString &typed)
{
    for (const QString &c : tableColumns)
        if (c.compare(typed, Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

namespace {
void addDates(Where &w, QStringList &parts, const HistoryConditions &c, const QString &dateColumn)
{
    // A ticked "查询全部日期" adds no part and no binds.
    if (c.allDates)
        return;
    parts << dateColumn + QStringLiteral(" between ? and ?");
    // The two binds follow the placeholder order; 'between' includes both ends.
    w.binds << Text::dbDate(c.from) << Text::dbDate(c.to);
}

void finish(Where &w, const QStringList &parts)
{
    // With no parts, sql stays empty, so the statement reads every row.
    if (!parts.isEmpty())
        w.sql = QStringLiteral(" where (") + parts.join(QStringLiteral(")and(")) + QStringLiteral(")");
}
}  // namespace

std::optional<Where> where(const HistoryConditions &c, const QString &dateColumn, const QStringList &tableColumns,
                           QString *error)
{
    Where w;
    QStringList parts;
    // A ticked second box skips every pair, so even an unknown column raises no error.
    if (!c.allOther) {
        for (const auto &[typed, value] : c.equals) {
            const std::optional<QString> column = matchColumn(tableColumns, typed);
            if (!column) {
                // An empty name asks the user to pick a field; otherwise the message quotes the
                // typed name.
                if (error)
                    *error = typed.isEmpty() ? QStringLiteral("请选择查询条件的字段名！")
                                             : QStringLiteral("查询条件的字段名“%1”不存在，请从列表中选择！").arg(typed);
                // One bad column rejects the whole query rather than dropping that condition.
                return std::nullopt;
            }
            parts << *column + QStringLiteral(" = ?");
            w.binds << value;
        }
    }
    // Example: ("name", "x") with a date range on "rq" gives " where (NAME = ?)and(rq between ?
    // and ?)" with binds [x, from, to].
    addDates(w, parts, c, dateColumn);
    finish(w, parts);
    return w;
}

Where dateWhere(const HistoryConditions &c, const QString &dateColumn)
{
    Where w;
    QStringList parts;
    addDates(w, parts, c, dateColumn);
    finish(w, parts);
    return w;
}

}  // namespace HistoryFilter

HistoryFilterPanel::HistoryFilterPanel(QWidget *parent, const HistoryFilterTitles &titles)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("HistoryFilterPanel"));

    dateGroup = new QGroupBox(titles.dateGroup, this);
    // Every picker shows the calendar popup and a "yyyy-M-d" display, and its object name lets the
    // pickers be found by name.
    auto picker = [this](const char *name) {
        auto *d = new QDateEdit(dateGroup);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-M-d"));
        return d;
    };
    fromDate = picker("fromDate");
    toDate = picker("toDate");
    allDatesBox = new QCheckBox(QStringLiteral("查询全部日期"), dateGroup);
    allDatesBox->setObjectName(QStringLiteral("allDatesBox"));
    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("从"), dateGroup));
    dates->addWidget(fromDate);
    dates->addWidget(new QLabel(QStringLiteral("到"), dateGroup));
    dates->addWidget(toDate);
    auto *dateLayout = new QVBoxLayout(dateGroup);
    dateLayout->addLayout(dates);
    dateLayout->addWidget(allDatesBox);

    otherGroup = new QGroupBox(titles.otherGroup, this);
    allOtherBox = new QCheckBox(titles.allOther, otherGroup);
    allOtherBox->setObjectName(QStringLiteral("allOtherBox"));
    // The inner row is kept so addColumnCondition and other windows can place controls above the
    // second check box.
    m_otherLayout = new QHBoxLayout;
    auto *otherLayout = new QVBoxLayout(otherGroup);
    otherLayout->addLayout(m_otherLayout);
    otherLayout->addWidget(allOtherBox);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dateGroup);
    layout->addWidget(otherGroup);
}

void HistoryFilterPanel::addColumnCondition(const QStringList &columns)
{
    m_columns = columns;
    columnBox = new QComboBox(otherGroup);
    columnBox->setObjectName(QStringLiteral("columnBox"));
    columnBox->setEditable(true);
    // NoInsert keeps typed names out of the list; a typed name is still read as currentText().
    columnBox->setInsertPolicy(QComboBox::NoInsert);
    columnBox->setMinimumContentsLength(8);
    equalsLabel = new QLabel(QStringLiteral("="), otherGroup);
    equalsLabel->setStyleSheet(QStringLiteral("color: red;"));
    valueEdit = new QLineEdit(otherGroup);
    valueEdit->setObjectName(QStringLiteral("valueEdit"));
    valueEdit->setMinimumWidth(120);
    m_otherLayout->addWidget(columnBox);
    m_otherLayout->addWidget(equalsLabel);
    m_otherLayout->addWidget(valueEdit, 1);
}

void HistoryFilterPanel::reset()
{
    // The column controls exist only after addColumnCondition, so this part is skipped without
    // them.
    if (columnBox) {
        columnBox->clear();
        columnBox->addItems(m_columns);
        columnBox->setCurrentIndex(0);
        valueEdit->clear();
    }
    fromDate->setDate(Clock::today());
    toDate->setDate(Clock::today());
    allDatesBox->setChecked(true);
    allOtherBox->setChecked(true);
}

void HistoryFilterPanel::trimInputs()
{
    // Without a column condition there is nothing to trim.
    if (!columnBox)
        return;
    columnBox->setEditText(Text::trim(columnBox->currentText()));
    valueEdit->setText(Text::trim(valueEdit->text()));
}

HistoryConditions HistoryFilterPanel::conditions() const
{
    HistoryConditions c;
    c.allDates = allDatesBox->isChecked();
    c.from = fromDate->date();
    c.to = toDate->date();
    c.allOther = allOtherBox->isChecked();
    // Gives at most one pair, and only when the column controls exist; where() ignores it while
    // allOther is set.
    if (columnBox)
        c.equals.append({columnBox->currentText(), valueEdit->text()});
    return c;
}
