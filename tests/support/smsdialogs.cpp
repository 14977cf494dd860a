/*
 * Answers the SMS dialogs once they are visible. whenShown polls every millisecond with a timer on
 * the heap until its test holds, then runs the action once. The dialogs are reached through their
 * global window pointers, which are checked on every poll.
 */
#include "tests/support/smsdialogs.h"

#include "sms/smsrecipientswindow.h"
#include "sms/smstextwindow.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace {
// Runs act once, as soon as shown() holds, polling the event loop.
void whenShown(const std::function<bool()> &shown, const std::function<void()> &act)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, shown, act] {
        if (!shown())
            return;
        // The timer is stopped before act, which may enter a modal loop where another timeout
        // would run act again.
        poll->stop();
        poll->deleteLater();
        act();
    });
    poll->start(1);
}
}  // namespace

void answerTextDialog(const QString &text, bool confirm)
{
    whenShown([] { return smsTextWindow && smsTextWindow->isVisible(); },
              [text, confirm] {
                  smsTextWindow->textEdit->setPlainText(text);
                  if (confirm)
                      smsTextWindow->okButton->click();
                  else
                      smsTextWindow->reject();
              });
}

void sendFromChooserWhenShown()
{
    whenShown([] { return smsRecipientsWindow && smsRecipientsWindow->isVisible(); },
              [] { smsRecipientsWindow->sendButton->click(); });
}
