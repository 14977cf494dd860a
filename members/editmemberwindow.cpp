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
    : MemberForm(QStringLiteral("editMemberWindow"), QStringLiteral("修改会员信息"), false, parent)
{
    cardNumberEdit->setEnabled(false);
    cardNumberEdit->setReadOnly(true);
    cardNumberNote = new QLabel(QStringLiteral("如果要改变会员卡号，请使用“会员卡正式挂失/换卡”功能！"), this);
    cardNumberNote->setObjectName(QStringLiteral("cardNumberNote"));
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, cardNumberNote);

    // Enter: 会员类型 → 会员姓名 → 固定电话 → 手机号码 → QQ → 微信 → 身份证号 → 地址 →
    // 会员生日 (when it can be set, else 起用日期); 会员生日 → 起用日期 → 备注 → 保存.
    const QList<QWidget *> order{cardTypeBox, nameEdit, phoneEdit, mobileEdit, qqEdit, weChatEdit, idNumberEdit, addressBox};
    for (int i = 0; i + 1 < order.size(); ++i)
        keys->link(order.at(i), order.at(i + 1));
    keys->link(addressBox, [this]() -> QWidget * {
        return birthdayDate->isEnabled() ? static_cast<QWidget *>(birthdayDate) : issueDate;
    });
    keys->link(birthdayDate, issueDate);
    keys->link(issueDate, remarkBox);
    keys->link(remarkBox, saveButton);
    connect(birthdayTypeChoice, &RadioGroupBox::clicked, this, &EditMemberWindow::followBirthdayType);
    connect(saveButton, &QPushButton::clicked, this, &EditMemberWindow::save);
}

void EditMemberWindow::showEvent(QShowEvent *e)
{
    MemberForm::showEvent(e);
    loadCurrentMember();
}

void EditMemberWindow::loadCurrentMember()
{
    fillCardTypes();
    SharedQuery *q = shopDb->memberList();
    auto col = [q](const char *name) { return q->text(QString::fromUtf8(name)); };
    loadedCardNumber = col("会员卡号");
    cardNumberEdit->setText(loadedCardNumber);
    cardTypeBox->setEditText(col("卡类别"));
    loadedName = col("会员姓名");
    nameEdit->setText(loadedName);
    sexChoice->setItemIndex(col("性别") == QStringLiteral("女") ? 1 : 0);
    loadedIdNumber = col("身份证号");
    idNumberEdit->setText(loadedIdNumber);
    loadedPhone = col("固定电话");
    phoneEdit->setText(loadedPhone);
    addressBox->setEditText(col("地址"));
    loadedMobile = col("手机");
    mobileEdit->setText(loadedMobile);
    loadedQq = col("QQ");
    qqEdit->setText(loadedQq);
    loadedWeChat = col("微信");
    weChatEdit->setText(loadedWeChat);
    remarkBox->setEditText(col("备注"));
    showPhoto(Text::trim(loadedCardNumber));
    const QDate issued = Text::parseDate(col("起用日期"));
    const QDate born = Text::parseDate(col("生日"));
    issueDate->setDate(issued.isValid() ? issued : Clock::today());
    birthdayDate->setDate(born.isValid() ? born : Clock::today());
    const int choice = MemberRules::birthdayChoice(col("生日类型"));
    if (choice >= 0) {
        birthdayTypeChoice->setItemIndex(choice);
        enableBirthday(choice != 0);
    }
    cardTypeBox->setFocus();
}

void EditMemberWindow::followBirthdayType()
{
    const bool manage = birthdayTypeChoice->itemIndex() != 0;
    enableBirthday(manage);
    if (manage)
        birthdayDate->setFocus();
    else
        saveButton->setFocus();
}

void EditMemberWindow::save()
{
    trimBack({cardNumberEdit, nameEdit, idNumberEdit, phoneEdit, mobileEdit, qqEdit, weChatEdit}, {cardTypeBox, remarkBox, addressBox});
    const QString card = cardNumberEdit->text();
    if (card.isEmpty()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("会员卡号不能为空！"), Msg::Icon::Error);
        return;
    }
    try {
        if (MemberRules::isReplacedCard(card)) {
            Msg::box(this, QStringLiteral("系统提示"), QStringLiteral("此卡已经挂失，不能使用!"), Msg::Icon::Question, Msg::Ok);
            cardNumberEdit->clear();
            return;
        }
        const QString type = cardTypeBox->currentText();
        if (type.isEmpty()) {
            Msg::box(this, QStringLiteral("提示"), QStringLiteral("必须选择一种会员卡类别！"), Msg::Icon::Error);
            cardTypeBox->setFocus();
            return;
        }
        if (!MemberRules::cardTypeExists(type)) {
            Msg::box(this, QStringLiteral("提示"), QStringLiteral("请选择正确的会员卡类型！如果会员卡类别还没有设置，请您设置“卡类别”！"),
                     Msg::Icon::Error);
            cardTypeBox->setFocus();
            return;
        }
        if (MemberRules::memberExists(card, Text::trim(loadedCardNumber))) {
            Msg::box(this, QStringLiteral("提示"), QStringLiteral("该会员卡号已经存在！"), Msg::Icon::Error);
            cardNumberEdit->clear();
            return;
        }
    } catch (const DbError &e) {
        showError(e.text);
        return;
    }
    if (!duplicatePromptsPass({loadedName, loadedIdNumber, loadedPhone, loadedMobile, loadedQq, loadedWeChat}))
        return;
    const MemberRules::Member m = member();
    if (!m.birthday.isValid() || !m.issueDate.isValid()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("日期不正确！"), Msg::Icon::Error);
        return;
    }
    QString error;
    if (!MemberRules::update(m, loadedCardNumber, &error)) {
        showError(error);
        return;
    }
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("修改会员信息成功！"));
    try {
        shopDb->memberList()->reopen();
    } catch (const DbError &e) {
        showError(e.text);
    }
    accept();
}
