#pragma once
// Deletes the gift, loss, ledger and purchase history dated before a chosen
// day (administrator only, after a backup).
#include <QDialog>

class QDateEdit;
class QPushButton;

class DeleteHistoryWindow : public QDialog
{
    Q_OBJECT
public:
    explicit DeleteHistoryWindow(QWidget *parent = nullptr);

    void FormShow();
    void BitBtn1Click();  // 确定
    void BitBtn2Click();  // 退出

    QDateEdit *DateTimePicker1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
};
