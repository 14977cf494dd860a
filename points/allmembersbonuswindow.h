#pragma once
// Bonus points to every member at once (administrator only; no ledger row).
#include <QDialog>

class QLineEdit;
class QPushButton;

class AllMembersBonusWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AllMembersBonusWindow(QWidget *parent = nullptr);
    void giveToAll();

    QLineEdit *pointsEdit = nullptr;
    QPushButton *okButton = nullptr, *exitButton = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
};
