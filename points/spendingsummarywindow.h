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

    void exportToExcel();
    void closeWindow();

    QPushButton *excelButton = nullptr;
    QPushButton *exitButton = nullptr;
    ResultGrid *summaryGrid = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
};
