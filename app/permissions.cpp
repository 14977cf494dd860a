#include "app/permissions.h"

#include "data/shopdatabase.h"
#include "app/mainwindow.h"

#include <QToolButton>

namespace Permissions {

const QList<PermissionEntry> &table()
{
    static const QList<PermissionEntry> t = {
        {1, QStringLiteral("N2"), {}},   {2, QStringLiteral("N7"), {}},
        {3, QStringLiteral("N3"), {}},   {4, QStringLiteral("N12"), {}},
        {5, QStringLiteral("N6"), {}},   {6, QStringLiteral("N4"), {}},
        {7, QStringLiteral("N10"), {}},  {8, QStringLiteral("N29"), QStringLiteral("RzToolButton4")},
        {9, QStringLiteral("N30"), QStringLiteral("RzToolButton12")},
        {10, QStringLiteral("N31"), {}}, {11, QStringLiteral("N32"), {}},
        {12, QStringLiteral("N33"), {}}, {13, QStringLiteral("N35"), QStringLiteral("RzToolButton9")},
        {14, QStringLiteral("N37"), QStringLiteral("RzToolButton10")},
        {15, QStringLiteral("N36"), QStringLiteral("RzToolButton11")},
        {16, QStringLiteral("N39"), {}}, {17, QStringLiteral("N40"), {}},
        {18, QStringLiteral("N41"), {}}, {19, QStringLiteral("N42"), {}},
        {20, QStringLiteral("N5"), {}},  {21, QStringLiteral("N43"), {}},
        {22, QStringLiteral("N48"), {}}, {23, QStringLiteral("N44"), {}},
        {24, QStringLiteral("N45"), {}}, {25, QStringLiteral("N13"), {}},
        {26, QStringLiteral("N46"), {}}, {27, QStringLiteral("N47"), {}},
    };
    return t;
}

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
    for (const PermissionEntry &e : table())
        setEnabled(main, e, false);
    for (const PermissionEntry &e : table())
        if (isTrue(operatorRow.value(QString::number(e.column))))
            setEnabled(main, e, true);
}

}  // namespace Permissions
