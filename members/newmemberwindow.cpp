#include "members/newmemberwindow.h"

#include "data/shopdatabase.h"
#include "platform/navigator.h"
#include "platform/formkeys.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {
const QString SystemCaption = QStringLiteral("系统提示");
const QString ReplacedCard = QStringLiteral(
    "此会员卡号已经挂失/换卡，不能使用！如果要重新使用该会员卡号，请点“查询报表”→“会员卡正式挂失/换卡历史记录”里找到换卡记录，删除即可重新使用本卡号！");
}  // namespace

NewMemberWindow::NewMemberWindow(QWidget *parent)
    : MemberForm(QStringLiteral("xinzenghuiyuan"), QStringLiteral("新增会员"), QStringLiteral("ComboBox4"), true, parent)
{
    QWidget *fields = Edit1->parentWidget();
    Edit4 = new QLineEdit(fields);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit4->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), Edit4));
    auto *points = new QHBoxLayout;
    points->addWidget(Edit4);
    points->addWidget(new QLabel(QStringLiteral("分"), fields));
    fieldGrid->addWidget(new QLabel(QStringLiteral("现有积分"), fields), pointsRow, 0);
    fieldGrid->addLayout(points, pointsRow, 1);
    setTabOrder(address, Edit4);
    setTabOrder(Edit4, DateTimePicker2);
    SpeedButton1 = new QToolButton(fields);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("设置会员类型"));
    fieldGrid->addWidget(SpeedButton1, 1, 2);
    Label12 = new QLabel(QStringLiteral("<u>提示会员基本信息重复设置</u>"), this);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label12->setToolTip(QStringLiteral("姓名、身份证号、电话、手机、QQ、微信信息重复提示设置"));
    Label12->setCursor(Qt::PointingHandCursor);
    QPalette red = Label12->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label12->setPalette(red);
    Label12->installEventFilter(this);
    layout()->addWidget(Label12);
    layout()->setAlignment(Label12, Qt::AlignRight);

    // Enter: 会员卡号 → 会员类型 → 会员姓名 → 固定电话 → 手机号码 → QQ → 微信 →
    // 身份证号 → 地址 → 现有积分 → 起用日期 → 备注 → 保存; 会员生日 → 现有积分.
    const QList<QWidget *> order{Edit1, ComboBox1, Edit2, Edit5, Edit6, Edit7, Edit8, Edit3,
                                 address, Edit4, DateTimePicker2, ComboBox2, BitBtn1};
    for (int i = 0; i + 1 < order.size(); ++i)
        keys->link(order.at(i), order.at(i + 1));
    keys->link(DateTimePicker1, Edit4);
    keys->onLeave(Edit1, [this] { Edit1Exit(); });
    keys->onLeave(Edit3, [this] { Edit3Exit(); });
    keys->onEnter(ComboBox1, [this] { ComboBox1Enter(); });
    connect(ComboBox1, &QComboBox::activated, this, [this] { Edit2->setFocus(); });
    connect(address, &QComboBox::activated, this, [this] { BitBtn1->setFocus(); });
    connect(ComboBox2, &QComboBox::activated, this, [this] { BitBtn1->setFocus(); });
    connect(RadioGroup1, &RadioGroupBox::clicked, this, &NewMemberWindow::RadioGroup1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &NewMemberWindow::BitBtn1Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &NewMemberWindow::SpeedButton1Click);
}

void NewMemberWindow::showEvent(QShowEvent *e)
{
    MemberForm::showEvent(e);
    FormShow();
}

bool NewMemberWindow::eventFilter(QObject *o, QEvent *e)
{
    if (o == Label12 && e->type() == QEvent::MouseButtonRelease) {
        Label12Click();
        return true;
    }
    return MemberForm::eventFilter(o, e);
}

void NewMemberWindow::FormShow()
{
    fillCardTypes();
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    RadioGroup3->setItemIndex(0);
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8})
        e->clear();
    address->clearEditText();
    ComboBox2->clearEditText();
    hidePhoto();
    DateTimePicker1->setDate(Clock::today());
    DateTimePicker2->setDate(Clock::today());
    RadioGroup1->setItemIndex(0);
    enableBirthday(false);
    Edit1->setFocus();
}

