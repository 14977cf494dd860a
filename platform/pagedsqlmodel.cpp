// The paged model: a SELECT's rows read a page at a time, in its own order
// or a title sort's, with the pages another program's lock kept from being
// read tried again until they are. Its counts and their pause live in
// pagedcounts.cpp and countpause.cpp, its title sort in titlesortpass.cpp.
#include "platform/pagedsqlinternal.h"

#include "platform/busycursor.h"
#include "platform/sqlanswer.h"
#include "platform/sqlfunctions.h"
#include "platform/sqlstatement.h"

#include <QFileInfo>
#include <QSqlField>
#include <QTimer>
#include <malloc.h>
#include <sqlite3.h>

namespace {

QString plainErrorText(const QSqlError &e)
{
    return e.text();
}

PagedSqlModel::ErrorText describeError = plainErrorText;

// A read-only connection with the program's SQL functions, waiting for no
// lock: the aside connections of a model when the program installs none.
QSqlDatabase openReadOnly(const QString &name, const QString &file, PagedSqlModel::Aside, LockWait &wait)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (db.open()) {
        SqlFunctions::install(db);
        wait.install(SqlFunctions::handleOf(db));
    }
    return db;
}

// Set on the window thread, read on the pools'.
std::atomic<PagedSqlModel::OpenAside> openAsideWith{openReadOnly};

bool isWordAt(QStringView s, int i, QLatin1StringView word)
{
    const int n = int(word.size());
    return s.mid(i).startsWith(word, Qt::CaseInsensitive) && (i + n >= s.size() || s.at(i + n).isSpace());
}

}  // namespace

namespace PagedSql {

QString describe(const QSqlError &e) { return describeError(e); }

QString quoted(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

bool run(QSqlQuery &q, const QString &sql, const QVariantList &binds, QString *error)
{
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant &b : binds)
            q.addBindValue(b);
        ok = q.exec();
    }
    if (!ok && error)
        *error = describeError(q.lastError());
    return ok;
}

// Rows of a page or of a scan are read on SQLite directly: Qt's driver
// would cache each row and describe the columns anew.
bool start(SqlStatement &q, const QVariantList &binds, QString *error)
{
    if (q.isValid() && q.bind(binds))
        return true;
    if (error)
        *error = describeError(q.lastError());
    return false;
}

QVariantList rowOf(const SqlStatement &q, int columns)
{
    QVariantList values;
    values.reserve(columns);
    for (int c = 0; c < columns; ++c)
        values.append(q.value(c));
    return values;
}

QVariantList sumsOf(const QSqlQuery &q, int first)
{
    QVariantList sums;
    for (int at = first; at < q.record().count(); ++at)
        sums.append(q.value(at).toDouble());
    return sums;
}

QSqlDatabase openAside(const QString &name, const QString &file, PagedSqlModel::Aside use, LockWait &wait)
{
    return openAsideWith.load()(name, file, use, wait);
}

}  // namespace PagedSql

using namespace PagedSql;

PagedSqlModel::PagedSqlModel(QSqlDatabase db, QObject *parent)
    : QAbstractTableModel(parent), m_db(db)
{
    liveModels().append(this);
}

PagedSqlModel::~PagedSqlModel()
{
    liveModels().removeOne(this);
    // Its jobs touch nothing of the model: they are stopped, not waited for.
    stopOwnJobs();
}

QModelIndex PagedSqlModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || column < 0 || column >= m_fields.count() || !hasRow(row))
        return QModelIndex();
    return createIndex(row, column);
}


QPair<QString, QString> PagedSqlModel::splitOrderBy(const QString &sql)
{
    // The last "order by" outside brackets and quotes ends the statement
    // unless a LIMIT follows; then the statement is kept whole.
    const QStringView s(sql);
    int depth = 0;
    QChar quote;
    int orderAt = -1, termsAt = -1;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            quote = c == u'[' ? QChar(u']') : c;
            continue;
        }
        if (c == u'(') {
            ++depth;
            continue;
        }
        if (c == u')') {
            --depth;
            continue;
        }
        if (depth != 0 || (i > 0 && !s.at(i - 1).isSpace() && s.at(i - 1) != u')'))
            continue;
        if (isWordAt(s, i, QLatin1StringView("limit")))
            return {sql.trimmed(), QString()};
        if (isWordAt(s, i, QLatin1StringView("order"))) {
            int j = i + 5;
            while (j < s.size() && s.at(j).isSpace())
                ++j;
            if (isWordAt(s, j, QLatin1StringView("by"))) {
                orderAt = i;
                termsAt = j + 2;
            }
        }
    }
    if (orderAt < 0)
        return {sql.trimmed(), QString()};
    return {sql.left(orderAt).trimmed(), sql.mid(termsAt).trimmed()};
}

