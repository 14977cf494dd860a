/*
 * Builds the message-text dialog and registers it as the global smsTextWindow; SmsText::ask
 * empties it, runs it modally and returns the trimmed text only when 确定 was pressed. The confirmed
 * flag, reset on every show, is what separates 确定 from closing the window.
 */
#include "sms/smstextwindow.h"

#include "platform/formwidgets.h"
#include "platform/textutil.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

SmsTextWindow *smsTextWindow = nullptr;

SmsTextWindow::SmsTextWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("smsTextWindow"));
    setWindowTitle(QStringLiteral("短信内容"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Until a window is constructed, ask returns nullopt.
    smsTextWindow = this;
    auto *group = new QGroupBox(QStringLiteral("短信内容"), this);
    textEdit = new QPlainTextEdit(group);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    auto *gl = new QVBoxLayout(group);
    gl->addWidget(textEdit);
    okButton = Form::button(this, QStringLiteral("okButton"), QStringLiteral("确定"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(group, 1);
    outer->addLayout(Form::centredRow({okButton}));
    resize(420, 260);
    connect(okButton, &QPushButton::clicked, this, &SmsTextWindow::confirm);
}

void SmsTextWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Closing by the close box never calls confirm, so confirmed stays false.
    confirmed = false;
    textEdit->setFocus();
}

void SmsTextWindow::confirm()
{
    // Set before accept, because ask reads it once exec returns.
    confirmed = true;
    accept();
}

namespace SmsText {
std::optional<QString> ask()
{
    if (!smsTextWindow)
        return std::nullopt;
    smsTextWindow->textEdit->clear();
    smsTextWindow->confirmed = false;
    smsTextWindow->exec();
    const QString text = Text::trim(smsTextWindow->textEdit->toPlainText());
    // A text of only spaces trims to empty and yields nullopt even after 确定.
    if (text.isEmpty() || !smsTextWindow->confirmed)
        return std::nullopt;
    return text;
}
}  // namespace SmsText

SmsTextWindow::~SmsTextWindow()
{
    // Cleared only if the global still points here, so a newer instance stays registered.
    if (smsTextWindow == this)
        smsTextWindow = nullptr;
}
