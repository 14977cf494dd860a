#pragma once
// A read-only model over one SELECT that never holds the result whole: the
// row count comes from SQL, rows are fetched a page at a time as views ask
// for them (only a bounded number of pages is kept), and sorting, column
// totals and a pass over every row run in SQL. A small result is read whole
// when the statement is opened. A result bigger than one page shows its first
// page at once: its row count and footer sums are worked out on a thread of
// their own (with a read-only connection to the same file) and come in later
// (countReady); whoever needs the exact figures at once has them worked out
// on the model's own connection, never waiting for that thread.
#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class LockWait;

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
    // From this many pages on, a page of a sorted result is read by its sort
    // keys rather than by skipping rows.
    static constexpr int DeepPages = 4;

    explicit PagedSqlModel(QSqlDatabase db, QObject *parent = nullptr);
    ~PagedSqlModel() override;

    // Fewer rows per page, for tests that need page edges among few rows;
    // set before the first opening.
    void setPageRows(int rows) { m_pageRows = qMax(2, rows); }
    int pageRows() const { return m_pageRows; }

    // How a database error becomes the text the model reports (the program
    // installs its Chinese wording; by default the database's own text).
    using ErrorText = QString (*)(const QSqlError &);
    static void setErrorText(ErrorText describe);
    // How a count (with sums) or a title sort opens the read-only connection
    // named name on file that it reads on a thread of its own; wait (which
    // outlives the connection) is to become the handle's busy handler. The
    // program installs its own, with its waits; by default the connection
    // waits for no lock.
    enum class Aside { Count, Sort };
    using OpenAside = QSqlDatabase (*)(const QString &name, const QString &file, Aside use, LockWait &wait);
    static void setOpenAside(OpenAside open);

    // Runs a SELECT (it may end in ORDER BY) with bound values, counts its
    // rows and reads the first page. False with the database's error text;
    // the model is then empty. While another program holds the file for
    // longer than a page read waits (PageReadWaitMs), the model opens with
    // its columns and no row, says so once (rowsUnreadable) and reads its
    // first page once the file is free (a model reset, then countReady).
    bool openSql(const QString &sql, const QVariantList &binds, QString *error = nullptr);
    // Empties the model (no statement).
    void clearRows();
    bool isOpen() const { return !m_base.isEmpty(); }

    // The exact number of rows: a count still being worked out on another
    // thread is dropped and made here (completeCount).
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The rows known so far, never counting: the first page while the count
    // of a big result is still being worked out.
    int knownRowCount() const { return m_count; }
    bool countPending() const { return m_countJob != nullptr || m_countPaused || m_firstPageUnread; }
    // Whether the result has this row; counts (completeCount) only when the
    // row lies past the rows known so far.
    bool hasRow(int row) const;
    // Makes the count (and the sums asked for with it) known now, on the
    // model's own connection: a thread that may get no turn for a while on
    // a busy till is never waited for. Nothing while the first page is
    // still unread.
    void completeCount() const;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The field names of the result (values empty).
    QSqlRecord record() const { return m_fields; }
    // One row with its field names; an empty record when out of range.
    QSqlRecord record(int row) const;
    QVariant value(int row, int column) const;
    // Whether this row could not be read because another program holds the
    // database (it is read again once the database is free: rowsRead).
    bool isRowUnread(int row) const;
    // How long a page read waits for another program's write at most (on a
    // connection whose wait is a LockWait, as the program's are).
    static constexpr int PageReadWaitMs = 1000;

    // Orders the rows in SQL by the given columns, texts in pinyin order
    // (the connection needs SqlFunctions::install); an
    // empty list gives the statement's own order back. False with the
    // error text (the order is then unchanged).
    bool sortBy(const QList<SortKey> &keys, QString *error = nullptr);
    // The same, finding again the row that had these values (every column,
    // as record(row) gave them) by its row key, however its other columns
    // changed meanwhile: *row is its place in the new order, -1 when no row
    // has that key any more (or no values were given). A sort reads the rows
    // the file holds now, in one ordered pass over all of them: the pass
    // counts them and sums the columns last asked for (rows added, changed
    // or deleted by another program meanwhile show in the count and the
    // footers), and keeps the first page and every row within half a page of
    // the kept one, so that a view showing that row reads nothing more. A big
    // result is sorted on a thread of its own while the window goes on
    // painting the old order (input waits); false without an error text when
    // the statement was opened again meanwhile, the model went, or another
    // sort of it is running.
    bool sortBy(const QList<SortKey> &keys, const QVariantList &keep, int *row, QString *error = nullptr);
    const QList<SortKey> &sortKeys() const { return m_sortKeys; }

    // The columns that tell one row of the result from every other (a table's
    // key, or rowid), kept from one opening to the next. A title sort orders
    // rows equal in the title's column by them, so that every row has one
    // place, and finds the row to keep by them; without them (or when the
    // result lacks one) by every column.
    void setRowKey(const QStringList &columns) { m_rowKey = columns; }

    // The sum of each column over every row (numbers in text count, other
    // text counts as 0); null values when a column is unknown.
    // Worked out at once, here, unless known.
    QVariantList totals(const QStringList &columns) const;
    // The same without waiting: false while the sums of a big result are still
    // being worked out (they are asked for if need be; countReady follows).
    bool totalsIfKnown(const QStringList &columns, QVariantList *sums) const;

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

    // Held by a write on a database file: stops the counts and sums that
    // models over that file work out on connections of their own, waits until
    // each has let go of the file, and starts them again ResumeAfterWriteMs
    // after the last pause on that file goes (pauses may overlap in any
    // order), once the write's answer has been drawn; a count asked for
    // meanwhile waits for that too. A reader's lock would make the write's
    // commit wait for the whole count. While it is held, whoever needs a
    // count at once gets it worked out on the model's own connection.
    class CountPause
    {
    public:
        explicit CountPause(const QString &file);
        ~CountPause();
        CountPause(const CountPause &) = delete;
        CountPause &operator=(const CountPause &) = delete;

    private:
        QString m_file;
    };
    // How long after a write the counts it paused start again.
    static constexpr int ResumeAfterWriteMs = 250;
    // Whether a count or sum of a model over file may be reading it on a
    // connection of its own now (or is about to); exposed for tests.
    static bool readingAside(const QString &file);
    // How many counts and sums are running on their threads now, of every
    // model; exposed for tests.
    static int countsRunning();

    // The statement split into its SELECT and its trailing ORDER BY terms
    // (empty when none); exposed for tests.
    static QPair<QString, QString> splitOrderBy(const QString &sql);

