#include "points/stockinwindow.h"

#include "data/shopdatabase.h"
#include "data/session.h"
#include "platform/clock.h"
#include "platform/formkeys.h"
#include "platform/formwidgets.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"
#include "points/giftstock.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

StockInWindow::StockInWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ruku"));
    setWindowTitle(QStringLiteral("礼品入库"));

    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    DateTimePicker1->setDate(Clock::today());
    using GiftStock::distinctValues;
    ComboBox1 = new GiftPickList(QStringLiteral("ComboBox1"),
                                 [] { return distinctValues(QStringLiteral("礼品"), QStringLiteral("礼品名称")); }, this);
    ComboBox2 = new GiftPickList(QStringLiteral("ComboBox2"),
                                 [] { return distinctValues(QStringLiteral("礼品"), QStringLiteral("单位")); }, this);
    ComboBox3 = new GiftPickList(QStringLiteral("ComboBox3"),
                                 [] { return distinctValues(QStringLiteral("礼品入库记录"), QStringLiteral("备注")); }, this);
    Edit3 = Form::edit(this, QStringLiteral("Edit3"));
    Edit4 = Form::edit(this, QStringLiteral("Edit4"));
    // Digits, point and minus: a negative quantity takes stock out again.
    const QRegularExpression numberKeys(QStringLiteral("[0-9.\\-]*"));
    Edit3->setValidator(new QRegularExpressionValidator(numberKeys, Edit3));
    Edit4->setValidator(new QRegularExpressionValidator(numberKeys, Edit4));
    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("保存"));
    BitBtn3 = Form::button(this, QStringLiteral("BitBtn3"), QStringLiteral("退出"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("入库日期"), DateTimePicker1);
    form->addRow(QStringLiteral("礼品名称"), ComboBox1);
    form->addRow(QStringLiteral("包装单位"), ComboBox2);
    form->addRow(QStringLiteral("入库数量"), Edit3);
    auto *pointsRow = new QHBoxLayout;
    pointsRow->addWidget(Edit4, 1);
    pointsRow->addWidget(new QLabel(QStringLiteral("分"), this));
    form->addRow(QStringLiteral("兑换本礼品需要积分"), pointsRow);
    form->addRow(QStringLiteral("备注"), ComboBox3);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(Form::centredRow({BitBtn1, BitBtn3}));

    setTabOrder(DateTimePicker1, ComboBox1);
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, ComboBox3);
    setTabOrder(ComboBox3, BitBtn1);
    setTabOrder(BitBtn1, BitBtn3);

    // Enter walks the fields in their order and ends on the save button
    // without pressing it; Enter on a focused button presses it.
    auto *keys = new FormKeys(this);
    keys->link(DateTimePicker1, ComboBox1);
    keys->link(ComboBox1, ComboBox2);
    keys->link(ComboBox2, Edit3);
    keys->link(Edit3, Edit4);
    keys->link(Edit4, ComboBox3);
    keys->link(ComboBox3, BitBtn1);
    // Choosing a name or a unit from the list moves on to the next field.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox2->setFocus(); });
    connect(ComboBox2, &QComboBox::activated, this, [this] { Edit3->setFocus(); });
    connect(BitBtn1, &QPushButton::clicked, this, &StockInWindow::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &StockInWindow::BitBtn3Click);
}

void StockInWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void StockInWindow::FormShow() { DateTimePicker1->setFocus(); }

void StockInWindow::clearFields()
{
    for (QComboBox *c : {static_cast<QComboBox *>(ComboBox1), static_cast<QComboBox *>(ComboBox2),
                         static_cast<QComboBox *>(ComboBox3)}) {
        c->clear();
        c->clearEditText();
    }
    Edit3->clear();
    Edit4->clear();
}

bool StockInWindow::refuse(const QString &text, QWidget *field)
{
    Msg::box(this, QStringLiteral("提示"), text, Msg::Icon::Error);
    field->setFocus();
    return false;
}

void StockInWindow::BitBtn1Click()
{
    // The fields are trimmed and shown trimmed.
    for (QComboBox *c : {static_cast<QComboBox *>(ComboBox1), static_cast<QComboBox *>(ComboBox2),
                         static_cast<QComboBox *>(ComboBox3)})
        c->setEditText(Text::trim(c->currentText()));
    for (QLineEdit *e : {Edit3, Edit4})
        e->setText(Text::trim(e->text()));

    GiftStock::StockIn in;
    in.date = DateTimePicker1->date();
    in.name = ComboBox1->currentText();
    in.unit = ComboBox2->currentText();
    in.remark = ComboBox3->currentText();
    in.operatorCode = currentOperator();
    if (in.name.isEmpty())
        return void(refuse(QStringLiteral("请将礼品名称填写完整！"), ComboBox1));
    if (in.unit.isEmpty())
        return void(refuse(QStringLiteral("请将包装单位填写完整！"), ComboBox2));
    if (Edit3->text().isEmpty())
        return void(refuse(QStringLiteral("请将入库数量填写完整！"), Edit3));
    if (Edit4->text().isEmpty())
        return void(refuse(QStringLiteral("请将兑换本礼品需要积分多少填写完整！"), Edit4));
    QString why;
    const std::optional<double> quantity =
        Text::readNumber(QStringLiteral("入库数量"), Edit3->text(), &why,
                         QStringLiteral("入库数量“%1”不是正确的数字！请重新输入！").arg(Edit3->text()));
    if (!quantity)
        return void(refuse(why, Edit3));
    const std::optional<double> points =
        Text::readNumber(QStringLiteral("兑换本礼品需要积分"), Edit4->text(), &why,
                         QStringLiteral("兑换本礼品需要积分“%1”不是正确的数字！请重新输入！").arg(Edit4->text()));
    if (!points)
        return void(refuse(why, Edit4));
    in.quantity = *quantity;
    in.points = *points;

    QString error;
    if (!GiftStock::stockIn(in, &error)) {
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
        return;
    }
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("礼品入库成功！"));
    try {
        GiftStock::stockList()->reopen();
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
    clearFields();
    ComboBox1->setFocus();
}

void StockInWindow::BitBtn3Click() { reject(); }
