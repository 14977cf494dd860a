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

    void FormShow();
    void Edit3Change();
    void BitBtn2Click();  // 显示全部礼品
    void BitBtn1Click();  // 礼品入库
    void N3Click();       // 对选中的礼品入库
    void BitBtn5Click();  // 删除选中礼品
    void BitBtn6Click();  // 删除全部礼品
    void BitBtn4Click();  // 导出到EXCEL
    void BitBtn3Click();  // 退出

    QLineEdit *Edit3 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn5 = nullptr;
    QPushButton *BitBtn6 = nullptr;
    QPushButton *BitBtn4 = nullptr;
    QPushButton *BitBtn3 = nullptr;
    ResultGrid *DBGridEh1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *N3 = nullptr;
    QAction *N2 = nullptr;
    QAction *EXCEL1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void showError(const QString &text);
    void openStockIn();

    StockInWindow *m_stockIn;
};
