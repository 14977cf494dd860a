// The counts and footer sums of a paged model's big results: worked out on a
// connection of their own in a pool of threads of their own, handed back
// through the model's event queue. The window thread never waits for one:
// whoever needs an exact figure at once has it worked out on the window's
// own connection, and the count on the other thread is dropped.
#include "platform/pagedsqlinternal.h"

#include "platform/sqlfunctions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <sqlite3.h>

using namespace PagedSql;

namespace {

// The counts' threads, apart from Qt's global pool (which runs the title
// sorts a user waits for), so that a long count never keeps a sort from
// starting. They run at the program's own priority: a write pauses them and
// waits until they have let go of the file, and a thread of lower priority
// beside busy work on the same core would keep that write waiting for as
// long as it gets no turn. What keeps a write's answer quick instead is
// that the counts start again only once that answer is shown (countpause.cpp).
QThreadPool *countPool()
{
    static QThreadPool pool;
    return &pool;
}

}  // namespace

void PagedSqlModel::Job::stop()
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

QList<PagedSqlModel::JobPtr> &PagedSqlModel::unfinishedJobs()
{
    // Never freed: a model may go after the program's statics.
    static auto *jobs = new QList<JobPtr>;
    return *jobs;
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
    job->owner = this;
    unfinishedJobs().append(job);
    const QPointer<PagedSqlModel> self(const_cast<PagedSqlModel *>(this));
    countPool()->start([self, job] {
        if (!job->cancel)
            runJob(*job);
        {
            std::lock_guard<std::mutex> hold(job->lock);
            job->done = true;
        }
        job->doneChanged.notify_all();
        // Handed back through the event queue; the job never touches the
        // model, which may have gone meanwhile.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [self, job] {
                    unfinishedJobs().removeOne(job);
                    if (self)
                        self->finish(job);
                },
                Qt::QueuedConnection);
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
        QSqlDatabase db = openAside(name, job.file, Aside::Count, job.wait);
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

void PagedSqlModel::finish(JobPtr job)
{
    // Jobs stopped, dropped or of an earlier opening bring nothing.
    const bool wasCount = job == m_countJob, wasTotals = job == m_totalsJob;
    if (wasCount)
        m_countJob.reset();
    if (wasTotals)
        m_totalsJob.reset();
    if (job->cancel || job->generation != m_generation || (!wasCount && !wasTotals))
        return;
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

void PagedSqlModel::stopOwnJobs()
{
    for (const JobPtr &job : std::as_const(unfinishedJobs()))
        if (job->owner == this)
            job->stop();
}

void PagedSqlModel::cancelJobs()
{
    stopOwnJobs();
    m_countJob.reset();
    m_totalsJob.reset();
    m_countPaused = m_totalsPaused = false;
}

void PagedSqlModel::countAside(bool count, const QStringList &columns) const
{
    if (pausedForWrite()) {
        (count ? m_countPaused : m_totalsPaused) = true;
        (count ? m_pausedCountColumns : m_pausedTotalsColumns) = columns;
        return;
    }
    (count ? m_countJob : m_totalsJob) = startJob(count, columns);
}

int PagedSqlModel::countsRunning() { return countPool()->activeThreadCount(); }

bool PagedSqlModel::countNow(QString *error)
{
    // The sums the grid asked for last go with the count: one pass over the
    // rows instead of two.
    QSqlQuery q(m_db);
    if (!run(q, countSql(true, m_totalColumns), m_binds, error))
        return false;
    if (!q.next()) {
        if (error)
            *error = describe(q.lastError());
        return false;
    }
    m_count = q.value(0).toInt();
    m_totals = totalsOf(sumsOf(q, 1), m_totalColumns);
    m_haveTotals = true;
    return true;
}

void PagedSqlModel::completeCount() const
{
    if (m_firstPageUnread)
        return;  // nothing read yet: the count follows the first page
    auto *self = const_cast<PagedSqlModel *>(this);
    if (m_countJob) {
        // Counted here rather than waited for: the other thread may get no
        // turn for a long while on a busy till.
        m_totalColumns = m_countJob->columns;
        m_countJob->stop();
        m_countJob.reset();
        self->countHere();
    } else if (m_countPaused) {
        // Counted here instead, while a write keeps the other connection
        // away (the count sees the write's rows so far).
        m_countPaused = false;
        m_totalColumns = m_pausedCountColumns;
        self->countHere();
    }
}

bool PagedSqlModel::hasRow(int row) const
{
    if (row < 0)
        return false;
    if (row >= m_count)
        completeCount();
    return row < m_count;
}

int PagedSqlModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    completeCount();
    return m_count;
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

QVariantList PagedSqlModel::totals(const QStringList &columns) const
{
    if ((m_countJob && m_countJob->columns == columns) || (m_countPaused && m_pausedCountColumns == columns))
        completeCount();
    if (m_totalsJob && m_totalsJob->columns == columns) {
        // Worked out here rather than waited for, as a count is.
        m_totalsJob->stop();
        m_totalsJob.reset();
    }
    if (m_totalsPaused && m_pausedTotalsColumns == columns)
        m_totalsPaused = false;
    if (m_haveTotals && columns == m_totalColumns)
        return m_totals;
    const QStringList terms = totalTerms(columns);
    QSqlQuery q(m_db);
    const bool ok = isOpen() && !m_firstPageUnread && !terms.isEmpty() && run(q, countSql(false, columns), m_binds, nullptr)
                    && q.next();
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
    if (m_firstPageUnread) {
        // Asked for with the count once the first page is read.
        m_totalColumns = columns;
        return false;
    }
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
