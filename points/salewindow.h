#pragma once
// The sale window, and what it shares with the return window: one member, an
// amount or goods lines, the points they give, and the save.
#include "points/salesave.h"

#include <QWidget>

class GoodsLinesPanel;
class MemberLookupPanel;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The sale and return windows: the same boxes and steps, the return with its
// own texts, the points taken off, and the amounts stored negative.
class SaleOrReturnWindow : public QWidget
{
    Q_OBJECT
public:
    SaleOrReturnWindow(SaleSave::Kind kind, QWidget *parent);

    void FormShow();
    void ComputePoints();
    void BitBtn1Click();  // 保存
    void BitBtn4Click();  // 积分增减记录
    void Label31Click();
    void Label29Click();

    MemberLookupPanel *panel() const { return m_panel; }
    QString LoadedCardNumber() const;
    QString GoodsSummary;

    QLineEdit *Edit12 = nullptr;  // 本次消费金额 / 本次退货金额
    QLineEdit *Edit13 = nullptr;  // 本次增加积分 / 本次减少积分
    QLineEdit *Edit15 = nullptr;  // 保存后的总积分
    QLineEdit *Edit16 = nullptr;  // 现金收款 (sale only)
    QLineEdit *Edit17 = nullptr;  // 历史消费次数
    QLineEdit *Edit18 = nullptr;  // 历史总积分
    QLineEdit *Edit23 = nullptr;  // 上次消费商品
    QLineEdit *Edit19 = nullptr;  // shop name for the receipt (hidden)
    QLineEdit *Edit21 = nullptr;  // purchase count on the receipt (hidden)
    QLineEdit *Edit22 = nullptr;  // total consumption on the receipt (hidden)
    QLabel *Label20 = nullptr;    // change (sale only)
    QLabel *Label22 = nullptr;    // serial of the transaction being saved (hidden)
    QDateEdit *DateTimePicker1 = nullptr;
    QComboBox *ComboBox1 = nullptr;  // remark
    QGroupBox *goodsGroup = nullptr;
    GoodsLinesPanel *Goods = nullptr;  // AdvStringGrid1 and the goods picker
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn4 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QLabel *Label31 = nullptr;
    QLabel *Label29 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QLineEdit *edit(const char *name) const;
    void onMemberLoaded(const QString &card);
    void updateTotal();
    void updateChange();
    void clearForNextMember();
    void setAmountEnabled(bool on);
    QList<SaleSave::GoodsLine> goodsLines() const;
    void fillRemarkList();

    const SaleSave::Kind m_kind;
    MemberLookupPanel *m_panel = nullptr;
    bool m_computing = false;
    bool m_clearingAmount = false;
};

// The sale window: a member's purchase becomes points.
class SaleWindow : public SaleOrReturnWindow
{
    Q_OBJECT
public:
    explicit SaleWindow(QWidget *parent = nullptr);
};
