#include "platform/pagedsqlmodel.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <malloc.h>

namespace {

QString plainErrorText(const QSqlError &e)
{
    return e.text();
}

PagedSqlModel::ErrorText describeError = plainErrorText;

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

QVariantList rowOf(const QSqlQuery &q, int columns)
{
    QVariantList values;
    values.reserve(columns);
    for (int c = 0; c < columns; ++c)
        values.append(q.value(c));
    return values;
}

bool isWordAt(QStringView s, int i, QLatin1StringView word)
{
    const int n = int(word.size());
    return s.mid(i).startsWith(word, Qt::CaseInsensitive) && (i + n >= s.size() || s.at(i + n).isSpace());
}

}  // namespace

PagedSqlModel::PagedSqlModel(QSqlDatabase db, QObject *parent)
    : QAbstractTableModel(parent), m_db(db)
{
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

bool PagedSqlModel::openSql(const QString &sql, const QVariantList &binds, QString *error)
{
    beginResetModel();
    m_pages.clear();
    m_used.clear();
    m_sortKeys.clear();
    m_haveTotals = false;
    m_count = 0;
    m_fields = QSqlRecord();
    const auto [base, order] = splitOrderBy(sql);
    m_base = base;
    m_baseOrder = order;
    m_binds = binds;
    Page first;
    QString why;
    bool ok = fetchPage(0, &first, &why);
    if (ok) {
        if (first.size() < PageRows) {
            m_count = int(first.size());
        } else {
            // The sums the grid asked for last go with the count: one pass
            // over the rows instead of two.
            const QStringList terms = totalTerms(m_totalColumns);
            QSqlQuery q(m_db);
            ok = run(q, QStringLiteral("select count(*)") + (terms.isEmpty() ? QString() : QLatin1Char(',') + terms.join(QLatin1Char(',')))
                         + QStringLiteral(" from (") + m_base + QLatin1Char(')'),
                     m_binds, &why);
            if (ok && q.next()) {
                m_count = q.value(0).toInt();
                m_totals = totalsOf(q, 1, m_totalColumns);
                m_haveTotals = true;
            } else if (ok) {
                ok = false;
                why = describeError(q.lastError());
            }
        }
    }
    if (!ok)
        m_haveTotals = false;
    if (ok) {
        m_pages.insert(0, first);
        m_used.insert(0, ++m_clock);
        m_error.clear();
    } else {
        m_base.clear();
        m_baseOrder.clear();
        m_binds.clear();
        m_fields = QSqlRecord();
        m_count = 0;
        m_error = why;
        if (error)
            *error = why;
    }
    endResetModel();
    return ok;
}

void PagedSqlModel::clearRows()
{
    beginResetModel();
    m_base.clear();
    m_baseOrder.clear();
    m_binds.clear();
    m_fields = QSqlRecord();
    m_count = 0;
    m_sortKeys.clear();
    m_haveTotals = false;
    m_pages.clear();
    m_used.clear();
    endResetModel();
}

QString PagedSqlModel::orderClause() const
{
    if (m_sortKeys.isEmpty())
        return m_baseOrder.isEmpty() ? QString() : QStringLiteral(" order by ") + m_baseOrder;
    QStringList terms;
    for (const SortKey &k : m_sortKeys)
        terms.append(QStringLiteral("pinyin_key(%1)").arg(quoted(k.column))
                     + (k.order == Qt::DescendingOrder ? QStringLiteral(" desc") : QString()));
    return QStringLiteral(" order by ") + terms.join(QStringLiteral(", "));
}

bool PagedSqlModel::fetchPage(int page, Page *rows, QString *error) const
{
    QSqlQuery q(m_db);
    QVariantList binds = m_binds;
    binds << PageRows << qint64(page) * PageRows;
    if (!run(q,
             QStringLiteral("select * from (") + m_base + QLatin1Char(')') + orderClause()
                 + QStringLiteral(" limit ? offset ?"),
             binds, error))
        return false;
    if (m_fields.isEmpty()) {
        QSqlRecord fields = q.record();
        for (int i = 0; i < fields.count(); ++i)
            fields.setValue(i, QVariant());
        m_fields = fields;
    }
    const int columns = m_fields.count();
    rows->reserve(PageRows);
    while (q.next())
        rows->append(rowOf(q, columns));
    if (q.lastError().isValid()) {
        if (error)
            *error = describeError(q.lastError());
        return false;
    }
    return true;
}

const QVariantList *PagedSqlModel::rowValues(int row) const
{
    if (row < 0 || row >= m_count)
        return nullptr;
    const int page = row / PageRows;
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        Page rows;
        if (!fetchPage(page, &rows, &m_error))
            return nullptr;
        if (m_pages.size() >= MaxPages) {
            // Drop the page used longest ago.
            auto oldest = m_used.cbegin();
            for (auto u = m_used.cbegin(); u != m_used.cend(); ++u)
                if (u.value() < oldest.value())
                    oldest = u;
            m_pages.remove(oldest.key());
            m_used.remove(oldest.key());
        }
        it = m_pages.insert(page, rows);
    }
    m_used[page] = ++m_clock;
    const int inPage = row % PageRows;
    return inPage < it->size() ? &it->at(inPage) : nullptr;
}

int PagedSqlModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_count; }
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

