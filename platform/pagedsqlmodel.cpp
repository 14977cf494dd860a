#include "platform/pagedsqlmodel.h"

#include "platform/sqlstatement.h"

#include "platform/busycursor.h"
#include "platform/exactsum.h"
#include "platform/lockwait.h"
#include "platform/sqlanswer.h"
#include "platform/sqlfunctions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <condition_variable>
#include <deque>
#include <malloc.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

// A count or a footer's total nobody waits for with a busy cursor: it may
// take a core for seconds on a big shop, and on a loaded till that core is
// the one the window thread, the X server and the window manager need to
// show the success box of a save made meanwhile. Its threads run at a lower
// scheduling priority (a larger nice value, Linux's per thread), in a pool
// of their own, since a thread's priority cannot be raised back without
// privileges and the global pool also runs the sorts a user waits for.
constexpr int BackgroundNice = 19;

QThreadPool *countPool()
{
    static QThreadPool pool;
    return &pool;
}

void lowerThisThread()
{
    thread_local bool lowered = false;
    if (!lowered)
        setpriority(PRIO_PROCESS, 0, BackgroundNice);
    lowered = true;
}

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

// Prepares and starts sql on SQLite directly (rows of a page or of a scan:
// Qt's driver would cache each row and describe the columns anew).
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

// The column sums a count or totals statement read, from column `first` on.
QVariantList sumsOf(const QSqlQuery &q, int first)
{
    QVariantList sums;
    for (int at = first; at < q.record().count(); ++at)
        sums.append(q.value(at).toDouble());
    return sums;
}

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

// Set on the window thread, read on the pool's.
std::atomic<PagedSqlModel::OpenAside> openAside{openReadOnly};

bool isWordAt(QStringView s, int i, QLatin1StringView word)
{
    const int n = int(word.size());
    return s.mid(i).startsWith(word, Qt::CaseInsensitive) && (i + n >= s.size() || s.at(i + n).isSpace());
}

}  // namespace

// One count (with sums) or one set of sums, worked out on a thread of the
// pool. The model hands it over and takes the figures back on its own thread.
struct PagedSqlModel::Job
{
    quint64 generation = 0;
    bool count = false;
    QStringList columns;  // the sums asked for
    QString sql;
    QVariantList binds;
    QString file;
    std::atomic_bool cancel{false};
    // The wait for another program's lock, which gives up as soon as the
    // job is asked to stop: a write pausing the job would otherwise wait
    // for the whole wait before its own began.
    LockWait wait{0, &cancel};
    std::mutex lock;
    // Signalled when the job is asked to stop and as it gets on.
    std::condition_variable doneChanged;
    // Under lock: it has begun reading the file (its connection opened
    // first; opening takes no lock on the file, but its time is not short).
    bool reading = false;
    bool done = false;  // under lock; the job touches nothing of the model after it
    bool readEnded = false;  // under lock: it holds no lock on the file any more
    // Under lock: the job's connection while its read runs, to interrupt.
    sqlite3 *handle = nullptr;
    // The outcome, written before done.
    bool ok = false;
    qint64 rows = 0;
    QVariantList sums;
    QSqlError error;

    // Asks the job to stop: a running statement ends within a few thousand
    // steps (or at the interrupt, where one step runs long: a sort, a count
    // of a whole table), a wait for another program's lock at once.
    void stop()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            cancel = true;
            if (handle)
                sqlite3_interrupt(handle);
        }
        wait.wake();
        doneChanged.notify_all();
    }
    // Under lock: the job holds no lock on the file and takes none any more.
    bool letGo() const { return done || readEnded || (cancel && !reading); }
};

namespace {
// Every model, for the pauses of writes (window thread only). Never freed:
// a model may go after the program's statics.
QList<PagedSqlModel *> &liveModels()
{
    static auto *models = new QList<PagedSqlModel *>;
    return *models;
}
}  // namespace

PagedSqlModel::PagedSqlModel(QSqlDatabase db, QObject *parent)
    : QAbstractTableModel(parent), m_db(db)
{
    liveModels().append(this);
}

PagedSqlModel::~PagedSqlModel()
{
    liveModels().removeOne(this);
    // No job may outlive the model it reports to.
    for (const JobPtr &job : std::as_const(m_jobs))
        job->stop();
    for (const JobPtr &job : std::as_const(m_jobs)) {
        std::unique_lock<std::mutex> hold(job->lock);
        job->doneChanged.wait(hold, [&] { return job->done; });
    }
}

