#include "members/memberinfowindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

MemberInfoWindow *jifenchaxun = nullptr;

MemberInfoWindow::MemberInfoWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("jifenchaxun"));
    setWindowTitle(QStringLiteral("会员信息查询"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MemberLookupPanel::createControls(MemberLookupPanel::Mode::Inquiry, this), 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn4 = new QPushButton(QStringLiteral("积分增减记录"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn4->setAutoDefault(false);
    buttons->addWidget(BitBtn4);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("退出"));
    buttons->addWidget(SpeedButton1);
    layout->addLayout(buttons);

    m_panel = new MemberLookupPanel(MemberLookupPanel::Mode::Inquiry, this);
    connect(BitBtn4, &QPushButton::clicked, this, &MemberInfoWindow::BitBtn4Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &MemberInfoWindow::SpeedButton1Click);
    resize(760, 560);
}

MemberInfoWindow::~MemberInfoWindow()
{
    if (jifenchaxun == this)
        jifenchaxun = nullptr;
}

void MemberInfoWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void MemberInfoWindow::FormShow() { m_panel->reset(); }

// The member's ledger goes to the points history, which opens in the main
// frame; the inquiry steps aside.
void MemberInfoWindow::BitBtn4Click()
{
    m_panel->handOverPointsHistory();
    close();
}

void MemberInfoWindow::SpeedButton1Click() { close(); }
