#pragma once
// The gift stock alert: lists the gifts whose stock has fallen to the
// threshold or below it, and keeps the threshold and the start-up switch.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class ResultGrid;

class StockAlertWindow : public QDialog
{
    Q_OBJECT
public:
    explicit StockAlertWindow(QWidget *parent = nullptr);

    void FormShow();
    void FormClose();
    void BitBtn5Click();  // EXCEL
    void BitBtn3Click();  // 退出

    QLineEdit *Edit1 = nullptr;  // threshold
    QCheckBox *CheckBox1 = nullptr;
    QPushButton *BitBtn5 = nullptr;
    QPushButton *BitBtn3 = nullptr;
    ResultGrid *DBGridEh1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void done(int result) override;
};
