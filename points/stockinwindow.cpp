/*
 * Records one gift receipt per save. The constructor builds a form of date, name, unit, quantity,
 * points and remark, and each of the three pick lists gets a loader that asks
 * GiftStock::distinctValues for one column: name and unit from the gift table, remark from the
 * stock-in log. save trims and checks the fields in form order, reads the two numbers and hands a
 * GiftStock::StockIn to GiftStock::stockIn. On success it reopens the shared stock list, empties
 * every field but the date, and puts focus back on the name for the next receipt.
 */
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
    setObjectName(QStringLiteral("stockInWindow"));
    setWindowTitle(QStringLiteral("礼品入库"));

    dateEdit = new QDateEdit(this);
    dateEdit->setObjectName(QStringLiteral("dateEdit"));
    dateEdit->setCalendarPopup(true);
    dateEdit->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    dateEdit->setDate(Clock::today());
    using GiftStock::distinctValues;
    giftNameBox = new GiftPickList(QStringLiteral("giftNameBox"),
                                   [] { return distinctValues(QStringLiteral("礼品"), QStringLiteral("礼品名称")); }, this);
    unitBox = new GiftPickList(QStringLiteral("unitBox"),
                               [] { return distinctValues(QStringLiteral("礼品"), QStringLiteral("单位")); }, this);
    remarkBox = new GiftPickList(QStringLiteral("remarkBox"),
                                 [] { return distinctValues(QStringLiteral("礼品入库记录"), QStringLiteral("备注")); }, this);
    quantityEdit = Form::edit(this, QStringLiteral("quantityEdit"));
    pointsEdit = Form::edit(this, QStringLiteral("pointsEdit"));
    // Digits, point and minus: a negative quantity takes stock out again.
    const QRegularExpression numberKeys(QStringLiteral("[0-9.\\-]*"));
    // The validator only limits which keys can be typed, so text such as "1-2." or a lone "-"
    // still passes; save therefore reads both numbers again through Text::readNumber.
    quantityEdit->setValidator(new QRegularExpressionValidator(numberKeys, quantityEdit));
    pointsEdit->setValidator(new QRegularExpressionValidator(numberKeys, pointsEdit));
    saveButton = Form::button(this, QStringLiteral("saveButton"), QStringLiteral("保存"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("入库日期"), dateEdit);
    form->addRow(QStringLiteral("礼品名称"), giftNameBox);
    form->addRow(QStringLiteral("包装单位"), unitBox);
    form->addRow(QStringLiteral("入库数量"), quantityEdit);
    auto *pointsRow = new QHBoxLayout;
    pointsRow->addWidget(pointsEdit, 1);
    pointsRow->addWidget(new QLabel(QStringLiteral("分"), this));
    form->addRow(QStringLiteral("兑换本礼品需要积分"), pointsRow);
    form->addRow(QStringLiteral("备注"), remarkBox);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(Form::centredRow({saveButton, exitButton}));

    // Tab follows the same order as the form's rows and ends on the exit button.
    setTabOrder(dateEdit, giftNameBox);
    setTabOrder(giftNameBox, unitBox);
    setTabOrder(unitBox, quantityEdit);
    setTabOrder(quantityEdit, pointsEdit);
    setTabOrder(pointsEdit, remarkBox);
    setTabOrder(remarkBox, saveButton);
    setTabOrder(saveButton, exitButton);

    // Enter walks the fields in their order and ends on the save button
    // without pressing it; Enter on a focused button presses it.
    auto *keys = new FormKeys(this);
    keys->link(dateEdit, giftNameBox);
    keys->link(giftNameBox, unitBox);
    // After a stock-in the focus waits in the emptied name: a stray Enter
    // for the success box that has already closed stays there.
    keys->holdWhileEmpty(giftNameBox);
    keys->link(unitBox, quantityEdit);
    keys->link(quantityEdit, pointsEdit);
    keys->link(pointsEdit, remarkBox);
    keys->link(remarkBox, saveButton);
    // Choosing a name or a unit from the list moves on to the next field.
    connect(giftNameBox, &QComboBox::activated, this, [this] { unitBox->setFocus(); });
    connect(unitBox, &QComboBox::activated, this, [this] { quantityEdit->setFocus(); });
    connect(saveButton, &QPushButton::clicked, this, &StockInWindow::save);
    connect(exitButton, &QPushButton::clicked, this, &StockInWindow::closeWindow);
}

void StockInWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Runs on every show, so the dialog always opens with the date focused.
    focusFirstField();
}

void StockInWindow::focusFirstField() { dateEdit->setFocus(); }

void StockInWindow::clearFields()
{
    // The casts give the initializer list one element type. clear drops the list's items and
    // clearEditText the typed text; both are needed to leave the box blank.
    for (QComboBox *c : {static_cast<QComboBox *>(giftNameBox), static_cast<QComboBox *>(unitBox),
                         static_cast<QComboBox *>(remarkBox)}) {
        c->clear();
        c->clearEditText();
    }
    quantityEdit->clear();
    pointsEdit->clear();
}

// Always returns false, so a check can refuse and leave save in one statement.
bool StockInWindow::refuse(const QString &text, QWidget *field)
{
    Msg::box(this, QStringLiteral("提示"), text, Msg::Icon::Error);
    field->setFocus();
    return false;
}

void StockInWindow::save()
{
    // The fields are trimmed and shown trimmed.
    for (QComboBox *c : {static_cast<QComboBox *>(giftNameBox), static_cast<QComboBox *>(unitBox),
                         static_cast<QComboBox *>(remarkBox)})
        c->setEditText(Text::trim(c->currentText()));
    for (QLineEdit *e : {quantityEdit, pointsEdit})
        e->setText(Text::trim(e->text()));

    GiftStock::StockIn in;
    in.date = dateEdit->date();
    in.name = giftNameBox->currentText();
    in.unit = unitBox->currentText();
    in.remark = remarkBox->currentText();
    in.operatorCode = currentOperator();
    // The checks run in form order and stop at the first failure; with both name and quantity
    // empty, only the name is reported and focused.
    if (in.name.isEmpty())
        return void(refuse(QStringLiteral("请将礼品名称填写完整！"), giftNameBox));
    if (in.unit.isEmpty())
        return void(refuse(QStringLiteral("请将包装单位填写完整！"), unitBox));
    if (quantityEdit->text().isEmpty())
        return void(refuse(QStringLiteral("请将入库数量填写完整！"), quantityEdit));
    if (pointsEdit->text().isEmpty())
        return void(refuse(QStringLiteral("请将兑换本礼品需要积分多少填写完整！"), pointsEdit));
    // Both reads share why; the text readNumber leaves there on failure is what refuse shows.
    QString why;
    const std::optional<double> quantity =
        Text::readNumber(QStringLiteral("入库数量"), quantityEdit->text(), &why,
                         QStringLiteral("入库数量“%1”不是正确的数字！请重新输入！").arg(quantityEdit->text()));
    if (!quantity)
        return void(refuse(why, quantityEdit));
    const std::optional<double> points =
        Text::readNumber(QStringLiteral("兑换本礼品需要积分"), pointsEdit->text(), &why,
                         QStringLiteral("兑换本礼品需要积分“%1”不是正确的数字！请重新输入！").arg(pointsEdit->text()));
    if (!points)
        return void(refuse(why, pointsEdit));
    in.quantity = *quantity;
    in.points = *points;

    QString error;
    // On failure the fields stay as they are, so the entry can be corrected and saved again.
    if (!GiftStock::stockIn(in, &error)) {
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
        return;
    }
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("礼品入库成功！"));
    // The stock-in is already saved at this point. A failed reopen is only reported, and the
    // fields are cleared anyway.
    try {
        GiftStock::stockList()->reopen();
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
    clearFields();
    // This is the emptied name that holdWhileEmpty guards against a stray Enter.
    giftNameBox->setFocus();
}

void StockInWindow::closeWindow() { reject(); }
