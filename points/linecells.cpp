#include "points/linecells.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QValidator>
#include <algorithm>

namespace LineCells {
namespace {
const char *const ColumnProperty = "lineCellColumn";

bool isControl(QChar c) { return c.unicode() < 32 || c.unicode() == 127; }

class NumberValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override
    {
        QString kept;
        int keptPos = 0;
        for (int i = 0; i < input.size(); ++i) {
            if (!numberChar(input.at(i)))
                continue;
            kept.append(input.at(i));
            if (i < pos)
                ++keptPos;
        }
        input = kept;
        pos = keptPos;
        return Acceptable;
    }
};

// The form a widget belongs to: its window, or its sub-window in the main
// window's document area.
const QWidget *formOf(const QWidget *w)
{
    while (w && !w->isWindow() && !qobject_cast<const QMdiSubWindow *>(w))
        w = w->parentWidget();
    return w;
}

bool isEnter(const QKeyEvent *e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }
}  // namespace

bool numberChar(QChar c) { return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || isControl(c); }

bool dropsKey(const QKeyEvent *e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = e->text();
    return std::any_of(text.begin(), text.end(), [](QChar c) { return !numberChar(c); });
}

QValidator *numberValidator(QObject *parent) { return new NumberValidator(parent); }

QList<int> fitWidths(const QList<int> &widths, const QList<int> &least, int stretch, int room)
{
    QList<int> out;
    int total = 0, slack = 0;
    for (qsizetype c = 0; c < widths.size(); ++c) {
        const int atLeast = c < least.size() ? least.at(c) : 0;
        out << std::max(widths.at(c), atLeast);
        total += out.last();
        slack += out.last() - atLeast;
    }
    if (total <= room) {
        if (stretch >= 0 && stretch < out.size())
            out[stretch] += room - total;
        return out;
    }
    const int missing = total - room;
    int given = 0;
    for (qsizetype c = 0; c < out.size(); ++c) {
        const int atLeast = c < least.size() ? least.at(c) : 0;
        const int give = missing >= slack ? out.at(c) - atLeast
                                          : int(qint64(out.at(c) - atLeast) * missing / slack);
        out[c] -= give;
        given += give;
    }
    // What the shares left over by rounding down, a pixel or so a column:
    // from the stretch column first, then from the others in order.
    for (qsizetype i = -1; i < out.size() && given < missing; ++i) {
        const qsizetype c = i < 0 ? stretch : i;
        if (c < 0 || c >= out.size())
            continue;
        const int give = std::min(missing - given, out.at(c) - (c < least.size() ? least.at(c) : 0));
        out[c] -= give;
        given += give;
    }
    return out;
}

Delegate::Delegate(Rules rules, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_rules(std::move(rules))
{
}

QWidget *Delegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int column = index.column();
    if (m_rules.editable && !m_rules.editable(column))
        return nullptr;
    QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
    auto *edit = qobject_cast<QLineEdit *>(w);
    if (!edit)
        return w;
    edit->setAlignment(Qt::AlignCenter);
    edit->setProperty(ColumnProperty, column);
    if (m_rules.numeric && m_rules.numeric(column))
        edit->setValidator(numberValidator(edit));
    const QPersistentModelIndex cell(index);
    QAbstractItemModel *model = const_cast<QAbstractItemModel *>(index.model());
    const auto edited = m_rules.edited;
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edited, model, cell](const QString &text) {
        if (!cell.isValid())
            return;
        model->setData(cell, text);
        if (edited)
            edited(cell.row(), cell.column());
    });
    return edit;
}

void Delegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // The cell follows the editor keystroke by keystroke; writing the same
    // text back would move the cursor to the end.
    if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && edit->text() == index.data(Qt::EditRole).toString())
        return;
    QStyledItemDelegate::setEditorData(editor, index);
}

