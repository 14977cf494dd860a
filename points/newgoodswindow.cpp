/*
 * Builds the goods item form that the add and change windows share, and implements the add window
 * on top of it. The unit and spec boxes reload their lists from the catalogue each time a list is
 * opened, and the pinyin field follows the name as it is typed. A save trims the fields, checks
 * the name, unit and spec, then reads the price, and only then adds the item. After a successful
 * add, the form empties for the next item and the catalogue is refreshed.
 */
#include "points/newgoodswindow.h"

#include "data/shopdatabase.h"
#include "platform/formkeys.h"
#include "platform/formwidgets.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"
#include "points/goodscatalogue.h"
#include "points/pinyin.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

RefillComboBox::RefillComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // Editable, so a unit or spec that no goods item uses yet can be typed.
    setEditable(true);
    // NoInsert keeps Enter from adding the typed text to the list, so the list holds only what
    // refill loaded.
    setInsertPolicy(QComboBox::NoInsert);
}

void RefillComboBox::showPopup()
{
    // An empty std::function would throw if called, so a box with no hook just opens its current
    // list.
    if (onDropDown)
        onDropDown();
    // The hook runs first, so the list that opens already holds the fresh values.
    QComboBox::showPopup();
}

GoodsItemWindow::GoodsItemWindow(const QString &name, const QString &caption, QWidget *parent)
    : QDialog(parent), m_keys(new FormKeys(this))
{
    setObjectName(name);
    setWindowTitle(caption);
    nameEdit = Form::edit(this, QStringLiteral("nameEdit"));
    pinyinEdit = Form::edit(this, QStringLiteral("pinyinEdit"));
    unitBox = new RefillComboBox(this);
    unitBox->setObjectName(QStringLiteral("unitBox"));
    specBox = new RefillComboBox(this);
    specBox->setObjectName(QStringLiteral("specBox"));
    priceEdit = Form::edit(this, QStringLiteral("priceEdit"));
    // Digits, dots and minus signs are accepted in any order and number while typing; readPrice
    // judges the whole text when saving.
    priceEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), priceEdit));
    saveButton = Form::button(this, QStringLiteral("saveButton"), QStringLiteral("保存"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));

    auto *price = new QHBoxLayout;
    price->addWidget(priceEdit, 1);
    price->addWidget(new QLabel(QStringLiteral("元"), this));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("商品名称"), nameEdit);
    form->addRow(QStringLiteral("拼音字头"), pinyinEdit);
    form->addRow(QStringLiteral("单位"), unitBox);
    form->addRow(QStringLiteral("规格"), specBox);
    form->addRow(QStringLiteral("售价"), price);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(Form::centredRow({saveButton, exitButton}));
    setMinimumWidth(340);

    // Each link joins a field to the next one in the form's order. Both the name and the pinyin
    // fields lead on to the unit box.
    m_keys->link(nameEdit, unitBox);
    m_keys->link(pinyinEdit, unitBox);
    m_keys->link(unitBox, specBox);
    m_keys->link(specBox, priceEdit);
    m_keys->link(priceEdit, saveButton);
    // The pinyin is rewritten on every change of the name, so a hand edit of the pinyin field
    // lasts only until the name changes again.
    connect(nameEdit, &QLineEdit::textChanged, this, &GoodsItemWindow::fillPinyin);
    unitBox->onDropDown = [this] { refillUnits(); };
    specBox->onDropDown = [this] { refillSpecs(); };
    connect(exitButton, &QPushButton::clicked, this, &GoodsItemWindow::closeWindow);
}

void GoodsItemWindow::fillPinyin() { pinyinEdit->setText(Pinyin::PinyinInitials(nameEdit->text())); }

void GoodsItemWindow::refill(RefillComboBox *box, const QString &column)
{
    // clear() below wipes the edit text, so the typed text is kept here and put back after the new
    // items are added.
    const QString typed = box->currentText();
    QStringList values;
    try {
        // If the lookup fails, the error is shown and the box keeps its old list and text.
        values = Goods::distinctValues(column);
    } catch (const DbError &e) {
        showError(e.text);
        return;
    }
    // Blocks the box's signals while it is cleared and refilled, so no listener sees the passing
    // index changes. The blocker releases them when it goes out of scope.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(values);
    box->setEditText(typed);
}

void GoodsItemWindow::refillUnits() { refill(unitBox, QStringLiteral("单位")); }

void GoodsItemWindow::refillSpecs() { refill(specBox, QStringLiteral("规格")); }

