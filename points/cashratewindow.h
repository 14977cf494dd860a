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

    void load();
    void save();

    QLineEdit *rateEdit = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *exitButton = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
};
