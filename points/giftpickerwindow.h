#pragma once
// The gift picker of the points exchange: finds a gift in stock by part of
// its name or unit; a double click chooses it.
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class ResultGrid;

class GiftPickerWindow : public QDialog
{
    Q_OBJECT
public:
    explicit GiftPickerWindow(QWidget *parent = nullptr);
    ~GiftPickerWindow() override;

    void FormShow();
    void Edit3Change();
    void BitBtn2Click();     // 显示全部库存礼品
    void DBGridEh2DblClick();  // chooses the current row

    // "是" when a gift was chosen at this opening, else "否".
    QString GiftChosen = QStringLiteral("否");
    // The chosen row as texts: name, unit, stock, points per unit.
    QString ChosenName, ChosenUnit, ChosenStock, ChosenPoints;

    QLineEdit *Edit3 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    ResultGrid *DBGridEh2 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
};

// The one picker, made at start-up for the whole run.
extern GiftPickerWindow *xuanzelipin;
