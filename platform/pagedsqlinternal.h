#pragma once
// What the paged model's parts share: the model itself, its counts on
// threads of their own with their pause, and its title sort pass. Not for
// use outside them.
#include "platform/lockwait.h"
#include "platform/pagedsqlmodel.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <atomic>
#include <condition_variable>
#include <mutex>

class SqlStatement;
struct sqlite3;

namespace PagedSql {

// The model's error text (the program's wording once installed).
QString describe(const QSqlError &e);
QString quoted(const QString &name);
// Runs sql with binds on q; false with the error text.
bool run(QSqlQuery &q, const QString &sql, const QVariantList &binds, QString *error);
// Binds a statement prepared on SQLite directly; false with the error text.
bool start(SqlStatement &q, const QVariantList &binds, QString *error);
QVariantList rowOf(const SqlStatement &q, int columns);
// The column sums a count or totals statement read, from column `first` on.
QVariantList sumsOf(const QSqlQuery &q, int first);
// Opens a connection of its own on file for a count or a sort.
QSqlDatabase openAside(const QString &name, const QString &file, PagedSqlModel::Aside use, LockWait &wait);

}  // namespace PagedSql

// One count (with sums) or one set of sums, worked out on a thread of the
// counts' pool. The model hands it over and takes the figures back on its
// own thread; the job itself never touches the model.
struct PagedSqlModel::Job
{
    quint64 generation = 0;
    bool count = false;
    QStringList columns;  // the sums asked for
    QString sql;
    QVariantList binds;
    QString file;
    // The model that asked for it: compared, never used (it may be gone).
    const void *owner = nullptr;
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
    bool done = false;       // under lock: the outcome is written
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
    void stop();
    // Under lock: the job holds no lock on the file and takes none any more.
    bool letGo() const { return done || readEnded || (cancel && !reading); }
};
