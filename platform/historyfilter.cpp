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
    if (c.allDates)
        return;
    parts << dateColumn + QStringLiteral(" between ? and ?");
    w.binds << Text::dbDate(c.from) << Text::dbDate(c.to);
}

void finish(Where &w, const QStringList &parts)
{
    if (!parts.isEmpty())
        w.sql = QStringLiteral(" where (") + parts.join(QStringLiteral(")and(")) + QStringLiteral(")");
}
}  // namespace

std::optional<Where> where(const HistoryConditions &c, const QString &dateColumn, const QStringList &tableColumns,
                           QString *error)
{
    Where w;
    QStringList parts;
    if (!c.allOther) {
        for (const auto &[typed, value] : c.equals) {
            const std::optional<QString> column = matchColumn(tableColumns, typed);
            if (!column) {
                if (error)
                    *error = typed.isEmpty() ? QStringLiteral("请选择查询条件的字段名！")
                                             : QStringLiteral("查询条件的字段名“%1”不存在，请从列表中选择！").arg(typed);
                return std::nullopt;
            }
            parts << *column + QStringLiteral(" = ?");
            w.binds << value;
        }
    }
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
    auto picker = [this](const char *name) {
        auto *d = new QDateEdit(dateGroup);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-M-d"));
        return d;
    };
    DateTimePicker1 = picker("DateTimePicker1");
    DateTimePicker2 = picker("DateTimePicker2");
    CheckBox1 = new QCheckBox(QStringLiteral("查询全部日期"), dateGroup);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("从"), dateGroup));
    dates->addWidget(DateTimePicker1);
    dates->addWidget(new QLabel(QStringLiteral("到"), dateGroup));
    dates->addWidget(DateTimePicker2);
    auto *dateLayout = new QVBoxLayout(dateGroup);
    dateLayout->addLayout(dates);
    dateLayout->addWidget(CheckBox1);

    otherGroup = new QGroupBox(titles.otherGroup, this);
    CheckBox2 = new QCheckBox(titles.allOther, otherGroup);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    m_otherLayout = new QHBoxLayout;
    auto *otherLayout = new QVBoxLayout(otherGroup);
    otherLayout->addLayout(m_otherLayout);
    otherLayout->addWidget(CheckBox2);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dateGroup);
    layout->addWidget(otherGroup);
}

void HistoryFilterPanel::addColumnCondition(const QStringList &columns)
{
    m_columns = columns;
    ComboBox1 = new QComboBox(otherGroup);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMinimumContentsLength(8);
    equalsLabel = new QLabel(QStringLiteral("="), otherGroup);
    equalsLabel->setStyleSheet(QStringLiteral("color: red;"));
    Edit1 = new QLineEdit(otherGroup);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(120);
    m_otherLayout->addWidget(ComboBox1);
    m_otherLayout->addWidget(equalsLabel);
    m_otherLayout->addWidget(Edit1, 1);
}

void HistoryFilterPanel::reset()
{
    if (ComboBox1) {
        ComboBox1->clear();
        ComboBox1->addItems(m_columns);
        ComboBox1->setCurrentIndex(0);
        Edit1->clear();
    }
    DateTimePicker1->setDate(Clock::today());
    DateTimePicker2->setDate(Clock::today());
    CheckBox1->setChecked(true);
    CheckBox2->setChecked(true);
}

void HistoryFilterPanel::trimInputs()
{
    if (!ComboBox1)
        return;
    ComboBox1->setEditText(Text::trim(ComboBox1->currentText()));
    Edit1->setText(Text::trim(Edit1->text()));
}

HistoryConditions HistoryFilterPanel::conditions() const
{
    HistoryConditions c;
    c.allDates = CheckBox1->isChecked();
    c.from = DateTimePicker1->date();
    c.to = DateTimePicker2->date();
    c.allOther = CheckBox2->isChecked();
    if (ComboBox1)
        c.equals.append({ComboBox1->currentText(), Edit1->text()});
    return c;
}
