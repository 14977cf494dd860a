/*
 * A dialog that uses CardTypeFields in edit mode, where the name is read-only and there is no
 * upgrade button. load fills it from one 卡类别 row. Each showing enables the bounds as the upgrade
 * switch reads. Saving runs the shared check-and-change path, reloads the type list and closes the
 * dialog as accepted.
 */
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
    setObjectName(QStringLiteral("cardTypeEditWindow"));
    setWindowTitle(QStringLiteral("会员类型修改"));
    // true builds the edit layout: the name box is read-only, and no upgrade button is made.
    fields.build(this, true);
    saveButton = Form::button(this, QStringLiteral("saveButton"), QStringLiteral("保存"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));
    auto *buttons = Form::centredRow({saveButton, exitButton});
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(fields.group);
    outer->addLayout(buttons);

    // Enter in the upper bound does nothing here.
    fields.linkKeys(m_keys, saveButton, false);
    connect(saveButton, &QPushButton::clicked, this, &CardTypeEditWindow::save);
    connect(exitButton, &QPushButton::clicked, this, &CardTypeEditWindow::quit);
}

void CardTypeEditWindow::load(const QSqlRecord &row)
{
    fields.nameEdit->setText(row.value(QStringLiteral("卡类别")).toString());
    fields.ratioEdit->setText(shown(row.value(QStringLiteral("积分比例"))));
    fields.allowGiftBox->setChecked(isTrue(row.value(QStringLiteral("允许兑换礼品"))));
    fields.allowCashBox->setChecked(isTrue(row.value(QStringLiteral("允许返现金"))));
    // The opening bounds are kept apart from the fields, which the user may still change.
    oldLowerBound = shown(row.value(QStringLiteral("自动变卡下限")));
    oldUpperBound = shown(row.value(QStringLiteral("自动变卡上限")));
    fields.lowerEdit->setText(oldLowerBound);
    fields.upperEdit->setText(oldUpperBound);
}

void CardTypeEditWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    refresh();
}

void CardTypeEditWindow::refresh() { fields.applyUpgradingSwitch(this); }

void CardTypeEditWindow::save()
{
    // The texts are taken as they stand; the name is the key and cannot change.
    if (!fields.checkAndSave(this, fields.input(), false))
        return;
    // The change is already saved here. A failed list reload is only reported, and the dialog
    // still closes accepted.
    try {
        CardTypes::reloadList();
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
    accept();
}

void CardTypeEditWindow::quit() { reject(); }
