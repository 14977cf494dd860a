#include "app/maintenance.h"

#include "app/backup.h"
#include "app/exitbackupwindow.h"
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/progresswindow.h"
#include "app/registry.h"
#include "app/deletehistorywindow.h"
#include "data/shopdatabase.h"
#include "platform/clock.h"
#include "platform/formwidgets.h"
#include "platform/gridexport.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>

namespace Maintenance {
namespace {

const QString Filter = QStringLiteral("BAK文件|*.BAK|所有文件|*.*");
const QString ReminderKey = QStringLiteral("备份提示");

FileDialog g_fileDialog;
InputBox g_inputBox;
QString g_suggested;

std::optional<QString> realFileDialog(bool save, const QString &suggested)
{
    QFileDialog d(mainWindow, save ? QStringLiteral("另存为") : QStringLiteral("打开"));
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    d.setNameFilters(GridExport::nameFilters(Filter));
    Form::sizeFileDialog(&d);
    if (save)
        d.selectFile(suggested);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return std::nullopt;
    return d.selectedFiles().constFirst();
}

std::optional<QString> realInputBox(const QString &caption, const QString &prompt)
{
    bool ok = false;
    const QString text = QInputDialog::getText(mainWindow, caption, prompt, QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> chooseFile(bool save)
{
    return g_fileDialog ? g_fileDialog(save, g_suggested) : realFileDialog(save, g_suggested);
}

// The administrator test; a refusal is the box captioned "提示".
bool administrator(const QString &refusal)
{
    if (isAdministrator())
        return true;
    Msg::box(mainWindow, QStringLiteral("提示"), refusal, Msg::Icon::Error);
    return false;
}

// The three questions (plain, "再次核对：", "第三次核对："); false at the
// first Cancel. The third may carry a longer text and its own caption.
bool askThreeTimes(const QString &caption, const QString &question, const QString &third = QString(),
                   const QString &thirdCaption = QString())
{
    return Msg::confirm(mainWindow, caption, question)
           && Msg::confirm(mainWindow, caption, QStringLiteral("再次核对：") + question)
           && Msg::confirm(mainWindow, thirdCaption.isEmpty() ? caption : thirdCaption,
                           QStringLiteral("第三次核对：") + (third.isEmpty() ? question : third));
}

void showError(const QString &error) { Msg::box(mainWindow, QStringLiteral("错误"), error, Msg::Icon::Error); }
void showDone(const QString &text) { Msg::box(mainWindow, QStringLiteral("提示"), text, Msg::Icon::Information); }

// A backup or restore that failed because the database file was put aside
// or replaced under this copy of the program: the one box that says so
// (not the operation's own) and the end. True then.
bool endedAsReplaced()
{
    if (!shopDb || !shopDb->fileReplaced())
        return false;
    if (mainWindow)
        mainWindow->endAsReplaced();
    return true;
}

// After the commit the success box, after a rollback the error; true on success.
bool report(bool ok, const QString &error, const QString &success)
{
    if (ok)
        showDone(success);
    else
        showError(error);
    return ok;
}

}  // namespace

void setFileDialog(FileDialog dialog) { g_fileDialog = std::move(dialog); }
void setInputBox(InputBox box) { g_inputBox = std::move(box); }
QString suggestedBackupName() { return g_suggested; }

void install(ExitBackupWindow *reminder, DeleteHistoryWindow *history)
{
    g_suggested = Text::showDate(Clock::today());
    Registry::setOpener(QStringLiteral("backupItem"), backUp);
    Registry::setOpener(QStringLiteral("restoreItem"), restore);
    Registry::setOpener(QStringLiteral("initialiseItem"), initialise);
    Registry::setOpener(QStringLiteral("deleteHistoryItem"), [history] { deleteHistory(history); });
    Registry::setOpener(QStringLiteral("clearAllPointsItem"), clearAllPoints);
    Registry::setOpener(QStringLiteral("clearMemberPointsItem"), clearMemberPoints);
    if (mainWindow)
        mainWindow->onClose = [reminder] { backUpOnClose(reminder); };
    if (shopDb)
        shopDb->setFileReplacedHandler([] {
            if (mainWindow)
                mainWindow->endAsReplaced();
        });
}

void backUpOnClose(ExitBackupWindow *reminder)
{
    const QString remind = Settings::read(ReminderKey, QStringLiteral("是"));
    // A failed daily copy (full disk, damaged database) is said instead of
    // the reminder, which would claim that the copy was made.
    QString error;
    bool copied = false, cancelled = false;
    {
        ProgressWindow progress(QStringLiteral("退出备份"), true, mainWindow);
        copied = Backup::dailyBackup(&error, &progress);
        cancelled = progress.cancelled();
    }
    // Another file at the database's path: the day's earlier copy stays as
    // it was, and no reminder claims a copy was made.
    if (!copied && endedAsReplaced())
        return;
    // 取消 in time: no copy of today (an earlier one of today stays),
    // and no reminder that claims one was made.
    if (!copied && cancelled)
        return;
    if (!copied) {
        showError(QStringLiteral("退出系统前的自动数据备份失败！请检查磁盘后用“数据备份”手动备份数据。\n") + error);
        return;
    }
    if (remind != QStringLiteral("是"))
        return;
    reminder->exec();
    if (reminder->choice == QStringLiteral("备份"))
        mainWindow->click(QStringLiteral("backupItem"));
    else if (reminder->choice == QStringLiteral("不提醒") && !Settings::write(ReminderKey, QStringLiteral("否")))
        showError(Settings::whyNotWritten());
}

void backUp()
{
    const std::optional<QString> chosen = chooseFile(true);
    if (!chosen || chosen->isEmpty())
        return;
    g_suggested = *chosen;
    // ".bak" is always appended, also to a name that already ends in it.
    QString error;
    bool busy = false, copied = false, cancelled = false;
    {
        ProgressWindow progress(QStringLiteral("数据备份"), true, mainWindow);
        copied = Backup::snapshot(*chosen + QStringLiteral(".bak"), &error, &busy, &progress);
        cancelled = progress.cancelled();
    }
    if (!copied && (endedAsReplaced() || cancelled))
        return;  // a cancelled copy is gone; an older file of that name stays
    if (copied)
        showDone(QStringLiteral("备份数据成功！"));
    else  // "请重试" only where trying again can help: another program's lock
        showError((busy ? QStringLiteral("备份数据失败，请重试！\n") : QStringLiteral("备份数据失败！\n")) + error);
}

QString restoredText(const QString &keptAs)
{
    QString text = QStringLiteral("恢复数据成功！请重新运行软件继续使用！");
    if (!keptAs.isEmpty())
        text += QStringLiteral("\n原来的数据库文件保存为：") + QDir::toNativeSeparators(keptAs);
    return text;
}

QString restoreFailureText(Backup::RestoreResult result, const QString &error)
{
    switch (result) {
    case Backup::RestoreResult::NotOurs:
        return QStringLiteral("所选文件不是本系统的数据库备份文件，数据没有恢复！\n") + error;
    case Backup::RestoreResult::Damaged:
        return QStringLiteral("所选的备份文件已损坏，数据没有恢复！请选择其他备份文件。\n") + error;
    case Backup::RestoreResult::Busy:
        return QStringLiteral("数据库或所选的备份文件正被其他程序使用，数据没有恢复！\n") + error;
    case Backup::RestoreResult::Restored:
    case Backup::RestoreResult::Failed:
        break;
    }
    return QStringLiteral("恢复数据失败！\n") + error;
}

void restore()
{
    if (!administrator(QStringLiteral("只有系统管理员有数据恢复的权限！请用系统管理员重新登录进行数据恢复！")))
        return;
    if (!askThreeTimes(QStringLiteral("数据恢复"), QStringLiteral("数据库恢复将要覆盖原来数据库中所有的数据，继续吗？")))
        return;
    const std::optional<QString> chosen = chooseFile(false);
    if (!chosen || chosen->isEmpty())
        return;
    // Another program holding the database or the chosen file: waiting may help.
    const auto retry = [](const QString &why) {
        return Msg::box(mainWindow, QStringLiteral("错误"),
                        restoreFailureText(Backup::RestoreResult::Busy, why)
                            + QStringLiteral("\n请等其他程序用完后点“重试”，或点“取消”不恢复。"),
                        Msg::Icon::Error, Msg::Retry | Msg::Cancel)
               == Msg::Retry;
    };
    QString error, kept;
    Backup::RestoreResult result;
    {
        // No 取消: a restore stopped half-way would leave less than before.
        ProgressWindow progress(QStringLiteral("数据恢复"), false, mainWindow);
        result = Backup::restore(*chosen, &error, &kept, retry, &progress);
    }
    if (result == Backup::RestoreResult::Restored) {
        showDone(restoredText(kept));
        mainWindow->endWithoutQuestion();
    } else if (endedAsReplaced()) {
        return;
    } else if (result != Backup::RestoreResult::Busy) {
        // A busy file not waited for was said in the question.
        showError(restoreFailureText(result, error));
    }
}

void initialise()
{
    if (!administrator(QStringLiteral("只有系统管理员有数据初始化的权限！请用系统管理员重新登录进行数据初始化！")))
        return;
    if (!askThreeTimes(QStringLiteral("数据初始化"),
                       QStringLiteral("确实进行数据初始化？该操作将清空数据库的全部内容，该操作不可恢复！请谨慎操作！")))
        return;
    QString error;
    if (report(Backup::initialise(&error), error, QStringLiteral("初始化成功！请重新启动软件！")))
        mainWindow->endWithoutQuestion();
}

void deleteHistory(DeleteHistoryWindow *history)
{
    if (!administrator(QStringLiteral("只有系统管理员有历史数据删除的权限！请用系统管理员重新登录进行历史数据删除！")))
        return;
    if (!askThreeTimes(QStringLiteral("数据删除询问"), QStringLiteral("历史数据删除将要删除数据库中一部分数据，继续吗？")))
        return;
    history->exec();
}

void clearAllPoints()
{
    if (!administrator(QStringLiteral("只有系统管理员有此权限！请重新用系统管理员登录后进行清零操作！")))
        return;
    if (!askThreeTimes(QStringLiteral("清零询问"), QStringLiteral("确实进行全部会员卡内积分清零？"),
                       QStringLiteral("确实进行全部会员卡内积分清零？该操作将使全部会员的积分变为0，该操作不可恢复！请谨慎操作！"),
                       QStringLiteral("清零提示")))
        return;
    QString error;
    report(Backup::clearAllPoints(&error), error, QStringLiteral("全部会员卡内积分清零成功！"));
}

void clearMemberPoints()
{
    if (!administrator(QStringLiteral("只有系统管理员有此权限！请用系统管理员重新登录后进行清零操作！")))
        return;
    if (!askThreeTimes(QStringLiteral("清零询问"), QStringLiteral("确实进行单个会员积分清零？"),
                       QStringLiteral("确实进行单个会员积分清零？该操作将使该会员的积分变为0，该操作不可恢复！请谨慎操作！")))
        return;
    const QString caption = QStringLiteral("请输入");
    const QString prompt = QStringLiteral("请输入要清零的会员卡号") + QString(10, u' ');
    const std::optional<QString> card = g_inputBox ? g_inputBox(caption, prompt) : realInputBox(caption, prompt);
    if (!card || card->isEmpty())
        return;
    QString error;
    if (Backup::clearCardPoints(*card, &error))
        showDone(QStringLiteral("单个会员积分清零成功！"));
    else if (error == Backup::NoSuchCard)
        Msg::box(mainWindow, QStringLiteral("提示"), error, Msg::Icon::Error);
    else
        showError(error);
}

}  // namespace Maintenance
