/*
 * Benchmark helpers that time work, pump the Qt event loop until it falls quiet, read this
 * process's memory figures from /proc, and run SQL straight through SQLite. Every timing is taken
 * from one shared clock, so all results share the same origin. settle() counts only event-loop
 * passes that delivered events. RawDatabase keeps each prepared statement between runs and
 * registers a PINYIN collation. A QCoreApplication must exist before settle() is first called.
 */
#include "bench/measure.h"

#include "platform/pinyinorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <sqlite3.h>

namespace Measure {

namespace {
// Started on its first use, so nowMs() counts from the first measurement taken.
QElapsedTimer &clock()
{
    static QElapsedTimer t;
    if (!t.isValid())
        t.start();
    return t;
}

// Counts the events delivered, so that a pass of the event loop that only
// suffered the machine's scheduling noise is not taken for work.
struct EventCounter : QObject
{
    quint64 delivered = 0;
    bool eventFilter(QObject *, QEvent *) override
    {
        ++delivered;
        return false;
    }
};

EventCounter &eventCounter()
{
    // Created once and never deleted; installing the filter needs the application instance to
    // exist already.
    static EventCounter *counter = [] {
        auto *c = new EventCounter;
        QCoreApplication::instance()->installEventFilter(c);
        return c;
    }();
    return *counter;
}

// Takes the first line that starts with key, e.g. "VmRSS:   20480 kB" gives 20480 / 1024 = 20 MB;
// returns 0 if the file cannot be read or the key is absent.
double statusMb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key)) {
            // Removes the key, trims, and keeps the first space-separated token, which is the kB
            // count.
            const QByteArray kb = line.mid(int(qstrlen(key))).trimmed().split(' ').value(0);
            return kb.toDouble() / 1024.0;
        }
    }
    return 0;
}
}  // namespace

double nowMs() { return clock().nsecsElapsed() / 1e6; }

// Returns the milliseconds spent in passes that delivered events, and stops once quietMs pass
// without a delivery.
double settle(int quietMs)
{
    double busy = 0;
    const double start = nowMs();
    double lastWork = start;
    // A window that never falls quiet (an animation) ends the wait after a while.
    EventCounter &counter = eventCounter();
    while (nowMs() - lastWork < quietMs && nowMs() - start < 30000) {
        const quint64 before = counter.delivered;
        const double t = nowMs();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const double spent = nowMs() - t;
        // A pass that delivered nothing is idle, however long the machine
        // kept it from running.
        if (counter.delivered != before) {
            busy += spent;
            lastWork = nowMs();
        } else {
            // A short sleep keeps idle polling from spinning the CPU.
            QThread::usleep(200);
        }
    }
    return busy;
}

// The condition is checked before the timeout, so a condition that is already true returns true
// even with timeoutMs 0.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    const double start = nowMs();
    while (!condition()) {
        if (nowMs() - start > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double rssMb() { return statusMb("VmRSS:"); }
double peakMb() { return statusMb("VmHWM:"); }

void resetPeak()
{
    // "5" resets the peak resident size (Linux 4.0 and later).
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Returns freed heap pages to the system so the resident size reflects live memory.
void trimHeap() { malloc_trim(0); }

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    // For {3,1,2,4}, sorting gives 1,2,3,4 and n=4, so the result is (2+3)/2 = 2.5.
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

}  // namespace Measure

namespace {
int pinyinCollation(void *, int la, const void *a, int lb, const void *b)
{
    // SQLite passes byte lengths and the strings are not NUL-terminated, hence the explicit
    // lengths.
    return PinyinOrder::compare(QString::fromUtf8(static_cast<const char *>(a), la),
                                QString::fromUtf8(static_cast<const char *>(b), lb));
}

sqlite3_stmt *prepare(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        // Prints the SQLite error together with the SQL text and returns null.
        std::fprintf(stderr, "raw: %s\n  %s\n", sqlite3_errmsg(db), sql.toUtf8().constData());
        return nullptr;
    }
    return stmt;
}

void bind(sqlite3_stmt *stmt, const QVariantList &binds)
{
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant &v = binds.at(i);
        // Int, LongLong and Double are bound as doubles and every other type as text, at 1-based
        // parameter indexes.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_double(stmt, i + 1, v.toDouble());
        } else {
            const QByteArray b = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text, since b is destroyed at the end of each
            // iteration.
            sqlite3_bind_text(stmt, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
    }
}
}  // namespace

RawDatabase::RawDatabase(const QString &file)
{
    // Opens an existing file for read-write only; no create flag is passed.
    sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    // Waits up to 10 s on a locked database instead of failing at once.
    sqlite3_busy_timeout(m_db, 10000);
    // pinyin_key() for the rows ordered as the program orders them.
    PinyinOrder::installCollation(m_db);
    sqlite3_create_collation_v2(m_db, "PINYIN", SQLITE_UTF8, nullptr, pinyinCollation, nullptr);
}

RawDatabase::~RawDatabase()
{
    for (sqlite3_stmt *stmt : std::as_const(m_statements))
        sqlite3_finalize(stmt);
    sqlite3_close(m_db);
}

qint64 RawDatabase::run(const QString &sql, const QVariantList &binds)
{
    // Prepared once and kept, as the program keeps its statements: preparing
    // again at every run would count work the program does not do.
    sqlite3_stmt *stmt = m_statements.value(sql);
    if (!stmt) {
        stmt = prepare(m_db, sql);
        if (!stmt)
            return -1;
        m_statements.insert(sql, stmt);
    }
    // Clearing the bindings stops values from an earlier run reaching parameters this run leaves
    // unbound.
    sqlite3_clear_bindings(stmt);
    bind(stmt, binds);
    qint64 rows = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ++rows;
        // Read every value, as a program that shows them must.
        const int n = sqlite3_column_count(stmt);
        for (int c = 0; c < n; ++c)
            sqlite3_column_text(stmt, c);
    }
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(m_db));
        rows = -1;
    }
    // Resetting lets the cached statement be stepped again on the next run.
    sqlite3_reset(stmt);
    return rows;
}

QString RawDatabase::plan(const QString &sql, const QVariantList &binds)
{
    // The plan statement is prepared fresh and finalized here, not cached; column 3 of EXPLAIN
    // QUERY PLAN is the detail text.
    sqlite3_stmt *stmt = prepare(m_db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    if (!stmt)
        return QStringLiteral("(cannot prepare)");
    bind(stmt, binds);
    QStringList lines;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        lines << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)));
    sqlite3_finalize(stmt);
    return lines.join(QStringLiteral("; "));
}
