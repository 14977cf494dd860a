/*
 * A dialog that stacks the lookup panel's controls in Replacement mode above a new-number box and
 * OK and exit buttons. replaceCard trims both numbers and writes them back. It then checks them in
 * order: both present, the new number neither a replaced old number nor in use, and the old number
 * not already replaced and held by a member. Only then does it call CardLoss::replaceCard, and
 * only after that succeeds, CardLoss::movePhoto. The panel is reset on each showing and after each
 * success.
 */
#include "members/cardreplacementwindow.h"

#include "data/shopdatabase.h"
#include "members/cardloss.h"
#include "members/memberrules.h"
#include "platform/formwidgets.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The destructor clears this pointer only while it points at the window being destroyed.
CardReplacementWindow *cardReplacementWindow = nullptr;

CardReplacementWindow::CardReplacementWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("cardReplacementWindow"));
    setWindowTitle(QStringLiteral("会员卡正式挂失/换卡"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MemberLookupPanel::createControls(MemberLookupPanel::Mode::Replacement, this), 1);

    auto *newRow = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("新卡号"), this);
    label->setStyleSheet(QStringLiteral("color: red;"));
    newRow->addWidget(label);
    newCardEdit = Form::edit(this, QStringLiteral("newCardEdit"));
    newRow->addWidget(newCardEdit);
    newRow->addStretch(1);
    layout->addLayout(newRow);

    okButton = Form::button(this, QStringLiteral("okButton"), QStringLiteral("确定"));
    exitButton = new QToolButton(this);
    exitButton->setObjectName(QStringLiteral("exitButton"));
    exitButton->setText(QStringLiteral("退出"));
    layout->addLayout(Form::centredRow({okButton, exitButton}));

    m_panel = new MemberLookupPanel(MemberLookupPanel::Mode::Replacement, this);
    // Enter in the new-number box only moves focus to OK; it does not start the replacement.
    connect(newCardEdit, &QLineEdit::returnPressed, this, &CardReplacementWindow::focusOkButton);
    connect(okButton, &QPushButton::clicked, this, &CardReplacementWindow::replaceCard);
    connect(exitButton, &QToolButton::clicked, this, &CardReplacementWindow::quit);
}

CardReplacementWindow::~CardReplacementWindow()
{
    if (cardReplacementWindow == this)
        cardReplacementWindow = nullptr;
}

void CardReplacementWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    reset();
}

// Every clearing of the panel also empties the new-number box.
void CardReplacementWindow::reset() { m_panel->reset(); }

void CardReplacementWindow::focusOkButton() { okButton->setFocus(); }

void CardReplacementWindow::quit() { close(); }

void CardReplacementWindow::refuse(const QString &text, QWidget *focus)
{
    Msg::box(this, QStringLiteral("提示"), text, Msg::Icon::Error);
    focus->setFocus();
}

void CardReplacementWindow::replaceCard()
{
    QLineEdit *cardBox = m_panel->cardBox();
    const QString oldCard = Text::trim(cardBox->text());
    const QString newCard = Text::trim(newCardEdit->text());
    // The trimmed texts are written back, so the boxes show exactly what was checked.
    cardBox->setText(oldCard);
    newCardEdit->setText(newCard);
    if (oldCard.isEmpty())
        return refuse(QStringLiteral("请将旧卡号填写完整后回车！"), cardBox);
    if (newCard.isEmpty())
        return refuse(QStringLiteral("请输入新卡号！"), newCardEdit);
    QString error;
    try {
        switch (CardLoss::checkNewNumber(newCard)) {
        case CardLoss::NewNumber::Replaced:
            return refuse(QStringLiteral("此新卡号已经被挂失，不能使用！"), newCardEdit);
        case CardLoss::NewNumber::InUse:
            // A number in use is cleared from its box, while a replaced number stays in place.
            newCardEdit->clear();
            return refuse(QStringLiteral("此新卡号已经存在！请选择其他空闲卡号！"), newCardEdit);
        case CardLoss::NewNumber::Free:
            break;
        }
        // The old number must be a member's card that was not replaced
        // already (a refused look-up leaves the number in its box).
        if (MemberRules::isReplacedCard(oldCard))
            return refuse(QStringLiteral("此卡已经挂失/换卡，不能使用！"), cardBox);
        if (!MemberRules::memberExists(oldCard))
            return refuse(QStringLiteral("此会员卡号不存在！"), cardBox);
    } catch (const DbError &e) {
        // A database error during the checks fills error. The || below then skips
        // CardLoss::replaceCard and shows the message.
        error = e.text;
    }
    // The member name logged with the replacement comes from the child edit named Edit3.
    const QString name = findChild<QLineEdit *>(QStringLiteral("Edit3"))->text();
    if (!error.isEmpty() || !CardLoss::replaceCard(oldCard, newCard, name, &error)) {
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
        return;
    }
    // The photo is moved only after the replacement has committed. A failed move only adds a
    // warning; the new card number stays.
    const bool photoMoved = CardLoss::movePhoto(oldCard, newCard);
    Msg::box(this, QStringLiteral("提示"),
             QStringLiteral("会员卡正式挂失、补发新卡成功！旧卡号不可以再次使用，如果确定要再次使用旧卡号，请到“查询报表”→"
                            "“会员卡正式挂失/换卡历史记录”里，找到这条换卡记录，把记录删除后就可以再次使用旧卡号。"),
             Msg::Icon::Information);
    if (!photoMoved)
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("会员照片未能转到新卡号！请在修改会员时重新选择照片。"),
                 Msg::Icon::Warning);
    // Resetting the panel also empties the new-number box.
    m_panel->reset();
}