protected:
    // Asked before each read of rows (the first page of a statement, every
    // page after it): false, with the reason, stops the read as a failed
    // one. A subclass checks here, for one, that its file is still the one
    // it opened.
    virtual bool mayRead(QString *error) const
    {
        Q_UNUSED(error);
        return true;
    }

signals:
    // The exact row count, or sums asked for, have come in.
    void countReady();
    // Counting the rows failed after the first page was shown: the model is
    // now empty, as after a failed opening.
    void countFailed(const QString &error);
    // A page could not be read because another program holds the database
    // (once until the pages left unread are read).
    void rowsUnreadable(const QString &error);
    // Rows that could not be read before have now been read.
    void rowsRead(int first, int last);

protected:
    QString lastErrorText() const { return m_error; }

private:
    struct Job;
    using JobPtr = std::shared_ptr<Job>;
    using Page = QList<QVariantList>;
    bool canCountAside() const;
    JobPtr startJob(bool count, const QStringList &columns) const;
    // Every job not yet handed back, of every model (window thread only).
    static QList<JobPtr> &unfinishedJobs();
    // Every model, for the pauses of writes (window thread only).
    static QList<PagedSqlModel *> &liveModels();
    static void resumeCounts(const QString &file);
    void stopOwnJobs();
    // Starts the count (with these sums) or the sums alone on a thread of
    // their own, or notes them for later while a write pauses the file.
    void countAside(bool count, const QStringList &columns) const;
    bool pausedForWrite() const;
    static void runJob(Job &job);
    void finish(JobPtr job);
    void cancelJobs();
    // Stops this model's jobs on other threads for a write, noting what they
    // were to work out (CountPause waits until every job on the file has let
    // go of it), and starts them again.
    void pauseJobs();
    void resumeJobs();
    bool countNow(QString *error);
    // Counts on this connection; on failure the model ends empty (countFailed).
    void countHere();
    QString countSql(bool count, const QStringList &columns) const;
    // One term of a sorted result's order: the title sort's columns in pinyin
    // order, then the row key's columns by their stored values.
    struct OrderTerm
    {
        QString column;
        bool descending = false;
        bool pinyin = true;
    };
    QList<OrderTerm> orderTerms() const;
    // The columns that tell rows apart: the row key, or every column.
    QList<int> keyColumns() const;
    // The columns whose sums were asked for last (a count or sums being
    // worked out, or those known).
    QStringList wantedTotalColumns() const;
    struct SortPass;
    static void runSortPass(SortPass &pass, const QSqlDatabase &db);
    QString orderClause(bool reversed = false) const;
    QString beforeCondition(const QVariantList &termValues, QVariantList *binds) const;
    // How many rows come before these values of the order's terms; the
    // condition and its bound values (without the statement's own) are
    // handed back, empty when no row can come before. Nothing when the count
    // fails.
    std::optional<qint64> countBefore(const QVariantList &termValues, QString *before, QVariantList *beforeBinds,
                                      QString *error) const;
    bool fetchPage(int page, Page *rows, QString *error) const;
    const QVariantList *rowValues(int row) const;
    // Reads a page on this connection, waiting at most waitMs for another
    // program's lock; busy tells whether that lock was the reason of a failure.
    bool fetchPageWaiting(int page, int waitMs, Page *rows, bool *busy, QString *error) const;
    void keepPage(int page, const Page &rows) const;
    // Notes a page another program's lock kept from being read, to be read
    // again by a timer; the first such page is told (rowsUnreadable).
    void markUnread(int page, const QString &why) const;
    void readUnreadPages();
    // The first page of an opening, its count asked for; false with the
    // error text when a count made here fails.
    bool takeFirstPage(const Page &first, QString *error);
    // An opening whose first page another program's lock kept from being
    // read; false when not even the columns could be known.
    bool openUnread();
    void readFirstPageAgain();
    QStringList totalTerms(const QStringList &columns) const;
    QVariantList totalsOf(const QVariantList &sums, const QStringList &columns) const;

    QSqlDatabase m_db;
    int m_pageRows = PageRows;
    QString m_base;        // the statement without its ORDER BY
    QString m_baseOrder;   // its own ORDER BY terms
    QVariantList m_binds;
    mutable QSqlRecord m_fields;
    int m_count = 0;
    QList<SortKey> m_sortKeys;
    bool m_sorting = false;  // a sort runs beside the window
    QStringList m_rowKey;
    int m_views = 0;
    mutable QString m_error;
    mutable QHash<int, Page> m_pages;
    mutable QHash<int, quint64> m_used;  // page -> last use, to drop the oldest
    // Pages another program's lock kept from being read, and the timer that
    // tries them again.
    mutable QSet<int> m_unreadPages;
    class QTimer *m_retryTimer = nullptr;
    mutable quint64 m_clock = 0;
    // The column sums last asked for, over the rows of this opening when
    // m_haveTotals.
    mutable QStringList m_totalColumns;
    mutable QVariantList m_totals;
    mutable bool m_haveTotals = false;
    // Work on other threads: the pending count (with sums) and pending sums
    // alone, of this opening (m_generation); every job not yet finished.
    quint64 m_generation = 0;
    mutable JobPtr m_countJob;
    mutable JobPtr m_totalsJob;
    // The opening's first page is still to be read (another program held
    // the file).
    bool m_firstPageUnread = false;
    // Jobs stopped for a write, with the sums they were to work out.
    mutable bool m_countPaused = false;
    mutable bool m_totalsPaused = false;
    mutable QStringList m_pausedCountColumns;
    mutable QStringList m_pausedTotalsColumns;
};
