#include "points/spendingsummarywindow.h"

#include "data/shopdatabase.h"
#include "platform/formwidgets.h"
#include "platform/gridexport.h"
#include "platform/resultgrid.h"
#include "points/ledgerhistorywindow.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

SpendingSummaryWindow::SpendingSummaryWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("huizongchaxun"));
    setWindowTitle(QStringLiteral("消费金额按会员汇总查询"));
    setModal(true);

    BitBtn6 = Form::button(this, QStringLiteral("BitBtn6"), QStringLiteral("EXCEL"));
    BitBtn2 = Form::button(this, QStringLiteral("BitBtn2"), QStringLiteral("退出"));

    using F = GridColumn::Footer;
    using K = GridColumn::Kind;
    DBGridEh1 = new ResultGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({
        {QStringLiteral("会员卡号"), {}, F::Text, QStringLiteral("合计"), K::Text},
        {QStringLiteral("会员姓名"), {}, F::None, {}, K::Text},
        {QStringLiteral("消费总金额"), {}, F::Sum, {}, K::Number},
    });
    History::showInGrid(DBGridEh1, shopDb->spendingSummary());

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(Form::centredRow({BitBtn6, BitBtn2}));
    layout->addWidget(DBGridEh1, 1);
    resize(520, 420);

    connect(BitBtn6, &QPushButton::clicked, this, &SpendingSummaryWindow::BitBtn6Click);
    connect(BitBtn2, &QPushButton::clicked, this, &SpendingSummaryWindow::BitBtn2Click);
}

void SpendingSummaryWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Centred on the desktop.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

void SpendingSummaryWindow::BitBtn6Click()
{
    ExportGridToFile(this, DBGridEh1, QStringLiteral("会员消费记录汇总查询"), GridExport::alternateFilter());
}

void SpendingSummaryWindow::BitBtn2Click() { close(); }
