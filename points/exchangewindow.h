#pragma once
// The points exchange window: a member gives up points for gifts, gets cash
// back for points, or is given gifts free.
#include "points/exchange.h"

#include <QWidget>

class MemberLookupPanel;
class QAction;
class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;

class ExchangeWindow : public QWidget
{
    Q_OBJECT
public:
    // Columns of the gift list; column 0 holds the fixed line numbers.
    enum Column { NumberColumn, NameColumn, UnitColumn, QuantityColumn, PointsEachColumn, LinePointsColumn };
    static constexpr int Lines = 50;
    static constexpr int LineHeight = 23;

    explicit ExchangeWindow(QWidget *parent = nullptr);

    void FormShow();
    void RzRadioGroup1Click();
    void SpeedButton4Click();  // 选择礼品
    void AdvStringGrid1SelectCell(int leftRow);
    void AdvStringGrid1SetEditText(int row, int column);
    void AdvStringGrid1Exit();
    void BitBtn10Click();  // 删除选中行的礼品
    void Edit13Change();
    void BitBtn9Click();   // 返还现金比例设置
    void BitBtn1Click();   // 保存
    void BitBtn4Click();   // 积分增减记录
    void Label31Click();
    void Label29Click();

    Exchange::Mode mode() const;
    void setMode(Exchange::Mode mode);  // chooses the radio item and runs the switch
    MemberLookupPanel *panel() const { return m_panel; }
    QString LoadedCardNumber() const;
    QString GiftSummary;
    // Every line of the list, cell texts as they stand.
    QList<Exchange::GiftLine> lines() const;

    QGroupBox *RzRadioGroup1 = nullptr;
    QGroupBox *giftGroup = nullptr;  // 本次兑换礼品清单
    QTableWidget *AdvStringGrid1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    QPushButton *BitBtn10 = nullptr;
    QLineEdit *Edit12 = nullptr;  // 本次返还现金
    QLineEdit *Edit13 = nullptr;  // 本次兑换积分
    QLineEdit *Edit15 = nullptr;  // 保存后的总积分
    QLineEdit *Edit17 = nullptr;  // 历史消费次数
    QLineEdit *Edit18 = nullptr;  // 历史总积分
    QLineEdit *Edit19 = nullptr;  // shop name for the receipt (hidden)
    QDateEdit *DateTimePicker1 = nullptr;
    QLabel *Label22 = nullptr;  // serial of the exchange being saved (hidden)
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn4 = nullptr;
    QPushButton *BitBtn9 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QLabel *Label31 = nullptr;
    QLabel *Label29 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    QLineEdit *edit(const char *name) const;
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    void numberLines();
    void clearLines();
    // Writes the sum of the line points into Edit13; free gifts show "0"
    // when freeIsZero. A line that is not a number stops it, with a box when loud.
    void recomputeTotal(bool freeIsZero, bool loud);
    void onMemberLoaded(const QString &card);
    void onFocusChanged(QWidget *old, QWidget *now);
    bool inGrid(const QWidget *w) const;

    MemberLookupPanel *m_panel = nullptr;
    QButtonGroup *m_modes = nullptr;
};
