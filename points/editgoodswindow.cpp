#include "points/editgoodswindow.h"

#include "data/shopdatabase.h"
#include "platform/formwidgets.h"
#include "platform/textutil.h"
#include "points/goodscatalogue.h"

#include <QLineEdit>
#include <QPushButton>

EditGoodsWindow::EditGoodsWindow(QWidget *parent)
    : GoodsItemWindow(QStringLiteral("editGoodsWindow"), QStringLiteral("修改商品档案"), parent)
{
    // The row as it was filled: its name, unit and spec key the update.
    oldNameEdit = Form::edit(this, QStringLiteral("oldNameEdit"));
    oldUnitEdit = Form::edit(this, QStringLiteral("oldUnitEdit"));
    oldSpecEdit = Form::edit(this, QStringLiteral("oldSpecEdit"));
    for (QLineEdit *e : {oldNameEdit, oldUnitEdit, oldSpecEdit})
        e->hide();
    connect(saveButton, &QPushButton::clicked, this, &EditGoodsWindow::save);
}

void EditGoodsWindow::fill(const QSqlRecord &row)
{
    auto value = [&](const char *column) { return Text::trim(row.value(QString::fromUtf8(column)).toString()); };
    pinyinEdit->setText(value("拼音"));
    // The name's change handler replaces the pinyin with the initials of the
    // name whenever the name differs from what the field held.
    nameEdit->setText(value("商品名称"));
    oldNameEdit->setText(value("商品名称"));
    unitBox->setEditText(value("单位"));
    oldUnitEdit->setText(value("单位"));
    specBox->setEditText(value("规格"));
    oldSpecEdit->setText(value("规格"));
    const QVariant price = row.value(QStringLiteral("售价"));
    priceEdit->setText(price.isNull() ? QString() : Text::number(price.toDouble()));
}

void EditGoodsWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    focusName();
}

void EditGoodsWindow::focusName() { nameEdit->setFocus(); }

void EditGoodsWindow::save()
{
    trimFields();
    Goods::Item item{nameEdit->text(), pinyinEdit->text(), unitBox->currentText(), specBox->currentText()};
    // Two rows with one name, unit and spec would from then on be changed
    // together; the change keeps what was typed when it is refused.
    const Goods::Item before{oldNameEdit->text(), {}, oldUnitEdit->text(), oldSpecEdit->text()};
    if (checkItem(item, &before) != Check::Ok)
        return;
    if (!readPrice(&item.price))
        return;
    QString error;
    if (!Goods::change(oldNameEdit->text(), oldUnitEdit->text(), oldSpecEdit->text(), item, &error)) {
        showError(error);
        return;
    }
    if (!Goods::refreshCatalogue(&error))
        showError(error);
    close();
}
