/*
 * Member statistics: the form's inputs become a Conditions value, and query builds a filtered
 * select on 会员卡信息 and opens it into the shared member list. The grid, bound to that list by
 * MemberList::showInGrid, shows the result with its count and points footers. The constructor
 * builds the widgets and then calls showAll, which loads the card types, ticks every "all" box and
 * runs runQuery. runQuery trims and validates the inputs before querying. Exporting, by button or
 * by the grid's popup menu, passes the grid to ExportGridToFile.
 */
#include "members/memberstatisticswindow.h"

#include "data/shopdatabase.h"
#include "members/memberlistwindow.h"
#include "platform/clock.h"
#include "platform/formwidgets.h"
#include "platform/gridexport.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "platform/textutil.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace MemberStatistics {
// Each set condition adds one SQL fragment and its binds in the same order, and the fragments are
// joined by and. Example: cardType 金卡 and points 0 to 100 give "where 卡类别=? and 积分>=? and 积分<=?"
// with binds 金卡, 0, 100. With no condition set, every member is selected.
void query(const Conditions &c)
{
    QStringList where;
    QVariantList binds;
    if (c.cardType) {
        where << QStringLiteral("卡类别=?");
        binds << *c.cardType;
    }
    if (c.points) {
        where << QStringLiteral("积分>=? and 积分<=?");
        binds << c.points->first << c.points->second;
    }
    if (c.issued) {
        where << QStringLiteral("起用日期 between ? and ?");
        // between includes both ends; a from date later than the to date selects nobody.
        binds << Text::dbDate(c.issued->first) << Text::dbDate(c.issued->second);
    }
    QString sql = QStringLiteral("select * from 会员卡信息");
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    shopDb->memberList()->open(sql, binds);
}
}  // namespace MemberStatistics

MemberStatisticsWindow::MemberStatisticsWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("memberStatisticsWindow"));
    setWindowTitle(QStringLiteral("会员信息统计查询"));

    auto *dates = new QGroupBox(QStringLiteral("起用日期"), this);
    fromDate = new QDateEdit(dates);
    fromDate->setObjectName(QStringLiteral("fromDate"));
    toDate = new QDateEdit(dates);
    toDate->setObjectName(QStringLiteral("toDate"));
    for (QDateEdit *d : {fromDate, toDate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    }
    allDatesBox = new QCheckBox(QStringLiteral("显示全部起用日期"), dates);
    allDatesBox->setObjectName(QStringLiteral("allDatesBox"));
    auto *dl = new QHBoxLayout(dates);
    dl->addWidget(new QLabel(QStringLiteral("从"), dates));
    dl->addWidget(fromDate);
    dl->addWidget(new QLabel(QStringLiteral("到"), dates));
    dl->addWidget(toDate);
    dl->addWidget(allDatesBox);

    auto *other = new QGroupBox(QStringLiteral("其他条件"), this);
    lowerPointsEdit = Form::edit(other, QStringLiteral("lowerPointsEdit"));
    upperPointsEdit = Form::edit(other, QStringLiteral("upperPointsEdit"));
    for (QLineEdit *e : {lowerPointsEdit, upperPointsEdit}) {
        // Only digits and dots can be typed, so text such as 1.2.3 or a lone dot still reaches
        // runQuery's number check.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
        e->setMinimumWidth(e->sizeHint().width());  // a points bound shows whole
    }
    allPointsBox = new QCheckBox(QStringLiteral("显示全部积分"), other);
    allPointsBox->setObjectName(QStringLiteral("allPointsBox"));
    cardTypeBox = new QComboBox(other);
    cardTypeBox->setObjectName(QStringLiteral("cardTypeBox"));
    // Editable with NoInsert: a typed type name can be queried but is never added to the list.
    cardTypeBox->setEditable(true);
    cardTypeBox->setInsertPolicy(QComboBox::NoInsert);
    allTypesBox = new QCheckBox(QStringLiteral("显示全部会员类型"), other);
    allTypesBox->setObjectName(QStringLiteral("allTypesBox"));
    auto *ol = new QHBoxLayout(other);
    ol->addWidget(lowerPointsEdit);
    ol->addWidget(new QLabel(QStringLiteral("≤"), other));
    ol->addWidget(new QLabel(QStringLiteral("积分"), other));
    ol->addWidget(new QLabel(QStringLiteral("≤"), other));
    ol->addWidget(upperPointsEdit);
    ol->addWidget(allPointsBox);
    ol->addSpacing(16);
    ol->addWidget(new QLabel(QStringLiteral("会员类型"), other));
    ol->addWidget(new QLabel(QStringLiteral("="), other));
    ol->addWidget(cardTypeBox);
    ol->addWidget(allTypesBox);

    queryButton = Form::button(this, QStringLiteral("queryButton"), QStringLiteral("开始查询"));
    exportButton = Form::button(this, QStringLiteral("exportButton"), QStringLiteral("导出到EXCEL"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));

    auto *list = new QGroupBox(QStringLiteral("会员列表"), this);
    membersGrid = new ResultGrid(list);
    membersGrid->setObjectName(QStringLiteral("membersGrid"));
    membersGrid->setToolTip(QStringLiteral("单击列头可实现排序"));
    // The grid is bound to the shared list before any query, so every later query shows here
    // without further calls.
    MemberList::showInGrid(membersGrid);
    auto *ll = new QVBoxLayout(list);
    ll->addWidget(membersGrid);
    auto *popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("gridMenu"));
    QAction *excel = popup->addAction(QStringLiteral("导出到EXCEL表格"));
    excel->setObjectName(QStringLiteral("exportAction"));
    // The popup's action just clicks the export button, so both paths run exportList.
    connect(excel, &QAction::triggered, exportButton, &QPushButton::click);
    membersGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(membersGrid, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &p) { popup->exec(membersGrid->mapToGlobal(p)); });

    // The date range with the buttons, the other conditions under them: both
    // rows fit a 1024-pixel screen.
    auto *top = new QHBoxLayout;
    top->addWidget(dates);
    top->addStretch();
    top->addWidget(queryButton, 0, Qt::AlignBottom);
    top->addWidget(exportButton, 0, Qt::AlignBottom);
    top->addWidget(exitButton, 0, Qt::AlignBottom);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(other);
    outer->addWidget(list, 1);

    connect(queryButton, &QPushButton::clicked, this, &MemberStatisticsWindow::runQuery);
    connect(exportButton, &QPushButton::clicked, this, &MemberStatisticsWindow::exportList);
    // Closes the hosting parent when there is one, otherwise this window itself.
    connect(exitButton, &QPushButton::clicked, this, [this] {
        if (parentWidget())
            parentWidget()->close();
        else
            close();
    });
    // The window therefore opens listing every member.
    showAll();
}

