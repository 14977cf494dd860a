#include "points/pointsrules.h"

#include "data/shopdatabase.h"
#include "platform/textutil.h"

#include <QSqlRecord>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace Points {
namespace {

// The decimals of a fraction 0 < f < 1 as its 15-significant-digit text has
// them (rounded half up, trailing zeros dropped): 0.674999999999999822… gives
// "675", 0.0999999999999996447… gives "0999999999999996". oneWhole is set
// when the fraction rounds up to 1.
struct Decimals {
    QByteArray digits;
    bool oneWhole = false;
};

Decimals decimalsOf(double f)
{
    // f is exactly n / 2^k. Long division digit by digit keeps the remainder
    // below 2^k, so 10 × remainder fits 64 bits while k ≤ 60.
    int e = 0;
    const double m = std::frexp(f, &e);
    std::uint64_t n = std::uint64_t(std::ldexp(m, 53));
    int k = 53 - e;
    while (k > 0 && (n & 1) == 0) {
        n >>= 1;
        --k;
    }
    Decimals out;
    if (k > 60) {
        // f < 2^-8 = 0.0039…: the text starts 0.00 and its third decimal is
        // at most 3, which is all the rounding looks at.
        out.digits = "000";
        return out;
    }
    const std::uint64_t mask = (std::uint64_t(1) << k) - 1;
    std::uint64_t r = n;
    int leadingZeros = 0;
    QByteArray sig;  // significant digits, one more than kept for rounding
    while (sig.size() < 16 && r != 0) {
        r *= 10;
        const char d = char(r >> k);
        r &= mask;
        if (sig.isEmpty() && d == 0)
            ++leadingZeros;
        else
            sig.append(d);
    }
    if (sig.size() == 16) {
        const bool up = sig.at(15) >= 5;
        sig.chop(1);
        if (up) {
            qsizetype i = sig.size() - 1;
            while (i >= 0 && sig.at(i) == 9)
                sig[i--] = 0;
            if (i >= 0) {
                ++sig[i];
            } else if (leadingZeros == 0) {
                out.oneWhole = true;
                return out;
            } else {
                // 0.00999… becomes 0.01: the carry takes the last leading zero.
                --leadingZeros;
                sig.prepend(char(1));
            }
        }
    }
    out.digits = QByteArray(leadingZeros, 0) + sig;
    while (!out.digits.isEmpty() && out.digits.back() == 0)
        out.digits.chop(1);
    for (char &c : out.digits)
        c = char('0' + c);
    return out;
}

// Reads "whole.cents" as a number, the nearest double to that decimal text.
double fromCents(std::int64_t whole, int cents)
{
    char buf[48];
    const int len = std::snprintf(buf, sizeof buf, "%lld.%02d", static_cast<long long>(whole), cents);
    double v = 0;
    std::from_chars(buf, buf + len, v);
    return v;
}

double roundPositive(double a)
{
    // From 2^52 on every double is whole.
    if (!(a < 4503599627370496.0))
        return a;
    const double w = std::trunc(a);
    const double f = a - w;  // exact
    if (f == 0)
        return a;
    const auto whole = static_cast<std::int64_t>(w);
    const Decimals d = decimalsOf(f);
    if (d.oneWhole)
        return fromCents(whole + 1, 0);
    // Up to two decimals: nothing to round.
    if (d.digits.size() <= 2)
        return a;
    int cents = (d.digits.at(0) - '0') * 10 + (d.digits.at(1) - '0');
    if (d.digits.at(2) >= '5')
        ++cents;  // the carry: x.x9 → x.(x+1)0, x.99 → next whole number
    return cents == 100 ? fromCents(whole + 1, 0) : fromCents(whole, cents);
}

// A stored lower bound: empty, missing or unreadable counts as 0.
double boundValue(const QVariant &v)
{
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok && std::isfinite(d))
        return d;
    return Text::parseNumber(v.toString()).value_or(0);
}

