#pragma once
// The amount spent per member, as the consumption history computed it, with
// its export.
#include <QDialog>

class QPushButton;
class ResultGrid;

class SpendingSummaryWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SpendingSummaryWindow(QWidget *parent = nullptr);

    void BitBtn6Click();
    void BitBtn2Click();

    QPushButton *BitBtn6 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    ResultGrid *DBGridEh1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
};