bool Delegate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && m_rules.keyPress) {
        const QVariant column = watched->property(ColumnProperty);
        if (column.isValid() && m_rules.keyPress(column.toInt(), static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

Grid::Grid(int lines, int columns, Delegate::Rules rules, int lineHeight, QWidget *parent)
    : QTableWidget(lines, columns, parent)
    , m_numeric(rules.numeric)
{
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(lineHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setShowGrid(true);
    // Tab is for leaving the grid, not for walking its cells (Enter does that).
    setTabKeyNavigation(false);
    rules.keyPress = [this](int column, QKeyEvent *key) { return takeKey(column, key); };
    const auto editable = rules.editable;
    setItemDelegate(new Delegate(std::move(rules), this));
    const QBrush fixed = palette().button();
    for (int r = 0; r < lines; ++r) {
        for (int c = 0; c < columns; ++c) {
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            if (c == 0) {
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(fixed);
            } else if (editable && !editable(c)) {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            } else {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            }
            setItem(r, c, item);
        }
    }
    // The line numbers are never the current cell.
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        if (row >= 0 && column == 0)
            setCurrentCell(row, 1);
    });
    setCurrentCell(0, 1);
    connect(qApp, &QApplication::focusChanged, this, &Grid::focusMoved);
}

bool Grid::holds(const QWidget *w) const { return w && (w == this || isAncestorOf(w)); }

void Grid::focusMoved(QWidget *old, QWidget *now)
{
    if (old && old == m_leftTo)
        m_leftTo = nullptr;
    if (!holds(old) || !now || holds(now))
        return;
    m_leftFrom = spotOf(old);
    m_leftTo = now;
    // A click on what takes no focus (a button that never does, the empty
    // part of a sub-window) hands the focus to the sub-window, which gives
    // it back to the grid: no control was reached, nothing was left.
    const QWidget *form = formOf(this);
    if (now == form || formOf(now) != form || QApplication::activePopupWidget())
        return;
    if (left)
        left();
}

void Grid::nextCell()
{
    const int row = currentRow(), column = currentColumn();
    if (row < 0)
        return;
    if (column + 1 < columnCount())
        setCurrentCell(row, std::max(column + 1, 1));
    else if (row + 1 < rowCount())
        setCurrentCell(row + 1, 1);
    else
        setCurrentCell(row, 1);
}

void Grid::setCurrentCellQuietly(int row, int column)
{
    const QSignalBlocker quiet(this);
    setCurrentCell(row, column);
}

void Grid::backToRefusedCell(int row, int column)
{
    Spot spot;
    spot.row = row;
    spot.column = column;
    spot.editing = true;  // the text selected, so the next keys replace it
    backTo(spot);
}

int Grid::ask(const std::function<int()> &question)
{
    QWidget *focus = QApplication::focusWidget();
    // A click on a button that takes the focus has taken it from the grid
    // just before: the cashier was in the grid.
    const Spot spot = focus && focus == m_leftTo ? m_leftFrom : spotOf(focus);
    const int answer = question();
    backTo(spot);
    return answer;
}

Grid::Spot Grid::spotOf(QWidget *w) const
{
    Spot spot;
    if (!holds(w)) {
        spot.elsewhere = w;
        return spot;
    }
    spot.row = currentRow();
    spot.column = currentColumn();
    if (auto *editor = qobject_cast<QLineEdit *>(w); editor && viewport()->isAncestorOf(editor)) {
        spot.editing = true;
        spot.text = editor->text();
        spot.cursor = editor->cursorPosition();
        spot.selectionStart = editor->selectionStart();
        spot.selectionLength = int(editor->selectedText().size());
    }
    return spot;
}

void Grid::backTo(const Spot &spot)
{
    // Not before the move or the box that led here has ended: a click
    // selects the cell it was made on, and Tab hands the focus on, only
    // after the window has heard of the move; a closing box gives the focus
    // back to where it was when the box came, and an editor closed by the
    // box's coming would take the caret along. Quietly: the box has said
    // what there was to say.
    QMetaObject::invokeMethod(
        this,
        [this, spot] {
            if (spot.row < 0) {
                if (spot.elsewhere && spot.elsewhere->isVisible() && spot.elsewhere->isEnabled())
                    spot.elsewhere->setFocus(Qt::OtherFocusReason);
                return;
            }
            // A deleted last line leaves the cashier on the line above.
            const int row = std::min(spot.row, rowCount() - 1);
            if (row < 0 || spot.column < 1 || spot.column >= columnCount())
                return;
            setCurrentCellQuietly(row, spot.column);
            setFocus(Qt::OtherFocusReason);
            if (!spot.editing)
                return;
            // The cell's editor, opened again if the box closed it; a cell
            // that takes no typing keeps the focus on the grid.
            auto *editor = qobject_cast<QLineEdit *>(indexWidget(currentIndex()));
            if (editor)
                editor->setFocus(Qt::OtherFocusReason);
            else if (edit(currentIndex(), AllEditTriggers, nullptr))
                editor = qobject_cast<QLineEdit *>(indexWidget(currentIndex()));
            if (!editor)
                return;
            if (spot.cursor < 0 || editor->text() != spot.text) {
                editor->selectAll();
            } else if (spot.selectionLength > 0) {
                // The caret at whichever end of the selection it was.
                const bool atStart = spot.cursor == spot.selectionStart;
                editor->setSelection(atStart ? spot.selectionStart + spot.selectionLength : spot.selectionStart,
                                     atStart ? -spot.selectionLength : spot.selectionLength);
            } else {
                editor->deselect();
                editor->setCursorPosition(spot.cursor);
            }
        },
        Qt::QueuedConnection);
}

void Grid::setColumnRoom(const QList<int> &widths, const QStringList &samples, int stretch)
{
    m_widths = widths;
    m_samples = samples;
    m_stretch = stretch;
    fitColumns();
}

void Grid::fitColumns()
{
    if (m_widths.isEmpty())
        return;
    // The least width of a column shows its title (measured as the header
    // measures it, bold) and its sample as a cell shows text.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    QList<int> least;
    for (int c = 0; c < m_widths.size() && c < columnCount(); ++c) {
        int width = horizontalHeader()->sectionSizeHint(c);
        if (c < m_samples.size() && !m_samples.at(c).isEmpty()) {
            option.text = m_samples.at(c);
            width = std::max(width, style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width() +
                                        (showGrid() ? 1 : 0));
        }
        least << width;
    }
    const QList<int> widths = fitWidths(m_widths.mid(0, least.size()), least, m_stretch, viewport()->width());
    for (int c = 0; c < widths.size(); ++c)
        if (columnWidth(c) != widths.at(c))
            setColumnWidth(c, widths.at(c));
}

bool Grid::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::Resize)
        fitColumns();
    return QTableWidget::viewportEvent(e);
}

void Grid::leave(bool forward)
{
    // Through the grid itself, so an open editor hands its text to the cell
    // and closes, and the next control is the grid's neighbour.
    setFocus(Qt::TabFocusReason);
    QWidget::focusNextPrevChild(forward);
}

bool Grid::takeKey(int column, QKeyEvent *key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (isEnter(key)) {
        nextCell();
        return true;
    }
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        leave(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        return true;
    }
    return m_numeric && m_numeric(column) && dropsKey(key);
}

void Grid::keyPressEvent(QKeyEvent *e)
{
    if (takeKey(currentColumn(), e)) {
        e->accept();
        return;
    }
    QTableWidget::keyPressEvent(e);
}

void Grid::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(e->position().toPoint());
        if (index.isValid())
            setCurrentIndex(index);
        if (menu)
            menu->popup(e->globalPosition().toPoint());
        e->accept();
        return;
    }
    QTableWidget::mousePressEvent(e);
}

void Grid::contextMenuEvent(QContextMenuEvent *e)
{
    // The mouse's menu opens on the press above.
    if (menu && e->reason() == QContextMenuEvent::Keyboard)
        menu->popup(viewport()->mapToGlobal(visualRect(currentIndex()).center()));
    e->accept();
}

}  // namespace LineCells
