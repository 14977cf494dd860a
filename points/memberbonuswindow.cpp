/*
 * Gives one member card a chosen number of bonus points. A card number is loaded into the
 * read-only name, phone and points boxes by loadMember, which runs when the card box is left or a
 * member is double-clicked in the search panel. The search panel and its grid share the
 * shopDb->bonusMembers() model: searchMembers refills it with a new query, and pickMember reads
 * the card number back from it. save checks the boxes, fills a Bonus::Single and hands it to
 * Bonus::toOne, which returns the new serial, or an empty string with an error. Every showing of
 * the dialog starts from an emptied form.
 */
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
    setObjectName(QStringLiteral("memberBonusWindow"));
    setWindowTitle(QStringLiteral("单个会员赠送积分"));

    auto *member = new QGroupBox(QStringLiteral("会员信息"), this);
    cardEdit = Form::edit(member, QStringLiteral("cardEdit"));
    nameEdit = Form::edit(member, QStringLiteral("nameEdit"), true);
    phoneEdit = Form::edit(member, QStringLiteral("phoneEdit"), true);
    currentPointsEdit = Form::edit(member, QStringLiteral("currentPointsEdit"), true);
    searchButton = new QToolButton(member);
    searchButton->setObjectName(QStringLiteral("searchButton"));
    searchButton->setText(QStringLiteral("模糊查找会员"));
    auto *hint = new QLabel(QStringLiteral("(回车)"), member);
    QPalette red = hint->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    hint->setPalette(red);
    auto *cardRow = new QHBoxLayout;
    cardRow->addWidget(cardEdit);
    cardRow->addWidget(hint);
    cardRow->addWidget(searchButton);
    auto *ml = new QFormLayout(member);
    ml->addRow(QStringLiteral("会员卡号"), cardRow);
    ml->addRow(QStringLiteral("会员姓名"), nameEdit);
    ml->addRow(QStringLiteral("联系电话"), phoneEdit);
    ml->addRow(QStringLiteral("现有积分"), currentPointsEdit);

    auto *bonus = new QGroupBox(QStringLiteral("赠送信息"), this);
    bonusPointsEdit = Form::edit(bonus, QStringLiteral("bonusPointsEdit"));
    // Only digits and dots get through here, so text such as "1.2.3" can still be typed; save
    // rejects it through Text::readNumber.
    bonusPointsEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), bonusPointsEdit));
    noteBox = new QPlainTextEdit(bonus);
    noteBox->setObjectName(QStringLiteral("noteBox"));
    noteBox->setMaximumHeight(70);
    auto *bl = new QFormLayout(bonus);
    bl->addRow(QStringLiteral("赠送积分"), bonusPointsEdit);
    bl->addRow(QStringLiteral("赠送说明"), noteBox);

    saveButton = Form::button(this, QStringLiteral("saveButton"), QStringLiteral("保存"));
    exitButton = new QToolButton(this);
    exitButton->setObjectName(QStringLiteral("exitButton"));
    exitButton->setText(QStringLiteral("退出"));

    searchGroup = new QGroupBox(QStringLiteral("请双击选中的会员"), this);
    searchEdit = Form::edit(searchGroup, QStringLiteral("searchEdit"));
    closeSearchButton = Form::button(searchGroup, QStringLiteral("closeSearchButton"), QStringLiteral("关闭"));
    membersGrid = new ResultGrid(searchGroup);
    membersGrid->setObjectName(QStringLiteral("membersGrid"));
    QList<GridColumn> columns;
    for (const char *f : {"会员卡号", "会员姓名", "手机"}) {
        GridColumn c;
        c.field = QString::fromUtf8(f);
        c.kind = GridColumn::Kind::Text;
        columns << c;
    }
    membersGrid->setColumns(columns);
    // The grid shows the same model that searchMembers reopens, so each new query appears in the
    // grid without setting the model again.
    membersGrid->setSourceModel(shopDb->bonusMembers());
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("卡号、姓名、手机包含"), searchGroup));
    searchRow->addWidget(searchEdit, 1);
    searchRow->addWidget(closeSearchButton);
    auto *sl = new QVBoxLayout(searchGroup);
    sl->addLayout(searchRow);
    sl->addWidget(membersGrid, 1);

    serialLabel = new QLabel(this);
    serialLabel->setObjectName(QStringLiteral("serialLabel"));
    // Never shown; it only keeps the serial returned by the last successful save.
    serialLabel->hide();

    auto *left = new QVBoxLayout;
    left->addWidget(member);
    left->addWidget(bonus);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(exitButton);
    left->addLayout(buttons);
    auto *outer = new QHBoxLayout(this);
    outer->addLayout(left);
    outer->addWidget(searchGroup, 1);

    connect(searchButton, &QToolButton::clicked, this, &MemberBonusWindow::openSearch);
    connect(searchEdit, &QLineEdit::textChanged, this, &MemberBonusWindow::searchMembers);
    connect(membersGrid, &ResultGrid::rowDoubleClicked, this, &MemberBonusWindow::pickMember);
    // Closing hides the panel and leaves the card box and the loaded member as they are.
    connect(closeSearchButton, &QPushButton::clicked, searchGroup, &QWidget::hide);
    connect(saveButton, &QPushButton::clicked, this, &MemberBonusWindow::save);
    connect(exitButton, &QToolButton::clicked, this, &QDialog::reject);
    auto *keys = new FormKeys(this);
    keys->link(cardEdit, bonusPointsEdit);
    // After a save the focus waits in the emptied card box: an Enter meant
    // for the success box that has already closed must not move it on.
    keys->holdWhileEmpty(cardEdit);
    keys->link(bonusPointsEdit, noteBox);
    keys->link(noteBox, saveButton);
    // A typed card number is loaded only here. loadMember returns at once on an empty box, so
    // leaving the card box empty changes nothing.
    keys->onLeave(cardEdit, [this] { loadMember(); });
}

void MemberBonusWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Called after the base class, on every showing, so a dialog that is reopened never shows the
    // previous member or points.
    clearForm();
}

void MemberBonusWindow::clearForm()
{
    for (QLineEdit *e : {cardEdit, nameEdit, phoneEdit, currentPointsEdit, bonusPointsEdit})
        e->clear();
    noteBox->clear();
    searchGroup->hide();
    cardEdit->setFocus();
}

// Keeps the card box so that a wrong card number can be corrected where it was typed.
void MemberBonusWindow::clearMember()
{
    for (QLineEdit *e : {nameEdit, phoneEdit, currentPointsEdit, bonusPointsEdit})
        e->clear();
    noteBox->clear();
}

void MemberBonusWindow::loadMember()
{
    // The trimmed text is written back, so the query and a later save both use the same card
    // number.
    cardEdit->setText(Text::trim(cardEdit->text()));
    if (cardEdit->text().isEmpty())
        return;
    QSqlRecord row;
    try {
        // The card number is bound as a parameter. The row comes back empty when no card matches.
        // The three columns are read by position: 0 is the name, 1 the phone, 2 the points.
        row = shopDb->firstRow(QStringLiteral("select 会员姓名, 手机, 积分 from 会员卡信息 where 会员卡号=?"), {cardEdit->text()});
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        return;
    }
    if (row.isEmpty()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("会员卡号不正确！"), Msg::Icon::Error);
        clearMember();
        cardEdit->setFocus();
        return;
    }
    nameEdit->setText(row.value(0).toString());
    phoneEdit->setText(row.value(1).toString());
    currentPointsEdit->setText(Text::number(row.value(2).toDouble()));
    bonusPointsEdit->setFocus();
}

void MemberBonusWindow::openSearch()
{
    // Emptying the card box means that, until a member is picked, leaving the box loads nothing.
    cardEdit->clear();
    searchGroup->show();
    searchEdit->clear();
    searchMembers();  // an empty text lists every member
}

void MemberBonusWindow::searchMembers()
{
    try {
        shopDb->bonusMembers()
            ->open(QStringLiteral("select * from 会员卡信息 where 会员卡号 like ? escape '\\' or 会员姓名 like ? escape '\\' "
                                  "or 手机 like ? escape '\\' order by 会员卡号"),
                   QVariantList(3, Text::likeContains(Text::trim(searchEdit->text()))));
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
}

void MemberBonusWindow::pickMember()
{
    const int row = membersGrid->currentSourceRow();
    // A negative row means that no member row is current, so the double-click picks nothing.
    if (row < 0)
        return;
    // The row is a row of the source model, which is why it is read through bonusMembers() and not
    // through the grid.
    cardEdit->setText(Text::trim(shopDb->bonusMembers()->text(QStringLiteral("会员卡号"), row)));
    searchGroup->hide();
    loadMember();
}

void MemberBonusWindow::save()
{
    // The trimmed text is written back, so the boxes show what will be saved. The phone is trimmed
    // only when it is copied at 798.
    for (QLineEdit *e : {cardEdit, nameEdit, bonusPointsEdit})
        e->setText(Text::trim(e->text()));
    noteBox->setPlainText(Text::trim(noteBox->toPlainText()));
    if (cardEdit->text().isEmpty()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("请输入会员卡号后回车或模糊查找会员！"), Msg::Icon::Error);
        cardEdit->setFocus();
        return;
    }
    if (bonusPointsEdit->text().isEmpty()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("请输入本次赠送积分！"), Msg::Icon::Error);
        bonusPointsEdit->setFocus();
        return;
    }
    QString why;
    // An empty result means the text is not a number; why then holds the message to show, for
    // example for "1.2.3".
    const auto points =
        Text::readNumber(QStringLiteral("赠送积分"), bonusPointsEdit->text(), &why, QStringLiteral("赠送积分必须是数字！"));
    if (!points) {
        Msg::box(this, QStringLiteral("提示"), why, Msg::Icon::Error);
        bonusPointsEdit->setFocus();
        return;
    }
    Bonus::Single b;
    b.card = cardEdit->text();
    b.name = nameEdit->text();
    b.mobile = Text::trim(phoneEdit->text());
    b.note = noteBox->toPlainText();
    b.points = *points;
    b.operatorCode = currentOperator();
    // The date and the time are taken in two separate calls to Clock.
    b.date = Clock::today();
    b.time = Clock::now().time();
    QString error;
    const QString serial = Bonus::toOne(b, &error);
    // An empty serial means that nothing was recorded; the boxes keep their values so that the
    // save can be tried again.
    if (serial.isEmpty()) {
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
        return;
    }
    serialLabel->setText(serial);
    // The boxes are cleared only after a success. The focus goes back to the emptied card box,
    // where the hold set in the constructor keeps a stray Enter from moving on.
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("单个会员赠送积分成功！"));
    for (QLineEdit *e : {cardEdit, nameEdit, phoneEdit, currentPointsEdit, bonusPointsEdit})
        e->clear();
    noteBox->clear();
    cardEdit->setFocus();
}
