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
    setObjectName(QStringLiteral("zhengli"));
    setWindowTitle(QStringLiteral("历史数据删除"));

    auto *title = new QLabel(QStringLiteral("历史数据删除（请谨慎操作）"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont big = title->font();
    big.setBold(true);
    // The program's font is set in pixels, a font from elsewhere in points.
    if (big.pixelSize() > 0)
        big.setPixelSize(qRound(big.pixelSize() * 1.3));
    else
        big.setPointSizeF(big.pointSizeF() * 1.3);
    title->setFont(big);
    auto *warning = new QLabel(QStringLiteral("删除前必须做数据库备份！"), this);
    warning->setObjectName(QStringLiteral("Label2"));
    warning->setStyleSheet(QStringLiteral("color: red"));

    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    auto *before = new QLabel(QStringLiteral("删除"), this);
    before->setObjectName(QStringLiteral("Label3"));
    auto *after = new QLabel(QStringLiteral("之前的历史流水数据"), this);
    after->setObjectName(QStringLiteral("Label4"));
    auto *line = new QHBoxLayout;
    line->addWidget(before);
    line->addWidget(DateTimePicker1);
    line->addWidget(after);
    line->addStretch();

    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("确定"));
    BitBtn2 = Form::button(this, QStringLiteral("BitBtn2"), QStringLiteral("退出"));
    connect(BitBtn1, &QPushButton::clicked, this, &DeleteHistoryWindow::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &DeleteHistoryWindow::BitBtn2Click);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(title, 0, Qt::AlignHCenter);
    outer->addWidget(warning, 0, Qt::AlignHCenter);
    outer->addLayout(line);
    outer->addLayout(Form::centredRow({BitBtn1, BitBtn2}));
}

void DeleteHistoryWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void DeleteHistoryWindow::FormShow()
{
    DateTimePicker1->setDate(Clock::today());
    DateTimePicker1->setFocus();
}

void DeleteHistoryWindow::BitBtn1Click()
{
    if (!Msg::confirm(this, QStringLiteral("删除历史记录"), QStringLiteral("确实删除历史记录？该操作不可恢复！")))
        return;
    QString error;
    if (!Backup::deleteHistory(DateTimePicker1->date(), &error)) {
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
        return;
    }
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("历史数据删除成功！"));
}

void DeleteHistoryWindow::BitBtn2Click() { close(); }
