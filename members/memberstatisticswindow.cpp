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
    setObjectName(QStringLiteral("quanbuhuiyuan"));
    setWindowTitle(QStringLiteral("会员信息统计查询"));

    auto *dates = new QGroupBox(QStringLiteral("起用日期"), this);
    DateTimePicker1 = new QDateEdit(dates);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = new QDateEdit(dates);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit *d : {DateTimePicker1, DateTimePicker2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    }
    CheckBox1 = new QCheckBox(QStringLiteral("显示全部起用日期"), dates);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    auto *dl = new QHBoxLayout(dates);
    dl->addWidget(new QLabel(QStringLiteral("从"), dates));
    dl->addWidget(DateTimePicker1);
    dl->addWidget(new QLabel(QStringLiteral("到"), dates));
    dl->addWidget(DateTimePicker2);
    dl->addWidget(CheckBox1);

    auto *other = new QGroupBox(QStringLiteral("其他条件"), this);
    Edit1 = Form::edit(other, QStringLiteral("Edit1"));
    Edit2 = Form::edit(other, QStringLiteral("Edit2"));
    for (QLineEdit *e : {Edit1, Edit2}) {
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
        e->setMinimumWidth(e->sizeHint().width());  // a points bound shows whole
    }
    CheckBox2 = new QCheckBox(QStringLiteral("显示全部积分"), other);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    ComboBox1 = new QComboBox(other);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    CheckBox3 = new QCheckBox(QStringLiteral("显示全部会员类型"), other);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    auto *ol = new QHBoxLayout(other);
    ol->addWidget(Edit1);
    ol->addWidget(new QLabel(QStringLiteral("≤"), other));
    ol->addWidget(new QLabel(QStringLiteral("积分"), other));
    ol->addWidget(new QLabel(QStringLiteral("≤"), other));
    ol->addWidget(Edit2);
    ol->addWidget(CheckBox2);
    ol->addSpacing(16);
    ol->addWidget(new QLabel(QStringLiteral("会员类型"), other));
    ol->addWidget(new QLabel(QStringLiteral("="), other));
    ol->addWidget(ComboBox1);
    ol->addWidget(CheckBox3);

    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("开始查询"));
    BitBtn6 = Form::button(this, QStringLiteral("BitBtn6"), QStringLiteral("导出到EXCEL"));
    BitBtn2 = Form::button(this, QStringLiteral("BitBtn2"), QStringLiteral("退出"));

    auto *list = new QGroupBox(QStringLiteral("会员列表"), this);
    DBGridEh1 = new ResultGrid(list);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setToolTip(QStringLiteral("单击列头可实现排序"));
    MemberList::showInGrid(DBGridEh1);
    auto *ll = new QVBoxLayout(list);
    ll->addWidget(DBGridEh1);
    auto *popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *excel = popup->addAction(QStringLiteral("导出到EXCEL表格"));
    excel->setObjectName(QStringLiteral("EXCEL1"));
    connect(excel, &QAction::triggered, BitBtn6, &QPushButton::click);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &p) { popup->exec(DBGridEh1->mapToGlobal(p)); });

    // The date range with the buttons, the other conditions under them: both
    // rows fit a 1024-pixel screen.
    auto *top = new QHBoxLayout;
    top->addWidget(dates);
    top->addStretch();
    top->addWidget(BitBtn1, 0, Qt::AlignBottom);
    top->addWidget(BitBtn6, 0, Qt::AlignBottom);
    top->addWidget(BitBtn2, 0, Qt::AlignBottom);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(other);
    outer->addWidget(list, 1);

    connect(BitBtn1, &QPushButton::clicked, this, &MemberStatisticsWindow::BitBtn1Click);
    connect(BitBtn6, &QPushButton::clicked, this, &MemberStatisticsWindow::BitBtn6Click);
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        if (parentWidget())
            parentWidget()->close();
        else
            close();
    });
    FormShow();
}

void MemberStatisticsWindow::FormShow()
{
    ComboBox1->clear();
    try {
        for (const QSqlRecord &r : shopDb->rows(QStringLiteral("select 卡类别 from 卡类别 order by rowid")))
            ComboBox1->addItem(r.value(0).toString());
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    Edit1->clear();
    Edit2->clear();
    DateTimePicker1->setDate(Clock::today());
    DateTimePicker2->setDate(Clock::today());
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3})
        c->setChecked(true);
    BitBtn1Click();
}

void MemberStatisticsWindow::BitBtn1Click()
{
    for (QLineEdit *e : {Edit1, Edit2})
        e->setText(Text::trim(e->text()));
    ComboBox1->setEditText(Text::trim(ComboBox1->currentText()));
    MemberStatistics::Conditions c;
    if (!CheckBox2->isChecked()) {
        if (Edit1->text().isEmpty() || Edit2->text().isEmpty()) {
            Edit1->setFocus();
            Msg::box(this, QStringLiteral("提示"), QStringLiteral("请填写积分条件！"), Msg::Icon::Error);
            return;
        }
        const auto lower = Text::parseNumber(Edit1->text());
        const auto upper = Text::parseNumber(Edit2->text());
        if (!lower || !upper) {
            (lower ? Edit2 : Edit1)->setFocus();
            Msg::box(this, QStringLiteral("提示"), QStringLiteral("积分条件必须是数字！"), Msg::Icon::Error);
            return;
        }
        c.points = qMakePair(*lower, *upper);
    }
    if (!CheckBox3->isChecked()) {
        if (ComboBox1->currentText().isEmpty()) {
            ComboBox1->setFocus();
            Msg::box(this, QStringLiteral("提示"), QStringLiteral("请选择会员类型！"), Msg::Icon::Error);
            return;
        }
        c.cardType = ComboBox1->currentText();
    }
    if (!CheckBox1->isChecked())
        c.issued = qMakePair(DateTimePicker1->date(), DateTimePicker2->date());
    try {
        MemberStatistics::query(c);
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
}

void MemberStatisticsWindow::BitBtn6Click() { ExportGridToFile(this, DBGridEh1, QStringLiteral("会员信息统计查询")); }