void PagedSqlModel::setErrorText(ErrorText describe)
{
    describeError = describe ? describe : plainErrorText;
}

void PagedSqlModel::setOpenAside(OpenAside open) { openAsideWith = open ? open : openReadOnly; }

bool PagedSqlModel::openSql(const QString &sql, const QVariantList &binds, QString *error)
{
    beginResetModel();
    cancelJobs();
    ++m_generation;
    m_pages.clear();
    m_unreadPages.clear();
    m_used.clear();
    m_sortKeys.clear();
    m_haveTotals = false;
    m_firstPageUnread = false;
    m_count = 0;
    m_fields = QSqlRecord();
    const auto [base, order] = splitOrderBy(sql);
    m_base = base;
    m_baseOrder = order;
    m_binds = binds;
    Page first;
    QString why;
    bool busy = false;
    // The window waits for another program's write no longer than for any
    // page; the rows then come once the file is free.
    bool ok = fetchPageWaiting(0, PageReadWaitMs, &first, &busy, &why);
    if (!ok && busy && openUnread())
        ok = true;
    else if (ok)
        ok = takeFirstPage(first, &why);
    if (!ok) {
        m_haveTotals = false;
        m_base.clear();
        m_baseOrder.clear();
        m_binds.clear();
        m_fields = QSqlRecord();
        m_count = 0;
        m_error = why;
        if (error)
            *error = why;
    } else if (!m_firstPageUnread) {
        m_error.clear();
    } else {
        m_error = why;
    }
    endResetModel();
    return ok;
}

bool PagedSqlModel::takeFirstPage(const Page &first, QString *error)
{
    if (first.size() < m_pageRows) {
        m_count = int(first.size());
    } else if (canCountAside()) {
        // The first page shows now; the rest of the rows once counted.
        m_count = int(first.size());
        countAside(true, m_totalColumns);
    } else if (!countNow(error)) {
        return false;
    }
    keepPage(0, first);
    return true;
}

bool PagedSqlModel::openUnread()
{
    // Opened with no row known: the columns come from the statement itself,
    // which SQLite prepares without reading the file's rows. The list says
    // that the database is busy and fills once its first page is read.
    SqlStatement q(m_db, QStringLiteral("select * from (") + m_base + QLatin1Char(')') + orderClause());
    if (!q.isValid() || q.columnCount() == 0)
        return false;
    m_fields = q.fields();
    m_count = 0;
    m_firstPageUnread = true;
    markUnread(0, m_error);
    return true;
}

void PagedSqlModel::clearRows()
{
    beginResetModel();
    cancelJobs();
    ++m_generation;
    m_base.clear();
    m_baseOrder.clear();
    m_binds.clear();
    m_fields = QSqlRecord();
    m_count = 0;
    m_sortKeys.clear();
    m_haveTotals = false;
    m_firstPageUnread = false;
    m_pages.clear();
    m_unreadPages.clear();
    m_used.clear();
    endResetModel();
}

QList<PagedSqlModel::OrderTerm> PagedSqlModel::orderTerms() const
{
    QList<OrderTerm> terms;
    if (m_sortKeys.isEmpty())
        return terms;
    QStringList sorted;
    for (const SortKey &k : m_sortKeys) {
        terms.append({k.column, k.order == Qt::DescendingOrder, true});
        sorted.append(k.column);
    }
    // Rows equal in every title come in the order of their key, so that a
    // row's place in the order is one number, whatever ties it has.
    // A column sorted already needs no second term: equal pinyin keys are
    // equal values.
    for (int at : keyColumns())
        if (const QString c = m_fields.fieldName(at); !sorted.contains(c, Qt::CaseInsensitive))
            terms.append({c, false, false});
    return terms;
}

QList<int> PagedSqlModel::keyColumns() const
{
    QList<int> columns;
    for (const QString &c : m_rowKey) {
        const int at = m_fields.indexOf(c);
        if (at < 0) {
            columns.clear();
            break;
        }
        columns.append(at);
    }
    if (columns.isEmpty())
        for (int i = 0; i < m_fields.count(); ++i)
            columns.append(i);
    return columns;
}

