#pragma once
// The gift stock list: every gift with its stock and points, a quick search,
// the export, deleting gifts and the way into the stock-in window.
#include <QDialog>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class ResultGrid;
class StockInWindow;

class GiftStockWindow : public QDialog
{
    Q_OBJECT
public:
    explicit GiftStockWindow(StockInWindow *stockIn, QWidget *parent = nullptr);

    void resetSearch();
    void searchGifts();
    void showAllGifts();
    void stockInNewGift();
    void stockInChosenGift();
    void deleteChosenGift();
    void deleteAllGifts();
    void exportToExcel();
    void closeWindow();

    QLineEdit *searchEdit = nullptr;
    QPushButton *showAllButton = nullptr;
    QPushButton *stockInButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *deleteAllButton = nullptr;
    QPushButton *excelButton = nullptr;
    QPushButton *exitButton = nullptr;
    ResultGrid *giftsGrid = nullptr;
    QMenu *gridMenu = nullptr;
    QAction *stockInAction = nullptr;
    QAction *deleteAction = nullptr;
    QAction *excelAction = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void showError(const QString &text);
    void openStockIn();

    StockInWindow *m_stockIn;
};
