#include "platform/msgbox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QQueue>
#include <QTimer>

namespace Msg {
namespace {
bool g_testMode = false;
QQueue<int> g_answers;
QList<Record> g_records;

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
    r.answer = g_answers.isEmpty() ? firstButton(buttons) : g_answers.dequeue();
    g_records.append(r);
    return r.answer;
}

int run(QWidget *parent, const QString &caption, const QString &text, Icon icon, int buttons,
        int autoCloseMs)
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
    if (autoCloseMs > 0) {
        QPointer<QMessageBox> guard(&mb);
        QTimer::singleShot(autoCloseMs, &mb, [guard] {
            if (guard)
                guard->done(QMessageBox::Ok);
        });
    }
    return fromQt(mb.exec(), buttons);
}
}  // namespace

int box(QWidget *parent, const QString &caption, const QString &text, Icon icon, int buttons)
{
    if (g_testMode)
        return record(caption, text, icon, buttons, false);
    return run(parent, caption, text, icon, buttons, 0);
}

bool confirm(QWidget *parent, const QString &caption, const QString &text)
{
    return box(parent, caption, text, Icon::Question, Ok | Cancel) == Ok;
}

bool confirmThreeTimes(QWidget *parent, const QString &text, const QStringList &captions, const QStringList &prefixes)
{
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
    if (g_testMode) {
        record(caption, text, icon, Ok, true);
        return;
    }
    run(parent, caption, text, icon, Ok, 1500);
}

void setTestMode(bool on) { g_testMode = on; }
bool testMode() { return g_testMode; }
void queueAnswer(int answer) { g_answers.enqueue(answer); }
QList<Record> &records() { return g_records; }
void clearRecords()
{
    g_records.clear();
    g_answers.clear();
}

}  // namespace Msg
