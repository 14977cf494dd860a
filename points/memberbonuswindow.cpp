#include "points/memberbonuswindow.h"

#include "data/shopdatabase.h"
#include "data/session.h"
#include "platform/clock.h"
#include "platform/formkeys.h"
#include "platform/formwidgets.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "platform/textutil.h"
#include "points/bonus.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

MemberBonusWindow::MemberBonusWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dangejifen"));
    setWindowTitle(QStringLiteral("单个会员赠送积分"));

    auto *member = new QGroupBox(QStringLiteral("会员信息"), this);
    Edit1 = Form::edit(member, QStringLiteral("Edit1"));
    Edit2 = Form::edit(member, QStringLiteral("Edit2"), true);
    Edit3 = Form::edit(member, QStringLiteral("Edit3"), true);
    Edit4 = Form::edit(member, QStringLiteral("Edit4"), true);
    SpeedButton1 = new QToolButton(member);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("模糊查找会员"));
    auto *hint = new QLabel(QStringLiteral("(回车)"), member);
    QPalette red = hint->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    hint->setPalette(red);
    auto *cardRow = new QHBoxLayout;
    cardRow->addWidget(Edit1);
    cardRow->addWidget(hint);
    cardRow->addWidget(SpeedButton1);
    auto *ml = new QFormLayout(member);
    ml->addRow(QStringLiteral("会员卡号"), cardRow);
    ml->addRow(QStringLiteral("会员姓名"), Edit2);
    ml->addRow(QStringLiteral("联系电话"), Edit3);
    ml->addRow(QStringLiteral("现有积分"), Edit4);

    auto *bonus = new QGroupBox(QStringLiteral("赠送信息"), this);
    Edit5 = Form::edit(bonus, QStringLiteral("Edit5"));
    Edit5->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), Edit5));
    Memo1 = new QPlainTextEdit(bonus);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(70);
    auto *bl = new QFormLayout(bonus);
    bl->addRow(QStringLiteral("赠送积分"), Edit5);
    bl->addRow(QStringLiteral("赠送说明"), Memo1);

    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("保存"));
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("退出"));

    searchGroup = new QGroupBox(QStringLiteral("请双击选中的会员"), this);
    Edit13 = Form::edit(searchGroup, QStringLiteral("Edit13"));
    BitBtn10 = Form::button(searchGroup, QStringLiteral("BitBtn10"), QStringLiteral("关闭"));
    DBGridEh5 = new ResultGrid(searchGroup);
    DBGridEh5->setObjectName(QStringLiteral("DBGridEh5"));
    QList<GridColumn> columns;
    for (const char *f : {"会员卡号", "会员姓名", "手机"}) {
        GridColumn c;
        c.field = QString::fromUtf8(f);
        c.kind = GridColumn::Kind::Text;
        columns << c;
    }
    DBGridEh5->setColumns(columns);
    DBGridEh5->setSourceModel(shopDb->bonusMembers());
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("卡号、姓名、手机包含"), searchGroup));
    searchRow->addWidget(Edit13, 1);
    searchRow->addWidget(BitBtn10);
    auto *sl = new QVBoxLayout(searchGroup);
    sl->addLayout(searchRow);
    sl->addWidget(DBGridEh5, 1);

    Label22 = new QLabel(this);
    Label22->setObjectName(QStringLiteral("Label22"));
    Label22->hide();

    auto *left = new QVBoxLayout;
    left->addWidget(member);
    left->addWidget(bonus);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(SpeedButton2);
    left->addLayout(buttons);
    auto *outer = new QHBoxLayout(this);
    outer->addLayout(left);
    outer->addWidget(searchGroup, 1);

    connect(SpeedButton1, &QToolButton::clicked, this, &MemberBonusWindow::SpeedButton1Click);
    connect(Edit13, &QLineEdit::textChanged, this, &MemberBonusWindow::Edit13Change);
    connect(DBGridEh5, &ResultGrid::rowDoubleClicked, this, &MemberBonusWindow::DBGridEh5DblClick);
    connect(BitBtn10, &QPushButton::clicked, searchGroup, &QWidget::hide);
    connect(BitBtn1, &QPushButton::clicked, this, &MemberBonusWindow::BitBtn1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &QDialog::reject);
    auto *keys = new FormKeys(this);
    keys->link(Edit1, Edit5);
    keys->link(Edit5, Memo1);
    keys->link(Memo1, BitBtn1);
    keys->onLeave(Edit1, [this] { LoadBonusMember(); });
}

void MemberBonusWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void MemberBonusWindow::FormShow()
{
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5})
        e->clear();
    Memo1->clear();
    searchGroup->hide();
    Edit1->setFocus();
}

void MemberBonusWindow::clearMember()
{
    for (QLineEdit *e : {Edit2, Edit3, Edit4, Edit5})
        e->clear();
    Memo1->clear();
}

void MemberBonusWindow::LoadBonusMember()
{
    Edit1->setText(Text::trim(Edit1->text()));
    if (Edit1->text().isEmpty())
        return;
    QSqlRecord row;
    try {
        row = shopDb->firstRow(QStringLiteral("select 会员姓名, 手机, 积分 from 会员卡信息 where 会员卡号=?"), {Edit1->text()});
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        return;
    }
    if (row.isEmpty()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("会员卡号不正确！"), Msg::Icon::Error);
        clearMember();
        Edit1->setFocus();
        return;
    }
    Edit2->setText(row.value(0).toString());
    Edit3->setText(row.value(1).toString());
    Edit4->setText(Text::number(row.value(2).toDouble()));
    Edit5->setFocus();
}

void MemberBonusWindow::SpeedButton1Click()
{
    Edit1->clear();
    searchGroup->show();
    Edit13->clear();
    Edit13Change();  // an empty text lists every member
}

void MemberBonusWindow::Edit13Change()
{
    try {
        shopDb->bonusMembers()
            ->open(QStringLiteral("select * from 会员卡信息 where 会员卡号 like ? escape '\\' or 会员姓名 like ? escape '\\' "
                                  "or 手机 like ? escape '\\' order by 会员卡号"),
                   QVariantList(3, Text::likeContains(Text::trim(Edit13->text()))));
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
}

void MemberBonusWindow::DBGridEh5DblClick()
{
    const int row = DBGridEh5->currentSourceRow();
    if (row < 0)
        return;
    Edit1->setText(Text::trim(shopDb->bonusMembers()->text(QStringLiteral("会员卡号"), row)));
    searchGroup->hide();
    LoadBonusMember();
}

void MemberBonusWindow::BitBtn1Click()
{
    for (QLineEdit *e : {Edit1, Edit2, Edit5})
        e->setText(Text::trim(e->text()));
    Memo1->setPlainText(Text::trim(Memo1->toPlainText()));
    if (Edit1->text().isEmpty()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("请输入会员卡号后回车或模糊查找会员！"), Msg::Icon::Error);
        Edit1->setFocus();
        return;
    }
    if (Edit5->text().isEmpty()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("请输入本次赠送积分！"), Msg::Icon::Error);
        Edit5->setFocus();
        return;
    }
    QString why;
    const auto points =
        Text::readNumber(QStringLiteral("赠送积分"), Edit5->text(), &why, QStringLiteral("赠送积分必须是数字！"));
    if (!points) {
        Msg::box(this, QStringLiteral("提示"), why, Msg::Icon::Error);
        Edit5->setFocus();
        return;
    }
    Bonus::Single b;
    b.card = Edit1->text();
    b.name = Edit2->text();
    b.mobile = Text::trim(Edit3->text());
    b.note = Memo1->toPlainText();
    b.points = *points;
    b.operatorCode = currentOperator();
    b.date = Clock::today();
    b.time = Clock::now().time();
    QString error;
    const QString serial = Bonus::toOne(b, &error);
    if (serial.isEmpty()) {
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
        return;
    }
    Label22->setText(serial);
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("单个会员赠送积分成功！"));
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5})
        e->clear();
    Memo1->clear();
    Edit1->setFocus();
}