bool PagedSqlModel::sortBy(const QList<SortKey> &keys, QString *error)
{
    for (const SortKey &k : keys)
        if (m_fields.indexOf(k.column) < 0) {
            if (error)
                *error = QStringLiteral("没有这一列：") + k.column;
            return false;
        }
    const QList<SortKey> before = m_sortKeys;
    m_sortKeys = keys;
    Page first;
    QString why;
    if (m_count > 0 && !fetchPage(0, &first, &why)) {
        m_sortKeys = before;
        if (error)
            *error = why;
        return false;
    }
    beginResetModel();
    m_pages.clear();
    m_used.clear();
    if (m_count > 0) {
        m_pages.insert(0, first);
        m_used.insert(0, ++m_clock);
    }
    endResetModel();
    return true;
}

int PagedSqlModel::findRow(const QVariantList &values) const
{
    if (!isOpen() || values.size() != m_fields.count())
        return -1;
    // The rows that come before it by the sort keys are counted in SQL;
    // among those equal to it in every key the row itself is looked for.
    int first = 0;
    QStringList before;
    QVariantList binds = m_binds;
    QStringList equal;
    QVariantList equalBinds;
    for (const SortKey &k : m_sortKeys) {
        const QString c = quoted(k.column);
        const QVariant v = values.value(m_fields.indexOf(k.column));
        // Ascending: nulls first, then by the collation; descending the
        // other way round.
        QString less;
        QVariantList lessBinds;
        if (k.order == Qt::AscendingOrder) {
            if (!v.isNull()) {
                less = QStringLiteral("(%1 is null or pinyin_key(%1) < pinyin_key(?))").arg(c);
                lessBinds << v;
            }
        } else if (v.isNull()) {
            less = QStringLiteral("%1 is not null").arg(c);
        } else {
            less = QStringLiteral("pinyin_key(%1) > pinyin_key(?)").arg(c);
            lessBinds << v;
        }
        if (!less.isEmpty()) {
            before.append(QLatin1Char('(') + QStringList(equal + QStringList{less}).join(QStringLiteral(" and "))
                          + QLatin1Char(')'));
            binds << equalBinds << lessBinds;
        }
        if (v.isNull()) {
            equal.append(c + QStringLiteral(" is null"));
        } else {
            equal.append(c + QStringLiteral(" = ? collate binary"));
            equalBinds << v;
        }
    }
    if (!before.isEmpty()) {
        QSqlQuery q(m_db);
        if (!run(q,
                 QStringLiteral("select count(*) from (") + m_base + QStringLiteral(") where ")
                     + before.join(QStringLiteral(" or ")),
                 binds, nullptr)
            || !q.next())
            return -1;
        first = q.value(0).toInt();
    }
    int found = -1;
    scan(first, [&](int row, const QVariantList &other) {
        if (other == values) {
            found = row;
            return false;
        }
        return row - first < 10000;  // rows equal in every key are few
    });
    return found;
}

QStringList PagedSqlModel::totalTerms(const QStringList &columns) const
{
    QStringList terms;
    for (const QString &c : columns)
        if (m_fields.indexOf(c) >= 0)
            terms.append(QStringLiteral("total(") + quoted(m_fields.fieldName(m_fields.indexOf(c))) + QLatin1Char(')'));
    return terms;
}

QVariantList PagedSqlModel::totalsOf(const QSqlQuery &q, int first, const QStringList &columns) const
{
    QVariantList out;
    int at = first;
    for (const QString &c : columns) {
        if (m_fields.indexOf(c) < 0) {
            out.append(QVariant());
            continue;
        }
        out.append(q.isValid() ? QVariant(q.value(at).toDouble()) : QVariant());
        ++at;
    }
    return out;
}

QVariantList PagedSqlModel::totals(const QStringList &columns) const
{
    if (m_haveTotals && columns == m_totalColumns)
        return m_totals;
    const QStringList terms = totalTerms(columns);
    QSqlQuery q(m_db);
    const bool ok = isOpen() && !terms.isEmpty()
        && run(q, QStringLiteral("select ") + terms.join(QLatin1Char(',')) + QStringLiteral(" from (") + m_base + QLatin1Char(')'),
               m_binds, nullptr)
        && q.next();
    if (!ok)
        return totalsOf(QSqlQuery(), 0, columns);
    // Kept for this result, and asked for along with the count at the next
    // opening.
    m_totalColumns = columns;
    m_totals = totalsOf(q, 0, columns);
    m_haveTotals = true;
    return m_totals;
}

bool PagedSqlModel::scan(int first, const RowVisitor &visit, QString *error) const
{
    first = qMax(0, first);
    if (!isOpen() || first >= m_count)
        return true;
    QSqlQuery q(m_db);
    QVariantList binds = m_binds;
    binds << qint64(first);
    if (!run(q,
             QStringLiteral("select * from (") + m_base + QLatin1Char(')') + orderClause()
                 + QStringLiteral(" limit -1 offset ?"),
             binds, error))
        return false;
    const int columns = m_fields.count();
    int row = first;
    while (q.next())
        if (!visit(row++, rowOf(q, columns)))
            return true;
    if (q.lastError().isValid()) {
        if (error)
            *error = describeError(q.lastError());
        return false;
    }
    return true;
}

void PagedSqlModel::releaseRows()
{
    m_pages.clear();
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
