#pragma once
// The add window of the goods catalogue: one new goods item per save, the
// window staying open for the next one.
#include "points/goodscatalogue.h"

#include <QComboBox>
#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class FormKeys;

// An editable combo box that refills its list just before the list opens.
class RefillComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit RefillComboBox(QWidget *parent = nullptr);
    std::function<void()> onDropDown;
    void showPopup() override;
};

// The five fields and two buttons that the add and change windows share.
class GoodsItemWindow : public QDialog
{
    Q_OBJECT
public:
    void fillPinyin();
    void refillUnits();
    void refillSpecs();
    void closeWindow();

    QLineEdit *nameEdit = nullptr;
    QLineEdit *pinyinEdit = nullptr;
    RefillComboBox *unitBox = nullptr;
    RefillComboBox *specBox = nullptr;
    QLineEdit *priceEdit = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *exitButton = nullptr;

protected:
    GoodsItemWindow(const QString &name, const QString &caption, QWidget *parent);
    // Trims the five fields and writes the texts back.
    void trimFields();
    // The price field as a number (empty is 0); refuses a bad number with a
    // box and the focus on the price.
    bool readPrice(double *price);
    void showError(const QString &text);
    // Refuses an empty name, or a name, unit and spec that another goods
    // item already has, with a box and the focus on the name. `self` is the
    // item as it was before a change (its own triple is no clash).
    enum class Check { Ok, NameMissing, Taken, Failed };
    Check checkItem(const Goods::Item &item, const Goods::Item *self = nullptr);

private:
    void refill(RefillComboBox *box, const QString &column);
    FormKeys *m_keys;
};

class NewGoodsWindow : public GoodsItemWindow
{
    Q_OBJECT
public:
    explicit NewGoodsWindow(QWidget *parent = nullptr);

    void startNewItem();
    void save();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void clearFields();
};
