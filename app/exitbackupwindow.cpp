#include "app/exitbackupwindow.h"

#include "platform/formwidgets.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ExitBackupWindow::ExitBackupWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("beifentishi"));
    setWindowTitle(QStringLiteral("退出备份提示"));

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *text = new QLabel(QStringLiteral("退出系统前软件已经自动进行数据备份！备份文件名称为当前日期，\n"
                                           "备份文件存放地址为软件安装目录下的“backup”文件夹下。您还需要再\n"
                                           "次手动备份，以便保留备份文件副本吗？"),
                            panel);
    text->setObjectName(QStringLiteral("Label1"));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(text);

    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("再次备份"));
    BitBtn2 = Form::button(this, QStringLiteral("BitBtn2"), QStringLiteral("不手动备份"));
    BitBtn3 = Form::button(this, QStringLiteral("BitBtn3"), QStringLiteral("下次不提醒备份"));
    connect(BitBtn1, &QPushButton::clicked, this, &ExitBackupWindow::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &ExitBackupWindow::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &ExitBackupWindow::BitBtn3Click);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(panel);
    outer->addLayout(Form::centredRow({BitBtn1, BitBtn2, BitBtn3}));
}

void ExitBackupWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void ExitBackupWindow::FormShow() { Choice = QStringLiteral("不备份"); }

void ExitBackupWindow::choose(const QString &choice)
{
    Choice = choice;
    close();
}

void ExitBackupWindow::BitBtn1Click() { choose(QStringLiteral("备份")); }
void ExitBackupWindow::BitBtn2Click() { choose(QStringLiteral("不备份")); }
void ExitBackupWindow::BitBtn3Click() { choose(QStringLiteral("不提醒")); }
