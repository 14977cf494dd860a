/*
 * Builds and runs the widget group shared by adding and editing a card type. build lays out the
 * name, ratio and bound boxes, plus the upgrade button for the add window. input and writeBack
 * move the texts between the boxes and a CardTypes::Input. checkAndSave calls CardTypes::check. On
 * refusal it points the user at the box concerned; otherwise it adds or changes the type. The
 * bounds group's enabled state, set by applyUpgradingSwitch, tells check whether the bounds count.
 */
#include "members/cardtypefields.h"

#include "data/shopdatabase.h"
#include "platform/formkeys.h"
#include "platform/msgbox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {
// A default QColor is invalid, so the label then keeps its normal palette.
QLabel *label(const QString &text, QWidget *parent, const QColor &colour = QColor())
{
    auto *l = new QLabel(text, parent);
    if (colour.isValid()) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, colour);
        l->setPalette(p);
    }
    return l;
}

QLineEdit *numberEdit(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    // Digits and the decimal point only, typed or pasted.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
    return e;
}
}  // namespace

void CardTypeFields::build(QWidget *window, bool editWindow)
{
    group = new QGroupBox(QStringLiteral("会员类型详细信息"), window);
    auto *grid = new QGridLayout(group);
    nameEdit = new QLineEdit(group);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    nameEdit->setReadOnly(editWindow);
    ratioEdit = numberEdit(QStringLiteral("ratioEdit"), group);
    grid->addWidget(label(QStringLiteral("会员类型名称"), group), 0, 0);
    grid->addWidget(nameEdit, 0, 1, 1, 3);
    auto *ratio = new QHBoxLayout;
    ratio->addWidget(label(QStringLiteral("本类型的会员消费"), group));
    ratio->addWidget(ratioEdit);
    ratio->addWidget(label(QStringLiteral("元积"), group));
    ratio->addWidget(label(QStringLiteral("1"), group, Qt::red));
    ratio->addWidget(label(QStringLiteral("分"), group));
    ratio->addStretch();
    grid->addLayout(ratio, 1, 0, 1, 4);

    boundsGroup = new QGroupBox(QStringLiteral("积分上下限设置"), group);
    boundsGroup->setObjectName(QStringLiteral("boundsGroup"));
    auto *bounds = new QGridLayout(boundsGroup);
    lowerEdit = numberEdit(QStringLiteral("lowerEdit"), boundsGroup);
    upperEdit = numberEdit(QStringLiteral("upperEdit"), boundsGroup);
    bounds->addWidget(label(editWindow ? QStringLiteral("本会员类型的积分下限") : QStringLiteral("本类型会员的积分下限"), boundsGroup), 0, 0);
    bounds->addWidget(lowerEdit, 0, 1);
    bounds->addWidget(label(editWindow ? QStringLiteral("本会员类型的积分上限") : QStringLiteral("本类型会员的积分上限"), boundsGroup, Qt::red), 1, 0);
    bounds->addWidget(upperEdit, 1, 1);
    bounds->addWidget(label(QStringLiteral("积分上下限只有在会员类型自动升级时才需要设置。"), boundsGroup, Qt::blue), 2, 0, 1, 2);
    grid->addWidget(boundsGroup, 2, 0, 1, 4);

    // Only the add window gets the upgrade button.
    if (!editWindow) {
        upgradeButton = new QToolButton(group);
        upgradeButton->setObjectName(QStringLiteral("upgradeButton"));
        upgradeButton->setText(QStringLiteral("设置会员类型自动升级"));
        upgradeButton->setAutoRaise(true);
        grid->addWidget(upgradeButton, 3, 0, 1, 4, Qt::AlignLeft);
    }
    // The two rights are kept but not offered on screen.
    allowGiftBox = new QCheckBox(QStringLiteral("本类别的卡允许兑换礼品"), group);
    allowGiftBox->setObjectName(QStringLiteral("allowGiftBox"));
    allowCashBox = new QCheckBox(QStringLiteral("本类别的卡允许返还现金"), group);
    allowCashBox->setObjectName(QStringLiteral("allowCashBox"));
    // The two boxes are hidden but still read by input, so they keep the values load gave them.
    allowGiftBox->hide();
    allowCashBox->hide();
}

void CardTypeFields::linkKeys(FormKeys *keys, QWidget *save, bool upperToSave)
{
    keys->link(nameEdit, ratioEdit);
    // Where Enter in the ratio box goes is decided at key time: to the lower bound while it is
    // enabled within its window, otherwise straight to save.
    keys->link(ratioEdit, [this, save]() -> QWidget * { return lowerEdit->isEnabledTo(lowerEdit->window()) ? lowerEdit : save; });
    keys->link(lowerEdit, upperEdit);
    // The edit window passes false, so Enter in the upper bound does nothing there.
    if (upperToSave)
        keys->link(upperEdit, save);
}

bool CardTypeFields::applyUpgradingSwitch(QWidget *window)
{
    // The group is disabled first, so a failed read of the switch leaves the bounds off.
    boundsGroup->setEnabled(false);
    try {
        boundsGroup->setEnabled(CardTypes::upgradingOn());
    } catch (const DbError &e) {
        Msg::box(window, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        return false;
    }
    return true;
}

CardTypes::Input CardTypeFields::input() const
{
    CardTypes::Input in;
    in.name = nameEdit->text();
    in.ratio = ratioEdit->text();
    in.lower = lowerEdit->text();
    in.upper = upperEdit->text();
    in.allowGift = allowGiftBox->isChecked();
    in.allowCash = allowCashBox->isChecked();
    return in;
}

void CardTypeFields::writeBack(const CardTypes::Input &in)
{
    nameEdit->setText(in.name);
    ratioEdit->setText(in.ratio);
    lowerEdit->setText(in.lower);
    upperEdit->setText(in.upper);
}

void CardTypeFields::refuse(QWidget *window, const CardTypes::Checked &c)
{
    Msg::box(window, QStringLiteral("提示"), c.refusal, Msg::Icon::Error);
    QLineEdit *field = nullptr;
    switch (c.field) {
    case CardTypes::Field::Name: field = nameEdit; break;
    case CardTypes::Field::Ratio: field = ratioEdit; break;
    case CardTypes::Field::Lower: field = lowerEdit; break;
    case CardTypes::Field::Upper: field = upperEdit; break;
    case CardTypes::Field::None: break;
    }
    if (!field)
        return;
    if (c.clearField)
        field->clear();
    field->setFocus();
}

bool CardTypeFields::checkAndSave(QWidget *window, CardTypes::Input in, bool adding)
{
    CardTypes::Checked c;
    try {
        // Bounds are checked only while their group is enabled. An add passes an empty string; an
        // edit passes the type's own name.
        c = CardTypes::check(in, boundsGroup->isEnabled(), adding ? QString() : in.name);
    } catch (const DbError &e) {
        // The input's texts go back into the boxes on every path, including a database error.
        writeBack(in);
        Msg::box(window, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        return false;
    }
    writeBack(in);
    if (!c.ok()) {
        refuse(window, c);
        return false;
    }
    QString error;
    // Both calls take the checked result along with the input.
    if (!(adding ? CardTypes::add(in, c, &error) : CardTypes::change(in, c, &error))) {
        Msg::box(window, QStringLiteral("错误"), error, Msg::Icon::Error);
        return false;
    }
    // Success is shown in a message box that closes by itself. The caller then reloads or closes.
    Msg::autoCloseInfo(window, QStringLiteral("提示"), adding ? QStringLiteral("新增会员类型成功！") : QStringLiteral("修改会员类型成功！"));
    return true;
}
