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

    void resetSearch();
    void searchGifts();
    void showAllGifts();
    void chooseGift();

    // "是" when a gift was chosen at this opening, else "否".
    QString GiftChosen = QStringLiteral("否");
    // The chosen row as texts: name, unit, stock, points per unit.
    QString ChosenName, ChosenUnit, ChosenStock, ChosenPoints;

    QLineEdit *searchEdit = nullptr;
    QPushButton *showAllButton = nullptr;
    ResultGrid *giftsGrid = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
};

// The one picker, made at start-up for the whole run.
extern GiftPickerWindow *giftPicker;
