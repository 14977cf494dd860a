// The title sort of a paged model: one ordered pass over every row, on a
// connection of its own on a thread of Qt's global pool when the result is
// big, counting and summing as it goes and keeping the pages a view shows.
#include "platform/pagedsqlinternal.h"

#include "platform/busycursor.h"
#include "platform/exactsum.h"
#include "platform/sqlstatement.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <deque>
#include <limits>
#include <vector>

using namespace PagedSql;

// A title sort with the row to keep: worked out on the window's connection or
// on a connection of its own on a thread of the pool, never touching the
// model, which takes the outcome back once it is done.
struct PagedSqlModel::SortPass
{
    QString sql;  // the rows in the new order
    QString base;  // the statement without its order, for rows looked up by key
    QVariantList binds;
    int pageRows = PageRows;
    QList<int> keyColumns;  // empty: no row is looked for
    QStringList keyNames;
    QVariantList keyValues;
    QList<int> sumColumns;  // summed over every row
    // For a connection of its own.
    QString file;
    std::atomic_bool cancel{false};
    LockWait wait{0, &cancel};
    std::atomic_bool done{false};
    // The outcome, written before done.
    bool ok = false;
    QSqlError error;
    qint64 rows = 0;  // every row of the result
    QVariantList sums;  // of sumColumns in turn
    Page first;  // the first page
    qint64 found = -1;  // the kept row's place
    // The whole pages past the first within half a page of the kept row,
    // from row nearFrom on; empty when none (or they are read later).
    qint64 nearFrom = 0;
    Page near;
};

void PagedSqlModel::runSortPass(SortPass &pass, const QSqlDatabase &db)
{
    // One ordered pass over every row, as a plain ORDER BY steps through
    // them: the first page is read whole; of the later rows until the kept
    // one only their keys, and only of the last rows, those that may share
    // a kept page with it; from the kept row on, the rest of the kept pages
    // whole; of every row the columns summed. The rows of the kept pages
    // before the kept row are then read by their keys.
    SqlStatement q(db, pass.sql);
    if (!q.isValid() || !q.bind(pass.binds)) {
        pass.error = q.lastError();
        return;
    }
    const qint64 pageRows = pass.pageRows;
    const qint64 reach = pageRows / 2;
    auto pageStart = [pageRows](qint64 row) { return row - row % pageRows; };
    const int columns = q.columnCount();
    const bool wholeRowKey = pass.keyColumns.size() == columns;
    bool looking = !pass.keyColumns.isEmpty();
    std::vector<ExactSum> sums(size_t(pass.sumColumns.size()));
    // The keys of the rows from recentFrom on (none of the first page).
    std::deque<QVariantList> recent;
    qint64 recentFrom = pageRows;
    qint64 row = 0, nearEnd = 0;
    Page after;  // the kept row and the rows after it up to nearEnd
    QVariantList key;
    pass.first.reserve(pass.pageRows);
    while (q.next()) {
        for (qsizetype i = 0; i < pass.sumColumns.size(); ++i)
            q.addTo(sums[size_t(i)], pass.sumColumns.at(i));
        const bool onFirst = row < pageRows;
        if (onFirst)
            pass.first.append(rowOf(q, columns));
        if (looking) {
            key.clear();
            for (int c : std::as_const(pass.keyColumns))
                key.append(onFirst ? pass.first.last().at(c) : q.value(c));
            if (key == pass.keyValues) {
                looking = false;
                pass.found = row;
                nearEnd = pageStart(row + reach) + pageRows;
                if (!onFirst)
                    after.append(rowOf(q, columns));
            } else if (!onFirst) {
                recent.push_back(key);
                // A row found later keeps its page and the rows half a page
                // before it.
                const qint64 keepFrom = qMax(pageRows, pageStart(qMax<qint64>(0, row + 1 - reach)));
                for (; recentFrom < keepFrom && !recent.empty(); ++recentFrom)
                    recent.pop_front();
            }
        } else if (!onFirst && row < nearEnd) {
            after.append(rowOf(q, columns));
        }
        ++row;
    }
    if (q.lastError().isValid()) {
        pass.error = q.lastError();
        return;
    }
    q.finish();
    pass.ok = true;
    pass.rows = row;
    for (const ExactSum &sum : sums)
        pass.sums.append(sum.value());
    if (pass.found < 0)
        return;
    // The kept pages begin on a page boundary (past the first page, which
    // holds the rows before the kept one when it is there).
    pass.nearFrom = pass.found < pageRows ? pageRows : recentFrom;
    if (pass.found < pageRows || recent.empty()) {
        pass.near = after;
        return;
    }
    const Page keys(recent.cbegin(), recent.cend());
    if (wholeRowKey) {
        pass.near = keys + after;
        return;
    }
    // The rows of the kept pages before the kept one, by their keys (an index
    // look-up each where the key is indexed).
    const QStringList &keyNames = pass.keyNames;
    QVariantList binds = pass.binds;
    QString where;
    if (keyNames.size() == 1) {
        where = keyNames.first() + QStringLiteral(" in (") + QStringList(keys.size(), QStringLiteral("?")).join(QLatin1Char(','))
                + QLatin1Char(')');
        for (const QVariantList &k : keys)
            binds << k.first();
    } else {
        QStringList each;
        for (const QString &name : std::as_const(keyNames))
            each.append(name + QStringLiteral(" is ?"));
        where = QStringList(keys.size(), QLatin1Char('(') + each.join(QStringLiteral(" and ")) + QLatin1Char(')'))
                    .join(QStringLiteral(" or "));
        for (const QVariantList &k : keys)
            binds << k;
    }
    SqlStatement k(db, QStringLiteral("select * from (") + pass.base + QStringLiteral(") where ") + where);
    if (!k.isValid() || !k.bind(binds))
        return;  // read later as any page
    QHash<QString, QVariantList> byKey;
    auto keyText = [](const QVariantList &k) {
        QString t;
        for (const QVariant &v : k)
            t += QString::number(v.typeId()) + QLatin1Char(':') + v.toString() + QChar(0);
        return t;
    };
    while (k.next()) {
        QVariantList values = rowOf(k, columns);
        QVariantList keyOf;
        for (int c : std::as_const(pass.keyColumns))
            keyOf.append(values.at(c));
        byKey.insert(keyText(keyOf), values);
    }
    Page before;
    for (const QVariantList &keyOf : keys) {
        auto it = byKey.constFind(keyText(keyOf));
        if (it == byKey.cend())
            return;  // changed meanwhile: read later as any page
        before.append(it.value());
    }
    pass.near = before + after;
}

