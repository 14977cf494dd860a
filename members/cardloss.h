#pragma once
// Lost cards: verbal loss reports and their cancellation (口头挂失记录 and the
// flag 会员卡信息.口头挂失标志), the move of a member to a new card number
// (挂失记录), and the queries and delete of the two loss histories.
#include <QString>

class SharedQuery;
struct HistoryConditions;

namespace CardLoss {

// --- verbal loss ----------------------------------------------------------

// Sets the card's flag and logs an open report, in one transaction. False
// with the error text when nothing was written (also for a card number that
// has no member).
bool reportVerbalLoss(const QString &card, const QString &name, QString *error = nullptr);
// Clears the card's flag and closes every open report of it with one date,
// time and operator, in one transaction.
bool cancelVerbalLoss(const QString &card, QString *error = nullptr);

// --- card replacement -----------------------------------------------------

// Why a new card number cannot be used.
enum class NewNumber { Free, Replaced, InUse };
// Replaced: it is the old number of a replacement. InUse: a member holds it.
// Throws DbError.
NewNumber checkNewNumber(const QString &newCard);

// Moves the member from oldCard to newCard in one transaction: the member row
// (verbal-loss flag cleared), its ledger and consumption rows take the new
// number, the replacement is logged with the member's points at this moment,
// and the open verbal reports of the old number are closed. Gift usage rows
// and the verbal reports keep the old number. False with the error text when
// nothing was written.
bool replaceCard(const QString &oldCard, const QString &newCard, const QString &name, QString *error = nullptr);
// After a committed replacement: the old number's photo becomes the new
// number's; without one, a photo left under the new number (by a deleted
// member) is removed. False when a photo could not be moved; the old file
// then stays where it was.
bool movePhoto(const QString &oldCard, const QString &newCard);

// --- the two histories ----------------------------------------------------

enum class Log { VerbalLoss, Replacement };

// The rows of the log in the date range of the query panel (all dates, or
// from..to with both days included), in the log's order. Throws DbError.
void queryByDate(SharedQuery *q, Log log, const HistoryConditions &dates);
// The rows whose card numbers or name contain the text (ignoring the dates).
// Throws DbError.
void queryByFilter(SharedQuery *q, Log log, const QString &text);

// The refusal when the replacement history has no current row.
QString noRecordChosen();
// Deletes the current row of the replacement history (replacementLog) and reloads
// the list; its old number is free again. False with the error text when no
// row was deleted.
bool deleteReplacement(SharedQuery *q, QString *error = nullptr);

}  // namespace CardLoss