void MemberStatisticsWindow::showAll()
{
    cardTypeBox->clear();
    try {
        // A failed load is reported but not fatal: the box stays empty and the query still runs.
        for (const QSqlRecord &r : shopDb->rows(QStringLiteral("select 卡类别 from 卡类别 order by rowid")))
            cardTypeBox->addItem(r.value(0).toString());
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
    // -1 leaves no type selected when no card types exist.
    cardTypeBox->setCurrentIndex(cardTypeBox->count() > 0 ? 0 : -1);
    lowerPointsEdit->clear();
    upperPointsEdit->clear();
    fromDate->setDate(Clock::today());
    toDate->setDate(Clock::today());
    for (QCheckBox *c : {allDatesBox, allPointsBox, allTypesBox})
        c->setChecked(true);
    runQuery();
}

void MemberStatisticsWindow::runQuery()
{
    // Trimmed texts are written back first, so a bound or type of only spaces counts as empty
    // below.
    for (QLineEdit *e : {lowerPointsEdit, upperPointsEdit})
        e->setText(Text::trim(e->text()));
    cardTypeBox->setEditText(Text::trim(cardTypeBox->currentText()));
    MemberStatistics::Conditions c;
    if (!allPointsBox->isChecked()) {
        // Both bounds are required once the points filter is on; a lower bound above the upper one
        // matches nobody.
        if (lowerPointsEdit->text().isEmpty() || upperPointsEdit->text().isEmpty()) {
            lowerPointsEdit->setFocus();
            Msg::box(this, QStringLiteral("提示"), QStringLiteral("请填写积分条件！"), Msg::Icon::Error);
            return;
        }
        const auto lower = Text::parseNumber(lowerPointsEdit->text());
        const auto upper = Text::parseNumber(upperPointsEdit->text());
        if (!lower || !upper) {
            (lower ? upperPointsEdit : lowerPointsEdit)->setFocus();
            Msg::box(this, QStringLiteral("提示"), QStringLiteral("积分条件必须是数字！"), Msg::Icon::Error);
            return;
        }
        c.points = qMakePair(*lower, *upper);
    }
    if (!allTypesBox->isChecked()) {
        if (cardTypeBox->currentText().isEmpty()) {
            cardTypeBox->setFocus();
            Msg::box(this, QStringLiteral("提示"), QStringLiteral("请选择会员类型！"), Msg::Icon::Error);
            return;
        }
        c.cardType = cardTypeBox->currentText();
    }
    // With the box unticked, the two date edits are taken as they stand, both ends included.
    if (!allDatesBox->isChecked())
        c.issued = qMakePair(fromDate->date(), toDate->date());
    try {
        MemberStatistics::query(c);
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
}

// The window's title text goes with the grid to the export helper.
void MemberStatisticsWindow::exportList() { ExportGridToFile(this, membersGrid, QStringLiteral("会员信息统计查询")); }
