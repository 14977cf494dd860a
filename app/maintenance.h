#pragma once
// The main window's backup and maintenance menu items and its close hook:
// the administrator test, the questions, the file dialogs and the boxes
// around the work done in app/backup.h.
#include <QString>
#include <functional>
#include <optional>

class QWidget;
class ExitBackupWindow;
class DeleteHistoryWindow;

namespace Maintenance {

// Wires 数据备份 (N3), 数据恢复 (N12), 数据初始化 (N4), 历史数据删除 (N6),
// 全部会员卡内积分清零 (N5), 单个会员积分清零 (N14) and the daily backup on
// closing to the main window; called once when the run windows are made.
void install(ExitBackupWindow *reminder, DeleteHistoryWindow *history);

// The handlers behind the menu items and the closing of the main window.
void FormClose(ExitBackupWindow *reminder);
void N3Click();
void N12Click();
void N4Click();
void N6Click(DeleteHistoryWindow *history);
void N5Click();
void N14Click();

// The file dialogs (save: SaveDialog1, else OpenDialog1) and the input box.
// They return no value when cancelled. Tests replace them; an empty function
// restores the real dialog.
using FileDialog = std::function<std::optional<QString>(bool save, const QString &suggested)>;
using InputBox = std::function<std::optional<QString>(const QString &caption, const QString &prompt)>;
void setFileDialog(FileDialog dialog);
void setInputBox(InputBox box);
// The name SaveDialog1 offers next (today as yyyy-M-d, then the last name
// chosen during the run).
QString suggestedBackupName();

}  // namespace Maintenance
