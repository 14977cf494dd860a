#pragma once
// The cash ratio window: how many yuan one point is worth when points are
// paid back in cash.
#include <QDialog>

class QLineEdit;
class QPushButton;

class CashRateWindow : public QDialog
{
    Q_OBJECT
public:
    explicit CashRateWindow(QWidget *parent = nullptr);

    void FormShow();
    void BitBtn1Click();  // 保存

    QLineEdit *Edit1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
};
