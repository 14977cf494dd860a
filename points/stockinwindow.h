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

    void FormShow();
    void BitBtn1Click();  // 保存
    void BitBtn3Click();  // 退出

    // Empties the name, unit, quantity, points and remark.
    void clearFields();

    QDateEdit *DateTimePicker1 = nullptr;
    GiftPickList *ComboBox1 = nullptr;  // 礼品名称
    GiftPickList *ComboBox2 = nullptr;  // 包装单位
    GiftPickList *ComboBox3 = nullptr;  // 备注
    QLineEdit *Edit3 = nullptr;         // 入库数量
    QLineEdit *Edit4 = nullptr;         // 兑换本礼品需要积分
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn3 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool refuse(const QString &text, QWidget *field);
};
