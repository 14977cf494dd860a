/*
 * A dialog that adds one typed amount of points to every member card through a single call to
 * Bonus::toAll. The constructor builds a red warning, the amount field and the two buttons.
 * showEvent empties and focuses the field each time the dialog appears. giveToAll trims, checks
 * and parses the amount, and closes the dialog with accept only when the update succeeded.
 */
#include "points/allmembersbonuswindow.h"

#include "platform/formwidgets.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"
#include "points/bonus.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

AllMembersBonusWindow::AllMembersBonusWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("allMembersBonusWindow"));
    setWindowTitle(QStringLiteral("全部会员赠送积分"));
    auto *warning = new QGroupBox(this);
    auto *text = new QLabel(QStringLiteral("   本操作对全部的会员赠送积分，\n赠送的积分没有历史记录，无法删\n除，请确定后再进行赠送积分操作！"),
                            warning);
    QPalette red = text->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    text->setPalette(red);
    (new QVBoxLayout(warning))->addWidget(text);
    pointsEdit = Form::edit(this, QStringLiteral("pointsEdit"));
    // The pattern lets through only minus signs, digits and dots, in any order, so text such as
    // "1-.2" still passes here; Text::readNumber in giveToAll is what rejects it.
    pointsEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9.]*")), pointsEdit));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("赠送积分"), this));
    row->addWidget(pointsEdit);
    row->addWidget(new QLabel(QStringLiteral("分"), this));
    okButton = Form::button(this, QStringLiteral("okButton"), QStringLiteral("确定"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(warning);
    outer->addLayout(row);
    outer->addLayout(Form::centredRow({okButton, exitButton}));
    // Return only moves focus to the OK button, so the update starts only from the button's
    // clicked signal.
    connect(pointsEdit, &QLineEdit::returnPressed, okButton, qOverload<>(&QWidget::setFocus));
    connect(okButton, &QPushButton::clicked, this, &AllMembersBonusWindow::giveToAll);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void AllMembersBonusWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Cleared on every show, so a reopened dialog never carries the last amount.
    pointsEdit->clear();
    pointsEdit->setFocus();
}

void AllMembersBonusWindow::giveToAll()
{
    // The trimmed text is put back into the field, so input of only spaces becomes empty and gets
    // the empty-input message.
    pointsEdit->setText(Text::trim(pointsEdit->text()));
    if (pointsEdit->text().isEmpty()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("请输入赠送积分数量！"), Msg::Icon::Error);
        pointsEdit->setFocus();
        return;
    }
    QString why;
    const auto points =
        Text::readNumber(QStringLiteral("赠送积分"), pointsEdit->text(), &why, QStringLiteral("赠送积分必须是数字！"));
    // On failure, why holds the message that readNumber wrote.
    if (!points) {
        Msg::box(this, QStringLiteral("提示"), why, Msg::Icon::Error);
        pointsEdit->setFocus();
        return;
    }
    QString error;
    // On failure the dialog stays open with the amount still typed, so the user can try again.
    if (!Bonus::toAll(*points, &error)) {
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
        return;
    }
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("全部会员赠送积分成功！"));
    accept();
}
