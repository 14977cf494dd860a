#include "app/startup.h"

#include "app/backup.h"
#include "app/filecheckwindow.h"
#include "app/loginwindow.h"
#include "app/maintenance.h"
#include "app/progresswindow.h"
#include "app/mainwindow.h"
#include "app/registry.h"
#include "data/database.h"
#include "data/filecheck.h"
#include "data/session.h"
#include "data/shopdatabase.h"
#include "platform/msgbox.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace Startup {
namespace {

using Database::Finding;

// SQLite's check of every page of the database on a read-only connection of
// its own: on a big shop it reads the whole file, which would hold the
// log-in window back by seconds. It runs while the operator logs in.
FileCheck g_check;

// The box for a database another program holds; true: 重试.
bool retryBusy(const QString &why)
{
    return Msg::box(nullptr, QStringLiteral("提示"),
                    QStringLiteral("数据库正被其他程序使用！请等其他程序用完后点“重试”，或点“退出”结束本程序。\n") + why,
                    Msg::Icon::Warning, Msg::Retry | Msg::Quit)
           == Msg::Retry;
}

// The 错误 box of a damaged database, offering the intact copies of the
// backup folder, newest first (each checked before it is offered). True
// when one took the database's place: the program then ends.
bool offerBackups(const QString &text)
{
    bool offered = false;
    for (const QString &file : Backup::backupsNewestFirst()) {
        Backup::RestoreCopy copy(file);
        // Copying and checking a big shop's backup takes a while: a window
        // says how far it has got, gone before any box. No 取消, as in the
        // menu's restore.
        Backup::RestoreResult prepared;
        {
            ProgressWindow checking(QStringLiteral("数据恢复"), false);
            prepared = copy.prepare(nullptr, &checking);
        }
        if (prepared != Backup::RestoreResult::Restored)
            continue;  // a damaged or foreign copy is never offered
        offered = true;
        const QFileInfo info(file);
        const int answer = Msg::box(
            nullptr, QStringLiteral("错误"),
            text + QStringLiteral("\n\n可以用备份文件夹中完好的备份恢复数据：“%1”（%2）。原来的数据库文件改名保留在它旁边。\n"
                                  "点“是”用这个备份恢复，点“否”查看更早的备份，点“取消”不恢复。")
                       .arg(info.fileName(), info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
            Msg::Icon::Error, Msg::Yes | Msg::No | Msg::Cancel);
        if (answer == Msg::No)
            continue;
        if (answer != Msg::Yes)
            return false;
        QString kept, error;
        Backup::RestoreResult result;
        // Another copy of the program with the file open is closed first.
        for (;;) {
            {
                ProgressWindow replacing(QStringLiteral("数据恢复"), false);
                result = copy.replaceDatabase(&kept, &error, &replacing);
            }
            if (result != Backup::RestoreResult::Busy
                || Msg::box(nullptr, QStringLiteral("错误"), Maintenance::restoreFailureText(result, error),
                            Msg::Icon::Error, Msg::Retry | Msg::Cancel)
                       != Msg::Retry)
                break;
        }
        if (result != Backup::RestoreResult::Restored) {
            if (result != Backup::RestoreResult::Busy)
                Msg::box(nullptr, QStringLiteral("错误"), Maintenance::restoreFailureText(result, error), Msg::Icon::Error);
            return false;
        }
        Msg::box(nullptr, QStringLiteral("提示"), Maintenance::restoredText(kept), Msg::Icon::Information);
        return true;
    }
    if (!offered)
        Msg::box(nullptr, QStringLiteral("错误"), text + QStringLiteral("\n\n备份文件夹中没有完好的备份文件。"),
                 Msg::Icon::Error);
    return false;
}

}  // namespace

bool openDatabase()
{
    Backup::removeLeftovers();
    const QString file = ShopDatabase::databasePath();
    for (;;) {
        QString error;
        // Another program's lock held for longer than a save takes is said
        // at once with the busy box instead of a silent wait.
        if (shopDb->open(file, &error, false, Database::Use::Start))
            break;
        switch (shopDb->problem()) {
        case Finding::Busy:
            if (retryBusy(error))
                continue;
            return false;
        case Finding::Damaged:
            // The operators cannot be read, so nobody could log in to
            // restore: the backups are offered to whoever started it.
            offerBackups(QStringLiteral("无法连接到指定的数据库！数据库文件已损坏，无法读取。\n") + error);
            return false;
        case Finding::Unreadable:
            Msg::box(nullptr, QStringLiteral("错误"), QStringLiteral("无法连接到指定的数据库！\n") + error,
                     Msg::Icon::Error, Msg::Quit);
            return false;
        default:
            // Missing, not this program's or not writable: trying again
            // changes nothing, so the box does not ask for it.
            Msg::box(nullptr, QStringLiteral("错误"), QStringLiteral("无法连接到指定的数据库！\n") + error,
                     Msg::Icon::Error, Msg::Ok);
            return false;
        }
    }
    g_check.start(file);
    return true;
}

Checked finishCheck(bool loggedIn)
{
    if (!loggedIn) {
        g_check.cancel();
        return Checked::End;
    }
    for (;;) {
        // The check that still runs is shown with its progress and 退出;
        // nothing is written before it has ended.
        if (g_check.state() == FileCheck::State::Running) {
            FileCheckWindow window(g_check);
            if (window.exec() != QDialog::Accepted) {
                g_check.cancel();
                return Checked::End;
            }
        }
        const Finding found = g_check.wait();
        switch (found.kind) {
        case Finding::Fine:
        case Finding::NotOurs:
            shopDb->finishOpening();
            return Checked::Intact;
        case Finding::Busy:
            if (!retryBusy(found.text))
                return Checked::End;
            g_check.start(ShopDatabase::databasePath());
            continue;
        case Finding::Unreadable:
            Msg::box(nullptr, QStringLiteral("错误"),
                     QStringLiteral("读取数据库文件时出错，无法检查数据库文件是否完好：") + ShopDatabase::databasePath()
                         + QLatin1Char('\n') + found.text,
                     Msg::Icon::Error, Msg::Quit);
            return Checked::End;
        case Finding::Damaged:
            break;
        }
        shopDb->setDamage(found.text);
        const QString text = DamagedDatabaseText + QLatin1Char('\n') + found.text;
        // Only the administrator may put a backup in place (the operators
        // were read, so the administrator can log in).
        if (isAdministrator()) {
            if (offerBackups(text))
                return Checked::End;
        } else {
            Msg::box(nullptr, QStringLiteral("错误"), text, Msg::Icon::Error, Msg::Ok);
        }
        return Checked::Damaged;
    }
}

FileCheck &fileCheck() { return g_check; }

}  // namespace Startup

bool startProgram()
{
    shopDb = new ShopDatabase;
    mainWindow = new MainWindow;
    if (!mainWindow->start()) {
        endProgram();
        return false;
    }
    Registry::createRunWindows();
    return true;
}

void endProgram()
{
    Startup::g_check.cancel();
    Registry::destroyRunWindows();
    delete loginWindow;
    loginWindow = nullptr;
    delete mainWindow;
    mainWindow = nullptr;
    delete shopDb;
    shopDb = nullptr;
}
