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
    GoodsCatalogueWindow(NewGoodsWindow *addWindow, EditGoodsWindow *changeWindow, GoodsImportWindow *importWindow,
                  QWidget *parent = nullptr);

    void FormShow();
    void Edit3Change();
    void BitBtn4Click();  // 增加新商品档案
    void BitBtn8Click();  // 修改商品档案信息
    void BitBtn1Click();  // 删除选中的商品档案
    void BitBtn6Click();  // 删除全部商品档案
    void BitBtn5Click();  // 从EXCEL表格导入
    void BitBtn3Click();  // 导出到EXCEL表格
    void BitBtn2Click();  // 退出

    QLineEdit *Edit3 = nullptr;
    QPushButton *BitBtn4 = nullptr;
    QPushButton *BitBtn8 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn6 = nullptr;
    QPushButton *BitBtn5 = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    ResultGrid *DBGridEh1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *N3 = nullptr;
    QAction *N2 = nullptr;
    QAction *EXCEL1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void showError(const QString &text);

    NewGoodsWindow *m_add;
    EditGoodsWindow *m_change;
    GoodsImportWindow *m_import;
};
