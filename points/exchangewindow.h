#pragma once
// The points exchange window: a member gives up points for gifts, gets cash
// back for points, or is given gifts free.
#include "points/exchange.h"
#include "points/linecells.h"

#include <QWidget>
#include <optional>

class MemberLookupPanel;
class QAction;
class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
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

    // The opening state: no member, gifts mode, empty list, today's date.
    void resetForm();
    void switchMode();
    void pickGift();
    // The line the cursor left gets its points; then the total.
    void finishLine(int leftRow);
    void recomputeLine(int row, int column);
    void leaveGrid();
    void deleteGift();
    // The cash back (cash mode) and the points after the save follow the points typed.
    void updateFromPoints();
    void openCashRate();
    void save();
    void openPointsHistory();
    void turnOffReceipts();
    void turnOffPreview();

    Exchange::Mode mode() const;
    void setMode(Exchange::Mode mode);  // chooses the radio item and runs the switch
    MemberLookupPanel *panel() const { return m_panel; }
    QString loadedCardNumber() const;
    QString savedGiftSummary;
    // Every line of the list, cell texts as they stand.
    QList<Exchange::GiftLine> lines() const;

    QGroupBox *modeGroup = nullptr;
    QGroupBox *giftGroup = nullptr;
    LineCells::Grid *giftGrid = nullptr;
    QMenu *giftMenu = nullptr;
    QAction *deleteGiftAction = nullptr;
    QToolButton *pickGiftButton = nullptr;
    QPushButton *deleteGiftButton = nullptr;
    QLineEdit *cashBackEdit = nullptr;
    QLineEdit *exchangePointsEdit = nullptr;
    QLineEdit *pointsAfterSaveEdit = nullptr;
    QLineEdit *purchaseCountEdit = nullptr;
    QLineEdit *pastPointsEdit = nullptr;
    QLineEdit *receiptShopNameEdit = nullptr;  // hidden: the shop name of the last receipt
    QDateEdit *dateEdit = nullptr;
    QLabel *serialLabel = nullptr;  // hidden: the serial of the last save
    QPushButton *saveButton = nullptr;
    QPushButton *pointsHistoryButton = nullptr;
    QPushButton *cashRateButton = nullptr;
    QToolButton *exitButton = nullptr;
    QLabel *receiptsOffLink = nullptr;
    QLabel *previewOffLink = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    QLineEdit *edit(const char *name) const;
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    void numberLines();
    void clearLines();
    // Writes the sum of the line points into exchangePointsEdit; free gifts show "0"
    // when freeIsZero. A line that is not a number stops it, with a box when loud.
    void recomputeTotal(bool freeIsZero, bool loud);
    // A number of the lines that does not read, in the words of the save's
    // refusal, and the cell that holds it.
    struct LineFault
    {
        QString text;
        int row = -1;
        int column = -1;
    };
    // The first number of the lines that does not read (or the line whose
    // points take the total beyond the bound); nothing when all read.
    std::optional<LineFault> numbersFault() const;
    // Tells the fault in a box and puts the list's cursor back on the cell
    // that holds it.
    void tellFault(const LineFault &fault);
    void onMemberLoaded(const QString &card);

    MemberLookupPanel *m_panel = nullptr;
    QButtonGroup *m_modes = nullptr;
};
