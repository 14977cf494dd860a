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
    Edit1 = new QLineEdit(group);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(editWindow);
    Edit3 = numberEdit(QStringLiteral("Edit3"), group);
    grid->addWidget(label(QStringLiteral("会员类型名称"), group), 0, 0);
    grid->addWidget(Edit1, 0, 1, 1, 3);
    auto *ratio = new QHBoxLayout;
    ratio->addWidget(label(QStringLiteral("本类型的会员消费"), group));
    ratio->addWidget(Edit3);
    ratio->addWidget(label(QStringLiteral("元积"), group));
    ratio->addWidget(label(QStringLiteral("1"), group, Qt::red));
    ratio->addWidget(label(QStringLiteral("分"), group));
    ratio->addStretch();
    grid->addLayout(ratio, 1, 0, 1, 4);

    GroupBox1 = new QGroupBox(QStringLiteral("积分上下限设置"), group);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *bounds = new QGridLayout(GroupBox1);
    Edit2 = numberEdit(QStringLiteral("Edit2"), GroupBox1);
    Edit4 = numberEdit(QStringLiteral("Edit4"), GroupBox1);
    bounds->addWidget(label(editWindow ? QStringLiteral("本会员类型的积分下限") : QStringLiteral("本类型会员的积分下限"), GroupBox1), 0, 0);
    bounds->addWidget(Edit2, 0, 1);
    bounds->addWidget(label(editWindow ? QStringLiteral("本会员类型的积分上限") : QStringLiteral("本类型会员的积分上限"), GroupBox1, Qt::red), 1, 0);
    bounds->addWidget(Edit4, 1, 1);
    bounds->addWidget(label(QStringLiteral("积分上下限只有在会员类型自动升级时才需要设置。"), GroupBox1, Qt::blue), 2, 0, 1, 2);
    grid->addWidget(GroupBox1, 2, 0, 1, 4);

    if (!editWindow) {
        SpeedButton1 = new QToolButton(group);
        SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
        SpeedButton1->setText(QStringLiteral("设置会员类型自动升级"));
        SpeedButton1->setAutoRaise(true);
        grid->addWidget(SpeedButton1, 3, 0, 1, 4, Qt::AlignLeft);
    }
    // The two rights are kept but not offered on screen.
    CheckBox1 = new QCheckBox(QStringLiteral("本类别的卡允许兑换礼品"), group);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("本类别的卡允许返还现金"), group);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox1->hide();
    CheckBox2->hide();
}

void CardTypeFields::linkKeys(FormKeys *keys, QWidget *save, bool upperToSave)
{
    keys->link(Edit1, Edit3);
    keys->link(Edit3, [this, save]() -> QWidget * { return Edit2->isEnabledTo(Edit2->window()) ? Edit2 : save; });
    keys->link(Edit2, Edit4);
    if (upperToSave)
        keys->link(Edit4, save);
}

bool CardTypeFields::applyUpgradingSwitch(QWidget *window)
{
    GroupBox1->setEnabled(false);
    try {
        GroupBox1->setEnabled(CardTypes::upgradingOn());
    } catch (const DbError &e) {
        Msg::box(window, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        return false;
    }
    return true;
}

CardTypes::Input CardTypeFields::input() const
{
    CardTypes::Input in;
    in.name = Edit1->text();
    in.ratio = Edit3->text();
    in.lower = Edit2->text();
    in.upper = Edit4->text();
    in.allowGift = CheckBox1->isChecked();
    in.allowCash = CheckBox2->isChecked();
    return in;
}

void CardTypeFields::writeBack(const CardTypes::Input &in)
{
    Edit1->setText(in.name);
    Edit3->setText(in.ratio);
    Edit2->setText(in.lower);
    Edit4->setText(in.upper);
}

void CardTypeFields::refuse(QWidget *window, const CardTypes::Checked &c)
{
    Msg::box(window, QStringLiteral("提示"), c.refusal, Msg::Icon::Error);
    QLineEdit *field = nullptr;
    switch (c.field) {
    case CardTypes::Field::Name: field = Edit1; break;
    case CardTypes::Field::Ratio: field = Edit3; break;
    case CardTypes::Field::Lower: field = Edit2; break;
    case CardTypes::Field::Upper: field = Edit4; break;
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
        c = CardTypes::check(in, GroupBox1->isEnabled(), adding ? QString() : in.name);
    } catch (const DbError &e) {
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
    if (!(adding ? CardTypes::add(in, c, &error) : CardTypes::change(in, c, &error))) {
        Msg::box(window, QStringLiteral("错误"), error, Msg::Icon::Error);
        return false;
    }
    Msg::autoCloseInfo(window, QStringLiteral("提示"), adding ? QStringLiteral("新增会员类型成功！") : QStringLiteral("修改会员类型成功！"));
    return true;
}
