#pragma once
// Progress of a hand-started message (single or mass): batches done out of
// the total and a cancel button that stops before the next batch; the
// window thread keeps running while the gateway answers.
#include "sms/sender.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class SendProgressDialog : public QDialog
{
    Q_OBJECT
public:
    // Runs the dispatch to its end under this modal dialog.
    SendProgressDialog(Sms::Dispatch *dispatch, QWidget *parent = nullptr);

    QLabel *statusLabel = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *cancelButton = nullptr;

    void cancelSending();

protected:
    // The close box and Esc cancel like the button; the dialog stays until
    // the batch under way has ended.
    void reject() override;

private:
    void showProgress(int done);

    Sms::Dispatch *m_dispatch;
};

namespace Sms {

// A hand-started message: sends the batches under the progress dialog, then
// tells the operator in one box how many messages went out and how many
// batches failed, with the gateway's error text. Returns how it went.
Outcome sendByHand(QWidget *parent, const QString &account, const QString &password,
                   const QStringList &batches, const QString &text);

}  // namespace Sms