QString PagedSqlModel::orderClause(bool reversed) const
{
    if (m_sortKeys.isEmpty())
        return m_baseOrder.isEmpty() ? QString() : QStringLiteral(" order by ") + m_baseOrder;
    QStringList terms;
    for (const OrderTerm &t : orderTerms())
        terms.append((t.pinyin ? QStringLiteral("pinyin_key(%1)") : QStringLiteral("%1 collate binary")).arg(quoted(t.column))
                     + (t.descending != reversed ? QStringLiteral(" desc") : QString()));
    return QStringLiteral(" order by ") + terms.join(QStringLiteral(", "));
}

QString PagedSqlModel::beforeCondition(const QVariantList &termValues, QVariantList *binds) const
{
    // Rows before these values: smaller in the first term, or equal in it and
    // smaller in the second, and so on, just as the order clause has them.
    // Ascending puts nulls first, then the values' order; descending the
    // other way round. Every part is true or false, never null, so the
    // condition can be negated. Empty when no row can come before (the
    // values are all nulls, ascending).
    QStringList before;
    QStringList equal;
    QVariantList equalBinds;
    const QList<OrderTerm> terms = orderTerms();
    for (int i = 0; i < terms.size() && i < termValues.size(); ++i) {
        const OrderTerm &t = terms.at(i);
        const QString c = quoted(t.column);
        const QVariant &v = termValues.at(i);
        const QString compared = t.pinyin ? QStringLiteral("pinyin_key(%1) %2 pinyin_key(?)")
                                          : QStringLiteral("%1 %2 ? collate binary");
        QString less;
        QVariantList lessBinds;
        if (!t.descending) {
            if (!v.isNull()) {
                less = QStringLiteral("(%1 is null or %2)").arg(c, compared.arg(c, QStringLiteral("<")));
                lessBinds << v;
            }
        } else if (v.isNull()) {
            less = QStringLiteral("%1 is not null").arg(c);
        } else {
            less = QStringLiteral("(%1 is not null and %2)").arg(c, compared.arg(c, QStringLiteral(">")));
            lessBinds << v;
        }
        if (!less.isEmpty()) {
            before.append(QLatin1Char('(') + QStringList(equal + QStringList{less}).join(QStringLiteral(" and "))
                          + QLatin1Char(')'));
            *binds << equalBinds << lessBinds;
        }
        if (v.isNull()) {
            equal.append(c + QStringLiteral(" is null"));
        } else {
            equal.append(c + QStringLiteral(" is ? collate binary"));
            equalBinds << v;
        }
    }
    return before.join(QStringLiteral(" or "));
}

std::optional<qint64> PagedSqlModel::countBefore(const QVariantList &termValues, QString *before,
                                                QVariantList *beforeBinds, QString *error) const
{
    *before = beforeCondition(termValues, beforeBinds);
    if (before->isEmpty())
        return 0;
    QSqlQuery q(m_db);
    if (!run(q, QStringLiteral("select count(*) from (") + m_base + QStringLiteral(") where ") + *before,
             QVariantList(m_binds) << *beforeBinds, error))
        return std::nullopt;
    if (!q.next()) {
        if (error)
            *error = describe(q.lastError());
        return std::nullopt;
    }
    return q.value(0).toLongLong();
}

