/*
 * Builds the exit reminder and records the operator's answer in choice. Each button stores its own
 * value through choose and closes the dialog. Every show first resets choice to 不备份, so a window
 * shown again after an earlier answer, and one closed by its close box, both report 不备份.
 */
#include "app/exitbackupwindow.h"

#include "platform/formwidgets.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ExitBackupWindow::ExitBackupWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("exitBackupWindow"));
    setWindowTitle(QStringLiteral("退出备份提示"));

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("textPanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *text = new QLabel(QStringLiteral("退出系统前软件已经自动进行数据备份！备份文件名称为当前日期，\n"
                                           "备份文件存放地址为软件安装目录下的“backup”文件夹下。您还需要再\n"
                                           "次手动备份，以便保留备份文件副本吗？"),
                            panel);
    text->setObjectName(QStringLiteral("textLabel"));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(text);

    backupButton = Form::button(this, QStringLiteral("backupButton"), QStringLiteral("再次备份"));
    noBackupButton = Form::button(this, QStringLiteral("noBackupButton"), QStringLiteral("不手动备份"));
    noReminderButton = Form::button(this, QStringLiteral("noReminderButton"), QStringLiteral("下次不提醒备份"));
    connect(backupButton, &QPushButton::clicked, this, &ExitBackupWindow::backUpAgain);
    connect(noBackupButton, &QPushButton::clicked, this, &ExitBackupWindow::skipBackup);
    connect(noReminderButton, &QPushButton::clicked, this, &ExitBackupWindow::stopReminding);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(panel);
    outer->addLayout(Form::centredRow({backupButton, noBackupButton, noReminderButton}));
}

void ExitBackupWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    forgetChoice();
}

// Runs on every show, so an answer from an earlier showing does not carry over; the value matches
// the header's initialiser.
void ExitBackupWindow::forgetChoice() { choice = QStringLiteral("不备份"); }

void ExitBackupWindow::choose(const QString &chosen)
{
    // choice is set before close(), so code that reads it once the dialog has closed sees the new
    // answer.
    choice = chosen;
    close();
}

void ExitBackupWindow::backUpAgain() { choose(QStringLiteral("备份")); }
void ExitBackupWindow::skipBackup() { choose(QStringLiteral("不备份")); }
// The three strings are the only values choose is given; callers compare choice against them as
// they stand.
void ExitBackupWindow::stopReminding() { choose(QStringLiteral("不提醒")); }
