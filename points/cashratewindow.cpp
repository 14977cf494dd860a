#include "points/cashratewindow.h"

#include "platform/formkeys.h"
#include "platform/formwidgets.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"
#include "points/exchange.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CashRateWindow::CashRateWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("xianjinbili"));
    setWindowTitle(QStringLiteral("现金兑换比例设置"));
    Edit1 = Form::edit(this, QStringLiteral("Edit1"));
    Edit1->setValidator(Exchange::pointsValidator(Edit1));
    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("保存"));
    BitBtn2 = Form::button(this, QStringLiteral("BitBtn2"), QStringLiteral("退出"));

    // Read together: "积分 1 分可以兑换现金 … 元".
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("积分"), this));
    row->addWidget(new QLabel(QStringLiteral("1"), this));
    row->addWidget(new QLabel(QStringLiteral("分可以兑换现金"), this));
    row->addWidget(Edit1);
    row->addWidget(new QLabel(QStringLiteral("元"), this));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(Form::centredRow({BitBtn1, BitBtn2}));

    connect(BitBtn1, &QPushButton::clicked, this, &CashRateWindow::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto *keys = new FormKeys(this);
    keys->link(Edit1, BitBtn1);
}

void CashRateWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void CashRateWindow::FormShow()
{
    Edit1->setText(Settings::read(QStringLiteral("现金比例"), QStringLiteral("1")));
    Edit1->setFocus();
}

void CashRateWindow::BitBtn1Click()
{
    if (Edit1->text().isEmpty()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("兑换现金比例不能为空！"), Msg::Icon::Error);
        Edit1->setFocus();
        return;
    }
    // The exchange multiplies by it at every keystroke: it must be a number.
    if (QString why; !Text::readNumber(QStringLiteral("兑换现金比例"), Edit1->text(), &why)) {
        Msg::box(this, QStringLiteral("提示"), why, Msg::Icon::Error);
        Edit1->setFocus();
        return;
    }
    if (!Settings::write(QStringLiteral("现金比例"), Edit1->text())) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("设置失败！"), Msg::Icon::Error);
        return;
    }
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("设置成功！"));
    accept();
}
