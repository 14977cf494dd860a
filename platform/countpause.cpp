// The pause a write holds on the counts of the lists over its file: the
// counts let go of the file before the write begins, and start again once
// the write's answer has had its moment on the screen.
#include "platform/pagedsqlinternal.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>

namespace {

// How many pauses hold each file now (window thread only).
QHash<QString, int> &pausedFiles()
{
    static auto *files = new QHash<QString, int>;
    return *files;
}

// Files whose last pause has ended and whose counts start again soon, with
// the turn of the latest end (window thread only).
QHash<QString, quint64> &settlingFiles()
{
    static auto *files = new QHash<QString, quint64>;
    return *files;
}

}  // namespace

QList<PagedSqlModel *> &PagedSqlModel::liveModels()
{
    // Never freed: a model may go after the program's statics.
    static auto *models = new QList<PagedSqlModel *>;
    return *models;
}

bool PagedSqlModel::pausedForWrite() const
{
    const QString file = m_db.databaseName();
    return pausedFiles().contains(file) || settlingFiles().contains(file);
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
    stopOwnJobs();
    m_countJob.reset();
    m_totalsJob.reset();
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

PagedSqlModel::CountPause::CountPause(const QString &file)
    : m_file(file)
{
    ++pausedFiles()[file];
    settlingFiles().remove(file);
    for (PagedSqlModel *m : std::as_const(liveModels()))
        if (m->m_db.databaseName() == file)
            m->pauseJobs();
    // Every job on the file still on a thread, also one stopped earlier by
    // a new opening or left by a model that went: until it has let go, its
    // read lock holds up the write's commit. Stopped within a few thousand
    // steps, or at once while it waits for another program's lock; one not
    // yet reading never reads the file. The counts run at the program's own
    // priority, so this wait is for work that does run.
    for (const JobPtr &job : std::as_const(unfinishedJobs())) {
        if (job->file != file)
            continue;
        job->stop();
        std::unique_lock<std::mutex> hold(job->lock);
        job->doneChanged.wait(hold, [&] { return job->letGo(); });
    }
}

PagedSqlModel::CountPause::~CountPause()
{
    // Only the last pause of the file starts the counts again: an earlier
    // one's end would let a count's read lock in under a write still running.
    auto it = pausedFiles().find(m_file);
    if (it == pausedFiles().end() || --it.value() > 0)
        return;
    pausedFiles().erase(it);
    // Not at once: the write's answer (its box, the form made ready for the
    // next customer) is drawn now, by the window thread, the display server
    // and the window manager, and on a till with one free core a count
    // started now takes that core from them. A count asked for meanwhile
    // waits with the paused ones.
    if (!QCoreApplication::instance()) {
        resumeCounts(m_file);
        return;
    }
    static quint64 turns = 0;
    const quint64 turn = ++turns;
    settlingFiles().insert(m_file, turn);
    QTimer::singleShot(ResumeAfterWriteMs, QCoreApplication::instance(), [file = m_file, turn] {
        auto at = settlingFiles().find(file);
        if (at == settlingFiles().end() || at.value() != turn)
            return;  // paused again, or a later end decides
        settlingFiles().erase(at);
        resumeCounts(file);
    });
}

void PagedSqlModel::resumeCounts(const QString &file)
{
    // A count that fails here may make a window open or close other lists.
    QList<QPointer<PagedSqlModel>> models;
    for (PagedSqlModel *m : std::as_const(liveModels()))
        if (m->m_db.databaseName() == file)
            models.append(m);
    for (const QPointer<PagedSqlModel> &m : std::as_const(models))
        if (m && !m->pausedForWrite())
            m->resumeJobs();
}

bool PagedSqlModel::readingAside(const QString &file)
{
    for (const JobPtr &job : std::as_const(unfinishedJobs())) {
        if (job->file != file)
            continue;
        std::lock_guard<std::mutex> hold(job->lock);
        if (!job->letGo())
            return true;
    }
    // About to: counts waiting for the end of a write's moment.
    if (!settlingFiles().contains(file))
        return false;
    for (const PagedSqlModel *m : std::as_const(liveModels()))
        if (m->m_db.databaseName() == file && (m->m_countPaused || m->m_totalsPaused))
            return true;
    return false;
}
