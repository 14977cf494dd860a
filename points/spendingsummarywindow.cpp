/*
 * Shows, in a modal dialog, the total amount spent by each member as shopDb->spendingSummary()
 * returns it, in a three-column grid with a total under the amount column. The constructor builds
 * the buttons, the grid and the layout and fills the grid once. Each showing centres the dialog on
 * the primary screen, and the two buttons lead to the export and the close.
 */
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
    setObjectName(QStringLiteral("spendingSummaryWindow"));
    setWindowTitle(QStringLiteral("消费金额按会员汇总查询"));
    setModal(true);

    excelButton = Form::button(this, QStringLiteral("excelButton"), QStringLiteral("EXCEL"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));

    using F = GridColumn::Footer;
    using K = GridColumn::Kind;
    summaryGrid = new ResultGrid(this);
    summaryGrid->setObjectName(QStringLiteral("summaryGrid"));
    // The first column's Text footer carries the label 合计, which stands beside the sum that the
    // third column's Sum footer computes.
    summaryGrid->setColumns({
        {QStringLiteral("会员卡号"), {}, F::Text, QStringLiteral("合计"), K::Text},
        {QStringLiteral("会员姓名"), {}, F::None, {}, K::Text},
        {QStringLiteral("消费总金额"), {}, F::Sum, {}, K::Number},
    });
    History::showInGrid(summaryGrid, shopDb->spendingSummary());

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(Form::centredRow({excelButton, exitButton}));
    layout->addWidget(summaryGrid, 1);
    resize(520, 420);

    connect(excelButton, &QPushButton::clicked, this, &SpendingSummaryWindow::exportToExcel);
    connect(exitButton, &QPushButton::clicked, this, &SpendingSummaryWindow::closeWindow);
}

void SpendingSummaryWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Centred on the desktop.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // The frame rectangle, title bar included, is centred on the screen's available area,
        // which is the part not taken by panels, and move() places the window by that frame's
        // top-left corner.
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

void SpendingSummaryWindow::exportToExcel()
{
    // This export passes GridExport::alternateFilter() as a fourth argument, which the stock alert
    // export leaves out.
    ExportGridToFile(this, summaryGrid, QStringLiteral("会员消费记录汇总查询"), GridExport::alternateFilter());
}

void SpendingSummaryWindow::closeWindow() { close(); }
