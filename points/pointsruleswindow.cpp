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
        b->setObjectName(name + QStringLiteral("_") + QString::number(i));
        (*buttons)->addButton(b, i);
        layout->addWidget(b);
    }
    return box;
}
}  // namespace

PointsRulesWindow::PointsRulesWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("canshu"));
    setWindowTitle(QStringLiteral("会员类型自动升级/积分规则设置"));
    setModal(true);

    RadioGroup1 = radioGroup(this, QStringLiteral("RadioGroup1"), QStringLiteral("会员类型自动升级设置"),
                             {QStringLiteral("会员类型根据积分自动改变（会员类型自动升级）"),
                              QStringLiteral("会员类型不根据积分自动改变（手动改变会员类型）")},
                             &m_items1);
    RadioGroup2 = radioGroup(this, QStringLiteral("RadioGroup2"), QStringLiteral("积分计算规则配置"),
                             {QStringLiteral("四舍五入，保留两位小数"), QStringLiteral("舍弃小数，直接取整数")},
                             &m_items2);

    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("保存"));
    BitBtn2 = Form::button(this, QStringLiteral("BitBtn2"), QStringLiteral("退出"));
    connect(BitBtn1, &QPushButton::clicked, this, &PointsRulesWindow::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &PointsRulesWindow::BitBtn2Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup1);
    layout->addWidget(RadioGroup2);
    layout->addLayout(buttons);
}

QButtonGroup *PointsRulesWindow::itemsOf(const QGroupBox *group) const
{
    return group == RadioGroup1 ? m_items1 : m_items2;
}

int PointsRulesWindow::itemIndex(const QGroupBox *group) const
{
    return itemsOf(group)->checkedId();
}

void PointsRulesWindow::setItemIndex(QGroupBox *group, int index)
{
    if (QAbstractButton *b = itemsOf(group)->button(index))
        b->setChecked(true);
}

void PointsRulesWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void PointsRulesWindow::FormShow()
{
    try {
        const Points::PointsRules rules = Points::readPointsRules();
        setItemIndex(RadioGroup1, rules.autoUpgrade ? 0 : 1);
        setItemIndex(RadioGroup2, rules.rule == Points::RoundHalfUp2 ? 0 : 1);
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
}

void PointsRulesWindow::BitBtn1Click()
{
    const bool autoUpgrade = itemIndex(RadioGroup1) == 0;
    const int rule = itemIndex(RadioGroup2) == 0 ? Points::RoundHalfUp2 : Points::Truncate;
    QString error;
    if (!shopDb->transaction([&] { Points::writePointsRules(autoUpgrade, rule); }, &error)) {
        // The window stays open and the table as it was.
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
        return;
    }
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("修改成功！"));
    close();
}

void PointsRulesWindow::BitBtn2Click()
{
    close();
}
