/*
 * Runs the database work for lost cards through shopDb. A verbal report sets the member's flag and
 * adds or closes rows of 口头挂失记录, each in one transaction. replaceCard renames the card number in
 * the member, ledger and consumption tables and logs the move with the current points. movePhoto
 * is a separate file step, run after that commit. The two histories are read through a LogQuery
 * chosen by Log, either by date range or by a LIKE filter over its text columns. deleteReplacement
 * removes one row matching the shown values and reopens the shared query.
 */
#include "members/cardloss.h"

#include "data/shopdatabase.h"
#include "data/session.h"
#include "members/memberrules.h"
#include "members/photo.h"
#include "platform/clock.h"
#include "platform/historyfilter.h"
#include "platform/textutil.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>

namespace CardLoss {
namespace {

// Text values never bind as NULL.
QString text(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }

// Dates are written in the database date text from Text::dbDate, and times as HH:mm:ss.
QString today() { return Text::dbDate(Clock::today()); }
QString timeNow() { return Clock::now().time().toString(QStringLiteral("HH:mm:ss")); }

const QString NoMember = QStringLiteral("此会员卡号不存在！");

// Sets the flag of a member; a card number without a member is an error.
void setFlag(const QString &card, bool on)
{
    // The flag is stored as 1 or 0. Throwing for zero affected rows aborts the surrounding
    // transaction, so an unknown card writes nothing.
    const QSqlQuery q = shopDb->exec(QStringLiteral("update 会员卡信息 set 口头挂失标志=? where 会员卡号=?"), {on ? 1 : 0, text(card)});
    if (q.numRowsAffected() < 1)
        throw DbError{NoMember};
}

// Closes every open verbal report of the card with one date, time and operator.
void closeOpenReports(const QString &card)
{
    // An open report is one whose three cancel columns are all null. Every open row of the card
    // gets the same stamp. When none is open, nothing changes and no error is raised.
    shopDb->exec(QStringLiteral("update 口头挂失记录 set 取消挂失日期=?,取消挂失时间=?,取消挂失经手人=? "
                             "where 会员卡号=? and 取消挂失日期 is null and 取消挂失时间 is null and 取消挂失经手人 is null"),
              {today(), timeNow(), text(currentOperator()), text(card)});
}

// The log's table, its date column, an order clause that starts with a space so it can follow the
// where text, and the columns the text filter searches.
struct LogQuery {
    QString table;
    QString dateColumn;
    QString order;
    QStringList filterColumns;
};

LogQuery logQuery(Log log)
{
    // Every value other than VerbalLoss selects the replacement log.
    if (log == Log::VerbalLoss)
        return {QStringLiteral("口头挂失记录"), QStringLiteral("口头挂失日期"), QStringLiteral(" order by 口头挂失日期,会员卡号"),
                {QStringLiteral("会员卡号"), QStringLiteral("会员姓名")}};
    return {QStringLiteral("挂失记录"), QStringLiteral("日期"), QStringLiteral(" order by 日期,旧卡号,新卡号,会员姓名"),
            {QStringLiteral("旧卡号"), QStringLiteral("新卡号"), QStringLiteral("会员姓名")}};
}

}  // namespace

bool reportVerbalLoss(const QString &card, const QString &name, QString *error)
{
    return shopDb->transaction(
        [&] {
            // The flag is set first, so a card without a member throws before the report row is
            // inserted.
            setFlag(card, true);
            shopDb->exec(QStringLiteral("insert into 口头挂失记录 (会员卡号,会员姓名,口头挂失日期,口头挂失时间,挂失经手人) "
                                     "values (?,?,?,?,?)"),
                      {text(card), text(name), today(), timeNow(), text(currentOperator())});
        },
        error);
}

bool cancelVerbalLoss(const QString &card, QString *error)
{
    return shopDb->transaction(
        [&] {
            setFlag(card, false);
            closeOpenReports(card);
        },
        error);
}

NewNumber checkNewNumber(const QString &newCard)
{
    if (MemberRules::isReplacedCard(newCard))
        return NewNumber::Replaced;
    if (MemberRules::memberExists(newCard))
        return NewNumber::InUse;
    return NewNumber::Free;
}

bool replaceCard(const QString &oldCard, const QString &newCard, const QString &name, QString *error)
{
    const QString from = text(oldCard), to = text(newCard);
    return shopDb->transaction(
        [&] {
            const QSqlQuery member = shopDb->exec(
                QStringLiteral("update 会员卡信息 set 口头挂失标志=0,会员卡号=? where 会员卡号=?"), {to, from});
            // Exactly one member row must be renamed. Zero (an unknown old number) or more aborts
            // the whole transaction.
            if (member.numRowsAffected() != 1)
                throw DbError{NoMember};
            // Ledger and consumption rows follow the member to the new number. Other tables keep
            // the old one.
            shopDb->exec(QStringLiteral("update 流水记录 set 会员卡号=? where 会员卡号=?"), {to, from});
            shopDb->exec(QStringLiteral("update 消费记录 set 会员卡号=? where 会员卡号=?"), {to, from});
            // The points carried over are the member's points at this moment.
            shopDb->exec(QStringLiteral("insert into 挂失记录 (旧卡号,新卡号,会员姓名,原有积分,日期,时间,经手人) "
                                     "select ?,?,?,积分,?,?,? from 会员卡信息 where 会员卡号=?"),
                      {from, to, text(name), today(), timeNow(), text(currentOperator()), to});
            // The verbal reports keep the old number, so they are closed under it.
            closeOpenReports(from);
        },
        error);
}

bool movePhoto(const QString &oldCard, const QString &newCard)
{
    // Every photo file of a card, whatever the letter case of its name.
    auto removeAll = [](const QString &card) {
        // find returns one path at a time, and the loop looks again after each delete until none
        // is left. The first delete that fails returns false at once.
        for (QString file = MemberPhoto::find(card); !file.isEmpty(); file = MemberPhoto::find(card))
            if (!QFile::remove(file))
                return false;
        return true;
    };
    const QString oldPhoto = MemberPhoto::find(oldCard);
    if (oldPhoto.isEmpty())  // the new number's member has no photo: a stranger's must not show
        return removeAll(newCard);
    // The new copy is stored before any old file is removed. If store fails, the && skips
    // removeAll and the old photo stays.
    return MemberPhoto::store(newCard, oldPhoto) && removeAll(oldCard);
}

void queryByDate(SharedQuery *q, Log log, const HistoryConditions &dates)
{
    const LogQuery l = logQuery(log);
    // dateWhere supplies both the where text and its bind values for the log's date column.
    const HistoryFilter::Where where = HistoryFilter::dateWhere(dates, l.dateColumn);
    q->close();
    q->open(QStringLiteral("select * from ") + l.table + where.sql + l.order, where.binds);
}

void queryByFilter(SharedQuery *q, Log log, const QString &filter)
{
    const LogQuery l = logQuery(log);
    const QString pattern = Text::likeContains(Text::trim(filter));
    QStringList conditions;
    QVariantList binds;
    for (const QString &column : l.filterColumns) {
        // Each column gets its own bind of the same pattern. For the replacement log this gives
        // three conditions, joined by or: 旧卡号, 新卡号 and 会员姓名.
        conditions << QStringLiteral("(%1 like ? escape '\\')").arg(column);
        binds << pattern;
    }
    q->close();
    q->open(QStringLiteral("select * from %1 where ").arg(l.table) + conditions.join(QStringLiteral(" or ")) + l.order, binds);
}

QString noRecordChosen() { return QStringLiteral("请先选择要删除的换卡记录！"); }

bool deleteReplacement(SharedQuery *q, QString *error)
{
    const int row = q->currentRow();
    // currentRow is negative when no row is chosen.
    if (row < 0 || row >= q->rowCount()) {
        if (error)
            *error = noRecordChosen();
        return false;
    }
    // The row is found by all its values: the log has no key of its own.
    const QSqlRecord table = shopDb->connection().record(QStringLiteral("挂失记录"));
    const QSqlRecord shown = q->record(row);
    QStringList conditions;
    QVariantList binds;
    // Only columns present in both the table and the shown record are matched. `is ?` also matches
    // NULL values, which `= ?` would not.
    for (int i = 0; i < table.count(); ++i) {
        const QString column = table.fieldName(i);
        if (shown.indexOf(column) < 0)
            continue;
        conditions << column + QStringLiteral(" is ?");
        binds << shown.value(column);
    }
    try {
        if (conditions.isEmpty())
            throw DbError{noRecordChosen()};
        // The subquery picks one rowid with limit 1, so when two rows are identical, only one is
        // deleted.
        const QSqlQuery done = shopDb->exec(QStringLiteral("delete from 挂失记录 where rowid=(select rowid from 挂失记录 where ")
                                             + conditions.join(QStringLiteral(" and ")) + QStringLiteral(" limit 1)"),
                                         binds);
        if (done.numRowsAffected() < 1)
            throw DbError{QStringLiteral("该条换卡记录已经不存在！")};
    } catch (const DbError &e) {
        if (error)
            *error = e.text;
        return false;
    }
    // The row leaves the list; the row after it (or the new last row)
    // becomes current.
    try {
        // The delete is already done. If the reload fails, the list is closed and the result is
        // still true.
        q->reopen();
    } catch (const DbError &) {
        q->close();
        return true;
    }
    // For example, deleting row 4 of 5 leaves rows 0–3, so row 3 becomes current. Deleting row 2
    // of 5 keeps index 2 current, which now holds the former row 3.
    if (row < q->rowCount())
        q->setCurrentRow(row);
    else if (q->rowCount() > 0)
        q->setCurrentRow(q->rowCount() - 1);
    return true;
}

}  // namespace CardLoss