bool PagedSqlModel::canCountAside() const
{
    // A second connection sees only what is committed in a file: not an
    // in-memory database, nor rows of a transaction still open here.
    const QString file = m_db.databaseName();
    if (file.isEmpty() || file == QLatin1String(":memory:") || file.contains(QLatin1String("mode=memory"))
        || !QFileInfo(file).isFile())
        return false;
    sqlite3 *h = SqlFunctions::handleOf(m_db);
    return h && sqlite3_get_autocommit(h) != 0;
}

QString PagedSqlModel::countSql(bool count, const QStringList &columns) const
{
    QStringList terms = totalTerms(columns);
    if (count)
        terms.prepend(QStringLiteral("count(*)"));
    return QStringLiteral("select ") + terms.join(QLatin1Char(',')) + QStringLiteral(" from (") + m_base + QLatin1Char(')');
}

PagedSqlModel::JobPtr PagedSqlModel::startJob(bool count, const QStringList &columns) const
{
    auto job = std::make_shared<Job>();
    job->generation = m_generation;
    job->count = count;
    job->columns = columns;
    job->sql = countSql(count, columns);
    job->binds = m_binds;
    job->file = m_db.databaseName();
    m_jobs.append(job);
    auto *self = const_cast<PagedSqlModel *>(this);
    countPool()->start([self, job] {
        lowerThisThread();
        if (!job->cancel)
            runJob(*job);
        // Handed back through the model's event queue; the model waits for
        // done before it goes, so it is still there to post to.
        QMetaObject::invokeMethod(self, [self, job] { self->finish(job); }, Qt::QueuedConnection);
        std::lock_guard<std::mutex> hold(job->lock);
        job->done = true;
        job->doneChanged.notify_all();
    });
    return job;
}

