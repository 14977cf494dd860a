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

    // The opening state: no member, empty boxes, today's date.
    void resetForm();
    void computePoints();
    void save();
    void openPointsHistory();
    void turnOffReceipts();
    void turnOffPreview();

    MemberLookupPanel *panel() const { return m_panel; }
    QString loadedCardNumber() const;
    QString savedGoodsSummary;

    QLineEdit *amountEdit = nullptr;
    QLineEdit *transactionPointsEdit = nullptr;  // the points this sale adds, or this return takes off
    QLineEdit *pointsAfterSaveEdit = nullptr;
    QLineEdit *cashEdit = nullptr;  // sale only
    QLineEdit *purchaseCountEdit = nullptr;
    QLineEdit *pastPointsEdit = nullptr;
    QLineEdit *lastGoodsEdit = nullptr;
    // Hidden: what the receipt of the last save showed.
    QLineEdit *receiptShopNameEdit = nullptr;
    QLineEdit *receiptVisitCountEdit = nullptr;
    QLineEdit *receiptLifetimeTotalEdit = nullptr;
    QLabel *changeLabel = nullptr;  // sale only
    QLabel *serialLabel = nullptr;  // hidden: the serial of the last save
    QDateEdit *dateEdit = nullptr;
    QComboBox *remarkBox = nullptr;
    QGroupBox *goodsGroup = nullptr;
    GoodsLinesPanel *goodsPanel = nullptr;  // the goods grid and the goods picker
    QPushButton *saveButton = nullptr;
    QPushButton *pointsHistoryButton = nullptr;
    QToolButton *exitButton = nullptr;
    QLabel *receiptsOffLink = nullptr;
    QLabel *previewOffLink = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QLineEdit *edit(const char *name) const;
    void onMemberLoaded(const QString &card);
    void updateTotal();
    void updateChangeDue();
    void clearForNextMember();
    void setAmountEnabled(bool on);
    QList<SaleSave::GoodsLine> goodsLines() const;
    void fillRemarkList();

    const SaleSave::Kind m_kind;
    MemberLookupPanel *m_panel = nullptr;
    QLineEdit *m_cardTypeBox = nullptr;     // the panel's memberCardTypeEdit
    QLineEdit *m_memberPointsBox = nullptr;  // the panel's memberPointsEdit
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
