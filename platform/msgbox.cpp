/*
 * Routes every box through show, which runs a real QMessageBox or, in test mode, records the box
 * and answers it from a queue, optionally also opening it with that answer. While a real box runs,
 * its text sits on a stack that said and openBoxes read; once the stack empties, afterBoxes
 * callbacks are posted to the event loop.
 */
#include "platform/msgbox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QQueue>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace Msg {
namespace {
bool g_testMode = false;
bool g_openInTests = false;
QQueue<int> g_answers;
QList<Record> g_records;
// The texts of the boxes open now, innermost last, and of the last one shown.
QStringList g_open;
QString g_last;
// Callbacks waiting for no box to be open; a callback whose context object is gone by then is
// skipped.
QList<QPair<QPointer<QObject>, std::function<void()>>> g_afterBoxes;

// Hands what waits for the boxes to the event loop once none is open.
void runAfterBoxes()
{
    if (!g_open.isEmpty())
        return;
    // Emptied before posting, so each callback is posted once even if this runs again before they
    // execute.
    const auto waiting = std::exchange(g_afterBoxes, {});
    for (const auto &[context, f] : waiting)
        if (context)
            QMetaObject::invokeMethod(context, f, Qt::QueuedConnection);
}

// Retry comes last, so with Retry | Quit offered the default answer is Quit and an unanswered
// retry question does not repeat.
int firstButton(int buttons)
{
    for (int b : {Ok, Yes, No, Cancel, Quit, Retry})
        if (buttons & b)
            return b;
    return Ok;
}

QMessageBox::Icon toQt(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQt(int buttons)
{
    QMessageBox::StandardButtons result;
    if (buttons & Ok) result |= QMessageBox::Ok;
    if (buttons & Cancel) result |= QMessageBox::Cancel;
    if (buttons & Yes) result |= QMessageBox::Yes;
    if (buttons & No) result |= QMessageBox::No;
    if (buttons & Retry) result |= QMessageBox::Retry;
    if (buttons & Quit) result |= QMessageBox::Close;
    return result;
}

// Any other result, such as a box closed another way, counts as Cancel when Cancel is offered,
// else as the first offered button.
int fromQt(int qtButton, int offered)
{
    switch (qtButton) {
    case QMessageBox::Ok: return Ok;
    case QMessageBox::Cancel: return Cancel;
    case QMessageBox::Yes: return Yes;
    case QMessageBox::No: return No;
    case QMessageBox::Retry: return Retry;
    case QMessageBox::Close: return Quit;
    default: break;
    }
    return (offered & Cancel) ? Cancel : firstButton(offered);
}

int record(const QString &caption, const QString &text, Icon icon, int buttons, bool autoClose)
{
    Record r;
    r.caption = caption;
    r.text = text;
    r.icon = icon;
    r.buttons = buttons;
    r.autoClose = autoClose;
    // Queued answers are used in order, one per box; with the queue empty, the box gets its first
    // offered button.
    r.answer = g_answers.isEmpty() ? firstButton(buttons) : g_answers.dequeue();
    g_records.append(r);
    return r.answer;
}

int run(QWidget *parent, const QString &caption, const QString &text, Icon icon, int buttons,
        int autoCloseMs, std::optional<int> answer = std::nullopt)
{
    QMessageBox mb(toQt(icon), caption, text, toQt(buttons), parent);
    if (QAbstractButton *b = mb.button(QMessageBox::Retry))
        b->setText(QStringLiteral("重试"));
    if (QAbstractButton *b = mb.button(QMessageBox::Close))
        b->setText(QStringLiteral("退出"));
    if (buttons & Ok)
        mb.setDefaultButton(QMessageBox::Ok);
    else if (buttons & Yes)
        mb.setDefaultButton(QMessageBox::Yes);
    QPointer<QMessageBox> guard(&mb);
    if (autoCloseMs > 0)
        QTimer::singleShot(autoCloseMs, &mb, [guard] {
            if (guard)
                guard->done(QMessageBox::Ok);
        });
    // A test's answer, given once the box's own loop runs.
    if (answer)
        QTimer::singleShot(0, &mb, [guard, a = int(toQt(*answer))] {
            if (guard)
                guard->done(a);
        });
    // Pushed before exec and popped after, so code run from the box's own loop sees it through
    // openBoxes and said; runAfterBoxes then fires only if this was the outermost box.
    g_open.append(text);
    g_last = text;
    const int pressed = fromQt(mb.exec(), buttons);
    g_open.removeLast();
    runAfterBoxes();
    return pressed;
}

int show(QWidget *parent, const QString &caption, const QString &text, Icon icon, int buttons, bool autoClose)
{
    if (!g_testMode)
        return run(parent, caption, text, icon, buttons, autoClose ? 1500 : 0);
    const int answer = record(caption, text, icon, buttons, autoClose);
    // The real box is closed with the recorded answer; its own result is ignored, and the caller
    // gets the recorded answer either way.
    if (g_openInTests)
        run(parent, caption, text, icon, buttons, 0, answer);
    // Set again because boxes opened from the real box's event loop may have replaced it.
    g_last = text;
    return answer;
}
}  // namespace

int box(QWidget *parent, const QString &caption, const QString &text, Icon icon, int buttons)
{
    return show(parent, caption, text, icon, buttons, false);
}

bool confirm(QWidget *parent, const QString &caption, const QString &text)
{
    return box(parent, caption, text, Icon::Question, Ok | Cancel) == Ok;
}

bool confirmThreeTimes(QWidget *parent, const QString &text, const QStringList &captions, const QStringList &prefixes)
{
    // value(i) gives an empty string for a missing index, so shorter caption or prefix lists still
    // work.
    for (int i = 0; i < 3; ++i)
        if (!confirm(parent, captions.value(i), prefixes.value(i) + text))
            return false;
    return true;
}

bool confirmThreeTimes(QWidget *parent, const QString &caption, const QString &text)
{
    return confirmThreeTimes(parent, text, {caption, caption, caption},
                             {QString(), QStringLiteral("再次核对："), QStringLiteral("第三次核对：")});
}

void autoCloseInfo(QWidget *parent, const QString &caption, const QString &text, Icon icon)
{
    show(parent, caption, text, icon, Ok, true);
}

int openBoxes() { return int(g_open.size()); }

bool said(const QString &text)
{
    return g_last.contains(text)
           || std::any_of(g_open.cbegin(), g_open.cend(), [&](const QString &open) { return open.contains(text); });
}

void afterBoxes(QObject *context, std::function<void()> f)
{
    g_afterBoxes.append({QPointer<QObject>(context), std::move(f)});
    // Tried at once: with no box open, the callback is posted straight away.
    runAfterBoxes();
}

void setTestMode(bool on) { g_testMode = on; }
void setOpenInTests(bool on) { g_openInTests = on; }
bool testMode() { return g_testMode; }
void queueAnswer(int answer) { g_answers.enqueue(answer); }
QList<Record> &records() { return g_records; }
// Leaves the test-mode flags and the open-box stack unchanged.
void clearRecords()
{
    g_records.clear();
    g_answers.clear();
    g_last.clear();
}

}  // namespace Msg
