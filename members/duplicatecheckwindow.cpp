#include "members/duplicatecheckwindow.h"

#include "members/memberform.h"
#include "platform/inifile.h"

#include <QVBoxLayout>

namespace {
const QString Key = QStringLiteral("重复提示");
}

DuplicateCheckWindow::DuplicateCheckWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("chongfutishi"));
    setWindowTitle(QStringLiteral("提示会员基本信息重复设置"));
    RadioGroup2 = new RadioGroupBox(QStringLiteral("RadioGroup2"), QStringLiteral("是否提示姓名、电话、微信等信息重复？"),
                                    {QStringLiteral("提示"), QStringLiteral("不提示")}, this);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(RadioGroup2);
    connect(RadioGroup2, &RadioGroupBox::clicked, this, &DuplicateCheckWindow::RadioGroup2Click);
}

void DuplicateCheckWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void DuplicateCheckWindow::FormShow()
{
    RadioGroup2->setItemIndex(Settings::read(Key, QStringLiteral("否")) == QStringLiteral("否") ? 1 : 0);
}

void DuplicateCheckWindow::RadioGroup2Click()
{
    // A settings file that cannot be written leaves the window open.
    if (Settings::write(Key, RadioGroup2->itemIndex() == 0 ? QStringLiteral("是") : QStringLiteral("否")))
        accept();
}
