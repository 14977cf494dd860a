/*
 * Maps the permission columns "1" to "27" of an operator row to MainWindow menu actions and tool
 * buttons, which apply switches on or off. Each table entry names its column, its menu item and,
 * for some entries, a tool button. apply first disables everything the table governs, then enables
 * what the row's flags allow.
 */
#include "app/permissions.h"

#include "data/shopdatabase.h"
#include "app/mainwindow.h"

#include <QToolButton>

namespace Permissions {

const QList<PermissionEntry> &table()
{
    // The column number is turned into the record's field name in apply, for example 13 becomes
    // field "13". An empty toolButton means the entry governs only a menu item.
    static const QList<PermissionEntry> t = {
        {1, QStringLiteral("operatorsItem"), {}},
        {2, QStringLiteral("receiptSettingsItem"), {}},
        {3, QStringLiteral("backupItem"), {}},
        {4, QStringLiteral("restoreItem"), {}},
        {5, QStringLiteral("deleteHistoryItem"), {}},
        {6, QStringLiteral("initialiseItem"), {}},
        {7, QStringLiteral("cardTypesItem"), {}},
        {8, QStringLiteral("memberListItem"), QStringLiteral("memberListButton")},
        {9, QStringLiteral("memberInfoItem"), QStringLiteral("memberInfoButton")},
        {10, QStringLiteral("memberStatisticsItem"), {}},
        {11, QStringLiteral("verbalLossItem"), {}},
        {12, QStringLiteral("cardReplacementItem"), {}},
        {13, QStringLiteral("saleItem"), QStringLiteral("saleButton")},
        {14, QStringLiteral("exchangeItem"), QStringLiteral("exchangeButton")},
        {15, QStringLiteral("returnItem"), QStringLiteral("returnButton")},
        {16, QStringLiteral("ledgerHistoryItem"), {}},
        {17, QStringLiteral("verbalLossHistoryItem"), {}},
        {18, QStringLiteral("replacementHistoryItem"), {}},
        {19, QStringLiteral("birthdayReminderItem"), {}},
        {20, QStringLiteral("clearAllPointsItem"), {}},
        {21, QStringLiteral("consumptionHistoryItem"), {}},
        {22, QStringLiteral("pointsRulesItem"), {}},
        {23, QStringLiteral("stockInItem"), {}},
        {24, QStringLiteral("giftStockItem"), {}},
        {25, QStringLiteral("stockInHistoryItem"), {}},
        {26, QStringLiteral("giftUseHistoryItem"), {}},
        {27, QStringLiteral("stockAlertItem"), {}},
    };
    return t;
}

// Items are looked up by name; a name that MainWindow does not find is skipped without any
// message.
static void setEnabled(MainWindow *main, const PermissionEntry &e, bool on)
{
    if (QAction *a = main->action(e.menuItem))
        a->setEnabled(on);
    if (!e.toolButton.isEmpty())
        if (QToolButton *b = main->toolButton(e.toolButton))
            b->setEnabled(on);
}

void apply(MainWindow *main, const QSqlRecord &operatorRow)
{
    // All entries are disabled first, so nothing enabled for a previous operator stays on when the
    // new row leaves that flag false.
    for (const PermissionEntry &e : table())
        setEnabled(main, e, false);
    for (const PermissionEntry &e : table())
        if (isTrue(operatorRow.value(QString::number(e.column))))
            setEnabled(main, e, true);
}

}  // namespace Permissions
