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

    void FormShow();
    void BitBtn4Click();  // 保存
    void BitBtn5Click();  // 退出

    CardTypeFields fields;
    QPushButton *BitBtn4 = nullptr;
    QPushButton *BitBtn5 = nullptr;
    // The type's bounds as they were when the window was opened.
    QString OldLowerBound;
    QString OldUpperBound;

protected:
    void showEvent(QShowEvent *e) override;

private:
    FormKeys *m_keys;
};
