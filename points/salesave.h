#pragma once
// The sale and the return as plain logic: the checks before one is written
// and the one transaction that writes it. A return is a sale with the
// amounts, quantities and points stored negative and no card-type upgrade.
#include "platform/msgbox.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace SaleSave {

enum class Kind { Sale, Return };

// One line of the goods grid, the cell texts as they stand.
struct GoodsLine
{
    QString name, unit, spec, price, quantity, total;
    bool isEmpty() const;   // every cell empty or blanks only
    bool isFilled() const;  // name, price, quantity and total all given
};

struct Input
{
    QString card, name, mobile;
    QString amount, points, remark;
    QDate date;
    QTime time;
    QString operatorCode;
    QList<GoodsLine> lines;
    Kind kind = Kind::Sale;
};

enum class Focus { None, Card, Amount, Points, Grid };

struct Refusal
{
    QString caption;
    QString text;
    Msg::Icon icon = Msg::Icon::Error;
    Focus focus = Focus::None;
    int line = -1;  // the grid line to make current
};

// The checks of the save in their order; nothing when it may be saved.
// Reads the database (card, verbal-loss flag) but writes nothing.
std::optional<Refusal> check(const Input &in);

// " 矿泉水/2 可乐/1": one piece per line with a name.
QString goodsSummary(const QList<GoodsLine> &lines);

struct Result
{
    bool ok = false;
    QString serial;
    QString error;
};

// Writes a checked sale or return in one transaction: points, ledger row,
// consumption rows, new goods for the catalogue and, for a sale, the
// card-type upgrade from the card's type and points as they stand inside the
// transaction (another till may have changed them since the card was
// loaded). All or nothing. A return may take the points below zero; a card
// total beyond the number bound, or a card deleted meanwhile, is an error.
Result save(const Input &in);

}  // namespace SaleSave

namespace SaleSave {
// The history boxes of a loaded card: past sales and returns and the goods of
// the last sale.
struct History
{
    int count = 0;
    double points = 0;
    QString lastGoods;
};
History historyOf(const QString &card);
// The one statement historyOf runs, and its values for a card (the benchmark
// runs it through SQLite alone).
QString historyStatement();
QVariantList historyValues(const QString &card);

// The member's message after a save, amount and points as typed (positive):
// "尊敬的张三！卡号A001于2026-12-12消费100元。增加积分100分。现有积分110分。【店】", or
// for a return "…于2026-12-12退款100元。减少积分100分。现有积分10分。【店】".
QString purchaseMessage(const QString &name, const QString &card, const QDate &today, const QString &amount,
                        const QString &points, double pointsNow, const QString &signatureTag,
                        Kind kind = Kind::Sale);
}  // namespace SaleSave
