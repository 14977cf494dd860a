#pragma once
// The points exchange as plain logic: gifts for points, cash back for points
// or free gifts; the checks before one is written, the one transaction that
// writes it, and the member's message.
#include "points/salesave.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

class QObject;
class QValidator;

namespace Exchange {

// The three modes of the window, in the order of its radio group.
enum class Mode { Gifts = 0, Cash = 1, Free = 2 };

// One line of the gift list, the cell texts as they stand.
struct GiftLine
{
    QString name, unit, quantity, pointsEach, linePoints;
    bool isUsed() const;   // a name is given
    bool isEmpty() const;  // every cell empty or blanks only
};

struct Input
{
    Mode mode = Mode::Gifts;
    QString card, name, mobile;
    QString currentPoints;  // 现有积分 as shown when the card was loaded
    QString points;         // 本次兑换积分
    QString cash;           // 本次返还现金
    QDate date;
    QTime time;
    QString operatorCode;
    QList<GiftLine> lines;
};

// A refused save, as the sale has them; Focus::Amount is the cash box.
using SaleSave::Focus;
using SaleSave::Refusal;

// Points of one line: quantity × points per unit; nothing when either is not a number.
std::optional<double> linePoints(const QString &quantity, const QString &pointsEach);
// The points of the gift lines: quantity × points per unit summed over the
// lines with a name (a line without its quantity or points per unit yet
// counts nothing); nothing when a number does not read or the sum is beyond
// the bound.
std::optional<double> totalPoints(const QList<GiftLine> &lines);

// The points the save takes: in gift mode the sum of quantity × points per
// unit over the lines with a name (whatever the points box shows), in cash
// mode the points box ("" counts as 0), for free gifts 0. Nothing when a
// number does not read.
std::optional<double> pointsTaken(const Input &in);
// A gift quantity: a whole number above 0; nothing otherwise.
std::optional<double> wholeQuantity(const QString &text);

// What the points, cash and ratio boxes take: digits and "." (typed or pasted).
QValidator *pointsValidator(QObject *parent);

// The checks of the save in their order; nothing when it may be saved.
// Reads the database (card, verbal-loss flag) but writes nothing.
std::optional<Refusal> check(const Input &in);

// "茶杯/2 雨伞/1": one piece per used line, trimmed.
QString giftSummary(const QList<GiftLine> &lines);

// 增减原因 of the ledger row.
QString reason(Mode mode);

struct Result
{
    bool ok = false;
    QString serial;
    QString error;
    // The member's points changed since the checks, or a line names no
    // single gift of the stock.
    std::optional<Refusal> refusal;
};

// Writes a checked exchange in one transaction: each gift's stock lowered
// and its usage row, the member's points lowered, one ledger row, all under
// one new serial. Free gifts take no points. All or nothing.
Result save(const Input &in);

// The member's message after an exchange:
// "尊敬的张三！卡号A001于2026-12-12进行兑换礼品活动，兑换积分200分。现有积分100分。【店】".
QString message(Mode mode, const QString &name, const QString &card, const QDate &today, const QString &points,
                double pointsNow, const QString &signatureTag);

}  // namespace Exchange
