/*
 * A form built on MemberForm for changing a member. FormShow copies the current row of the shared
 * member list into the controls and keeps the opening values in the Loaded fields. BitBtn1Click
 * checks the card, the type, that the number is not taken, the duplicate prompts and the dates. It
 * then updates the row found by LoadedCardNumber, reopens the shared member list and closes.
 */
#include "members/editmemberwindow.h"

#include "data/shopdatabase.h"
#include "platform/formkeys.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

EditMemberWindow::EditMemberWindow(QWidget *parent)
    : MemberForm(QStringLiteral("xiugaihuiyuan"), QStringLiteral("修改会员信息"), QStringLiteral("ComboBox3"), false, parent)
{
    // The card number box can be neither reached nor typed in, so it keeps the number the window
    // was loaded with.
    Edit1->setEnabled(false);
    Edit1->setReadOnly(true);
    Label11 = new QLabel(QStringLiteral("如果要改变会员卡号，请使用“会员卡正式挂失/换卡”功能！"), this);
    Label11->setObjectName(QStringLiteral("Label11"));
    // The cast assumes MemberForm's layout is a QVBoxLayout; index 0 puts the label above
    // everything else.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, Label11);

    // Enter: 会员类型 → 会员姓名 → 固定电话 → 手机号码 → QQ → 微信 → 身份证号 → 地址 →
    // 会员生日 (when it can be set, else 起用日期); 会员生日 → 起用日期 → 备注 → 保存.
    const QList<QWidget *> order{ComboBox1, Edit2, Edit5, Edit6, Edit7, Edit8, Edit3, address};
    // Each control leads to the next one; the loop stops at address, whose target is chosen
    // separately below.
    for (int i = 0; i + 1 < order.size(); ++i)
        keys->link(order.at(i), order.at(i + 1));
    keys->link(address, [this]() -> QWidget * {
        // The target is chosen when Enter is pressed, so turning birthday management on or off
        // changes where address leads.
        return DateTimePicker1->isEnabled() ? static_cast<QWidget *>(DateTimePicker1) : DateTimePicker2;
    });
    keys->link(DateTimePicker1, DateTimePicker2);
    keys->link(DateTimePicker2, ComboBox2);
    keys->link(ComboBox2, BitBtn1);
    connect(RadioGroup1, &RadioGroupBox::clicked, this, &EditMemberWindow::RadioGroup1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &EditMemberWindow::BitBtn1Click);
}

void EditMemberWindow::showEvent(QShowEvent *e)
{
    MemberForm::showEvent(e);
    FormShow();
}

void EditMemberWindow::FormShow()
{
    // The card types are filled before the stored type is set as the combo's text.
    fillCardTypes();
    SharedQuery *q = shopDb->memberList();
    auto col = [q](const char *name) { return q->text(QString::fromUtf8(name)); };
    LoadedCardNumber = col("会员卡号");
    Edit1->setText(LoadedCardNumber);
    ComboBox1->setEditText(col("卡类别"));
    LoadedName = col("会员姓名");
    Edit2->setText(LoadedName);
    // Any stored text other than "女" shows choice 0.
    RadioGroup3->setItemIndex(col("性别") == QStringLiteral("女") ? 1 : 0);
    LoadedIdNumber = col("身份证号");
    Edit3->setText(LoadedIdNumber);
    LoadedPhone = col("固定电话");
    Edit5->setText(LoadedPhone);
    address->setEditText(col("地址"));
    LoadedMobile = col("手机");
    Edit6->setText(LoadedMobile);
    LoadedQQ = col("QQ");
    Edit7->setText(LoadedQQ);
    LoadedWeChat = col("微信");
    Edit8->setText(LoadedWeChat);
    ComboBox2->setEditText(col("备注"));
    showPhoto(Text::trim(LoadedCardNumber));
    const QDate issued = Text::parseDate(col("起用日期"));
    const QDate born = Text::parseDate(col("生日"));
    // A date that cannot be parsed, including an empty one, shows today's date instead.
    DateTimePicker2->setDate(issued.isValid() ? issued : Clock::today());
    DateTimePicker1->setDate(born.isValid() ? born : Clock::today());
    const int choice = MemberRules::birthdayChoice(col("生日类型"));
    // A negative choice leaves the radio group and the birthday controls as they were.
    if (choice >= 0) {
        RadioGroup1->setItemIndex(choice);
        enableBirthday(choice != 0);
    }
    ComboBox1->setFocus();
}

void EditMemberWindow::RadioGroup1Click()
{
    // Choice 0 means the birthday is not managed, so the focus goes straight to save.
    const bool manage = RadioGroup1->itemIndex() != 0;
    enableBirthday(manage);
    if (manage)
        DateTimePicker1->setFocus();
    else
        BitBtn1->setFocus();
}

void EditMemberWindow::BitBtn1Click()
{
    // Everything is trimmed in place first, so the checks and the saved member see the trimmed
    // text.
    trimBack({Edit1, Edit2, Edit3, Edit5, Edit6, Edit7, Edit8}, {ComboBox1, ComboBox2, address});
    const QString card = Edit1->text();
    if (card.isEmpty()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("会员卡号不能为空！"), Msg::Icon::Error);
        return;
    }
    try {
        // A number recorded as a replaced card is refused, and the box is cleared.
        if (MemberRules::isReplacedCard(card)) {
            Msg::box(this, QStringLiteral("系统提示"), QStringLiteral("此卡已经挂失，不能使用!"), Msg::Icon::Question, Msg::Ok);
            Edit1->clear();
            return;
        }
        const QString type = ComboBox1->currentText();
        if (type.isEmpty()) {
            Msg::box(this, QStringLiteral("提示"), QStringLiteral("必须选择一种会员卡类别！"), Msg::Icon::Error);
            ComboBox1->setFocus();
            return;
        }
        if (!MemberRules::cardTypeExists(type)) {
            Msg::box(this, QStringLiteral("提示"), QStringLiteral("请选择正确的会员卡类型！如果会员卡类别还没有设置，请您设置“卡类别”！"),
                     Msg::Icon::Error);
            ComboBox1->setFocus();
            return;
        }
        // A hit clears the box; a database error from any check in this block is shown and ends
        // the save.
        if (MemberRules::memberExists(card, Text::trim(LoadedCardNumber))) {
            Msg::box(this, QStringLiteral("提示"), QStringLiteral("该会员卡号已经存在！"), Msg::Icon::Error);
            Edit1->clear();
            return;
        }
    } catch (const DbError &e) {
        showError(e.text);
        return;
    }
    // The prompts get the values the window opened with, in the order name, ID number, telephone,
    // mobile, QQ and WeChat.
    if (!duplicatePromptsPass({LoadedName, LoadedIdNumber, LoadedPhone, LoadedMobile, LoadedQQ, LoadedWeChat}))
        return;
    const MemberRules::Member m = member();
    // Both dates must be valid, even when the birthday is not managed.
    if (!m.birthday.isValid() || !m.issueDate.isValid()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("日期不正确！"), Msg::Icon::Error);
        return;
    }
    QString error;
    // The row to change is found by the number the window was loaded with.
    if (!MemberRules::update(m, LoadedCardNumber, &error)) {
        showError(error);
        return;
    }
    // The update is already committed here, so a failure to reopen the list is shown but the
    // window still closes.
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("修改会员信息成功！"));
    try {
        shopDb->memberList()->reopen();
    } catch (const DbError &e) {
        showError(e.text);
    }
    accept();
}
