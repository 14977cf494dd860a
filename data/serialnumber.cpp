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

QString largestSerialStatement()
{
    // Only well-formed serials count: a stray text in 编号 can neither stop
    // the series nor be taken for its end. The condition is written exactly
    // as that of the index 流水记录_编号_十位数字, which holds those rows
    // alone, so SQLite reads the largest as its last entry: one step however
    // long the ledger and whatever else 编号 holds. Without the index (a file
    // where it could not be made) the answer is the same, only slower.
    return QStringLiteral(
        "select max(s) from ("
        "select max(编号) as s from 流水记录 where 编号 glob '[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]' "
        "union all "
        "select 最后编号 from 流水号 where 最后编号 glob '[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]')");
}

QString NextSerialNumber()
{
    const QString next = serialAfter(shopDb->scalar(largestSerialStatement()).toString());
    if (shopDb->exec(QStringLiteral("update 流水号 set 最后编号=?"), {next}).numRowsAffected() == 0)
        shopDb->exec(QStringLiteral("insert into 流水号 (最后编号) values (?)"), {next});
    return next;
}
