#include "platform/formkeys.h"

#include "platform/textutil.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {
// A link of FormKeys on a widget takes Enter before the program-wide rule.
const char *const EnterLinked = "formKeysEnterLinked";

class EnterPressesButtons : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::FocusIn) {
            markFocusedButton(o);
            return false;
        }
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto *k = static_cast<QKeyEvent *>(e);
        if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) || k->isAutoRepeat())
            return false;
        if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(o);
        if (!button || button != QApplication::focusWidget() || button->property(EnterLinked).toBool())
            return false;
        if (!qobject_cast<QPushButton *>(button) && !qobject_cast<QToolButton *>(button))
            return false;  // check boxes and radio buttons keep Enter for the window
        // A dialog's default button already takes Enter itself.
        if (auto *push = qobject_cast<QPushButton *>(button); push && (push->autoDefault() || push->isDefault()))
            return false;
        if (button->isEnabled())
            button->click();
        return true;
    }

private:
    // Enter presses whatever button has the focus, however it got there, so
    // a focused button always shows its focus frame. The style draws it only
    // where the window is marked as driven by keys, which Qt does by itself
    // only while it handles Tab: a button reached by Enter or given the focus
    // by a window would look like any other.
    static void markFocusedButton(QObject *o)
    {
        auto *button = qobject_cast<QAbstractButton *>(o);
        if (!button || (!qobject_cast<QPushButton *>(button) && !qobject_cast<QToolButton *>(button)))
            return;
        if (!button->window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
            button->window()->setAttribute(Qt::WA_KeyboardFocusChange);
            button->update();
        }
    }
};

bool isEmptyBox(const QWidget *w)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(w))
        return Text::trim(edit->text()).isEmpty();
    if (const auto *combo = qobject_cast<const QComboBox *>(w))
        return Text::trim(combo->currentText()).isEmpty();
    return false;
}
}  // namespace

FormKeys::FormKeys(QWidget *window)
    : QObject(window), m_window(window)
{
}

void FormKeys::watch(QWidget *w)
{
    if (m_owner.contains(w))
        return;
    m_owner.insert(w, w);
    w->installEventFilter(this);
    // Editable lists and date fields carry an inner line edit that may see
    // the key first.
    if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->lineEdit()) {
        m_owner.insert(combo->lineEdit(), w);
        combo->lineEdit()->installEventFilter(this);
    }
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) {
        if (QLineEdit *inner = spin->findChild<QLineEdit *>()) {
            m_owner.insert(inner, w);
            inner->installEventFilter(this);
        }
    }
}

void FormKeys::link(QWidget *from, std::function<QWidget *()> next)
{
    watch(from);
    from->setProperty(EnterLinked, true);
    m_next.insert(from, std::move(next));
}

void FormKeys::link(QWidget *from, QWidget *to)
{
    link(from, [to] { return to; });
}

void FormKeys::holdWhileEmpty(QWidget *field)
{
    watch(field);
    m_heldWhileEmpty.insert(field);
}

void FormKeys::installEnterPressesButtons(QCoreApplication *app)
{
    static QPointer<QObject> installed;
    if (installed || !app)
        return;
    installed = new EnterPressesButtons(app);
    app->installEventFilter(installed);
}

void FormKeys::onLeave(QWidget *field, std::function<void()> handler)
{
    watch(field);
    m_leave.insert(field, std::move(handler));
}

void FormKeys::onEnter(QWidget *field, std::function<void()> handler)
{
    watch(field);
    m_enter.insert(field, std::move(handler));
}

QWidget *FormKeys::owner(QObject *o) const { return m_owner.value(o); }

bool FormKeys::eventFilter(QObject *o, QEvent *e)
{
    QWidget *w = owner(o);
    if (!w)
        return false;
    if (e->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (enter && (m_next.contains(w) || m_heldWhileEmpty.contains(w))) {
            // An open drop-down list takes Enter itself.
            if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->view() && combo->view()->isVisible())
                return false;
            if (m_heldWhileEmpty.contains(w) && isEmptyBox(w))
                return true;
            if (!m_next.contains(w))
                return false;
            if (QWidget *to = m_next.value(w)())
                to->setFocus(Qt::TabFocusReason);
            return true;
        }
    } else if (e->type() == QEvent::FocusOut && m_leave.contains(w) && o == w) {
        const auto reason = static_cast<QFocusEvent *>(e)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            QWidget *to = QApplication::focusWidget();
            if (to && to->window() == m_window && to != w && owner(to) != w)
                m_leave.value(w)();
        }
    } else if (e->type() == QEvent::FocusIn && m_enter.contains(w) && o == w) {
        const auto reason = static_cast<QFocusEvent *>(e)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            m_enter.value(w)();
    }
    return false;
}
