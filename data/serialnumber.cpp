#include "data/serialnumber.h"

#include "data/shopdatabase.h"

#include <QSqlQuery>

QString serialAfter(const QString &largest)
{
    bool ok = false;
    const qint64 n = largest.left(10).toLongLong(&ok);
    const qint64 next = (ok && n >= 0 ? n : 0) + 1;
    if (next > 9999999999LL)
        throw DbError{QStringLiteral("流水号已经用完，无法保存！")};
    return QStringLiteral("%1").arg(next, 10, 10, QLatin1Char('0'));
}

QString NextSerialNumber()
{
    // Only well-formed serials count: a stray text in 编号 cannot stop the series.
    const QVariant largest = shopDb->scalar(QStringLiteral(
        "select max(s) from (select 编号 as s from 流水记录 union all select 最后编号 from 流水号) "
        "where length(s)=10 and s not glob '*[^0-9]*'"));
    const QString next = serialAfter(largest.toString());
    if (shopDb->exec(QStringLiteral("update 流水号 set 最后编号=?"), {next}).numRowsAffected() == 0)
        shopDb->exec(QStringLiteral("insert into 流水号 (最后编号) values (?)"), {next});
    return next;
}
