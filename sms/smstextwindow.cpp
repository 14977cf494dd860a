#include "sms/smstextwindow.h"

#include "platform/formwidgets.h"
#include "platform/textutil.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

SmsTextWindow *duanxinneirong = nullptr;

SmsTextWindow::SmsTextWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("duanxinneirong"));
    setWindowTitle(QStringLiteral("短信内容"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    duanxinneirong = this;
    auto *group = new QGroupBox(QStringLiteral("短信内容"), this);
    Memo1 = new QPlainTextEdit(group);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    auto *gl = new QVBoxLayout(group);
    gl->addWidget(Memo1);
    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("确定"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(group, 1);
    outer->addLayout(Form::centredRow({BitBtn1}));
    resize(420, 260);
    connect(BitBtn1, &QPushButton::clicked, this, &SmsTextWindow::BitBtn1Click);
}

void SmsTextWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Confirmed = false;
    Memo1->setFocus();
}

void SmsTextWindow::BitBtn1Click()
{
    Confirmed = true;
    accept();
}

namespace SmsText {
std::optional<QString> ask()
{
    if (!duanxinneirong)
        return std::nullopt;
    duanxinneirong->Memo1->clear();
    duanxinneirong->Confirmed = false;
    duanxinneirong->exec();
    const QString text = Text::trim(duanxinneirong->Memo1->toPlainText());
    if (text.isEmpty() || !duanxinneirong->Confirmed)
        return std::nullopt;
    return text;
}
}  // namespace SmsText

SmsTextWindow::~SmsTextWindow()
{
    if (duanxinneirong == this)
        duanxinneirong = nullptr;
}
