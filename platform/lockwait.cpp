#include "platform/lockwait.h"

#include <chrono>
#include <iterator>
#include <sqlite3.h>

namespace {

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The shortest wait asked for on this thread by LockWait::AtMost; -1: none.
thread_local int t_atMost = -1;

}  // namespace

void LockWait::install(sqlite3 *handle)
{
    if (!handle)
        return;
    sqlite3_busy_handler(handle, &LockWait::onBusy, this);
    if (m_stop)
        sqlite3_progress_handler(
            handle, 1000, [](void *self) { return int(static_cast<LockWait *>(self)->stopped()); }, this);
}

void LockWait::wake()
{
    // Under the lock: a waiter that has not yet seen the flag is not yet
    // asleep either.
    { const std::lock_guard<std::mutex> hold(m_lock); }
    m_woken.notify_all();
}

bool LockWait::waitingNow() const
{
    const qint64 last = m_lastWait.load();
    return last >= 0 && nowMs() - last < 200;
}

int LockWait::onBusy(void *self, int tries)
{
    auto &wait = *static_cast<LockWait *>(self);
    const qint64 now = nowMs();
    if (tries == 0)
        wait.m_since = now;
    const int limit = t_atMost >= 0 ? qMin(t_atMost, wait.ms()) : wait.ms();
    const qint64 left = wait.m_since + limit - now;
    if (left <= 0 || wait.stopped())
        return 0;
    wait.m_lastWait = now;
    // Short sleeps first, as SQLite's own wait: a lock is mostly held briefly.
    static constexpr int Steps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50};
    const int step = tries < int(std::size(Steps)) ? Steps[tries] : 100;
    std::unique_lock<std::mutex> hold(wait.m_lock);
    wait.m_woken.wait_for(hold, std::chrono::milliseconds(qMin<qint64>(step, left)), [&] { return wait.stopped(); });
    return wait.stopped() ? 0 : 1;
}

LockWait::AtMost::AtMost(int ms) : m_before(t_atMost)
{
    t_atMost = m_before >= 0 ? qMin(m_before, ms) : ms;
}

LockWait::AtMost::~AtMost() { t_atMost = m_before; }
