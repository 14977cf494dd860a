#pragma once
// The goods lines of the sale and return windows: the editable goods grid
// with its line arithmetic, and the picker that fills lines from the goods
// catalogue. The host window embeds the panel, writes amountChanged into its
// amount box and reads lines() when it saves.
#include "points/linecells.h"
#include "points/salesave.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QToolButton;

class GoodsLinesPanel : public QWidget
{
    Q_OBJECT
public:
    // Columns of the grid; column 0 holds the fixed line numbers.
    enum Column { NumberColumn, NameColumn, UnitColumn, SpecColumn, PriceColumn, QuantityColumn, TotalColumn };
    static constexpr int InitialLines = 1000;
    static constexpr int LineHeight = 23;

    explicit GoodsLinesPanel(QWidget *parent = nullptr);

    // Every line of the grid in order, cell texts as they stand (empty lines
    // included, so an index here is a line index of the grid).
    QList<SaleSave::GoodsLine> lines() const;
    // Empties columns 1 to 6 of every line; the line numbers stay.
    void clearLines();
    // Makes the line with this index (0 = line 1) the current one.
    void setCurrentLine(int index);
    // After the save refused the line with this index: the focus back in the
    // cell of it that is missing or not a number.
    void backToRefusedLine(int index);

    // Handlers.
    void refreshAmount(int row, int column);
    void recomputeLine(int row, int column);
    void leaveGrid();
    void deleteLine();
    void deleteLineFromMenu();
    void openPicker();
    void searchGoods();
    void enterPickerList();
    void pickCurrentGoods();
    void closePicker();
    void addPickedGoods();

    LineCells::Grid *goodsGrid = nullptr;
    QMenu *lineMenu = nullptr;
    QAction *deleteLineAction = nullptr;
    QToolButton *pickGoodsButton = nullptr;
    QToolButton *deleteLineButton = nullptr;
    QLabel *hintLabel = nullptr;
    QGroupBox *pickerBox = nullptr;  // floats over the grid while open
    QLineEdit *pickerSearchEdit = nullptr;
    QTableView *pickerGrid = nullptr;
    QToolButton *closePickerButton = nullptr;

signals:
    // The new text of the amount, the sum of the line totals.
    void amountChanged(const QString &amountText);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    void numberLines();
    // Sum of the totals of every line with a total (or with a name, when
    // namedOnly); nothing when one of them is not a number.
    std::optional<double> sumOfTotals(bool namedOnly) const;
    void writeAmount(bool namedOnly = false);
    void attachPicker();
    void placePicker();

    bool m_pickerAttached = false;
};
