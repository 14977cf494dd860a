#pragma once
// Timing and memory helpers of the benchmark, and a plain SQLite connection
// for the same work done without the program.
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

struct sqlite3;
struct sqlite3_stmt;

namespace Measure {

// Milliseconds since an arbitrary start, with sub-millisecond precision.
double nowMs();
// Runs the event loop until nothing has happened for quietMs and returns the
// time the window thread spent working in it (waiting not counted).
double settle(int quietMs = 150);
// Runs the event loop until condition holds (or timeoutMs passes); false on timeout.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 60000);

// Resident memory of this process in MB, now and at its peak since the last
// resetPeak().
double rssMb();
double peakMb();
void resetPeak();
// Gives freed heap memory back to the system, so rssMb() shows what is held.
void trimHeap();

double median(QList<double> values);

}  // namespace Measure

// The same statements through the SQLite library alone: prepare, bind, step
// every row, read every column.
class RawDatabase
{
public:
    explicit RawDatabase(const QString &file);
    ~RawDatabase();
    RawDatabase(const RawDatabase &) = delete;
    RawDatabase &operator=(const RawDatabase &) = delete;

    // Rows stepped; -1 on an error (printed).
    qint64 run(const QString &sql, const QVariantList &binds = {});
    // Text of EXPLAIN QUERY PLAN, one line per step.
    QString plan(const QString &sql, const QVariantList &binds = {});

private:
    sqlite3 *m_db = nullptr;
    QHash<QString, sqlite3_stmt *> m_statements;
};
