#pragma once
// The gift stock-in window: records one receipt of gifts at a time and adds
// it to the gift stock.
#include <QDialog>

class GiftPickList;
class QDateEdit;
class QLineEdit;
class QPushButton;

class StockInWindow : public QDialog
{
    Q_OBJECT
public:
    explicit StockInWindow(QWidget *parent = nullptr);

    void focusFirstField();
    void save();
    void closeWindow();

    // Empties the name, unit, quantity, points and remark.
    void clearFields();

    QDateEdit *dateEdit = nullptr;
    GiftPickList *giftNameBox = nullptr;
    GiftPickList *unitBox = nullptr;
    GiftPickList *remarkBox = nullptr;
    QLineEdit *quantityEdit = nullptr;
    QLineEdit *pointsEdit = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *exitButton = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool refuse(const QString &text, QWidget *field);
};