void GoodsItemWindow::closeWindow() { close(); }

void GoodsItemWindow::trimFields()
{
    // The pinyin is trimmed before the name. Setting a changed name fires fillPinyin, which
    // replaces the pinyin with the initials of the trimmed name. A name with no spaces to trim
    // fires nothing, so the pinyin as typed stays.
    pinyinEdit->setText(Text::trim(pinyinEdit->text()));
    nameEdit->setText(Text::trim(nameEdit->text()));
    specBox->setEditText(Text::trim(specBox->currentText()));
    priceEdit->setText(Text::trim(priceEdit->text()));
    unitBox->setEditText(Text::trim(unitBox->currentText()));
}

bool GoodsItemWindow::readPrice(double *price)
{
    QString why;
    const std::optional<double> p =
        Goods::parsePrice(priceEdit->text(), QStringLiteral("售价"), &why,
                          QStringLiteral("售价“%1”不是正确的数字！请重新输入售价。").arg(priceEdit->text()));
    // On failure, `why` holds the message to show, either the one passed above or one from
    // parsePrice.
    if (!p) {
        Msg::box(this, QStringLiteral("提示"), why, Msg::Icon::Error);
        priceEdit->setFocus();
        return false;
    }
    // An empty field counts as 0, and the 0 is written back so the form shows the price that is
    // saved.
    if (priceEdit->text().isEmpty())
        priceEdit->setText(QStringLiteral("0"));
    *price = *p;
    return true;
}

void GoodsItemWindow::showError(const QString &text) { Msg::box(this, QStringLiteral("错误"), text, Msg::Icon::Error); }

GoodsItemWindow::Check GoodsItemWindow::checkItem(const Goods::Item &item, const Goods::Item *self)
{
    if (item.name.isEmpty()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("请填写商品名称！"), Msg::Icon::Error);
        nameEdit->setFocus();
        return Check::NameMissing;
    }
    // In a change, an item whose name, unit and spec are unchanged is no clash, and the database
    // is not asked.
    if (self && Goods::sameTriple(item, *self))
        return Check::Ok;
    try {
        // A failed lookup returns Failed and leaves the fields as they are.
        if (!Goods::exists(item.name, item.unit, item.spec))
            return Check::Ok;
    } catch (const DbError &e) {
        showError(e.text);
        return Check::Failed;
    }
    Msg::box(this, QStringLiteral("提示"), QStringLiteral("该商品档案已经存在！"), Msg::Icon::Error);
    nameEdit->setFocus();
    return Check::Taken;
}

NewGoodsWindow::NewGoodsWindow(QWidget *parent)
    : GoodsItemWindow(QStringLiteral("newGoodsWindow"), QStringLiteral("增加新商品档案"), parent)
{
    connect(saveButton, &QPushButton::clicked, this, &NewGoodsWindow::save);
}

void NewGoodsWindow::showEvent(QShowEvent *e)
{
    // The base event runs first. Then each time the window opens, it starts with an empty form and
    // the focus on the name.
    QDialog::showEvent(e);
    startNewItem();
}

void NewGoodsWindow::clearFields()
{
    nameEdit->clear();
    pinyinEdit->clear();
    unitBox->setEditText(QString());
    specBox->setEditText(QString());
    priceEdit->clear();
}

void NewGoodsWindow::startNewItem()
{
    clearFields();
    nameEdit->setFocus();
}

void NewGoodsWindow::save()
{
    trimFields();
    Goods::Item item{nameEdit->text(), pinyinEdit->text(), unitBox->currentText(), specBox->currentText()};
    // On NameMissing or Failed, nothing is cleared.
    const Check check = checkItem(item);
    if (check == Check::Taken) {
        // The add window starts the item afresh; the price stays.
        pinyinEdit->clear();
        nameEdit->clear();
        specBox->setEditText(QString());
        unitBox->setEditText(QString());
    }
    if (check != Check::Ok)
        return;
    // The price is read only after the item check passes, so a duplicate is reported before a bad
    // price.
    if (!readPrice(&item.price))
        return;
    QString error;
    if (!Goods::add(item, &error)) {
        showError(error);
        return;
    }
    // The form is emptied only after a successful add. After a failed add, the typed item stays
    // for another try.
    clearFields();
    nameEdit->setFocus();
    // A failed refresh is shown, but the item is already added and the form stays empty.
    if (!Goods::refreshCatalogue(&error))
        showError(error);
}
