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
        poll->stop();
        poll->deleteLater();
        act();
    });
    poll->start(1);
}
}  // namespace

void answerTextDialog(const QString &text, bool confirm)
{
    whenShown([] { return duanxinneirong && duanxinneirong->isVisible(); },
              [text, confirm] {
                  duanxinneirong->Memo1->setPlainText(text);
                  if (confirm)
                      duanxinneirong->BitBtn1->click();
                  else
                      duanxinneirong->reject();
              });
}

void sendFromChooserWhenShown()
{
    whenShown([] { return duanxinhuiyuan && duanxinhuiyuan->isVisible(); },
              [] { duanxinhuiyuan->BitBtn1->click(); });
}
