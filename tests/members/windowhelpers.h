#pragma once
// Small helpers for the member tests that drive windows through their widgets.
#include "platform/msgbox.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace TestWindows {

// The window that lives for the run with this object name.
template <class W>
W *runWindow(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name))
            return qobject_cast<W *>(w);
    return nullptr;
}

inline bool showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// Types text key by key into a widget, Chinese included.
inline void type(QWidget *w, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Types into the field that has the focus, then presses Enter there.
inline void typeEnter(const QString &text)
{
    QWidget *w = QApplication::focusWidget();
    QVERIFY(w);
    type(w, text);
    QTest::keyClick(w, Qt::Key_Return);
}

inline void pressEnter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }

inline QStringList boxTexts()
{
    QStringList out;
    for (const Msg::Record &r : Msg::records())
        out << r.text;
    return out;
}

// Runs action on the next modal window once it is shown.
inline void onNextModal(std::function<void(QWidget *)> action)
{
    QTimer::singleShot(0, [action] {
        QWidget *m = QApplication::activeModalWidget();
        QVERIFY(m);
        action(m);
    });
}

}  // namespace TestWindows