bool PagedSqlModel::sortBy(const QList<SortKey> &keys, QString *error) { return sortBy(keys, {}, nullptr, error); }

bool PagedSqlModel::sortBy(const QList<SortKey> &keys, const QVariantList &keep, int *row, QString *error)
{
    if (row)
        *row = -1;
    for (const SortKey &k : keys)
        if (m_fields.indexOf(k.column) < 0) {
            if (error)
                *error = QStringLiteral("没有这一列：") + k.column;
            return false;
        }
    auto pass = std::make_shared<SortPass>();
    const QList<SortKey> before = m_sortKeys;
    m_sortKeys = keys;
    pass->sql = QStringLiteral("select * from (") + m_base + QLatin1Char(')') + orderClause();
    m_sortKeys = before;
    pass->base = m_base;
    pass->binds = m_binds;
    pass->pageRows = m_pageRows;
    if (keep.size() == m_fields.count()) {
        pass->keyColumns = keyColumns();
        for (int c : std::as_const(pass->keyColumns)) {
            pass->keyValues.append(keep.at(c));
            pass->keyNames.append(quoted(m_fields.fieldName(c)));
        }
    }
    // The sums the grid shows come along (the same columns as totalTerms).
    const QStringList sumNames = wantedTotalColumns();
    for (const QString &c : sumNames)
        if (const int at = m_fields.indexOf(c); at >= 0)
            pass->sumColumns.append(at);
    if (isOpen()) {
        if (m_sorting)
            return false;  // another grid's sort of these rows is running
        const quint64 generation = m_generation;
        const QPointer<PagedSqlModel> self(this);
        // Until this sort is over, another waits (whichever way it ends).
        struct Running
        {
            QPointer<PagedSqlModel> model;
            ~Running()
            {
                if (model)
                    model->m_sorting = false;
            }
        } running{self};
        m_sorting = true;
        const BusyCursor busy;
        if (canCountAside() && (m_count >= m_pageRows || countPending())) {
            pass->file = m_db.databaseName();
            QThreadPool::globalInstance()->start([pass] {
                static std::atomic_int serial{0};
                const QString name = QStringLiteral("paged-sort-%1").arg(++serial);
                {
                    QSqlDatabase db = openAside(name, pass->file, Aside::Sort, pass->wait);
                    if (!db.isOpen()) {
                        pass->error = db.lastError();
                    } else {
                        // The rows looked up by key are those the pass saw.
                        QSqlQuery(db).exec(QStringLiteral("begin"));
                        runSortPass(*pass, db);
                        QSqlQuery(db).exec(QStringLiteral("rollback"));
                    }
                }
                QSqlDatabase::removeDatabase(name);
                pass->done = true;
                // Wakes the window thread, which waits for done.
                QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
            });
            // The window paints the old order meanwhile (once at least, however
            // quick the pass); clicks and keys wait until the new order shows.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            for (;;) {
                if (!self || m_generation != generation) {
                    pass->cancel = true;
                    return false;  // gone, or opened again meanwhile: that order shows
                }
                if (pass->done)
                    break;
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
            }
        } else {
            // Few rows when last counted, or rows of a transaction still open
            // here, which only this connection sees.
            runSortPass(*pass, m_db);
        }
        if (!pass->ok) {
            if (error)
                *error = describe(pass->error);
            return false;
        }
    }
    beginResetModel();
    m_sortKeys = keys;
    m_pages.clear();
    m_unreadPages.clear();
    m_used.clear();
    bool heard = false;
    if (isOpen()) {
        // The pass counted and summed the rows the file holds now: its
        // figures stand for this order, in place of those worked out before
        // or still being worked out on an older view of the file.
        heard = countPending() || m_totalsJob || m_totalsPaused;
        m_firstPageUnread = false;  // the pass read the rows
        for (const JobPtr &job : {m_countJob, m_totalsJob})
            if (job)
                job->stop();
        m_countJob.reset();
        m_totalsJob.reset();
        m_countPaused = m_totalsPaused = false;
        m_count = int(qMin<qint64>(pass->rows, std::numeric_limits<int>::max()));
        m_totalColumns = sumNames;
        m_totals = totalsOf(pass->sums, sumNames);
        m_haveTotals = true;
        if (!pass->first.isEmpty())
            keepPage(0, pass->first);
        for (qsizetype at = 0; at < pass->near.size(); at += m_pageRows)
            keepPage(int((pass->nearFrom + at) / m_pageRows), pass->near.mid(at, m_pageRows));
    }
    endResetModel();
    if (heard)
        emit countReady();  // whoever waits for the figures has them
    if (row && pass->found <= std::numeric_limits<int>::max())
        *row = int(pass->found);
    return true;
}