bool NewMemberWindow::refuseCard(const QString &card)
{
    bool replaced = false, taken = false;
    try {
        replaced = MemberRules::isReplacedCard(card);
        taken = !replaced && MemberRules::memberExists(card);
    } catch (const DbError &e) {
        showError(e.text);
        return true;
    }
    if (replaced)
        Msg::box(this, SystemCaption, ReplacedCard, Msg::Icon::Error);
    else if (taken)
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("此会员卡号已经存在！"), Msg::Icon::Error);
    else
        return false;
    Edit1->clear();
    Edit1->setFocus();
    return true;
}

void NewMemberWindow::Edit1Exit()
{
    const QString card = Text::trim(Edit1->text());
    Edit1->setText(card);
    if (!card.isEmpty())
        refuseCard(card);
}

void NewMemberWindow::Edit3Exit()
{
    if (const auto birthday = MemberRules::birthdayFromId(Edit3->text())) {
        DateTimePicker1->setDate(*birthday);
        RadioGroup1->setItemIndex(1);
        enableBirthday(true);
    }
    address->setFocus();
}

void NewMemberWindow::ComboBox1Enter()
{
    if (ComboBox1->currentIndex() >= 0)
        return;
    Msg::box(this, SystemCaption, QStringLiteral("您还没有设置会员类型，请设置会员类型后进行新增会员操作！"), Msg::Icon::Error);
    SpeedButton1Click();
}

void NewMemberWindow::SpeedButton1Click()
{
    // The card-type window opens over this one; this one goes once it closes.
    if (Navigator::current())
        Navigator::current()->click(QStringLiteral("cardTypesItem"));
    reject();
}

void NewMemberWindow::Label12Click() { Navigator::openWindow(QStringLiteral("DuplicateCheckWindow")); }

void NewMemberWindow::RadioGroup1Click()
{
    const bool manage = RadioGroup1->itemIndex() != 0;
    enableBirthday(manage);
    if (manage)
        DateTimePicker1->setFocus();
    else
        Edit4->setFocus();
}

void NewMemberWindow::BitBtn1Click()
{
    trimBack({Edit1, Edit2, Edit3, Edit5, Edit6, Edit7, Edit8}, {ComboBox2});
    const QString card = Edit1->text();
    if (card.isEmpty()) {
        Msg::box(this, SystemCaption, QStringLiteral("必须输入一个会员卡号！"), Msg::Icon::Error);
        Edit1->setFocus();
        return;
    }
    const QString type = ComboBox1->currentText();
    bool typeKnown = false;
    try {
        typeKnown = !type.isEmpty() && MemberRules::cardTypeExists(type);
    } catch (const DbError &e) {
        showError(e.text);
        return;
    }
    if (!typeKnown) {
        Msg::box(this, SystemCaption,
                 QStringLiteral("必须为会员选择一个正确的会员类型！否则无法进行积分！如果您还没有设置会员类型，请点“会员管理”→“会员类型设置”进行设置！"),
                 Msg::Icon::Error);
        ComboBox1->setFocus();
        return;
    }
    if (refuseCard(card))
        return;
    if (!duplicatePromptsPass({std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}))
        return;
    if (Edit4->text().isEmpty())
        Edit4->setText(QStringLiteral("0"));
    QString why;
    const auto points =
        Text::readNumber(QStringLiteral("现有积分"), Edit4->text(), &why, QStringLiteral("现有积分必须是一个数字！"));
    if (!points) {
        Msg::box(this, QStringLiteral("提示"), why, Msg::Icon::Error);
        Edit4->setFocus();
        return;
    }
    MemberRules::Member m = member();
    m.points = *points;
    if (!m.birthday.isValid() || !m.issueDate.isValid()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("日期不正确！"), Msg::Icon::Error);
        return;
    }
    QString error;
    if (!MemberRules::insert(m, &error)) {
        showError(error);
        return;
    }
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("新增会员成功！"));
    clearForNext();
    try {
        shopDb->memberList()->reopen();
    } catch (const DbError &e) {
        showError(e.text);
    }
}

void NewMemberWindow::clearForNext()
{
    // Card type, sex, birthday type and both dates stay for the next member.
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8})
        e->clear();
    ComboBox2->clear();
    ComboBox2->clearEditText();
    address->clear();
    address->clearEditText();
    hidePhoto();
    Edit1->setFocus();
}
