#pragma once
// The card-type window: lists the card types, adds new ones and opens the
// change window or deletes the chosen type.
#include "members/cardtypefields.h"

#include <QDialog>

class QAction;
class QMenu;
class QPushButton;
class QTableView;
class CardTypeEditWindow;
class FormKeys;

class CardTypesWindow : public QDialog
{
    Q_OBJECT
public:
    explicit CardTypesWindow(CardTypeEditWindow *editWindow, QWidget *parent = nullptr);

    void FormShow();
    void BitBtn4Click();  // 保存
    void Edit1Exit();
    void BitBtn2Click();  // 修改会员类型
    void BitBtn3Click();  // 删除会员类型
    void SpeedButton1Click();
    void BitBtn5Click();  // 退出

    CardTypeFields fields;
    QPushButton *BitBtn4 = nullptr;
    QPushButton *BitBtn5 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QTableView *DBGridEh1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr;
    QAction *N2 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void resetFields();
    void reloadList();
    void showCurrentRow();

    CardTypeEditWindow *m_edit;
    FormKeys *m_keys;
};
