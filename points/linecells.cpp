#include "points/linecells.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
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

void Grid::keyPressEvent(QKeyEvent *e)
{
    if (keyPress && keyPress(currentColumn(), e)) {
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
