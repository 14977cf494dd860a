#include "points/undo.h"

#include "data/shopdatabase.h"

#include <QSqlRecord>

namespace Undo {

bool undoTransaction(const QString &serial, QString *error)
{
    // All steps run in the closure given to shopDb->transaction. Any DbError thrown inside it,
    // such as the missing-row one, comes back as false with its text in error.
    return shopDb->transaction(
        [&] {
            // The row is read first, so a bill number that is gone already fails before anything
            // changes.
            const QSqlRecord row =
                shopDb->firstRow(QStringLiteral("select 会员卡号, 增减积分 from 流水记录 where 编号=?"), {serial});
            if (row.isEmpty())
                throw DbError{QStringLiteral("该历史记录已经不存在，可能已被删除！")};
            // A missing points change changes nothing (rather than emptying
            // the balance).
            shopDb->exec(QStringLiteral("update 会员卡信息 set 积分=积分-coalesce(?,0) where 会员卡号=?"),
                      {row.value(QStringLiteral("增减积分")), row.value(QStringLiteral("会员卡号"))});
            shopDb->exec(QStringLiteral("delete from 消费记录 where 编号=?"), {serial});
            // The usage rows are read before they are deleted. A null unit matches an empty one: 2
            // returned to a gift with no unit and stock 5 gives 7.
            const QList<QSqlRecord> gifts = shopDb->rows(
                QStringLiteral("select 礼品名称, 单位, 数量 from 礼品使用记录 where 单据号=? order by rowid"), {serial});
            for (const QSqlRecord &g : gifts)
                shopDb->exec(QStringLiteral("update 礼品 set 数量=coalesce(数量,0)+coalesce(?,0) "
                                         "where 礼品名称=? and coalesce(单位,'')=coalesce(?,'')"),
                          {g.value(2), g.value(0), g.value(1)});
            shopDb->exec(QStringLiteral("delete from 礼品使用记录 where 单据号=?"), {serial});
            // The ledger row is deleted last, after everything that hangs off its number.
            shopDb->exec(QStringLiteral("delete from 流水记录 where 编号=?"), {serial});
        },
        error);
}

}  // namespace Undo
