/*
 * The member inquiry dialog: a lookup panel in inquiry mode above a points-history button and an
 * exit button. Every show resets the panel. Opening the points history hands the current member to
 * that view and closes the dialog. The global memberInfoWindow points at an instance and is
 * cleared when that instance is destroyed.
 */
#include "members/memberinfowindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Cleared by the destructor only while it still points at the instance being destroyed.
MemberInfoWindow *memberInfoWindow = nullptr;

MemberInfoWindow::MemberInfoWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("memberInfoWindow"));
    setWindowTitle(QStringLiteral("会员信息查询"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MemberLookupPanel::createControls(MemberLookupPanel::Mode::Inquiry, this), 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    pointsHistoryButton = new QPushButton(QStringLiteral("积分增减记录"), this);
    pointsHistoryButton->setObjectName(QStringLiteral("pointsHistoryButton"));
    // Without auto-default, Enter pressed in the lookup fields does not press this button.
    pointsHistoryButton->setAutoDefault(false);
    buttons->addWidget(pointsHistoryButton);
    exitButton = new QToolButton(this);
    exitButton->setObjectName(QStringLiteral("exitButton"));
    exitButton->setText(QStringLiteral("退出"));
    buttons->addWidget(exitButton);
    layout->addLayout(buttons);

    m_panel = new MemberLookupPanel(MemberLookupPanel::Mode::Inquiry, this);
    connect(pointsHistoryButton, &QPushButton::clicked, this, &MemberInfoWindow::openPointsHistory);
    connect(exitButton, &QToolButton::clicked, this, &MemberInfoWindow::quit);
    resize(760, 560);
}

MemberInfoWindow::~MemberInfoWindow()
{
    if (memberInfoWindow == this)
        memberInfoWindow = nullptr;
}

// Reset on every show, so reopening the inquiry starts with an empty lookup rather than the last
// member.
void MemberInfoWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    reset();
}

void MemberInfoWindow::reset() { m_panel->reset(); }

// The member's ledger goes to the points history, which opens in the main
// frame; the inquiry steps aside.
void MemberInfoWindow::openPointsHistory()
{
    m_panel->handOverPointsHistory();
    close();
}

void MemberInfoWindow::quit() { close(); }
