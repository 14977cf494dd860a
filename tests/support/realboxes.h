#pragma once
// A cashier's keys and clicks through the window system with real message
// boxes, modal as on the screen: what a hand does while a box is up (letting
// go of the mouse button) no longer reaches the window, and a closing box
// gives the focus back as Qt gives it. Each box is answered with OK, or as
// the test says.
#include <QPoint>
#include <QString>
#include <QStringList>
#include <Qt>
#include <functional>

class QMessageBox;
class QWidget;

namespace RealBoxes {

// How a box that is up is answered (a key, a click on one of its buttons,
// its close box); empty: a click on its OK button.
using Answer = std::function<void(QMessageBox *box)>;

// Runs act with real boxes and returns the texts of the boxes it showed.
// atFirstBox runs once, when the first box is up, before it is answered.
QStringList answer(const std::function<void()> &act, const std::function<void()> &atFirstBox = {},
                   const Answer &how = {});
// A left click on w at `at` (its centre when null), its release coming
// while a box the press opened is up.
QStringList click(QWidget *w, QPoint at = {}, const Answer &how = {});
// A key pressed and let go in the window of w, reaching what has the focus there.
QStringList key(QWidget *w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const Answer &how = {});
// Text typed in the window of w, key by key; \n is Enter.
void type(QWidget *w, const QString &text);

}  // namespace RealBoxes
