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
const QString kRemindKey = QStringLiteral("提醒1");
const QString kThresholdKey = QStringLiteral("警戒");
}  // namespace

StockAlertWindow::StockAlertWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("kucuntixing"));
    setWindowTitle(QStringLiteral("礼品库存警戒提醒"));

    Edit1 = Form::edit(this, QStringLiteral("Edit1"));
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), Edit1));
    Edit1->setMinimumWidth(Edit1->sizeHint().width());
    CheckBox1 = new QCheckBox(QStringLiteral("软件启动后自动显示"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    BitBtn5 = Form::button(this, QStringLiteral("BitBtn5"), QStringLiteral("EXCEL"));
    BitBtn3 = Form::button(this, QStringLiteral("BitBtn3"), QStringLiteral("退出"));

    auto *listBox = new QGroupBox(QStringLiteral("低于库存警戒线的礼品列表"), this);
    DBGridEh1 = new ResultGrid(listBox);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns(GiftStock::stockColumns(QStringLiteral("库存数量")));
    DBGridEh1->setToolTip(QStringLiteral("单击列头可以实现排序！"));
    DBGridEh1->setSourceModel(shopDb->stockAlertList());
    auto *listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(DBGridEh1);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("库存礼品数量低于"), this));
    top->addWidget(Edit1);
    top->addWidget(new QLabel(QStringLiteral("后开始提醒"), this));
    top->addSpacing(12);
    top->addWidget(CheckBox1);
    top->addStretch();
    top->addWidget(BitBtn5);
    top->addWidget(BitBtn3);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(listBox, 1);
    resize(640, 460);

    connect(BitBtn5, &QPushButton::clicked, this, &StockAlertWindow::BitBtn5Click);
    connect(BitBtn3, &QPushButton::clicked, this, &StockAlertWindow::BitBtn3Click);
}

void StockAlertWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void StockAlertWindow::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void StockAlertWindow::FormShow()
{
    CheckBox1->setChecked(Settings::readBool(kRemindKey, true));
    Edit1->setText(Settings::read(kThresholdKey, QStringLiteral("10")));
    SharedQuery *q = shopDb->stockAlertList();
    // The threshold is checked here: a threshold that is no number lists
    // nothing and says why.
    QString why;
    const std::optional<double> threshold =
        Text::readNumber(QStringLiteral("库存警戒数量"), Edit1->text(), &why,
                         QStringLiteral("库存警戒数量“%1”不是正确的数字！请重新输入后再次打开本窗口！").arg(Edit1->text()));
    if (!threshold) {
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

void StockAlertWindow::FormClose()
{
    if (!Settings::writeBool(kRemindKey, CheckBox1->isChecked()) || !Settings::write(kThresholdKey, Edit1->text()))
        Msg::box(this, QStringLiteral("错误"), Settings::WriteFailed, Msg::Icon::Error);
}

void StockAlertWindow::BitBtn5Click() { ExportGridToFile(this, DBGridEh1, QStringLiteral("礼品库存警戒提醒")); }

void StockAlertWindow::BitBtn3Click() { reject(); }
