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

    void resetDate();
    void deleteHistory();
    void closeWindow();

    QDateEdit *beforeDate = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *exitButton = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
};