void PagedSqlModel::runJob(Job &job)
{
    static std::atomic_int serial{0};
    const QString name = QStringLiteral("paged-count-%1").arg(++serial);
    {
        // A job no longer wanted stops within a few thousand steps, or at
        // once while it waits for another program's lock.
        QSqlDatabase db = openAside.load()(name, job.file, Aside::Count, job.wait);
        if (!db.isOpen()) {
            job.error = db.lastError();
        } else {
            sqlite3 *h = SqlFunctions::handleOf(db);
            {
                // A write that stopped the job meanwhile did not wait for
                // the opening: the job must not read now.
                std::lock_guard<std::mutex> hold(job.lock);
                job.reading = !job.cancel;
                job.handle = h;
            }
            QSqlQuery q(db);
            q.setForwardOnly(true);
            bool ok = job.reading && q.prepare(job.sql);
            if (ok) {
                for (const QVariant &b : std::as_const(job.binds))
                    q.addBindValue(b);
                ok = q.exec() && q.next();
            }
            if (ok) {
                if (job.count)
                    job.rows = q.value(0).toLongLong();
                job.sums = sumsOf(q, job.count ? 1 : 0);
                job.ok = true;
            } else {
                job.error = q.lastError();
            }
            // The read is over once its statement is reset: a write paused
            // for it goes on now, not after the connection is closed.
            q.finish();
            {
                std::lock_guard<std::mutex> hold(job.lock);
                job.readEnded = true;
                job.handle = nullptr;
            }
            job.doneChanged.notify_all();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

void PagedSqlModel::wait(JobPtr job) const { const_cast<PagedSqlModel *>(this)->finish(job); }

void PagedSqlModel::finish(JobPtr job)
{
    // Called when waited for and again from the event queue (the second call
    // finds nothing to do); jobs of an earlier opening are dropped.
    {
        // From the event queue the job is at most a step from done.
        std::unique_lock<std::mutex> hold(job->lock);
        job->doneChanged.wait(hold, [&] { return job->done; });
    }
    const bool wasCount = job == m_countJob, wasTotals = job == m_totalsJob;
    if (wasCount)
        m_countJob.reset();
    if (wasTotals)
        m_totalsJob.reset();
    if (job->cancel || job->generation != m_generation || (!wasCount && !wasTotals)) {
        m_jobs.removeOne(job);
        return;
    }
    m_jobs.removeOne(job);
    if (job->ok) {
        if (job->count)
            m_count = int(job->rows);
        const QVariantList sums = job->sums;
        if (!job->columns.isEmpty() && sums.size() == totalTerms(job->columns).size()) {
            m_totalColumns = job->columns;
            m_totals = totalsOf(sums, job->columns);
            m_haveTotals = true;
        }
        emit countReady();
        return;
    }
    if (!job->count) {
        // Worked out here instead; a failure here too shows no sums rather
        // than asking again and again.
        const QVariantList sums = totals(job->columns);
        m_totalColumns = job->columns;
        m_totals = sums;
        m_haveTotals = true;
        emit countReady();
        return;
    }
    // The second connection failed (it may not even open where this one
    // did): count here, as for a transaction still open.
    countHere();
}

void PagedSqlModel::countHere()
{
    QString why;
    if (countNow(&why)) {
        emit countReady();
        return;
    }
    clearRows();
    m_error = why;
    emit countFailed(why);
}

void PagedSqlModel::cancelJobs()
{
    for (const JobPtr &job : std::as_const(m_jobs))
        job->stop();
    m_countJob.reset();
    m_totalsJob.reset();
    m_countPaused = m_totalsPaused = false;
}

void PagedSqlModel::pauseJobs()
{
    if (m_countJob) {
        m_countPaused = true;
        m_pausedCountColumns = m_countJob->columns;
    }
    if (m_totalsJob) {
        m_totalsPaused = true;
        m_pausedTotalsColumns = m_totalsJob->columns;
    }
    // Their late results are dropped (finish sees them cancelled).
    m_countJob.reset();
    m_totalsJob.reset();
    // Every job still on a thread, also one stopped earlier by a new opening
    // and not yet over: until it has let go, its read lock holds up the
    // write's commit. Stopped within a few thousand steps, or at once while
    // it waits for another program's lock; one not yet reading never reads
    // the file.
    for (const JobPtr &job : std::as_const(m_jobs)) {
        job->stop();
        std::unique_lock<std::mutex> hold(job->lock);
        job->doneChanged.wait(hold, [&] { return job->letGo(); });
    }
}

void PagedSqlModel::resumeJobs()
{
    if (m_countPaused) {
        m_countPaused = false;
        if (canCountAside()) {
            countAside(true, m_pausedCountColumns);
        } else {
            m_totalColumns = m_pausedCountColumns;
            countHere();
        }
    }
    if (m_totalsPaused) {
        m_totalsPaused = false;
        if (canCountAside())
            countAside(false, m_pausedTotalsColumns);
    }
}

namespace {
// How many pauses hold each file now (window thread only).
QHash<QString, int> &pausedFiles()
{
    static auto *files = new QHash<QString, int>;
    return *files;
}
}  // namespace

bool PagedSqlModel::pausedForWrite() const { return pausedFiles().contains(m_db.databaseName()); }

void PagedSqlModel::countAside(bool count, const QStringList &columns) const
{
    if (pausedForWrite()) {
        (count ? m_countPaused : m_totalsPaused) = true;
        (count ? m_pausedCountColumns : m_pausedTotalsColumns) = columns;
        return;
    }
    (count ? m_countJob : m_totalsJob) = startJob(count, columns);
}

PagedSqlModel::CountPause::CountPause(const QString &file)
    : m_file(file)
{
    ++pausedFiles()[file];
    for (PagedSqlModel *m : std::as_const(liveModels()))
        if (m->m_db.databaseName() == file)
            m->pauseJobs();
}

PagedSqlModel::CountPause::~CountPause()
{
    // Only the last pause of the file starts the counts again: an earlier
    // one's end would let a count's read lock in under a write still running.
    auto it = pausedFiles().find(m_file);
    if (it == pausedFiles().end() || --it.value() > 0)
        return;
    pausedFiles().erase(it);
    // A count that fails here may make a window open or close other lists.
    QList<QPointer<PagedSqlModel>> models;
    for (PagedSqlModel *m : std::as_const(liveModels()))
        if (m->m_db.databaseName() == m_file)
            models.append(m);
    for (const QPointer<PagedSqlModel> &m : std::as_const(models))
        if (m && !pausedFiles().contains(m_file))
            m->resumeJobs();
}

int PagedSqlModel::countsRunning() { return countPool()->activeThreadCount(); }

bool PagedSqlModel::readingAside(const QString &file)
{
    for (const PagedSqlModel *m : std::as_const(liveModels())) {
        if (m->m_db.databaseName() != file)
            continue;
        for (const JobPtr &job : std::as_const(m->m_jobs)) {
            std::lock_guard<std::mutex> hold(job->lock);
            if (!job->letGo())
                return true;
        }
    }
    return false;
}

bool PagedSqlModel::countNow(QString *error)
{
    // The sums the grid asked for last go with the count: one pass over the
    // rows instead of two.
    QSqlQuery q(m_db);
    if (!run(q, countSql(true, m_totalColumns), m_binds, error))
        return false;
    if (!q.next()) {
        if (error)
            *error = describeError(q.lastError());
        return false;
    }
    m_count = q.value(0).toInt();
    m_totals = totalsOf(sumsOf(q, 1), m_totalColumns);
    m_haveTotals = true;
    return true;
}

void PagedSqlModel::waitForCount() const
{
    if (m_countJob) {
        wait(m_countJob);
    } else if (m_countPaused) {
        // Counted here instead, while a write keeps the other connection
        // away (the count sees the write's rows so far).
        m_countPaused = false;
        m_totalColumns = m_pausedCountColumns;
        const_cast<PagedSqlModel *>(this)->countHere();
    }
}

bool PagedSqlModel::hasRow(int row) const
{
    if (row < 0)
        return false;
    if (row >= m_count)
        waitForCount();
    return row < m_count;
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

void PagedSqlModel::setOpenAside(OpenAside open) { openAside = open ? open : openReadOnly; }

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
        if (first.size() < m_pageRows) {
            m_count = int(first.size());
        } else if (canCountAside()) {
            // The first page shows now; the rest of the rows once counted.
            m_count = int(first.size());
            countAside(true, m_totalColumns);
        } else {
            ok = countNow(&why);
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
    cancelJobs();
    ++m_generation;
    m_base.clear();
    m_baseOrder.clear();
    m_binds.clear();
    m_fields = QSqlRecord();
    m_count = 0;
    m_sortKeys.clear();
    m_haveTotals = false;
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
            *error = describeError(q.lastError());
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
                    *error = describeError(k.lastError());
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
            *error = describeError(q.lastError());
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
            if (busy) {
                // Shown as unread, not as empty rows, and read again once the
                // database is free; the rows read before stay.
                auto *self = const_cast<PagedSqlModel *>(this);
                if (m_unreadPages.isEmpty())
                    QMetaObject::invokeMethod(
                        self, [self, why = m_error] { emit self->rowsUnreadable(why); }, Qt::QueuedConnection);
                m_unreadPages.insert(page);
                if (!m_retryTimer) {
                    self->m_retryTimer = new QTimer(self);
                    m_retryTimer->setInterval(500);
                    connect(m_retryTimer, &QTimer::timeout, self, &PagedSqlModel::readUnreadPages);
                }
                m_retryTimer->start();
            }
            return nullptr;
        }
        keepPage(page, rows);
        it = m_pages.find(page);
    }
    m_used[page] = ++m_clock;
    const int inPage = row % m_pageRows;
    return inPage < it->size() ? &it->at(inPage) : nullptr;
}

bool PagedSqlModel::isRowUnread(int row) const { return row >= 0 && m_unreadPages.contains(row / m_pageRows); }

void PagedSqlModel::readUnreadPages()
{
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

int PagedSqlModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    waitForCount();
    return m_count;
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

QStringList PagedSqlModel::wantedTotalColumns() const
{
    if (m_totalsJob)
        return m_totalsJob->columns;
    if (m_totalsPaused)
        return m_pausedTotalsColumns;
    if (m_countJob)
        return m_countJob->columns;
    if (m_countPaused)
        return m_pausedCountColumns;
    return m_totalColumns;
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
                    QSqlDatabase db = openAside.load()(name, pass->file, Aside::Sort, pass->wait);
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
                *error = describeError(pass->error);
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

QVariantList PagedSqlModel::totals(const QStringList &columns) const
{
    if (m_countJob && m_countJob->columns == columns)
        waitForCount();
    if (m_totalsJob && m_totalsJob->columns == columns)
        wait(m_totalsJob);
    if (m_haveTotals && columns == m_totalColumns)
        return m_totals;
    const QStringList terms = totalTerms(columns);
    QSqlQuery q(m_db);
    const bool ok = isOpen() && !terms.isEmpty() && run(q, countSql(false, columns), m_binds, nullptr) && q.next();
    if (!ok)
        return totalsOf({}, columns);
    // Kept for this result, and asked for along with the count at the next
    // opening.
    m_totalColumns = columns;
    m_totals = totalsOf(sumsOf(q, 0), columns);
    m_haveTotals = true;
    return m_totals;
}

bool PagedSqlModel::totalsIfKnown(const QStringList &columns, QVariantList *sums) const
{
    if (m_haveTotals && columns == m_totalColumns) {
        *sums = m_totals;
        return true;
    }
    if ((m_countJob && m_countJob->columns == columns) || (m_totalsJob && m_totalsJob->columns == columns)
        || (m_countPaused && m_pausedCountColumns == columns) || (m_totalsPaused && m_pausedTotalsColumns == columns))
        return false;
    const bool big = m_countJob || m_countPaused || m_count >= m_pageRows;
    if (!isOpen() || totalTerms(columns).isEmpty() || !big || !canCountAside()) {
        *sums = totals(columns);
        return true;
    }
    if (m_countJob || m_countPaused) {
        // Counted again with these sums: one pass over the rows, not two.
        if (m_countJob)
            m_countJob->stop();
        countAside(true, columns);
    } else {
        if (m_totalsJob)
            m_totalsJob->stop();
        countAside(false, columns);
    }
    return false;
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
            *error = describeError(q.lastError());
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
