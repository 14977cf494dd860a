/*
 * Asks the administrator for a day and, after a confirmation box, deletes the history dated before
 * it through Backup::deleteHistory. The date is set back to today on every showing, so by default
 * everything older than today goes, while rows of the chosen day stay. A failure shows its reason
 * in a box and leaves the window open.
 */
#include "app/deletehistorywindow.h"

#include "app/backup.h"
#include "platform/clock.h"
#include "platform/formwidgets.h"
#include "platform/msgbox.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DeleteHistoryWindow::DeleteHistoryWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("deleteHistoryWindow"));
    setWindowTitle(QStringLiteral("历史数据删除"));

    auto *title = new QLabel(QStringLiteral("历史数据删除（请谨慎操作）"), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    // The heading is the label's font made bold and 1.3 times as large; for example, 12 px becomes
    // qRound(15.6) = 16 px.
    QFont big = title->font();
    big.setBold(true);
    // The program's font is set in pixels, a font from elsewhere in points.
    if (big.pixelSize() > 0)
        big.setPixelSize(qRound(big.pixelSize() * 1.3));
    else
        big.setPointSizeF(big.pointSizeF() * 1.3);
    title->setFont(big);
    auto *warning = new QLabel(QStringLiteral("删除前必须做数据库备份！"), this);
    warning->setObjectName(QStringLiteral("warningLabel"));
    warning->setStyleSheet(QStringLiteral("color: red"));

    beforeDate = new QDateEdit(this);
    beforeDate->setObjectName(QStringLiteral("beforeDate"));
    beforeDate->setCalendarPopup(true);
    // Day and month are shown without leading zeros.
    beforeDate->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    auto *before = new QLabel(QStringLiteral("删除"), this);
    before->setObjectName(QStringLiteral("beforeLabel"));
    auto *after = new QLabel(QStringLiteral("之前的历史流水数据"), this);
    after->setObjectName(QStringLiteral("afterLabel"));
    auto *line = new QHBoxLayout;
    line->addWidget(before);
    line->addWidget(beforeDate);
    line->addWidget(after);
    line->addStretch();

    okButton = Form::button(this, QStringLiteral("okButton"), QStringLiteral("确定"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));
    connect(okButton, &QPushButton::clicked, this, &DeleteHistoryWindow::deleteHistory);
    connect(exitButton, &QPushButton::clicked, this, &DeleteHistoryWindow::closeWindow);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(title, 0, Qt::AlignHCenter);
    outer->addWidget(warning, 0, Qt::AlignHCenter);
    outer->addLayout(line);
    outer->addLayout(Form::centredRow({okButton, exitButton}));
}

void DeleteHistoryWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    resetDate();
}

void DeleteHistoryWindow::resetDate()
{
    beforeDate->setDate(Clock::today());
    beforeDate->setFocus();
}

void DeleteHistoryWindow::deleteHistory()
{
    // Nothing is deleted unless the operator confirms in this box, which warns that the deletion
    // cannot be undone.
    if (!Msg::confirm(this, QStringLiteral("删除历史记录"), QStringLiteral("确实删除历史记录？该操作不可恢复！")))
        return;
    QString error;
    if (!Backup::deleteHistory(beforeDate->date(), &error)) {
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
        return;
    }
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("历史数据删除成功！"));
    // Not on 确定: an Enter meant for the box after it has gone would start
    // the deletion again. Enter on the date does nothing.
    beforeDate->setFocus();
}

// close() only hides the dialog; showEvent resets the date to today on the next showing.
void DeleteHistoryWindow::closeWindow() { close(); }
