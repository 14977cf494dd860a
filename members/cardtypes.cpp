/*
 * Checks and statements behind the card-type windows, all run through the shared shopDb. check()
 * normalises the input texts in place, parses them and compares the bounds only when the upgrade
 * is on. Its Checked result then goes to add() or change(), which each run one statement inside
 * shopDb->transaction and report a failure through the error string. reloadList() reopens the
 * shared cardTypes query with the same select each time, so every view that holds that query sees
 * the current rows.
 */
#include "members/cardtypes.h"

#include "data/shopdatabase.h"
#include "members/bindtext.h"
#include "platform/textutil.h"

namespace CardTypes {
namespace {
// The list window hides the two rights columns by looking up their names in this query's record.
const char *const TypeListSql = "select * from 卡类别";

// Only the refusal fields are set; the parsed numbers keep their defaults (ratio 1, bounds 0).
Checked refuse(const QString &why, Field field, bool clear = false)
{
    Checked c;
    c.refusal = why;
    c.field = field;
    c.clearField = clear;
    return c;
}
}  // namespace

bool upgradingOn()
{
    // Only the exact text "是" counts as on; any other stored text reads as off.
    return shopDb->scalar(QStringLiteral("select 自动变卡 from 自动变卡")).toString() == QStringLiteral("是");
}

bool nameExists(const QString &name)
{
    return shopDb->exists(QStringLiteral("select 1 from 卡类别 where 卡类别=?"), {asText(name)});
}

// Worked example with a stored range of 100 to 200. A new 150 to 300 is taken because the stored
// upper end 200 lies inside it. A new 120 to 180 is taken because the stored range encloses it. A
// new 200 to 300 is taken too, because the ends are included. The last clause leaves out the row
// named except, so a change is not compared with its own old range; an empty except leaves nothing
// out.
bool rangeTaken(double lower, double upper, const QString &except)
{
    // A stored range conflicts when one of its ends lies in the new range or
    // when it encloses the new range.
    return shopDb->exists(QStringLiteral("select 1 from 卡类别 where "
                                      "((自动变卡下限>=? and 自动变卡下限<=?) or (自动变卡上限>=? and 自动变卡上限<=?) "
                                      "or (自动变卡下限<=? and 自动变卡上限>=?)) and (?='' or 卡类别<>?)"),
                       {lower, upper, lower, upper, lower, upper, asText(except), asText(except)});
}

Checked check(Input &in, bool upgrading, const QString &editing)
{
    // An empty editing name means a new type, and only then is the name tested for duplicates.
    const bool adding = editing.isEmpty();
    if (in.name.isEmpty())
        return refuse(QStringLiteral("会员类型名称必须输入！"), Field::Name);
    // The default is written into in, so the window can show it back.
    if (Text::trim(in.ratio).isEmpty())
        in.ratio = QStringLiteral("1");
    // The last argument asks the window to empty the name box.
    if (adding && nameExists(in.name))
        return refuse(QStringLiteral("该会员类型名称已经存在！请重新设定一个新的会员类型名称！"), Field::Name, true);
    QString why;
    const auto ratio = Text::readNumber(QStringLiteral("积分比例"), in.ratio, &why, QStringLiteral("积分比例必须是一个数字！"));
    if (!ratio)
        return refuse(why, Field::Ratio);
    // A number that parses but is not positive, such as "0" or "-2", is refused here.
    if (*ratio <= 0)
        return refuse(QStringLiteral("积分比例必须大于零！"), Field::Ratio);
    // Empty bounds become "0" even while the upgrade is off, so such a type is stored with 0 and
    // 0.
    if (Text::trim(in.lower).isEmpty())
        in.lower = QStringLiteral("0");
    if (Text::trim(in.upper).isEmpty())
        in.upper = QStringLiteral("0");
    const auto lower = Text::readNumber(QStringLiteral("积分下限"), in.lower, &why, QStringLiteral("积分下限必须是一个数字！"));
    if (!lower)
        return refuse(why, Field::Lower);
    const auto upper = Text::readNumber(QStringLiteral("积分上限"), in.upper, &why, QStringLiteral("积分上限必须是一个数字！"));
    if (!upper)
        return refuse(why, Field::Upper);
    // With the upgrade off, any two numbers pass, for example a lower bound of 500 and an upper
    // bound of 0.
    if (upgrading) {
        // The test is written as a negation, so equal bounds such as 100 and 100 are refused as
        // well.
        if (!(*upper > *lower))
            return refuse(QStringLiteral("积分上限必须大于下限！"), Field::Upper);
        if (rangeTaken(*lower, *upper, editing))
            return refuse(adding ? QStringLiteral("请正确分配积分下限和上限，确定全部会员类型的积分下限和上限不重叠！")
                                 : QStringLiteral("请正确分配积分下限和上限，确定全部卡类别的积分下限和上限不重叠！"),
                          Field::Upper);
    }
    // A fresh Checked has an empty refusal, so ok() is true.
    Checked c;
    c.ratio = *ratio;
    c.lower = *lower;
    c.upper = *upper;
    return c;
}

bool add(const Input &in, const Checked &c, QString *error)
{
    return shopDb->transaction(
        [&] {
            // The two rights are stored as 1 or 0.
            shopDb->exec(QStringLiteral("insert into 卡类别(卡类别,积分比例,允许兑换礼品,允许返现金,自动变卡下限,自动变卡上限) "
                                     "values (?,?,?,?,?,?)"),
                      {asText(in.name), c.ratio, in.allowGift ? 1 : 0, in.allowCash ? 1 : 0, c.lower, c.upper});
        },
        error);
}

bool change(const Input &in, const Checked &c, QString *error)
{
    return shopDb->transaction(
        [&] {
            const QSqlQuery q = shopDb->exec(QStringLiteral("update 卡类别 set 自动变卡上限=?,积分比例=?,允许兑换礼品=?,允许返现金=?,"
                                                         "自动变卡下限=? where 卡类别=?"),
                                          {c.upper, c.ratio, in.allowGift ? 1 : 0, in.allowCash ? 1 : 0, c.lower, asText(in.name)});
            // Zero affected rows means no type has this name any more. Throwing here makes the
            // transaction fail with this text instead of succeeding.
            if (q.numRowsAffected() < 1)
                throw DbError{QStringLiteral("该会员类型已经不存在！")};
        },
        error);
}

bool remove(const QString &name, QString *error)
{
    return shopDb->transaction([&] { shopDb->exec(QStringLiteral("delete from 卡类别 where 卡类别=?"), {asText(name)}); }, error);
}

SharedQuery *reloadList()
{
    SharedQuery *q = shopDb->cardTypes();
    // The query object comes from shopDb and is only reopened here; the list window relies on
    // getting the same object back when it sets up its model.
    q->open(QString::fromUtf8(TypeListSql));
    return q;
}

}  // namespace CardTypes
