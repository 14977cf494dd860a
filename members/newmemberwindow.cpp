/*
 * The add-member form builds on MemberForm with a points field, a button to the card-type window
 * and a red link to the duplicate-check settings, and chains Enter through the fields. Each
 * showing resets the form. Leaving the card number checks it against replaced and existing cards,
 * and leaving the ID number may fill the birthday. save checks, in order, the card, the type, the
 * card again, the duplicate prompts, the points and the dates. It then inserts through
 * MemberRules::insert, clears most fields for the next member and reopens the shared member list.
 */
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
    : MemberForm(QStringLiteral("newMemberWindow"), QStringLiteral("新增会员"), true, parent)
{
    // pointsEdit joins the inherited field grid at the base form's pointsRow, so it sits among the
    // other fields.
    QWidget *fields = cardNumberEdit->parentWidget();
    pointsEdit = new QLineEdit(fields);
    pointsEdit->setObjectName(QStringLiteral("pointsEdit"));
    pointsEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), pointsEdit));
    auto *points = new QHBoxLayout;
    points->addWidget(pointsEdit);
    points->addWidget(new QLabel(QStringLiteral("分"), fields));
    fieldGrid->addWidget(new QLabel(QStringLiteral("现有积分"), fields), pointsRow, 0);
    fieldGrid->addLayout(points, pointsRow, 1);
    // These two calls slot the new edit between address and issue date in tab order, matching the
    // Enter chain below.
    setTabOrder(addressBox, pointsEdit);
    setTabOrder(pointsEdit, issueDate);
    cardTypesButton = new QToolButton(fields);
    cardTypesButton->setObjectName(QStringLiteral("cardTypesButton"));
    cardTypesButton->setText(QStringLiteral("设置会员类型"));
    fieldGrid->addWidget(cardTypesButton, 1, 2);
    duplicateCheckLink = new QLabel(QStringLiteral("<u>提示会员基本信息重复设置</u>"), this);
    duplicateCheckLink->setObjectName(QStringLiteral("duplicateCheckLink"));
    duplicateCheckLink->setToolTip(QStringLiteral("姓名、身份证号、电话、手机、QQ、微信信息重复提示设置"));
    duplicateCheckLink->setCursor(Qt::PointingHandCursor);
    QPalette red = duplicateCheckLink->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    duplicateCheckLink->setPalette(red);
    // A QLabel has no click signal; the event filter turns a mouse release on it into
    // openDuplicateCheck.
    duplicateCheckLink->installEventFilter(this);
    layout()->addWidget(duplicateCheckLink);
    layout()->setAlignment(duplicateCheckLink, Qt::AlignRight);

    // Enter: 会员卡号 → 会员类型 → 会员姓名 → 固定电话 → 手机号码 → QQ → 微信 →
    // 身份证号 → 地址 → 现有积分 → 起用日期 → 备注 → 保存; 会员生日 → 现有积分.
    const QList<QWidget *> order{cardNumberEdit, cardTypeBox, nameEdit, phoneEdit, mobileEdit, qqEdit, weChatEdit, idNumberEdit,
                                 addressBox, pointsEdit, issueDate, remarkBox, saveButton};
    // Each widget's Enter moves to the next one, ending at the save button.
    for (int i = 0; i + 1 < order.size(); ++i)
        keys->link(order.at(i), order.at(i + 1));
    keys->link(birthdayDate, pointsEdit);
    keys->holdWhileEmpty(cardNumberEdit);
    keys->onLeave(cardNumberEdit, [this] { checkCardNumber(); });
    keys->onLeave(idNumberEdit, [this] { takeBirthdayFromId(); });
    keys->onEnter(cardTypeBox, [this] { requireCardTypes(); });
    // Picking an item moves on as Enter would; address and remark jump straight to the save
    // button.
    connect(cardTypeBox, &QComboBox::activated, this, [this] { nameEdit->setFocus(); });
    connect(addressBox, &QComboBox::activated, this, [this] { saveButton->setFocus(); });
    connect(remarkBox, &QComboBox::activated, this, [this] { saveButton->setFocus(); });
    connect(birthdayTypeChoice, &RadioGroupBox::clicked, this, &NewMemberWindow::followBirthdayType);
    connect(saveButton, &QPushButton::clicked, this, &NewMemberWindow::save);
    connect(cardTypesButton, &QToolButton::clicked, this, &NewMemberWindow::openCardTypes);
}

