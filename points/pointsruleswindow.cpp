/*
 * Implements the rules window: two radio groups, one for the automatic card-type upgrade and one
 * for the rounding rule. Each time the window is shown, it loads the stored rules into the radios.
 * Saving maps the checked items back to "是"/"否" and rule 1 or 2, writes them in one transaction,
 * and closes the window only when the write succeeds.
 */
#include "points/pointsruleswindow.h"

#include "data/shopdatabase.h"
#include "platform/formwidgets.h"
#include "platform/msgbox.h"
#include "points/pointsrules.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
QGroupBox *radioGroup(QWidget *parent, const QString &name, const QString &caption,
                      const QStringList &items, QButtonGroup **buttons)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    auto *layout = new QVBoxLayout(box);
    *buttons = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), box);
        // Names the radios after the group, e.g. "upgradeGroup_0" and "upgradeGroup_1".
        b->setObjectName(name + QStringLiteral("_") + QString::number(i));
        (*buttons)->addButton(b, i);
        layout->addWidget(b);
    }
    return box;
}
}  // namespace

PointsRulesWindow::PointsRulesWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("pointsRulesWindow"));
    setWindowTitle(QStringLiteral("会员类型自动升级/积分规则设置"));
    setModal(true);

    upgradeGroup = radioGroup(this, QStringLiteral("upgradeGroup"), QStringLiteral("会员类型自动升级设置"),
                              {QStringLiteral("会员类型根据积分自动改变（会员类型自动升级）"),
                               QStringLiteral("会员类型不根据积分自动改变（手动改变会员类型）")},
                              &m_upgradeItems);
    roundingGroup = radioGroup(this, QStringLiteral("roundingGroup"), QStringLiteral("积分计算规则配置"),
                               {QStringLiteral("四舍五入，保留两位小数"), QStringLiteral("舍弃小数，直接取整数")},
                               &m_roundingItems);

    saveButton = Form::button(this, QStringLiteral("saveButton"), QStringLiteral("保存"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));
    connect(saveButton, &QPushButton::clicked, this, &PointsRulesWindow::save);
    connect(exitButton, &QPushButton::clicked, this, &PointsRulesWindow::closeWindow);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(exitButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(upgradeGroup);
    layout->addWidget(roundingGroup);
    layout->addLayout(buttons);
}

QButtonGroup *PointsRulesWindow::itemsOf(const QGroupBox *group) const
{
    // Any group other than upgradeGroup, including null, maps to the rounding items.
    return group == upgradeGroup ? m_upgradeItems : m_roundingItems;
}

int PointsRulesWindow::itemIndex(const QGroupBox *group) const
{
    // checkedId is -1 while no radio in the group is checked.
    return itemsOf(group)->checkedId();
}

void PointsRulesWindow::setItemIndex(QGroupBox *group, int index)
{
    // button() gives null for an id that is not in the group, so an index out of range selects
    // nothing.
    if (QAbstractButton *b = itemsOf(group)->button(index))
        b->setChecked(true);
}

void PointsRulesWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    load();
}

void PointsRulesWindow::load()
{
    try {
        const Points::PointsRules rules = Points::readPointsRules();
        // Item 0 is the upgrade on. Any stored rule other than 1 selects the truncating item; for
        // example, rule 0 from an empty table shows "舍弃小数".
        setItemIndex(upgradeGroup, rules.autoUpgrade ? 0 : 1);
        setItemIndex(roundingGroup, rules.rule == Points::RoundHalfUp2 ? 0 : 1);
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
}

void PointsRulesWindow::save()
{
    // An unchecked group (-1) counts as the second item, so a window with nothing selected saves
    // "否" and rule 2.
    const bool autoUpgrade = itemIndex(upgradeGroup) == 0;
    const int rule = itemIndex(roundingGroup) == 0 ? Points::RoundHalfUp2 : Points::Truncate;
    QString error;
    // writePointsRules throws DbError on failure. The transaction then reports false and fills
    // `error`.
    if (!shopDb->transaction([&] { Points::writePointsRules(autoUpgrade, rule); }, &error)) {
        // The window stays open and the table as it was.
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
        return;
    }
    // Success is confirmed before the window closes.
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("修改成功！"));
    close();
}

void PointsRulesWindow::closeWindow()
{
    close();
}