bool PagedSqlModel::fetchPage(int page, Page *rows, QString *error) const
{
    if (!mayRead(error))
        return false;
    const qint64 offset = qint64(page) * m_pageRows;
    QString from = QStringLiteral("select * from (") + m_base + QLatin1Char(')');
    QVariantList binds = m_binds;
    qint64 skip = offset;
    if (!m_sortKeys.isEmpty() && page >= DeepPages) {
        // Far down a sorted result, skipping by OFFSET would sort every row
        // before the page, whole. Instead a narrow sort finds the order's
        // values of the page's first row, the rows before them are counted,
        // and the page is read from the rows from those values on. In the
        // second half the values are looked for from the end, so the narrow
        // sort keeps fewer rows.
        const BusyCursor busy;
        QStringList columns;
        for (const OrderTerm &t : orderTerms())
            columns.append(quoted(t.column));
        const bool fromEnd = !countPending() && offset > m_count / 2;
        QSqlQuery k(m_db);
        if (!run(k,
                 QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from (") + m_base
                     + QLatin1Char(')') + orderClause(fromEnd) + QStringLiteral(" limit 1 offset ?"),
                 QVariantList(m_binds) << (fromEnd ? m_count - 1 - offset : offset), error))
            return false;
        if (!k.next()) {
            if (k.lastError().isValid()) {
                if (error)
                    *error = describe(k.lastError());
                return false;
            }
            return true;  // past the last row
        }
        QVariantList keyValues;
        for (int i = 0; i < columns.size(); ++i)
            keyValues.append(k.value(i));
        k.finish();
        QString before;
        QVariantList beforeBinds;
        const std::optional<qint64> rowsBefore = countBefore(keyValues, &before, &beforeBinds, error);
        if (!rowsBefore)
            return false;
        // Always, unless the rows changed between the reads.
        if (!before.isEmpty() && *rowsBefore <= offset) {
            skip = offset - *rowsBefore;
            from += QStringLiteral(" where not (") + before + QLatin1Char(')');
            binds << beforeBinds;
        }
    }
    SqlStatement q(m_db, from + orderClause() + QStringLiteral(" limit ? offset ?"));
    binds << m_pageRows << skip;
    if (!start(q, binds, error))
        return false;
    const int columns = q.columnCount();
    rows->reserve(m_pageRows);
    while (q.next()) {
        if (m_fields.isEmpty())
            m_fields = q.fields();
        rows->append(rowOf(q, columns));
    }
    if (m_fields.isEmpty() && !q.lastError().isValid())
        m_fields = q.fields();  // no row: the names alone
    if (q.lastError().isValid()) {
        if (error)
            *error = describe(q.lastError());
        return false;
    }
    return true;
}

bool PagedSqlModel::fetchPageWaiting(int page, int waitMs, Page *rows, bool *busy, QString *error) const
{
    // The connection's own wait is for saves; a page shown in a grid waits
    // less, so the window does not freeze while another program writes.
    const LockWait::AtMost shorter(waitMs);
    sqlite3 *h = SqlFunctions::handleOf(m_db);
    const bool ok = fetchPage(page, rows, error);
    *busy = !ok && h && sqlAnswerOf(sqlite3_errcode(h)) == SqlAnswer::Locked;
    return ok;
}

void PagedSqlModel::keepPage(int page, const Page &rows) const
{
    if (m_pages.size() >= MaxPages && !m_pages.contains(page)) {
        // Drop the page used longest ago.
        auto oldest = m_used.cbegin();
        for (auto u = m_used.cbegin(); u != m_used.cend(); ++u)
            if (u.value() < oldest.value())
                oldest = u;
        m_pages.remove(oldest.key());
        m_used.remove(oldest.key());
    }
    m_pages.insert(page, rows);
    m_used[page] = ++m_clock;
}

const QVariantList *PagedSqlModel::rowValues(int row) const
{
    if (!hasRow(row))
        return nullptr;
    const int page = row / m_pageRows;
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        if (m_unreadPages.contains(page))
            return nullptr;
        Page rows;
        bool busy = false;
        // While pages wait for another program already, the next fails at once.
        if (!fetchPageWaiting(page, m_unreadPages.isEmpty() ? PageReadWaitMs : 0, &rows, &busy, &m_error)) {
            if (busy)
                markUnread(page, m_error);
            return nullptr;
        }
        keepPage(page, rows);
        it = m_pages.find(page);
    }
    m_used[page] = ++m_clock;
    const int inPage = row % m_pageRows;
    return inPage < it->size() ? &it->at(inPage) : nullptr;
}

void PagedSqlModel::markUnread(int page, const QString &why) const
{
    // Shown as unread, not as empty rows, and read again once the database
    // is free; the rows read before stay. Told once until all are read.
    auto *self = const_cast<PagedSqlModel *>(this);
    if (m_unreadPages.isEmpty())
        QMetaObject::invokeMethod(self, [self, why] { emit self->rowsUnreadable(why); }, Qt::QueuedConnection);
    m_unreadPages.insert(page);
    if (!m_retryTimer) {
        self->m_retryTimer = new QTimer(self);
        m_retryTimer->setInterval(500);
        connect(m_retryTimer, &QTimer::timeout, self, &PagedSqlModel::readUnreadPages);
    }
    m_retryTimer->start();
}

