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
    setObjectName(QStringLiteral("songjifen"));
    setWindowTitle(QStringLiteral("全部会员赠送积分"));
    auto *warning = new QGroupBox(this);
    auto *text = new QLabel(QStringLiteral("   本操作对全部的会员赠送积分，\n赠送的积分没有历史记录，无法删\n除，请确定后再进行赠送积分操作！"),
                            warning);
    QPalette red = text->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    text->setPalette(red);
    (new QVBoxLayout(warning))->addWidget(text);
    Edit1 = Form::edit(this, QStringLiteral("Edit1"));
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9.]*")), Edit1));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("赠送积分"), this));
    row->addWidget(Edit1);
    row->addWidget(new QLabel(QStringLiteral("分"), this));
    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("确定"));
    BitBtn2 = Form::button(this, QStringLiteral("BitBtn2"), QStringLiteral("退出"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(warning);
    outer->addLayout(row);
    outer->addLayout(Form::centredRow({BitBtn1, BitBtn2}));
    connect(Edit1, &QLineEdit::returnPressed, BitBtn1, qOverload<>(&QWidget::setFocus));
    connect(BitBtn1, &QPushButton::clicked, this, &AllMembersBonusWindow::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void AllMembersBonusWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Edit1->clear();
    Edit1->setFocus();
}

void AllMembersBonusWindow::BitBtn1Click()
{
    Edit1->setText(Text::trim(Edit1->text()));
    if (Edit1->text().isEmpty()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("请输入赠送积分数量！"), Msg::Icon::Error);
        Edit1->setFocus();
        return;
    }
    QString why;
    const auto points =
        Text::readNumber(QStringLiteral("赠送积分"), Edit1->text(), &why, QStringLiteral("赠送积分必须是数字！"));
    if (!points) {
        Msg::box(this, QStringLiteral("提示"), why, Msg::Icon::Error);
        Edit1->setFocus();
        return;
    }
    QString error;
    if (!Bonus::toAll(*points, &error)) {
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
        return;
    }
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("全部会员赠送积分成功！"));
    accept();
}
