#pragma once
// A read-only model over one SELECT that never holds the result whole: the
// row count comes from SQL, rows are fetched a page at a time as views ask
// for them (only a bounded number of pages is kept), and sorting, column
// totals and a pass over every row run in SQL. A small result is read whole
// when the statement is opened.
#include <QAbstractTableModel>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <functional>

class PagedSqlModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct SortKey
    {
        QString column;  // a column of the result
        Qt::SortOrder order = Qt::AscendingOrder;
    };

    // Rows per page, and how many pages are kept at most.
    static constexpr int PageRows = 256;
    static constexpr int MaxPages = 40;

    explicit PagedSqlModel(QSqlDatabase db, QObject *parent = nullptr);

    // How a database error becomes the text the model reports (the program
    // installs its Chinese wording; by default the database's own text).
    using ErrorText = QString (*)(const QSqlError &);
    static void setErrorText(ErrorText describe);

    // Runs a SELECT (it may end in ORDER BY) with bound values, counts its
    // rows and reads the first page. False with the database's error text;
    // the model is then empty.
    bool openSql(const QString &sql, const QVariantList &binds, QString *error = nullptr);
    // Empties the model (no statement).
    void clearRows();
    bool isOpen() const { return !m_base.isEmpty(); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The field names of the result (values empty).
    QSqlRecord record() const { return m_fields; }
    // One row with its field names; an empty record when out of range.
    QSqlRecord record(int row) const;
    QVariant value(int row, int column) const;

    // Orders the rows in SQL by the given columns, texts in pinyin order
    // (the connection needs PinyinOrder::installCollation); an
    // empty list gives the statement's own order back. False with the
    // error text (the order is then unchanged).
    bool sortBy(const QList<SortKey> &keys, QString *error = nullptr);
    const QList<SortKey> &sortKeys() const { return m_sortKeys; }

    // Where a row with these values (every column, as record(row) gives
    // them) now stands in the shown order; -1 when none has them.
    int findRow(const QVariantList &values) const;

    // The sum of each column over every row (numbers in text count, other
    // text counts as 0); null values when a column is unknown.
    QVariantList totals(const QStringList &columns) const;

    // Calls visit for the rows from `first` on in the shown order, one after
    // another, keeping none of them; stops when visit returns false. False
    // with the error text when the statement fails.
    using RowVisitor = std::function<bool(int row, const QVariantList &values)>;
    bool scan(int first, const RowVisitor &visit, QString *error = nullptr) const;

    // Frees the fetched rows; views fetch what they show again. Called when
    // the last grid showing the model goes away.
    void releaseRows();
    void attachView();
    void detachView();

    // The statement split into its SELECT and its trailing ORDER BY terms
    // (empty when none); exposed for tests.
    static QPair<QString, QString> splitOrderBy(const QString &sql);

protected:
    QString lastErrorText() const { return m_error; }

private:
    using Page = QList<QVariantList>;
    QString orderClause() const;
    bool fetchPage(int page, Page *rows, QString *error) const;
    const QVariantList *rowValues(int row) const;
    QStringList totalTerms(const QStringList &columns) const;
    QVariantList totalsOf(const QSqlQuery &q, int first, const QStringList &columns) const;

    QSqlDatabase m_db;
    QString m_base;        // the statement without its ORDER BY
    QString m_baseOrder;   // its own ORDER BY terms
    QVariantList m_binds;
    mutable QSqlRecord m_fields;
    int m_count = 0;
    QList<SortKey> m_sortKeys;
    int m_views = 0;
    mutable QString m_error;
    mutable QHash<int, Page> m_pages;
    mutable QHash<int, quint64> m_used;  // page -> last use, to drop the oldest
    mutable quint64 m_clock = 0;
    // The column sums last asked for, over the rows of this opening when
    // m_haveTotals.
    mutable QStringList m_totalColumns;
    mutable QVariantList m_totals;
    mutable bool m_haveTotals = false;
};
