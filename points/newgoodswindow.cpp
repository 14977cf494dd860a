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
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void RefillComboBox::showPopup()
{
    if (onDropDown)
        onDropDown();
    QComboBox::showPopup();
}

GoodsItemWindow::GoodsItemWindow(const QString &formName, const QString &caption, QWidget *parent)
    : QDialog(parent), m_keys(new FormKeys(this))
{
    setObjectName(formName);
    setWindowTitle(caption);
    Edit2 = Form::edit(this, QStringLiteral("Edit2"));
    Edit1 = Form::edit(this, QStringLiteral("Edit1"));
    ComboBox1 = new RefillComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new RefillComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    Edit4 = Form::edit(this, QStringLiteral("Edit4"));
    Edit4->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), Edit4));
    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("保存"));
    BitBtn2 = Form::button(this, QStringLiteral("BitBtn2"), QStringLiteral("退出"));

    auto *price = new QHBoxLayout;
    price->addWidget(Edit4, 1);
    price->addWidget(new QLabel(QStringLiteral("元"), this));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("商品名称"), Edit2);
    form->addRow(QStringLiteral("拼音字头"), Edit1);
    form->addRow(QStringLiteral("单位"), ComboBox1);
    form->addRow(QStringLiteral("规格"), ComboBox2);
    form->addRow(QStringLiteral("售价"), price);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(Form::centredRow({BitBtn1, BitBtn2}));
    setMinimumWidth(340);

    m_keys->link(Edit2, ComboBox1);
    m_keys->link(Edit1, ComboBox1);
    m_keys->link(ComboBox1, ComboBox2);
    m_keys->link(ComboBox2, Edit4);
    m_keys->link(Edit4, BitBtn1);
    connect(Edit2, &QLineEdit::textChanged, this, &GoodsItemWindow::Edit2Change);
    ComboBox1->onDropDown = [this] { ComboBox1DropDown(); };
    ComboBox2->onDropDown = [this] { ComboBox2DropDown(); };
    connect(BitBtn2, &QPushButton::clicked, this, &GoodsItemWindow::BitBtn2Click);
}

void GoodsItemWindow::Edit2Change() { Edit1->setText(Pinyin::PinyinInitials(Edit2->text())); }

void GoodsItemWindow::refill(RefillComboBox *box, const QString &column)
{
    const QString typed = box->currentText();
    QStringList values;
    try {
        values = Goods::distinctValues(column);
    } catch (const DbError &e) {
        showError(e.text);
        return;
    }
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(values);
    box->setEditText(typed);
}

void GoodsItemWindow::ComboBox1DropDown() { refill(ComboBox1, QStringLiteral("单位")); }

void GoodsItemWindow::ComboBox2DropDown() { refill(ComboBox2, QStringLiteral("规格")); }

void GoodsItemWindow::BitBtn2Click() { close(); }

void GoodsItemWindow::trimFields()
{
    Edit1->setText(Text::trim(Edit1->text()));
    Edit2->setText(Text::trim(Edit2->text()));
    ComboBox2->setEditText(Text::trim(ComboBox2->currentText()));
    Edit4->setText(Text::trim(Edit4->text()));
    ComboBox1->setEditText(Text::trim(ComboBox1->currentText()));
}

bool GoodsItemWindow::readPrice(double *price)
{
    QString why;
    const std::optional<double> p =
        Goods::parsePrice(Edit4->text(), QStringLiteral("售价"), &why,
                          QStringLiteral("售价“%1”不是正确的数字！请重新输入售价。").arg(Edit4->text()));
    if (!p) {
        Msg::box(this, QStringLiteral("提示"), why, Msg::Icon::Error);
        Edit4->setFocus();
        return false;
    }
    if (Edit4->text().isEmpty())
        Edit4->setText(QStringLiteral("0"));
    *price = *p;
    return true;
}

void GoodsItemWindow::showError(const QString &text) { Msg::box(this, QStringLiteral("错误"), text, Msg::Icon::Error); }

GoodsItemWindow::Check GoodsItemWindow::checkItem(const Goods::Item &item, const Goods::Item *self)
{
    if (item.name.isEmpty()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("请填写商品名称！"), Msg::Icon::Error);
        Edit2->setFocus();
        return Check::NameMissing;
    }
    if (self && Goods::sameTriple(item, *self))
        return Check::Ok;
    try {
        if (!Goods::exists(item.name, item.unit, item.spec))
            return Check::Ok;
    } catch (const DbError &e) {
        showError(e.text);
        return Check::Failed;
    }
    Msg::box(this, QStringLiteral("提示"), QStringLiteral("该商品档案已经存在！"), Msg::Icon::Error);
    Edit2->setFocus();
    return Check::Taken;
}

NewGoodsWindow::NewGoodsWindow(QWidget *parent)
    : GoodsItemWindow(QStringLiteral("xinshangpin"), QStringLiteral("增加新商品档案"), parent)
{
    connect(BitBtn1, &QPushButton::clicked, this, &NewGoodsWindow::BitBtn1Click);
}

void NewGoodsWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void NewGoodsWindow::clearFields()
{
    Edit2->clear();
    Edit1->clear();
    ComboBox1->setEditText(QString());
    ComboBox2->setEditText(QString());
    Edit4->clear();
}

void NewGoodsWindow::FormShow()
{
    clearFields();
    Edit2->setFocus();
}

void NewGoodsWindow::BitBtn1Click()
{
    trimFields();
    Goods::Item item{Edit2->text(), Edit1->text(), ComboBox1->currentText(), ComboBox2->currentText()};
    const Check check = checkItem(item);
    if (check == Check::Taken) {
        // The add window starts the item afresh; the price stays.
        Edit1->clear();
        Edit2->clear();
        ComboBox2->setEditText(QString());
        ComboBox1->setEditText(QString());
    }
    if (check != Check::Ok)
        return;
    if (!readPrice(&item.price))
        return;
    QString error;
    if (!Goods::add(item, &error)) {
        showError(error);
        return;
    }
    clearFields();
    Edit2->setFocus();
    if (!Goods::refreshCatalogue(&error))
        showError(error);
}
