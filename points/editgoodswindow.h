#pragma once
// The change window of the goods catalogue: the catalogue fills it from its
// current row (administrator only) and its save changes the goods item.
#include "points/newgoodswindow.h"

#include <QSqlRecord>

class EditGoodsWindow : public GoodsItemWindow
{
    Q_OBJECT
public:
    explicit EditGoodsWindow(QWidget *parent = nullptr);

    // Fills the fields and the old name, unit and spec from a row
    // of the catalogue list.
    void fill(const QSqlRecord &row);

    void focusName();
    void save();

    QLineEdit *oldNameEdit = nullptr;
    QLineEdit *oldUnitEdit = nullptr;
    QLineEdit *oldSpecEdit = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
};
