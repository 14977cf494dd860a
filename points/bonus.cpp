/*
 * Adds bonus points inside shopDb transactions. toAll raises every card by the same amount; toOne
 * raises one card and appends a ledger row with a new serial number. Both run
 * refuseTotalsBeyondLimit after their update and inside the same transaction, so the check sees
 * the new totals, and its DbError makes the transaction report false with the text in *error.
 */
#include "points/bonus.h"

#include "data/shopdatabase.h"
#include "platform/textutil.h"
#include "data/serialnumber.h"

#include <QSqlQuery>

namespace Bonus {
namespace {
// Run after the points were added: no card may be taken beyond the number
// bound, where its points could no longer be shown and read back.
void refuseTotalsBeyondLimit(double added, const QString &card = {})
{
    // Matches cards that are now at or beyond the limit L but were below it before this addition.
    // Example: with added 5, a card now at L+3 had L-2 before and is found. A card that was
    // already beyond L is not found.
    const QString beyond = QStringLiteral("select 1 from 会员卡信息 where abs(积分)>=? and abs(积分-?)<?");
    const bool found = card.isEmpty()
                           ? shopDb->exists(beyond, {Text::NumberLimit, added, Text::NumberLimit})
                           : shopDb->exists(beyond + QStringLiteral(" and 会员卡号=?"),
                                         {Text::NumberLimit, added, Text::NumberLimit, card});
    if (found)
        throw DbError{Text::tooLargeText(QStringLiteral("赠送后的会员积分"))};
}
}  // namespace

bool toAll(double points, QString *error)
{
    return shopDb->transaction(
        [&] {
            shopDb->exec(QStringLiteral("update 会员卡信息 set 积分=积分+?"), {points});
            refuseTotalsBeyondLimit(points);
        },
        error);
}

QString toOne(const Single &b, QString *error)
{
    QString serial;
    const bool ok = shopDb->transaction(
        [&] {
            QSqlQuery q = shopDb->exec(QStringLiteral("update 会员卡信息 set 积分=积分+? where 会员卡号=?"), {b.points, b.card});
            // Zero rows means the card is not on file. More than one row also throws, so a
            // duplicated card number gets nothing.
            if (q.numRowsAffected() != 1)
                throw DbError{QStringLiteral("会员卡号不正确！")};
            refuseTotalsBeyondLimit(b.points, b.card);
            // The serial is taken only after the card update and the limit check have passed.
            serial = NextSerialNumber();
            shopDb->exec(QStringLiteral("insert into 流水记录 (手机, 编号, 会员卡号, 会员姓名, 增减积分, 增减原因, 备注, 日期, 时间, 经手人) "
                                     "values (?,?,?,?,?,'赠送积分',?,?,?,?)"),
                      {b.mobile, serial, b.card, b.name, b.points, b.note, Text::dbDate(b.date),
                       b.time.toString(QStringLiteral("HH:mm:ss")), b.operatorCode});
        },
        error);
    // serial may already be set when the transaction fails, so ok alone decides what is returned.
    return ok ? serial : QString();
}
}  // namespace Bonus