// The rules in the 自动变卡 row's two columns; the defaults when the table
// has lost its row (both null).
PointsRules rulesOf(const QVariant &autoUpgrade, const QVariant &rule)
{
    PointsRules r;
    r.autoUpgrade = autoUpgrade.toString() == QStringLiteral("是");
    r.rule = rule.toInt();
    return r;
}

}  // namespace

PointsRules readPointsRules()
{
    const QSqlRecord row = shopDb->firstRow(QStringLiteral("select 自动变卡, 方式 from 自动变卡 limit 1"));
    return row.isEmpty() ? PointsRules() : rulesOf(row.value(0), row.value(1));
}

void writePointsRules(bool autoUpgrade, int rule)
{
    const QVariantList values{autoUpgrade ? QStringLiteral("是") : QStringLiteral("否"), rule};
    if (shopDb->exec(QStringLiteral("update 自动变卡 set 自动变卡=?, 方式=?"), values).numRowsAffected() == 0)
        shopDb->exec(QStringLiteral("insert into 自动变卡 (自动变卡, 方式) values (?, ?)"), values);
}

double RoundPointsHalfUp2(double value)
{
    if (!std::isfinite(value))
        return value;
    const double r = value < 0 ? -roundPositive(-value) : roundPositive(value);
    return r == 0 ? 0.0 : r;  // no "-0"
}

std::optional<double> ComputePoints(double amount, double ratio, int rule)
{
    if (ratio == 0 || !std::isfinite(ratio) || !std::isfinite(amount))
        return std::nullopt;
    const double q = Text::round15(amount / ratio);
    if (!std::isfinite(q))
        return std::nullopt;
    const double points = rule == RoundHalfUp2 ? RoundPointsHalfUp2(q) : std::trunc(q);
    return points == 0 ? 0.0 : points;
}

PointsSettings readPointsSettings(const QString &cardType)
{
    // One statement: it runs at every key in a sale's amount box. Always one
    // row, with nulls for a missing rules row or card type.
    const QSqlRecord row = shopDb->firstRow(
        QStringLiteral("select 自动变卡, 方式, (select 积分比例 from 卡类别 where 卡类别=?) "
                       "from (select 1) left join (select 自动变卡, 方式 from 自动变卡 limit 1)"),
        {Text::trim(cardType)});
    PointsSettings s;
    static_cast<PointsRules &>(s) = rulesOf(row.value(0), row.value(1));
    s.ratio = row.value(2).toDouble();
    return s;
}

std::optional<double> pointsForAmount(double amount, const QString &cardType)
{
    const PointsSettings s = readPointsSettings(cardType);
    return ComputePoints(amount, s.ratio, s.rule);
}

double lowerBoundOf(const QString &cardType)
{
    return boundValue(shopDb->scalar(QStringLiteral("select 自动变卡下限 from 卡类别 where 卡类别=?"),
                                  {Text::trim(cardType)}));
}

QString AutoUpgradeCardType(const QString &cardNumber, const QString &cardType,
                            double currentPoints, double salePoints)
{
    if (!readPointsRules().autoUpgrade)
        return {};
    // Taken to the shown precision: points summed over many sales drift (a
    // stored 999.9999999999999 for 1000) and must still reach their bound.
    const double total = Text::round15(currentPoints + salePoints);
    const double current = lowerBoundOf(cardType);
    // The highest lower bound in (current, total]; among equal bounds the
    // type added last wins, as a walk in ascending order would leave it.
    QString target;
    double best = 0;
    const QList<QSqlRecord> types =
        shopDb->rows(QStringLiteral("select 卡类别, 自动变卡下限 from 卡类别 order by rowid"));
    for (const QSqlRecord &t : types) {
        const double bound = boundValue(t.value(1));
        if (bound <= total && bound > current && (target.isEmpty() || bound >= best)) {
            target = t.value(0).toString();
            best = bound;
        }
    }
    if (target.isEmpty())
        return {};
    shopDb->exec(QStringLiteral("update 会员卡信息 set 卡类别=? where 会员卡号=?"),
              {target, Text::trim(cardNumber)});
    return target;
}

}  // namespace Points
