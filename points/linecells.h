#pragma once
// The editable line grids of the transaction windows (the goods of a sale or
// return, the gifts of an exchange): the cell editor that hands every
// keystroke to the window's line arithmetic, and the filter of the number
// cells, which take only what a number is typed with.
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <functional>

class QKeyEvent;
class QMenu;
class QValidator;

namespace LineCells {

// What a number cell takes: digits, ".", "-" and control characters.
bool numberChar(QChar c);
// A key that types anything else; shortcuts such as Ctrl+V are not typing.
bool dropsKey(const QKeyEvent *e);
// The same filter for pasted text: the characters a number cell does not take are left out.
QValidator *numberValidator(QObject *parent);

// Column widths for a grid room pixels wide. While the widths fit, each
// column keeps its width and the stretch column takes what is over. Short of
// room, every column gives up the same share of what it has above its least
// width, so the goods name keeps its part of the room instead of giving all
// of it first; below the sum of the least widths every column has its least
// (the grid then scrolls sideways).
QList<int> fitWidths(const QList<int> &widths, const QList<int> &least, int stretch, int room);

class Delegate : public QStyledItemDelegate
{
public:
    struct Rules
    {
        std::function<bool(int column)> editable;  // false: the cell gets no editor
        std::function<bool(int column)> numeric;   // number cells take only what a number is typed with
        // After every keystroke, once the cell holds the editor's text.
        std::function<void(int row, int column)> edited;
        // A key pressed in an editor; true when the rule swallows it.
        std::function<bool(int column, QKeyEvent *key)> keyPress;
    };

    Delegate(Rules rules, QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Rules m_rules;
};

// The grid: one line a row, column 0 the fixed line numbers. The keyboard
// walks it as a cashier expects: Enter goes to the next cell of the line and
// from its last cell to the first cell of the next line; Tab and Shift+Tab
// leave the grid for the next or the previous control of the window, from a
// cell editor as well. A number cell drops any other key that types
// something (numberChar). The right button
// makes the cell under the mouse current before the pop-up menu opens, the
// menu key opens it at the current cell, and letters never jump between rows.
class Grid : public QTableWidget
{
public:
    // rules.keyPress is the grid's own; the rest is the window's.
    Grid(int lines, int columns, Delegate::Rules rules, int lineHeight, QWidget *parent);

    QMenu *menu = nullptr;
    // Runs when the focus leaves the grid for another control of its form
    // (its window or its sub-window of the main window); focus lost to a
    // pop-up, a message box or another window is not leaving.
    std::function<void()> left;

    // Enter: the next cell, or the first cell of the next line.
    void nextCell();
    // Sets the current cell without the window hearing of it (a cleared
    // grid).
    void setCurrentCellQuietly(int row, int column);
    // After a refusal's box: the focus back in the refused cell, its text
    // selected in the cell's editor, so the next keys replace it, however the
    // cashier left the cell (Enter, Tab, a click in the grid or beside it).
    void backToRefusedCell(int row, int column);
    // Asks a question about the lines (question shows the box and returns
    // the button pressed) and then puts the focus back where the cashier
    // was, whatever the answer and however it was given: in the same cell,
    // its editor open with the caret where it was if it was open; on the
    // control the cashier was on if it was not in the grid. A button that
    // took the focus on its click leaves the cashier in the grid.
    int ask(const std::function<int()> &question);

    // The columns' widths follow the grid's width (fitWidths): each column
    // shows its title and its sample text whole, and the stretch column takes
    // the room that is over.
    void setColumnRoom(const QList<int> &widths, const QStringList &samples, int stretch);

    void keyboardSearch(const QString &) override {}

protected:
    bool viewportEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    // Where the cashier was: a cell, with its editor's text and caret when
    // it was open, or a control outside the grid.
    struct Spot
    {
        int row = -1;
        int column = -1;
        bool editing = false;
        QString text;
        int cursor = -1;  // -1: the whole text selected
        int selectionStart = -1;
        int selectionLength = 0;
        QPointer<QWidget> elsewhere;
    };
    // The spot of the focus widget w (an editor of the grid, the grid, or
    // another control).
    Spot spotOf(QWidget *w) const;
    // From the event loop, once the move or the box that led here has
    // ended: the focus back on the spot.
    void backTo(const Spot &spot);
    // The grid's keys (Enter, Tab, Shift+Tab) and the number filter; true
    // when the key is taken.
    bool takeKey(int column, QKeyEvent *key);
    void leave(bool forward);
    bool holds(const QWidget *w) const;
    void focusMoved(QWidget *old, QWidget *now);
    void fitColumns();

    std::function<bool(int column)> m_numeric;
    QList<int> m_widths;
    QStringList m_samples;
    int m_stretch = -1;
    // Where the focus was when it last left the grid, and the control it
    // went to.
    Spot m_leftFrom;
    QPointer<QWidget> m_leftTo;
};

}  // namespace LineCells
