#include "points/editgoodswindow.h"

#include "data/shopdatabase.h"
#include "platform/formwidgets.h"
#include "platform/textutil.h"
#include "points/goodscatalogue.h"

#include <QLineEdit>
#include <QPushButton>

EditGoodsWindow::EditGoodsWindow(QWidget *parent)
    : GoodsItemWindow(QStringLiteral("xiugaikucun"), QStringLiteral("修改商品档案"), parent)
{
    // The row as it was filled: its name, unit and spec key the update.
    OldGoodsName = Form::edit(this, QStringLiteral("OldGoodsName"));
    OldGoodsUnit = Form::edit(this, QStringLiteral("OldGoodsUnit"));
    OldGoodsSpec = Form::edit(this, QStringLiteral("OldGoodsSpec"));
    for (QLineEdit *e : {OldGoodsName, OldGoodsUnit, OldGoodsSpec})
        e->hide();
    connect(BitBtn1, &QPushButton::clicked, this, &EditGoodsWindow::BitBtn1Click);
}

void EditGoodsWindow::fill(const QSqlRecord &row)
{
    auto value = [&](const char *column) { return Text::trim(row.value(QString::fromUtf8(column)).toString()); };
    Edit1->setText(value("拼音"));
    // The name's change handler replaces the pinyin with the initials of the
    // name whenever the name differs from what the field held.
    Edit2->setText(value("商品名称"));
    OldGoodsName->setText(value("商品名称"));
    ComboBox1->setEditText(value("单位"));
    OldGoodsUnit->setText(value("单位"));
    ComboBox2->setEditText(value("规格"));
    OldGoodsSpec->setText(value("规格"));
    const QVariant price = row.value(QStringLiteral("售价"));
    Edit4->setText(price.isNull() ? QString() : Text::number(price.toDouble()));
}

void EditGoodsWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void EditGoodsWindow::FormShow() { Edit2->setFocus(); }

void EditGoodsWindow::BitBtn1Click()
{
    trimFields();
    Goods::Item item{Edit2->text(), Edit1->text(), ComboBox1->currentText(), ComboBox2->currentText()};
    // Two rows with one name, unit and spec would from then on be changed
    // together; the change keeps what was typed when it is refused.
    const Goods::Item before{OldGoodsName->text(), {}, OldGoodsUnit->text(), OldGoodsSpec->text()};
    if (checkItem(item, &before) != Check::Ok)
        return;
    if (!readPrice(&item.price))
        return;
    QString error;
    if (!Goods::change(OldGoodsName->text(), OldGoodsUnit->text(), OldGoodsSpec->text(), item, &error)) {
        showError(error);
        return;
    }
    if (!Goods::refreshCatalogue(&error))
        showError(error);
    close();
}
