#include "members/cardtypeeditwindow.h"

#include "data/shopdatabase.h"
#include "platform/formkeys.h"
#include "platform/formwidgets.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {
// A stored number as the fields show it (empty when not set).
QString shown(const QVariant &v) { return v.isNull() ? QString() : Text::number(v.toDouble()); }
}  // namespace

CardTypeEditWindow::CardTypeEditWindow(QWidget *parent)
    : QDialog(parent), m_keys(new FormKeys(this))
{
    setObjectName(QStringLiteral("kaleibiexiugai"));
    setWindowTitle(QStringLiteral("会员类型修改"));
    fields.build(this, true);
    BitBtn4 = Form::button(this, QStringLiteral("BitBtn4"), QStringLiteral("保存"));
    BitBtn5 = Form::button(this, QStringLiteral("BitBtn5"), QStringLiteral("退出"));
    auto *buttons = Form::centredRow({BitBtn4, BitBtn5});
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(fields.group);
    outer->addLayout(buttons);

    // Enter in the upper bound does nothing here.
    fields.linkKeys(m_keys, BitBtn4, false);
    connect(BitBtn4, &QPushButton::clicked, this, &CardTypeEditWindow::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &CardTypeEditWindow::BitBtn5Click);
}

void CardTypeEditWindow::load(const QSqlRecord &row)
{
    fields.Edit1->setText(row.value(QStringLiteral("卡类别")).toString());
    fields.Edit3->setText(shown(row.value(QStringLiteral("积分比例"))));
    fields.CheckBox1->setChecked(isTrue(row.value(QStringLiteral("允许兑换礼品"))));
    fields.CheckBox2->setChecked(isTrue(row.value(QStringLiteral("允许返现金"))));
    OldLowerBound = shown(row.value(QStringLiteral("自动变卡下限")));
    OldUpperBound = shown(row.value(QStringLiteral("自动变卡上限")));
    fields.Edit2->setText(OldLowerBound);
    fields.Edit4->setText(OldUpperBound);
}

void CardTypeEditWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void CardTypeEditWindow::FormShow() { fields.applyUpgradingSwitch(this); }

void CardTypeEditWindow::BitBtn4Click()
{
    // The texts are taken as they stand; the name is the key and cannot change.
    if (!fields.checkAndSave(this, fields.input(), false))
        return;
    try {
        CardTypes::reloadList();
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
    accept();
}

void CardTypeEditWindow::BitBtn5Click() { reject(); }