void NewMemberWindow::showEvent(QShowEvent *e)
{
    MemberForm::showEvent(e);
    // Every show starts from a blank form, so reopening never shows the previous entry.
    resetForm();
}

bool NewMemberWindow::eventFilter(QObject *o, QEvent *e)
{
    if (o == duplicateCheckLink && e->type() == QEvent::MouseButtonRelease) {
        openDuplicateCheck();
        // Returning true consumes the release so the base filter never sees it.
        return true;
    }
    return MemberForm::eventFilter(o, e);
}

void NewMemberWindow::resetForm()
{
    fillCardTypes();
    // The index is -1 when no card types exist, and requireCardTypes tests for that value.
    cardTypeBox->setCurrentIndex(cardTypeBox->count() > 0 ? 0 : -1);
    sexChoice->setItemIndex(0);
    for (QLineEdit *e : {cardNumberEdit, nameEdit, idNumberEdit, pointsEdit, phoneEdit, mobileEdit, qqEdit, weChatEdit})
        e->clear();
    addressBox->clearEditText();
    remarkBox->clearEditText();
    hidePhoto();
    birthdayDate->setDate(Clock::today());
    issueDate->setDate(Clock::today());
    // Choice 0 manages no birthday, so the birthday date starts disabled.
    birthdayTypeChoice->setItemIndex(0);
    enableBirthday(false);
    cardNumberEdit->setFocus();
}

bool NewMemberWindow::refuseCard(const QString &card)
{
    bool replaced = false, taken = false;
    try {
        replaced = MemberRules::isReplacedCard(card);
        // A replaced card is not also looked up among members, so at most one message is shown.
        taken = !replaced && MemberRules::memberExists(card);
    } catch (const DbError &e) {
        showError(e.text);
        // A database error also counts as a refusal, so save stops rather than inserting an
        // unchecked card.
        return true;
    }
    if (replaced)
        Msg::box(this, SystemCaption, ReplacedCard, Msg::Icon::Error);
    else if (taken)
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("此会员卡号已经存在！"), Msg::Icon::Error);
    else
        return false;
    cardNumberEdit->clear();
    cardNumberEdit->setFocus();
    return true;
}

void NewMemberWindow::checkCardNumber()
{
    const QString card = Text::trim(cardNumberEdit->text());
    cardNumberEdit->setText(card);
    // An empty card is left to save, which demands one.
    if (!card.isEmpty())
        refuseCard(card);
}

void NewMemberWindow::takeBirthdayFromId()
{
    // For a parsable ID the birthday is filled and marked 公历 (choice 1); focus moves to the
    // address either way, past the birthday.
    if (const auto birthday = MemberRules::birthdayFromId(idNumberEdit->text())) {
        birthdayDate->setDate(*birthday);
        birthdayTypeChoice->setItemIndex(1);
        enableBirthday(true);
    }
    addressBox->setFocus();
}

void NewMemberWindow::requireCardTypes()
{
    // Index -1 means no types were loaded, as resetForm sets it in that case.
    if (cardTypeBox->currentIndex() >= 0)
        return;
    Msg::box(this, SystemCaption, QStringLiteral("您还没有设置会员类型，请设置会员类型后进行新增会员操作！"), Msg::Icon::Error);
    openCardTypes();
}

