#pragma once
// Which menu items and tool buttons each permission column of 操作员 enables.
#include <QList>
#include <QSqlRecord>
#include <QString>

class MainWindow;

struct PermissionEntry
{
    int column;         // 操作员 column "1" … "27"
    QString menuItem;   // e.g. "saleItem"
    QString toolButton; // empty when no tool button goes with it
};

namespace Permissions {
const QList<PermissionEntry> &table();
// Disables every governed item and button, then enables what the operator's
// flags allow (a null flag counts as false).
void apply(MainWindow *main, const QSqlRecord &operatorRow);
}  // namespace Permissions
