/*
 * Lists the low-stock gifts that GiftStock::showAlert selects for a threshold, and keeps that
 * threshold and a start-up switch in the settings. Each showing reads both settings into the
 * widgets and into m_shownRemind and m_shownThreshold. It then checks the threshold and runs the
 * alert on the shared stockAlertList query that the grid displays. Every close passes through
 * done(), which writes back only the values the operator changed since that showing.
 */
#include "points/stockalertwindow.h"

#include "data/shopdatabase.h"
#include "platform/formwidgets.h"
#include "platform/gridexport.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "platform/textutil.h"
#include "points/giftstock.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
// These are the settings keys: kRemindKey holds the start-up switch and kThresholdKey holds the
// threshold text.
const QString kRemindKey = QStringLiteral("提醒1");
const QString kThresholdKey = QStringLiteral("警戒");
}  // namespace

StockAlertWindow::StockAlertWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("stockAlertWindow"));
    setWindowTitle(QStringLiteral("礼品库存警戒提醒"));

    thresholdEdit = Form::edit(this, QStringLiteral("thresholdEdit"));
    // The validator lets only digits and dots be typed, but text such as "1.2.3" or an empty box
    // still passes it, so listLowStock checks the number again.
    thresholdEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), thresholdEdit));
    thresholdEdit->setMinimumWidth(thresholdEdit->sizeHint().width());
    showAtStartBox = new QCheckBox(QStringLiteral("软件启动后自动显示"), this);
    showAtStartBox->setObjectName(QStringLiteral("showAtStartBox"));
    excelButton = Form::button(this, QStringLiteral("excelButton"), QStringLiteral("EXCEL"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));

    auto *listBox = new QGroupBox(QStringLiteral("低于库存警戒线的礼品列表"), this);
    giftsGrid = new ResultGrid(listBox);
    giftsGrid->setObjectName(QStringLiteral("giftsGrid"));
    giftsGrid->setColumns(GiftStock::stockColumns(QStringLiteral("库存数量")));
    giftsGrid->setToolTip(QStringLiteral("单击列头可以实现排序！"));
    // The grid is given the query object that listLowStock later fetches again from
    // shopDb->stockAlertList() and then runs or closes.
    giftsGrid->setSourceModel(shopDb->stockAlertList());
    auto *listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(giftsGrid);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("库存礼品数量低于"), this));
    top->addWidget(thresholdEdit);
    top->addWidget(new QLabel(QStringLiteral("后开始提醒"), this));
    top->addSpacing(12);
    top->addWidget(showAtStartBox);
    top->addStretch();
    top->addWidget(excelButton);
    top->addWidget(exitButton);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(listBox, 1);
    resize(640, 460);

    connect(excelButton, &QPushButton::clicked, this, &StockAlertWindow::exportToExcel);
    connect(exitButton, &QPushButton::clicked, this, &StockAlertWindow::closeWindow);
}

void StockAlertWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    listLowStock();
}

void StockAlertWindow::done(int result)
{
    // The exit button's reject(), the close box and Escape all end in done(), so the settings are
    // saved before the dialog closes, whatever the result.
    saveSettings();
    QDialog::done(result);
}

void StockAlertWindow::listLowStock()
{
    // If the settings hold nothing, the switch defaults to on and the threshold to 10. Rereading
    // at each showing also resets the baseline that saveSettings compares against.
    m_shownRemind = Settings::readBool(kRemindKey, true);
    m_shownThreshold = Settings::read(kThresholdKey, QStringLiteral("10"));
    showAtStartBox->setChecked(m_shownRemind);
    thresholdEdit->setText(m_shownThreshold);
    SharedQuery *q = shopDb->stockAlertList();
    // The threshold is checked here: a threshold that is no number lists
    // nothing and says why.
    QString why;
    // On failure, why holds the text that the error box below shows.
    const std::optional<double> threshold =
        Text::readNumber(QStringLiteral("库存警戒数量"), thresholdEdit->text(), &why,
                         QStringLiteral("库存警戒数量“%1”不是正确的数字！请重新输入后再次打开本窗口！").arg(thresholdEdit->text()));
    if (!threshold) {
        // The shared query is closed before the message, so the list keeps no result from an
        // earlier showing.
        q->close();
        Msg::box(this, QStringLiteral("错误"), why, Msg::Icon::Error);
        return;
    }
    try {
        GiftStock::showAlert(q, *threshold);
    } catch (const DbError &e) {
        q->close();
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
}

void StockAlertWindow::saveSettings()
{
    // The window opens at every start: a close that changed nothing writes
    // nothing, so a full disk does not bring an error box at each start.
    QList<QPair<QString, QString>> changed;
    // For example, if the window was shown with the switch on and "10", and the operator types "5"
    // and leaves the switch, only the threshold pair is written.
    if (showAtStartBox->isChecked() != m_shownRemind)
        changed.append({kRemindKey, IniFile::boolValue(showAtStartBox->isChecked())});
    if (thresholdEdit->text() != m_shownThreshold)
        changed.append({kThresholdKey, thresholdEdit->text()});
    if (changed.isEmpty())
        return;
    // The baseline moves only after a successful write, so after a failed write the next close
    // tries again.
    if (Settings::write(changed)) {
        m_shownRemind = showAtStartBox->isChecked();
        m_shownThreshold = thresholdEdit->text();
    } else {
        Msg::box(this, QStringLiteral("错误"), Settings::whyNotWritten(), Msg::Icon::Error);
    }
}

void StockAlertWindow::exportToExcel() { ExportGridToFile(this, giftsGrid, QStringLiteral("礼品库存警戒提醒")); }

// reject() passes through done(), so this close also saves the changed settings.
void StockAlertWindow::closeWindow() { reject(); }