bool PagedSqlModel::isRowUnread(int row) const { return row >= 0 && m_unreadPages.contains(row / m_pageRows); }

void PagedSqlModel::readUnreadPages()
{
    if (m_firstPageUnread) {
        readFirstPageAgain();
        return;
    }
    const QList<int> pages = m_unreadPages.values();
    for (int page : pages) {
        Page rows;
        bool busy = false;
        QString why;
        if (!fetchPageWaiting(page, 0, &rows, &busy, &why) && busy)
            return;  // still held: the timer tries again
        // Read (or failed for another reason, shown as any failed read).
        m_unreadPages.remove(page);
        if (!rows.isEmpty())
            keepPage(page, rows);
        const int first = page * m_pageRows;
        emit rowsRead(first, qMin(first + m_pageRows, m_count) - 1);
    }
    if (m_unreadPages.isEmpty())
        m_retryTimer->stop();
}

void PagedSqlModel::readFirstPageAgain()
{
    Page first;
    bool busy = false;
    QString why;
    const bool read = fetchPageWaiting(0, 0, &first, &busy, &why);
    if (!read && busy)
        return;  // still held: the timer tries again
    m_retryTimer->stop();
    if (!read) {
        // As a failed opening: the list ends empty and says why.
        clearRows();
        m_error = why;
        emit countFailed(why);
        return;
    }
    beginResetModel();
    m_firstPageUnread = false;
    m_unreadPages.clear();
    const bool ok = takeFirstPage(first, &why);
    if (ok)
        m_error.clear();
    endResetModel();
    if (!ok) {
        clearRows();
        m_error = why;
        emit countFailed(why);
        return;
    }
    emit countReady();
}

int PagedSqlModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_fields.count(); }

QVariant PagedSqlModel::value(int row, int column) const
{
    const QVariantList *values = rowValues(row);
    return values ? values->value(column) : QVariant();
}

QVariant PagedSqlModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return value(index.row(), index.column());
}

QVariant PagedSqlModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::EditRole) && section >= 0
        && section < m_fields.count())
        return m_fields.fieldName(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QSqlRecord PagedSqlModel::record(int row) const
{
    const QVariantList *values = rowValues(row);
    if (!values)
        return QSqlRecord();
    QSqlRecord r = m_fields;
    for (int i = 0; i < r.count() && i < values->size(); ++i)
        r.setValue(i, values->at(i));
    return r;
}

QStringList PagedSqlModel::totalTerms(const QStringList &columns) const
{
    QStringList terms;
    for (const QString &c : columns)
        if (m_fields.indexOf(c) >= 0)
            terms.append(QStringLiteral("exact_total(") + quoted(m_fields.fieldName(m_fields.indexOf(c))) + QLatin1Char(')'));
    return terms;
}

QVariantList PagedSqlModel::totalsOf(const QVariantList &sums, const QStringList &columns) const
{
    // The sums belong to the known columns in turn; an unknown column, or one
    // without a sum (none could be read), is null.
    QVariantList out;
    int at = 0;
    for (const QString &c : columns)
        out.append(m_fields.indexOf(c) < 0 || at >= sums.size() ? QVariant() : sums.at(at++));
    return out;
}


bool PagedSqlModel::scan(int first, const RowVisitor &visit, QString *error) const
{
    first = qMax(0, first);
    if (!isOpen() || !hasRow(first))
        return true;
    SqlStatement q(m_db, QStringLiteral("select * from (") + m_base + QLatin1Char(')') + orderClause()
                             + QStringLiteral(" limit -1 offset ?"));
    QVariantList binds = m_binds;
    binds << qint64(first);
    if (!start(q, binds, error))
        return false;
    const int columns = m_fields.count();
    int row = first;
    while (q.next())
        if (!visit(row++, rowOf(q, columns)))
            return true;
    if (q.lastError().isValid()) {
        if (error)
            *error = describe(q.lastError());
        return false;
    }
    return true;
}

void PagedSqlModel::releaseRows()
{
    m_pages.clear();
    m_unreadPages.clear();
    m_pages.squeeze();
    m_used.clear();
    m_used.squeeze();
    // Hand the freed pages back to the system rather than keep them in the
    // allocator's free lists.
    malloc_trim(0);
}

void PagedSqlModel::attachView() { ++m_views; }

void PagedSqlModel::detachView()
{
    if (m_views > 0 && --m_views == 0)
        releaseRows();
}