void NewMemberWindow::openCardTypes()
{
    // The card-type window opens over this one; this one goes once it closes.
    if (Navigator::current())
        Navigator::current()->click(QStringLiteral("cardTypesItem"));
    // The add is abandoned even when no navigator is found.
    reject();
}

void NewMemberWindow::openDuplicateCheck() { Navigator::openWindow(QStringLiteral("DuplicateCheckWindow")); }

void NewMemberWindow::followBirthdayType()
{
    // Any choice other than 0 (公历 or 农历) enables the birthday and moves focus there; 0 skips to
    // the points.
    const bool manage = birthdayTypeChoice->itemIndex() != 0;
    enableBirthday(manage);
    if (manage)
        birthdayDate->setFocus();
    else
        pointsEdit->setFocus();
}

void NewMemberWindow::save()
{
    trimBack({cardNumberEdit, nameEdit, idNumberEdit, phoneEdit, mobileEdit, qqEdit, weChatEdit}, {remarkBox});
    const QString card = cardNumberEdit->text();
    if (card.isEmpty()) {
        Msg::box(this, SystemCaption, QStringLiteral("必须输入一个会员卡号！"), Msg::Icon::Error);
        cardNumberEdit->setFocus();
        return;
    }
    const QString type = cardTypeBox->currentText();
    bool typeKnown = false;
    try {
        // Empty text fails without a query; any other text must name an existing 卡类别 row.
        typeKnown = !type.isEmpty() && MemberRules::cardTypeExists(type);
    } catch (const DbError &e) {
        showError(e.text);
        return;
    }
    if (!typeKnown) {
        Msg::box(this, SystemCaption,
                 QStringLiteral("必须为会员选择一个正确的会员类型！否则无法进行积分！如果您还没有设置会员类型，请点“会员管理”→“会员类型设置”进行设置！"),
                 Msg::Icon::Error);
        cardTypeBox->setFocus();
        return;
    }
    // The card is checked again because it may not have lost focus since typing, or may have been
    // taken since.
    if (refuseCard(card))
        return;
    // Six empty loaded values: a new member has nothing to exclude, so every shared detail can
    // prompt.
    if (!duplicatePromptsPass({std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}))
        return;
    // An empty points field saves as 0 rather than failing the number check.
    if (pointsEdit->text().isEmpty())
        pointsEdit->setText(QStringLiteral("0"));
    QString why;
    const auto points =
        Text::readNumber(QStringLiteral("现有积分"), pointsEdit->text(), &why, QStringLiteral("现有积分必须是一个数字！"));
    if (!points) {
        Msg::box(this, QStringLiteral("提示"), why, Msg::Icon::Error);
        pointsEdit->setFocus();
        return;
    }
    MemberRules::Member m = member();
    m.points = *points;
    // Checked here so a message comes before the insert, whose own date conversion would otherwise
    // throw.
    if (!m.birthday.isValid() || !m.issueDate.isValid()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("日期不正确！"), Msg::Icon::Error);
        return;
    }
    QString error;
    // A failed insert leaves every field as typed for another try.
    if (!MemberRules::insert(m, &error)) {
        showError(error);
        return;
    }
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("新增会员成功！"));
    clearForNext();
    // The member is already saved; a failing reopen is only reported and leaves the shared list as
    // it was.
    try {
        shopDb->memberList()->reopen();
    } catch (const DbError &e) {
        showError(e.text);
    }
}

void NewMemberWindow::clearForNext()
{
    // Card type, sex, birthday type and both dates stay for the next member.
    for (QLineEdit *e : {cardNumberEdit, nameEdit, idNumberEdit, pointsEdit, phoneEdit, mobileEdit, qqEdit, weChatEdit})
        e->clear();
    // clear() also removes the items of the remark and address lists, and clearEditText their
    // typed text.
    remarkBox->clear();
    remarkBox->clearEditText();
    addressBox->clear();
    addressBox->clearEditText();
    hidePhoto();
    cardNumberEdit->setFocus();
}
