#pragma once
// The card-type change window: the points ratio and range of one type.
#include "members/cardtypefields.h"

#include <QDialog>

class QPushButton;
class QSqlRecord;
class FormKeys;

class CardTypeEditWindow : public QDialog
{
    Q_OBJECT
public:
    explicit CardTypeEditWindow(QWidget *parent = nullptr);

    // Copies one row of 卡类别 into the fields and the opening bounds.
    void load(const QSqlRecord &row);

    // At each showing: the bounds enabled as the upgrade switch says.
    void refresh();
    void save();
    void quit();

    CardTypeFields fields;
    QPushButton *saveButton = nullptr;
    QPushButton *exitButton = nullptr;
    // The type's bounds as they were when the window was opened.
    QString oldLowerBound;
    QString oldUpperBound;

protected:
    void showEvent(QShowEvent *e) override;

private:
    FormKeys *m_keys;
};
