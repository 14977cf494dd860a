#pragma once
// The main window's backup and maintenance menu items and its close hook:
// the administrator test, the questions, the file dialogs and the boxes
// around the work done in app/backup.h.
#include "app/backup.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;
class ExitBackupWindow;
class DeleteHistoryWindow;

namespace Maintenance {

// Wires 数据备份, 数据恢复, 数据初始化, 历史数据删除, 全部会员卡内积分清零,
// 单个会员积分清零 and the daily backup on closing to the main window; called
// once when the run windows are made.
void install(ExitBackupWindow *reminder, DeleteHistoryWindow *history);

// The handlers behind the menu items and the closing of the main window.
void backUpOnClose(ExitBackupWindow *reminder);
void backUp();
void restore();
void initialise();
void deleteHistory(DeleteHistoryWindow *history);
void clearAllPoints();
void clearMemberPoints();

// The boxes' texts of a restore: done (with the name the replaced file is
// kept under), and refused or failed with the cause, Chinese first.
QString restoredText(const QString &keptAs);
QString restoreFailureText(Backup::RestoreResult result, const QString &error);

// The file dialogs (the save dialog when save is true, else the open dialog)
// and the input box. They return no value when cancelled. Tests replace them;
// an empty function restores the real dialog.
using FileDialog = std::function<std::optional<QString>(bool save, const QString &suggested)>;
using InputBox = std::function<std::optional<QString>(const QString &caption, const QString &prompt)>;
void setFileDialog(FileDialog dialog);
void setInputBox(InputBox box);
// The name the save dialog offers next (today as yyyy-M-d, then the last name
// chosen during the run).
QString suggestedBackupName();

}  // namespace Maintenance
