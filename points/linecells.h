#pragma once
// The editable line grids of the transaction windows (the goods of a sale or
// return, the gifts of an exchange): the cell editor that hands every
// keystroke to the window's line arithmetic, and the filter of the number
// cells, which take only what a number is typed with.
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

class Delegate : public QStyledItemDelegate
{
public:
    struct Rules
    {
        std::function<bool(int column)> editable;  // false: the cell gets no editor
        std::function<bool(int column)> numeric;   // number cells filter pasted text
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

// The grid: a key rule for the current cell, the right button makes the cell
// under the mouse current before the pop-up menu opens, the menu key opens it
// at the current cell, and letters never jump between rows.
class Grid : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;
    // A key pressed in the grid (no editor open); true when the rule swallows it.
    std::function<bool(int column, QKeyEvent *key)> keyPress;
    QMenu *menu = nullptr;

    void keyboardSearch(const QString &) override {}

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
};

}  // namespace LineCells
