#pragma once
// Bonus points without a purchase: to every member at once (no ledger row),
// or to one member with a ledger row "赠送积分".
#include <QDate>
#include <QString>
#include <QTime>

namespace Bonus {
// Adds the points to every member card. False with the error text on failure.
bool toAll(double points, QString *error);

struct Single
{
    QString card, name, mobile, note, operatorCode;
    double points = 0;
    QDate date;
    QTime time;
};
// Adds the points to one card and writes its ledger row, in one transaction;
// returns the serial, or empty with the error text (a card that is not on
// file is an error: nothing is written).
QString toOne(const Single &bonus, QString *error);
}  // namespace Bonus
