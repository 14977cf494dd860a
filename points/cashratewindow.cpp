/*
 * A dialog that edits the stored 现金比例 setting. showEvent reloads it from Settings each time the
 * dialog is shown. save refuses empty or non-numeric text, writes the text as typed, and closes
 * with accept only after a successful write. Failures leave the dialog open with the focus back in
 * the field.
 */
#include "points/cashratewindow.h"

#include "platform/formkeys.h"
#include "platform/formwidgets.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"
#include "points/exchange.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CashRateWindow::CashRateWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("cashRateWindow"));
    setWindowTitle(QStringLiteral("现金兑换比例设置"));
    rateEdit = Form::edit(this, QStringLiteral("rateEdit"));
    rateEdit->setValidator(Exchange::pointsValidator(rateEdit));
    saveButton = Form::button(this, QStringLiteral("saveButton"), QStringLiteral("保存"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));

    // Read together: "积分 1 分可以兑换现金 … 元".
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("积分"), this));
    row->addWidget(new QLabel(QStringLiteral("1"), this));
    row->addWidget(new QLabel(QStringLiteral("分可以兑换现金"), this));
    row->addWidget(rateEdit);
    row->addWidget(new QLabel(QStringLiteral("元"), this));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(Form::centredRow({saveButton, exitButton}));

    connect(saveButton, &QPushButton::clicked, this, &CashRateWindow::save);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *keys = new FormKeys(this);
    keys->link(rateEdit, saveButton);
}

void CashRateWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    load();
}

void CashRateWindow::load()
{
    // "1" is shown when nothing has been stored yet.
    rateEdit->setText(Settings::read(QStringLiteral("现金比例"), QStringLiteral("1")));
    rateEdit->setFocus();
}

void CashRateWindow::save()
{
    if (rateEdit->text().isEmpty()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("兑换现金比例不能为空！"), Msg::Icon::Error);
        rateEdit->setFocus();
        return;
    }
    // The exchange multiplies by it at every keystroke: it must be a number.
    if (QString why; !Text::readNumber(QStringLiteral("兑换现金比例"), rateEdit->text(), &why)) {
        Msg::box(this, QStringLiteral("提示"), why, Msg::Icon::Error);
        rateEdit->setFocus();
        return;
    }
    // Nothing is accepted when the write fails. The message adds the reason from
    // Settings::whyNotWritten.
    if (!Settings::write(QStringLiteral("现金比例"), rateEdit->text())) {
        // Why, as the other settings windows say it: an unreadable file or
        // a full disk is not mended by saving again.
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("设置失败！\n") + Settings::whyNotWritten(),
                 Msg::Icon::Error);
        return;
    }
    // The dialog closes only after the setting is stored.
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("设置成功！"));
    accept();
}
