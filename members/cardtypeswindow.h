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

    // At each showing: empty fields, the list loaded again and the bounds
    // enabled as the upgrade switch says.
    void reset();
    void save();
    // On leaving the name box: a name already taken is refused and cleared.
    void checkNewName();
    void editType();
    void deleteType();
    // Opens the points rules, where the automatic upgrade is switched on.
    void openUpgradeRules();
    void quit();

    CardTypeFields fields;
    QPushButton *saveButton = nullptr;
    QPushButton *exitButton = nullptr;
    QPushButton *editButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QTableView *typesGrid = nullptr;
    QMenu *gridMenu = nullptr;
    QAction *editAction = nullptr;
    QAction *deleteAction = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void resetFields();
    void reloadList();
    void showCurrentRow();

    CardTypeEditWindow *m_edit;
    FormKeys *m_keys;
};
