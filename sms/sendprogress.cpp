/*
 * Shows a Dispatch's progress in a modal dialog and runs hand-started messages through it. The
 * dialog listens to batchFinished to move the bar and to finished to accept itself. The cancel
 * button and reject() both go to Dispatch::cancel(), so the dialog closes itself only once the
 * dispatch has finished. sendByHand creates the dispatch on the stack, starts it, then blocks in
 * exec(); the queued start means the first batch goes out from the dialog's own event loop.
 */
#include "sms/sendprogress.h"

#include "platform/formwidgets.h"
#include "platform/msgbox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

SendProgressDialog::SendProgressDialog(Sms::Dispatch *dispatch, QWidget *parent)
    : QDialog(parent), m_dispatch(dispatch)
{
    setObjectName(QStringLiteral("sendProgress"));
    setWindowTitle(QStringLiteral("正在发送短信"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    // At least 1, because a 0..0 range makes QProgressBar show a busy indicator instead of a bar.
    progressBar->setRange(0, std::max(1, dispatch->outcome().batches));
    cancelButton = Form::button(this, QStringLiteral("cancelButton"), QStringLiteral("取消发送"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(statusLabel);
    outer->addWidget(progressBar);
    outer->addLayout(buttons);
    setMinimumWidth(360);
    showProgress(0);

    connect(cancelButton, &QPushButton::clicked, this, &SendProgressDialog::cancelSending);
    // Batches end in order, so index + 1 is the number done.
    connect(dispatch, &Sms::Dispatch::batchFinished, this, [this](int index) { showProgress(index + 1); });
    connect(dispatch, &Sms::Dispatch::finished, this, &QDialog::accept);
}

void SendProgressDialog::showProgress(int done)
{
    const int total = m_dispatch->outcome().batches;
    progressBar->setValue(done);
    // After a cancel the label keeps the cancelling text that cancelSending set.
    if (!m_dispatch->outcome().cancelled)
        statusLabel->setText(QStringLiteral("正在发送短信：已完成 %1 / %2 批").arg(done).arg(total));
}

void SendProgressDialog::cancelSending()
{
    m_dispatch->cancel();
    cancelButton->setEnabled(false);
    statusLabel->setText(QStringLiteral("正在取消：等待正在发送的一批结束……"));
}

void SendProgressDialog::reject()
{
    if (m_dispatch->isFinished())
        QDialog::reject();
    else
        cancelSending();
}

namespace Sms {

Outcome sendByHand(QWidget *parent, const QString &account, const QString &password, const QStringList &batches,
                   const QString &text)
{
    Outcome o;
    // No batches: no dispatch or dialog is made, and the box reports zero messages with the
    // information icon.
    if (!batches.isEmpty()) {
        Dispatch dispatch(account, password, batches, text);
        SendProgressDialog progress(&dispatch, parent);
        dispatch.start();
        progress.exec();  // ends when the last batch has ended
        o = dispatch.outcome();
    }
    // Any failed batch, even one of unknown outcome, or a cancel gives the warning icon.
    const bool clean = o.failedBatches == 0 && !o.cancelled;
    Msg::box(parent, QStringLiteral("提示"), outcomeText(o), clean ? Msg::Icon::Information : Msg::Icon::Warning);
    return o;
}

}  // namespace Sms
