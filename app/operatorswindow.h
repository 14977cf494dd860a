#pragma once
// The operators window: lists the operators (not the administrator) with the
// chosen one's permissions, and adds, changes or deletes operators.
#include <QDialog>
#include <QList>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class ResultGrid;
class NewOperatorWindow;
class EditOperatorWindow;

class OperatorsWindow : public QDialog
{
    Q_OBJECT
public:
    OperatorsWindow(NewOperatorWindow *addWindow, EditOperatorWindow *changeWindow,
                   QWidget *parent = nullptr);

    void FormShow();
    void LoadOperators();
    void ShowOperatorRights();
    void DBGridEh1CellClick();
    void BitBtn1Click();  // 新增
    void BitBtn2Click();  // 修改
    void BitBtn3Click();  // 删除
    void BitBtn4Click();  // 退出
    void Label1Click();

    ResultGrid *DBGridEh1 = nullptr;
    QList<QCheckBox *> RzCheckBoxes;  // RzCheckBox1 … RzCheckBox27
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QPushButton *BitBtn4 = nullptr;
    QLabel *Label1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr;
    QAction *N2 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // The trimmed code of the list's current row, empty when the list is empty.
    QString currentCode() const;

    NewOperatorWindow *m_add;
    EditOperatorWindow *m_change;
};
