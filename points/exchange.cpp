/*
 * Holds the exchange rules apart from the window: the points an exchange takes in each mode, the
 * totals of gift lines, the checks of an Input against the member's card, and the write. check
 * only reads the database and returns the first refusal in a fixed order. save is meant to follow
 * a passed check and reads the member's points again inside its transaction, because they may have
 * changed in between. Refusals carry a focus and, for gift lines, the zero-based line index, which
 * the window uses to put the cursor back.
 */
#include "points/exchange.h"

#include "data/shopdatabase.h"
#include "platform/textutil.h"
#include "data/serialnumber.h"

#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <cmath>

namespace Exchange {
namespace {
// Shared by check and save, so both tell an over-large exchange in the same words.
const QString PointsTooHigh = QStringLiteral("兑换积分大于现有积分，不能保存！");

// Every refusal built here uses the error icon; line stays -1 unless a gift line is named.
Refusal refuse(const char *caption, const QString &text, Focus focus, int line = -1)
{
    return Refusal{QString::fromUtf8(caption), text, Msg::Icon::Error, focus, line};
}

// Equal as shown: points compared at the 15 digits every number is written with.
bool exceeds(double wanted, double available) { return Text::round15(wanted) > Text::round15(available); }
}  // namespace

// Example: in cash mode a blank box gives 0 and "120" gives 120; in gift mode, lines of 2×50 and
// 1×30 give 130 whatever in.points holds.
std::optional<double> pointsTaken(const Input &in)
{
    switch (in.mode) {
    case Mode::Free: return 0.0;
    case Mode::Gifts: return totalPoints(in.lines);  // never a total shown earlier
    case Mode::Cash: break;
    }
    return Text::parseNumber(Text::trim(in.points).isEmpty() ? QStringLiteral("0") : in.points);
}

// Example: "3" gives 3, while "0", "-1", "2.5" or text that does not read give nothing.
std::optional<double> wholeQuantity(const QString &text)
{
    const auto q = Text::parseNumber(text);
    if (!q || *q <= 0 || *q != std::floor(*q))
        return std::nullopt;
    return q;
}

QValidator *pointsValidator(QObject *parent)
{
    // Only digits and dots can be entered, so a minus sign or letters never reach the box.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), parent);
}

bool GiftLine::isUsed() const { return !Text::trim(name).isEmpty(); }

bool GiftLine::isEmpty() const
{
    // The computed line points count too, so a line is empty only when all five cells are blank
    // after trimming.
    for (const QString *c : {&name, &unit, &quantity, &pointsEach, &linePoints})
        if (!Text::trim(*c).isEmpty())
            return false;
    return true;
}

std::optional<double> linePoints(const QString &quantity, const QString &pointsEach)
{
    const auto q = Text::parseNumber(quantity), p = Text::parseNumber(pointsEach);
    if (!q || !p)
        return std::nullopt;
    return *q * *p;
}

std::optional<double> totalPoints(const QList<GiftLine> &lines)
{
    double sum = 0;
    for (const GiftLine &l : lines) {
        // A line still being filled in counts once both numbers are there.
        if (!l.isUsed() || Text::trim(l.quantity).isEmpty() || Text::trim(l.pointsEach).isEmpty())
            continue;
        const auto v = linePoints(l.quantity, l.pointsEach);
        if (!v)
            return std::nullopt;
        sum += *v;
    }
    // The sum is rounded to 15 digits before the bound test. Example: lines of 2×100 and 1×50,
    // plus a line with no name, give 250.
    sum = Text::round15(sum);
    if (std::fabs(sum) >= Text::NumberLimit)
        return std::nullopt;
    return sum;
}

QString giftSummary(const QList<GiftLine> &lines)
{
    QString s;
    // Lines without a name are skipped and the quantity is taken as typed, trimmed. A line 茶杯 with
    // quantity 2 adds " 茶杯/2", and the final trim drops the leading space.
    for (const GiftLine &l : lines)
        if (l.isUsed())
            s += QLatin1Char(' ') + Text::trim(l.name) + QLatin1Char('/') + Text::trim(l.quantity);
    return Text::trim(s);
}

QString reason(Mode mode) { return mode == Mode::Free ? QStringLiteral("赠送礼品") : QStringLiteral("兑换积分"); }

std::optional<Refusal> check(const Input &in)
{
    const QSqlRecord member =
        shopDb->firstRow(QStringLiteral("select 口头挂失标志 from 会员卡信息 where 会员卡号=?"), {in.card});
    if (member.isEmpty())
        return refuse("提示", QStringLiteral("请刷卡或者输入正确的卡号后回车！"), Focus::Card);
    if (isTrue(member.value(0)))
        return refuse("系统提示",
                      QStringLiteral("此卡已经口头挂失，不能使用！如果确定本卡没有问题，请打开”会员管理“→“会员卡口头挂失/取消口头挂失”把本卡的口头挂失取消即可。"),
                      Focus::Card);
    // The points shown come from the look-up; without them the card was not loaded.
    QString why;
    const auto current = Text::readNumber(QStringLiteral("现有积分"), in.currentPoints, &why,
                                          QStringLiteral("请刷卡或者输入正确的卡号后回车！"));
    if (!current)
        return refuse("提示", why, Focus::Card);
    // Lines are checked top to bottom and the first fault wins; i is the zero-based line and i+1
    // the number shown to the user.
    for (int i = 0; i < in.lines.size(); ++i) {
        const GiftLine &l = in.lines.at(i);
        if (!l.isUsed())
            continue;
        const QString line = QStringLiteral("第%1行礼品的").arg(i + 1);
        if (!Text::readNumber(line + QStringLiteral("兑换数量"), l.quantity, &why,
                              line + QStringLiteral("兑换数量不是有效的数字，请改正！")))
            return refuse("提示", why, Focus::Grid, i);
        if (!wholeQuantity(l.quantity))
            return refuse("提示", line + QStringLiteral("兑换数量必须是大于0的整数，请改正！"), Focus::Grid, i);
        // Points per unit are read only in gift mode; cash and free modes ignore that column.
        if (in.mode == Mode::Gifts && !Text::readNumber(line + QStringLiteral("需要积分"), l.pointsEach, &why,
                                                        line + QStringLiteral("需要积分不是有效的数字，请改正！")))
            return refuse("提示", why, Focus::Grid, i);
    }
    const QString pointsText = Text::trim(in.points).isEmpty() ? QStringLiteral("0") : in.points;
    if (in.mode == Mode::Cash && !Text::readNumber(QStringLiteral("本次兑换积分"), pointsText, &why))
        return refuse("提示", why, Focus::Points);
    // By now every used line's numbers read, so nothing here in gift mode means the total passed
    // the bound, hence the too-large text.
    const auto points = pointsTaken(in);
    if (!points)
        return refuse("提示", Text::tooLargeText(QStringLiteral("本次兑换积分")), Focus::Points);
    // Free gifts may take 0 points; the other two modes must take some.
    if (in.mode != Mode::Free && *points == 0)
        return refuse("提示", QStringLiteral("兑换积分等于0，不能保存！"), Focus::Points);
    if (*points < 0)
        return refuse("提示", QStringLiteral("兑换积分小于0，不能保存！"), Focus::Points);
    // Zero points skips the comparison, so a free gift passes even when the member has no points.
    if (*points > 0 && exceeds(*points, *current))
        return refuse("提示", PointsTooHigh, Focus::Points);
    if (!Text::readNumber(QStringLiteral("本次返还现金"), Text::trim(in.cash).isEmpty() ? QStringLiteral("0") : in.cash, &why))
        return refuse("提示", why, Focus::Amount);
    return std::nullopt;
}

Result save(const Input &in)
{
    Result r;
    // save relies on a passed check: a value that does not read here is written as 0.
    const double points = pointsTaken(in).value_or(0);
    const double cash = Text::parseNumber(Text::trim(in.cash).isEmpty() ? QStringLiteral("0") : in.cash).value_or(0);
    const QString summary = giftSummary(in.lines);
    const QString why = reason(in.mode);
    const QString date = Text::dbDate(in.date);
    const QString time = in.time.toString(QStringLiteral("HH:mm:ss"));
    bool pointsChanged = false;
    std::optional<Refusal> giftRefusal;
    QString serial;
    const bool ok = shopDb->transaction(
        [&] {
            // Another till may have taken points since the card was loaded.
            const QVariant stored =
                shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号=?"), {in.card});
            // pointsChanged is set before the throw so the code after the transaction can tell
            // this refusal apart from a database error.
            if (points > 0 && exceeds(points, stored.toDouble())) {
                pointsChanged = true;
                throw DbError{PointsTooHigh};
            }
            // The serial is taken inside the transaction, after the points test, and one serial is
            // shared by every usage row and the ledger row.
            serial = NextSerialNumber();
            for (int i = 0; i < in.lines.size(); ++i) {
                const GiftLine &l = in.lines.at(i);
                if (!l.isUsed())
                    continue;
                const QString name = Text::trim(l.name), unit = Text::trim(l.unit);
                const double quantity = wholeQuantity(l.quantity).value_or(0);
                // The stock may fall below zero: the gift is handed over all the same.
                // It must be exactly one gift of the stock, or nothing is saved.
                const int changed =
                    shopDb->exec(QStringLiteral("update 礼品 set 数量=数量-? where 礼品名称=? and ifnull(单位,'')=?"),
                              {quantity, name, unit})
                        .numRowsAffected();
                // Matching by name and unit, with a missing unit read as empty, must touch exactly
                // one gift. 0 rows means no such gift, and 2 or more means the stock to lower
                // cannot be chosen; either one stops the save.
                if (changed != 1) {
                    const QString gift = QStringLiteral("第%1行的礼品“%2”（包装单位“%3”）").arg(i + 1).arg(name, unit);
                    giftRefusal = refuse("提示",
                                         changed == 0 ? gift + QStringLiteral("在礼品库存中不存在，本次兑换没有保存！")
                                                      : gift + QStringLiteral("在礼品库存中有多条，无法确定扣减哪一条库存，本次兑换没有保存！"),
                                         Focus::Grid, i);
                    throw DbError{giftRefusal->text};
                }
                shopDb->exec(QStringLiteral("insert into 礼品使用记录 (手机, 单据号, 会员卡号, 会员姓名, 礼品名称, 单位, 数量, "
                                         "日期, 经手人) values (?,?,?,?,?,?,?,?,?)"),
                          {in.mobile, serial, in.card, in.name, name, unit, quantity, date, in.operatorCode});
            }
            // Runs once for the whole exchange, after all gift lines; in free mode it subtracts 0.
            shopDb->exec(QStringLiteral("update 会员卡信息 set 积分=积分-? where 会员卡号=?"), {points, in.card});
            // 0 - x keeps a zero from becoming -0.
            shopDb->exec(QStringLiteral("insert into 流水记录 (手机, 编号, 会员卡号, 会员姓名, 兑换礼品, 返现金, 增减积分, "
                                     "增减原因, 日期, 时间, 经手人) values (?,?,?,?,?,?,?,?,?,?,?)"),
                      {in.mobile, serial, in.card, in.name, summary, cash, 0.0 - points, why, date, time,
                       in.operatorCode});
        },
        &r.error);
    // The serial comes back only on success. On failure, a refusal, when there is one, tells the
    // window where to put the cursor; otherwise r.error holds the database text.
    r.ok = ok;
    if (ok)
        r.serial = serial;
    else if (pointsChanged)
        r.refusal = refuse("提示", PointsTooHigh, Focus::Points);
    else if (giftRefusal)
        r.refusal = giftRefusal;
    return r;
}

QString message(Mode mode, const QString &name, const QString &card, const QDate &today, const QString &points,
                double pointsNow, const QString &signatureTag)
{
    QString phrase;
    switch (mode) {
    case Mode::Gifts: phrase = QStringLiteral("进行兑换礼品活动，兑换积分"); break;
    case Mode::Cash: phrase = QStringLiteral("进行返还现金活动，兑换积分"); break;
    case Mode::Free: phrase = QStringLiteral("进行赠送礼品活动，兑换积分"); break;
    }
    // pointsNow is formatted here while points is used as given, so the caller passes the points
    // text as it was saved.
    return QStringLiteral("尊敬的") + name + QStringLiteral("！卡号") + card + QStringLiteral("于") +
           Text::showDate(today) + phrase + points + QStringLiteral("分。现有积分") + Text::number(pointsNow) +
           QStringLiteral("分。") + signatureTag;
}

}  // namespace Exchange
