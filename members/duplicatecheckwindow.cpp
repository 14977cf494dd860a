/*
 * One setting, stored under the key 重复提示, is shown as a two-choice radio group and written on each
 * click. Choice 0 (提示) stores "是" and choice 1 (不提示) stores "否". A successful write closes the
 * window.
 */
#include "members/duplicatecheckwindow.h"

#include "members/memberform.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"

#include <QVBoxLayout>

namespace {
const QString Key = QStringLiteral("重复提示");
}

DuplicateCheckWindow::DuplicateCheckWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("duplicateCheckWindow"));
    setWindowTitle(QStringLiteral("提示会员基本信息重复设置"));
    promptChoice = new RadioGroupBox(QStringLiteral("promptChoice"), QStringLiteral("是否提示姓名、电话、微信等信息重复？"),
                                     {QStringLiteral("提示"), QStringLiteral("不提示")}, this);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(promptChoice);
    connect(promptChoice, &RadioGroupBox::clicked, this, &DuplicateCheckWindow::saveChoice);
}

void DuplicateCheckWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    showSetting();
}

void DuplicateCheckWindow::showSetting()
{
    // A missing setting reads as "否" and shows choice 1; any stored text other than "否" shows
    // choice 0.
    promptChoice->setItemIndex(Settings::read(Key, QStringLiteral("否")) == QStringLiteral("否") ? 1 : 0);
}

void DuplicateCheckWindow::saveChoice()
{
    // The dialog closes only when the write succeeds.
    if (Settings::write(Key, promptChoice->itemIndex() == 0 ? QStringLiteral("是") : QStringLiteral("否"))) {
        accept();
        return;
    }
    // The window stays open and shows the choice that still holds.
    Msg::box(this, QStringLiteral("错误"), Settings::whyNotWritten(), Msg::Icon::Error);
    showSetting();
}
