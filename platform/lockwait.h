#pragma once
// How long a connection waits for another program's lock on its file: the
// one busy handler of every connection the program opens, set on its SQLite
// handle. It sleeps briefly at first, as SQLite's own wait does (a lock is
// mostly held for a moment), and unlike SQLite's own it ends at once when
// its stop flag is set: SQLite calls no progress handler while it waits,
// and sqlite3_interrupt does not end its sleeps.
#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <mutex>

struct sqlite3;

class LockWait
{
public:
    // stop (may be null): once set, a wait ends and a running statement
    // stops within a few thousand steps.
    explicit LockWait(int ms = 0, const std::atomic_bool *stop = nullptr) : m_ms(ms), m_stop(stop) {}
    LockWait(const LockWait &) = delete;
    LockWait &operator=(const LockWait &) = delete;

    // Hands the waits of handle to this object, which outlives the
    // connection; replaces whatever wait the handle had.
    void install(sqlite3 *handle);
    int ms() const { return m_ms.load(); }
    void setMs(int ms) { m_ms = ms; }
    // Called after the stop flag was set: a wait going on ends now.
    void wake();
    // Whether a wait went on a moment ago (a long read shows that it waits).
    bool waitingNow() const;

    // While it lives, every wait on this thread ends after ms at most: a
    // page a grid shows does not freeze the window for the whole wait of
    // its connection, whose own wait stays as it is.
    class AtMost
    {
    public:
        explicit AtMost(int ms);
        ~AtMost();
        AtMost(const AtMost &) = delete;
        AtMost &operator=(const AtMost &) = delete;

    private:
        int m_before;
    };

private:
    static int onBusy(void *self, int tries);
    bool stopped() const { return m_stop && m_stop->load(); }

    std::atomic<int> m_ms;
    const std::atomic_bool *m_stop;
    std::mutex m_lock;
    std::condition_variable m_woken;
    qint64 m_since = 0;                  // when the present wait began (the waiting thread only)
    std::atomic<qint64> m_lastWait{-1};  // the last moment a wait went on
};
