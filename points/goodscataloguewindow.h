/*
 * Declares the goods catalogue dialog. Its controls, grid and grid menu are public pointers that
 * start as null. The add, change and import windows are passed in from outside, and the dialog
 * keeps them in the three private pointers.
 */
#pragma once
// The goods catalogue window: the goods list with a quick search and the
// commands that add, change, delete, import and export goods.
#include <QDialog>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class ResultGrid;
class GoodsImportWindow;
class NewGoodsWindow;
class EditGoodsWindow;

class GoodsCatalogueWindow : public QDialog
{
    Q_OBJECT
public:
    // The three windows come from the caller, and parent is the usual Qt parent for the dialog.
    GoodsCatalogueWindow(NewGoodsWindow *addWindow, EditGoodsWindow *changeWindow, GoodsImportWindow *importWindow,
                  QWidget *parent = nullptr);

    void resetSearch();
    void searchGoods();
    void addGoods();
    void changeGoods();
    void deleteChosenGoods();
    void deleteAllGoods();
    void importGoods();
    void exportToExcel();
    void closeWindow();

    // These are public so other code can reach the controls directly; each stays null until it is
    // assigned.
    QLineEdit *searchEdit = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *changeButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *deleteAllButton = nullptr;
    QPushButton *importButton = nullptr;
    QPushButton *excelButton = nullptr;
    QPushButton *exitButton = nullptr;
    ResultGrid *goodsGrid = nullptr;
    QMenu *gridMenu = nullptr;
    QAction *changeAction = nullptr;
    QAction *deleteAction = nullptr;
    QAction *excelAction = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void showError(const QString &text);

    NewGoodsWindow *m_add;
    EditGoodsWindow *m_change;
    GoodsImportWindow *m_import;
};
