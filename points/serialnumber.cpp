#include "points/serialnumber.h"

#include "app/dm1frm.h"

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
    const QVariant largest = DM1->scalar(QStringLiteral(
        "select max(编号) from 流水记录 where length(编号)=10 and 编号 not glob '*[^0-9]*'"));
    return serialAfter(largest.toString());
}
