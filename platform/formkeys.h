#pragma once
// Keyboard and focus rules shared by the windows: Enter
// moves from field to field in the order a window gives, Enter on a focused
// button clicks it, and "leaving a field" handlers run only when the focus
// really moves to another control of the same window.
#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>

class QAbstractButton;
class QCoreApplication;
class QWidget;

class FormKeys : public QObject
{
    Q_OBJECT
public:
    explicit FormKeys(QWidget *window);

    // Enter in from moves the focus to the widget next() returns (none: stay).
    void link(QWidget *from, std::function<QWidget *()> next);
    void link(QWidget *from, QWidget *to);
    // Enter in field does nothing while it is empty: the box where a piece of
    // work starts (a card number), which a stray Enter must not leave.
    void holdWhileEmpty(QWidget *field);
    // Runs handler when the focus leaves field for another control of the
    // window; focus lost to a pop-up, a message box or another window is not
    // leaving the field.
    void onLeave(QWidget *field, std::function<void()> handler);
    // Runs handler when field receives the focus from within the window.
    void onEnter(QWidget *field, std::function<void()> handler);

    // The program-wide rule, installed once on the application: Enter on a
    // focused push or tool button presses it, as Space does, and a focused
    // button shows its focus frame however it got the focus. Buttons are never
    // a dialog's default here, so Qt alone would ignore Enter on them. A
    // button whose Enter a window links elsewhere keeps that link.
    static void installEnterPressesButtons(QCoreApplication *app);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QWidget *owner(QObject *o) const;
    void watch(QWidget *w);

    QWidget *m_window;
    QHash<QWidget *, std::function<QWidget *()>> m_next;
    QHash<QWidget *, std::function<void()>> m_leave;
    QHash<QWidget *, std::function<void()>> m_enter;
    QSet<QWidget *> m_heldWhileEmpty;
    QHash<QObject *, QWidget *> m_owner;  // inner line edits → their control
};
