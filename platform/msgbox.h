#pragma once
// The one way the program shows message boxes. In tests the facade records
// every box and answers from a queue, so a modal box never blocks a test.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class QWidget;

namespace Msg {

enum class Icon { None, Information, Warning, Error, Question };

// Buttons (combinable) and answers.
// Retry and Quit are "重试" and "退出" (a database another program holds).
enum Button { Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8, Retry = 0x10, Quit = 0x20 };

// Shows a modal box and returns the button pressed (Cancel when the box is
// closed another way and Cancel is offered, otherwise the first button).
int box(QWidget *parent, const QString &caption, const QString &text,
        Icon icon, int buttons = Ok);

// Question with OK and Cancel; true when OK was pressed.
bool confirm(QWidget *parent, const QString &caption, const QString &text);

// The three questions of an operation that cannot be undone: each is its
// prefix followed by the text, under its caption; false at the first Cancel.
bool confirmThreeTimes(QWidget *parent, const QString &text, const QStringList &captions,
                       const QStringList &prefixes);
// The usual three: one caption, then "再次核对：" and "第三次核对：".
bool confirmThreeTimes(QWidget *parent, const QString &caption, const QString &text);

// Information box that closes itself after 1500 ms unless closed before.
void autoCloseInfo(QWidget *parent, const QString &caption, const QString &text,
                   Icon icon = Icon::Information);

// How many boxes are open now. Each runs an event loop of its own with its
// caller on the stack: what runs from the event loop meanwhile must not
// delete the window a box belongs to.
int openBoxes();
// Whether a box holding this text is open now or was the last one shown: a
// cause that several places tell (a window's own error box, and whoever
// reacts to the same cause afterwards) is said once.
bool said(const QString &text);
// Runs f from the event loop once no box is open any more (at once, from
// the event loop, when none is); not when context is gone by then. A box
// opened by the code that follows the last one's return may be open again
// when f runs: f asks openBoxes() itself.
void afterBoxes(QObject *context, std::function<void()> f);

// --- test support ---------------------------------------------------------
struct Record {
    QString caption;
    QString text;
    Icon icon = Icon::None;
    int buttons = Ok;
    bool autoClose = false;
    int answer = Ok;
};

// In test mode boxes are not shown: they are recorded and answered from the
// queue (the first offered button when the queue is empty; Retry only when
// nothing else is offered, so an unanswered box never repeats itself).
void setTestMode(bool on);
bool testMode();
// In test mode, boxes open for real, each with its event loop, and are
// answered from the queue from inside that loop: what the event loop runs
// while a box is open runs as it would for an operator.
void setOpenInTests(bool on);
void queueAnswer(int answer);
QList<Record> &records();
void clearRecords();

}  // namespace Msg
