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

    void listLowStock();
    void saveSettings();
    void exportToExcel();
    void closeWindow();

    QLineEdit *thresholdEdit = nullptr;
    QCheckBox *showAtStartBox = nullptr;
    QPushButton *excelButton = nullptr;
    QPushButton *exitButton = nullptr;
    ResultGrid *giftsGrid = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void done(int result) override;

private:
    // As read at the showing: closing writes only what the operator changed.
    bool m_shownRemind = true;
    QString m_shownThreshold;
};
