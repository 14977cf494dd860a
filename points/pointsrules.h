#pragma once
// How purchases become points: the two shop-wide rules kept in the one row of
// 自动变卡 (rounding rule and automatic card-type upgrade), the points of an
// amount, and the card-type upgrade that runs inside a sale.
#include <QString>
#include <optional>

namespace Points {

// 方式: 1 rounds half up to two decimals; every other value drops the decimals.
constexpr int RoundHalfUp2 = 1;
constexpr int Truncate = 2;

// Rounding rule 1 on a value. The fraction is written to 15 significant
// digits first, and only its first three decimals decide:
// 2.675 → 2.68, 1.005 → 1, 12.995 → 12.99, 12.1 stays 12.1, 12.5 stays 12.5.
// A negative value gives the negative of its absolute value's result.
double RoundPointsHalfUp2(double value);

// The points of an amount for a card type's ratio (amount of money for one
// point) under a rule: the quotient taken to 15 significant digits, then
// rule 1 or truncation toward zero. No value when the ratio is 0 (the card
// type is unknown): the caller leaves its points as they were.
std::optional<double> ComputePoints(double amount, double ratio, int rule);

// The one row of 自动变卡 (read afresh at every use; an empty table means
// upgrade off and rule 0, which truncates).
struct PointsRules {
    bool autoUpgrade = false;  // 自动变卡 is exactly "是"
    int rule = 0;              // 方式
};
PointsRules readPointsRules();
// Saves the rules window's choice: "是"/"否" and 1/2. Inserts the row when
// the table has lost it. Throws DbError; run it inside a transaction.
void writePointsRules(bool autoUpgrade, int rule);

// What a sale needs to know for one card type: the rules and the ratio.
struct PointsSettings : PointsRules {
    double ratio = 0;  // 积分比例 of the card type; 0 when unknown
};
// Reads the 自动变卡 row and the card type's ratio. Throws DbError.
PointsSettings readPointsSettings(const QString &cardType);
// The points of an amount for a member of this card type, with the rule and
// ratio read from the database; no value when the card type is unknown or
// its ratio is 0. Throws DbError.
std::optional<double> pointsForAmount(double amount, const QString &cardType);

// Lower bound 自动变卡下限 of a card type; 0 when the type is unknown or has
// no bound. Throws DbError.
double lowerBoundOf(const QString &cardType);

// The card-type step of a sale, run inside the sale's open transaction after
// its rows are written. When the upgrade is on ("是"), the card moves to the
// type with the highest lower bound in (L, T], L being the lower bound of its
// current type and T the points before the sale plus the sale's points; the
// upper bound plays no part. Returns the new type, or an empty text when the
// card keeps its type. Throws DbError (the sale then rolls back).
QString AutoUpgradeCardType(const QString &cardNumber, const QString &cardType,
                            double currentPoints, double salePoints);

}  // namespace Points
