/*
 * Reports a member card as verbally lost, or lifts that report, on the card found through the
 * look-up controls in VerbalLoss mode. A two-button choice picks the action and 确定 runs apply.
 * apply checks the choice against the look-up's flag, then the card box, then whether a member
 * holds the number, before calling CardLoss. It ends with an error box or a notice that closes by
 * itself. Each showing clears the look-up but keeps the choice.
 */
#include "members/verballosswindow.h"

#include "data/shopdatabase.h"
#include "members/cardloss.h"
#include "members/memberrules.h"
#include "platform/formwidgets.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

VerbalLossWindow *verbalLossWindow = nullptr;

VerbalLossWindow::VerbalLossWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("verbalLossWindow"));
    setWindowTitle(QStringLiteral("会员卡口头挂失/取消口头挂失"));
    auto *layout = new QVBoxLayout(this);
    // Stretch factor 1 gives the look-up controls the spare height of the window.
    layout->addWidget(MemberLookupPanel::createControls(MemberLookupPanel::Mode::VerbalLoss, this), 1);

    choiceGroup = new QGroupBox(this);
    choiceGroup->setObjectName(QStringLiteral("choiceGroup"));
    m_choice = new QButtonGroup(this);
    auto *choices = new QHBoxLayout(choiceGroup);
    // Each radio's button id is its place in the list, so 0 is the report and 1 the cancellation,
    // as itemIndex reads them.
    const char *const radioNames[] = {"reportRadio", "cancelRadio"};
    int index = 0;
    for (const QString &item : {QStringLiteral("口头挂失"), QStringLiteral("取消口头挂失")}) {
        auto *radio = new QRadioButton(item, choiceGroup);
        radio->setObjectName(QString::fromLatin1(radioNames[index]));
        m_choice->addButton(radio, index++);
        choices->addWidget(radio);
    }
    // A new window starts on the report.
    setItemIndex(0);
    auto *choiceRow = new QHBoxLayout;
    choiceRow->addWidget(new QLabel(QStringLiteral("请选择"), this));
    choiceRow->addWidget(choiceGroup);
    choiceRow->addStretch(1);
    layout->addLayout(choiceRow);

    okButton = Form::button(this, QStringLiteral("okButton"), QStringLiteral("确定"));
    exitButton = new QToolButton(this);
    exitButton->setObjectName(QStringLiteral("exitButton"));
    exitButton->setText(QStringLiteral("退出"));
    layout->addLayout(Form::centredRow({okButton, exitButton}));

    m_panel = new MemberLookupPanel(MemberLookupPanel::Mode::VerbalLoss, this);
    connect(okButton, &QPushButton::clicked, this, &VerbalLossWindow::apply);
    connect(exitButton, &QToolButton::clicked, this, &VerbalLossWindow::quit);
}

VerbalLossWindow::~VerbalLossWindow()
{
    // The global is cleared only while it points at this window, so a pointer to another instance
    // stays.
    if (verbalLossWindow == this)
        verbalLossWindow = nullptr;
}

// checkedId gives -1 when no radio is checked.
int VerbalLossWindow::itemIndex() const { return m_choice->checkedId(); }

void VerbalLossWindow::setItemIndex(int index)
{
    // An index with no button, such as 2 or -1, changes nothing.
    if (QAbstractButton *b = m_choice->button(index))
        b->setChecked(true);
}

void VerbalLossWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The panel is cleared on every showing, after the base class has shown the window.
    reset();
}

// The choice between report and cancellation stays as it was.
void VerbalLossWindow::reset() { m_panel->reset(); }

void VerbalLossWindow::refuse(const QString &text)
{
    Msg::box(this, QStringLiteral("提示"), text, Msg::Icon::Error);
    // Focus goes back to the card box so the number can be typed again.
    m_panel->cardBox()->setFocus();
}

void VerbalLossWindow::apply()
{
    QLineEdit *cardBox = m_panel->cardBox();
    // The trimmed number is written back, so the box shows exactly what is checked and sent.
    const QString number = Text::trim(cardBox->text());
    cardBox->setText(number);
    // Any id but 1, including -1 when nothing is checked, counts as a report.
    const bool report = itemIndex() != 1;
    // The flag as the last look-up found it.
    const bool flagged = findChild<QCheckBox *>(QStringLiteral("RzCheckBox1"))->isChecked();
    // The flag checks run before the empty-number check: choosing the cancellation on an unflagged
    // look-up with an empty box shows "此卡号还没有口头挂失！", not the request for a number.
    if (report && flagged)
        return refuse(QStringLiteral("此卡号已经口头挂失！"));
    if (!report && !flagged)
        return refuse(QStringLiteral("此卡号还没有口头挂失！"));
    if (number.isEmpty())
        return refuse(QStringLiteral("请将卡号填写完整后回车！"));
    QString error;
    try {
        // A number that no member holds (a replaced one left in the box)
        // has no card to block.
        if (!MemberRules::memberExists(number))
            return refuse(QStringLiteral("此会员卡号不存在！"));
    } catch (const DbError &e) {
        // A database failure skips the member check; error is then non-empty, so CardLoss is not
        // called and the error box shows this text.
        error = e.text;
    }
    const QString name = findChild<QLineEdit *>(QStringLiteral("Edit3"))->text();
    // Short-circuit: CardLoss runs only when the member check raised no error, and it fills error
    // when it fails. The name is passed only for a report.
    const bool done = error.isEmpty()
        && (report ? CardLoss::reportVerbalLoss(number, name, &error) : CardLoss::cancelVerbalLoss(number, &error));
    if (!done) {
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
        return;
    }
    Msg::autoCloseInfo(this, QStringLiteral("提示"),
                       report ? QStringLiteral("会员卡口头挂失成功！") : QStringLiteral("会员卡取消口头挂失成功！"));
    // After success the look-up is cleared; the choice stays as it was.
    m_panel->reset();
}

void VerbalLossWindow::quit() { close(); }
