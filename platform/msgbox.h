#pragma once
// The one way the program shows message boxes. In tests the facade records
// every box and answers from a queue, so a modal box never blocks a test.
#include <QList>
#include <QString>
#include <QStringList>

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
void queueAnswer(int answer);
QList<Record> &records();
void clearRecords();

}  // namespace Msg
