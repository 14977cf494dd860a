/*
 * Drives the program with real modal message boxes. answer turns test mode off and runs act while
 * a 20 ms timer looks for a visible QMessageBox that is the active modal widget. For each one
 * found, it records the text and answers it. click and key wrap answer; click lets the release
 * come while a box the press opened is up. Afterwards the window that was active is made active
 * again.
 */
#include "tests/support/realboxes.h"

#include "platform/msgbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest>

namespace RealBoxes {

QStringList answer(const std::function<void()> &act, const std::function<void()> &atFirstBox, const Answer &how)
{
    QStringList shown;
    bool first = true;
    QTimer answering;
    // Timer events still arrive inside a modal box's own event loop, which is how a box gets
    // answered while act is blocked in it.
    QObject::connect(&answering, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        shown << box->text();
        // first changes only here, so atFirstBox runs at most once even when several boxes appear.
        if (first && atFirstBox) {
            first = false;
            atFirstBox();
        }
        if (how)
            how(box);
        else
            box->button(QMessageBox::Ok)->click();
    });
    const bool wasTestMode = Msg::testMode();
    Msg::setTestMode(false);
    // A QPointer goes null if act deletes the window, so the check below is skipped.
    QPointer<QWidget> active = QApplication::activeWindow();
    answering.start(20);
    act();
    answering.stop();
    Msg::setTestMode(wasTestMode);
    // A closed box hands the window back as the window manager does; the
    // focus then goes where the program put it meanwhile.
    if (active && active->isVisible() && !active->isActiveWindow()) {
        active->activateWindow();
        if (!QTest::qWaitForWindowActive(active))
            qWarning("window not active again after its box");
    }
    return shown;
}

QStringList click(QWidget *w, QPoint at, const Answer &how)
{
    QWindow *window = w->window()->windowHandle();
    const QPoint in = w->mapTo(w->window(), at.isNull() ? w->rect().center() : at);
    bool released = false;
    // The guard makes the release happen only once: in atFirstBox while a box is up, or right
    // after the press when no box opened.
    const auto release = [&] {
        if (released)
            return;
        released = true;
        QTest::mouseRelease(window, Qt::LeftButton, {}, in);
    };
    return answer(
        [&] {
            QTest::mousePress(window, Qt::LeftButton, {}, in);
            release();
        },
        release, how);
}

QStringList key(QWidget *w, Qt::Key key, Qt::KeyboardModifiers modifiers, const Answer &how)
{
    QWindow *window = w->window()->windowHandle();
    return answer([&] { QTest::keyClick(window, key, modifiers); }, {}, how);
}

void type(QWidget *w, const QString &text)
{
    QWindow *window = w->window()->windowHandle();
    for (QChar c : text) {
        // Enter goes as a key; any other character goes as text with no key code.
        if (c == u'\n')
            QTest::keyClick(window, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

}  // namespace RealBoxes
