#pragma once
// Backups and the administrator's data maintenance: consistent copies of the
// open database, putting a copy back, the initialisation, the deletion of old
// history and clearing points. Plain functions on shopDb; the menu handlers in
// app/maintenance.h show the questions and boxes around them.
#include "platform/filelock.h"
#include "platform/lockwait.h"

#include <QDate>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace Backup {

// How far a backup or a restore has got, shared between the thread that
// copies and the window that shows it, and the operator's wish to stop a
// backup. By itself it runs the copying on the calling thread; the window
// of app/progresswindow.h runs it on a thread of its own and keeps painting.
class Progress
{
public:
    virtual ~Progress() = default;
    // Runs work to its end. The work touches its own connections and files
    // only, never shopDb, so that it may run on any thread.
    virtual void run(const std::function<void()> &work) { work(); }

    // The whole work in bytes, and the bytes done so far.
    void setTotal(qint64 bytes) { m_total = bytes; }
    void advance(qint64 bytes) { m_done += bytes; }
    void setDone(qint64 bytes) { m_done = bytes; }
    qint64 totalBytes() const { return m_total; }
    qint64 doneBytes() const { return m_done; }
    // What is being done now, in the operator's words.
    void setStage(const QString &text);
    QString stage() const;

    // 取消 of a backup: the copy stops at its next step and goes, and a
    // wait for another program's lock ends at once.
    void cancel();
    bool cancelled() const { return m_cancelled; }
    const std::atomic_bool *cancelFlag() const { return &m_cancelled; }

    // While it lives, 取消 wakes wait (a copying connection's wait for
    // another program's lock, made with cancelFlag() as its stop flag).
    class Waking
    {
    public:
        Waking(Progress &progress, LockWait &wait);
        ~Waking();
        Waking(const Waking &) = delete;
        Waking &operator=(const Waking &) = delete;

    private:
        Progress &m_progress;
    };

private:
    std::atomic<qint64> m_total = 0;
    std::atomic<qint64> m_done = 0;
    std::atomic_bool m_cancelled = false;
    mutable std::mutex m_lock;
    QString m_stage;            // under m_lock
    LockWait *m_wait = nullptr;  // under m_lock
};

// The error text of a backup stopped by 取消.
inline const QString CancelledText = QStringLiteral("备份已取消。");

// A hidden file beside a target ("." + its name + ".XXXXXX") that a copy is
// written into before it takes the target's place. Its writer holds a lock
// on it for as long as the object lives, so the clean-up of another copy of
// the program (removeLeftovers) leaves it alone; one left by a killed writer
// is unlocked and goes. Removed with SQLite's side files unless put in place.
class HiddenCopy
{
public:
    HiddenCopy() = default;
    ~HiddenCopy() { remove(); }
    HiddenCopy(const HiddenCopy &) = delete;
    HiddenCopy &operator=(const HiddenCopy &) = delete;

    // Makes the empty file, locked; false with the reason.
    bool create(const QString &target, QString *error = nullptr);
    QString fileName() const { return m_name; }
    // Renames the finished copy to target in one step (readers see the old
    // file or the complete new one) and lets go of it.
    bool putInPlace(const QString &target, QString *error = nullptr);
    void remove();

private:
    QString m_name;
    int m_fd = -1;
    FileLock m_lock;
};

// "backup/yyyy-MM-dd.bak" in the program folder, for the given day.
QString dailyBackupFile(const QDate &day);

// Writes a consistent copy of the open database to target, replacing an
// existing file only once the copy is complete. False with the reason when
// the copy could not be made (target untouched then).
// busy: another program's lock was the reason of a failure (trying again
// may help; after a full disk or a missing folder it does not).
// The copy is made through a connection of its own, run by progress
// (which 取消 may stop: false with CancelledText, nothing left behind).
bool snapshot(const QString &target, QString *error = nullptr, bool *busy = nullptr, Progress *progress = nullptr);

// The copy taken on every exit, into the backup folder (made when missing).
// False with the reason when no copy was written.
bool dailyBackup(QString *error = nullptr, Progress *progress = nullptr);

// The outcome of putting a copy back.
enum class RestoreResult { Restored, NotOurs, Damaged, Busy, Failed };

// A backup to be put in the database's place: first copied beside the
// database and checked there as the start-up checks the database, then
// written into the database (or renamed into its place when the database
// cannot be read). A backup in WAL mode counts with or without its -wal
// file. The chosen file is only read: in rollback-journal mode under
// SQLite's read lock; in WAL mode with its -wal as they stand, under no lock
// (opening it would make side files beside it), and the check of the copy
// judges what was read.
class RestoreCopy
{
public:
    explicit RestoreCopy(const QString &source);
    ~RestoreCopy();  // removes the copy unless it took the database's place
    RestoreCopy(const RestoreCopy &) = delete;
    RestoreCopy &operator=(const RestoreCopy &) = delete;

    // Makes and checks the copy; Restored: it may take the database's place.
    // The copying and the check are run by progress.
    RestoreResult prepare(QString *error = nullptr, Progress *progress = nullptr);
    // Puts the checked copy in the database's place; what the database held
    // is kept beside it under a dated name first (keptAs). While shopDb has
    // a database open that can be read, the copy is written into that file
    // through SQLite: other copies of the program read the restored rows at
    // their next read and save into them, and a restore cut short is rolled
    // back by SQLite's journal. A file that cannot be read (damaged, or not
    // open) is renamed aside instead and the copy takes its name, but only
    // while no other copy of the program has it open (Busy otherwise).
    // The file keeps its owner, group and rights either way.
    // The copying into the database is run by progress.
    RestoreResult replaceDatabase(QString *keptAs = nullptr, QString *error = nullptr, Progress *progress = nullptr);

private:
    void removeCopy();
    RestoreResult copyAndCheck(QString *error, Progress &progress);
    RestoreResult writeIntoDatabase(QString *keptAs, QString *error, Progress &progress);
    RestoreResult renameIntoPlace(QString *keptAs, QString *error);

    QString m_source;
    std::unique_ptr<HiddenCopy> m_copy;
    bool m_ready = false;
};

// Said when a file cannot be put in the database's place because another
// copy of the program has the database open.
inline const QString OpenElsewhereText = QStringLiteral(
    "本程序在其他收银台（或本机的另一个窗口）还开着数据库文件，不能替换它。请先关闭其他收银台上的本程序，再点“重试”。");

// Tests only: called on the copying thread each time a backup has counted
// more of its copy as done, to hold the copy there.
void setBackupStepHook(std::function<void()> hook);
// Tests only: called after each part of a restore written into the
// database (not of the copy kept of it), to end the process half-way.
void setRestoreStepHook(std::function<void()> hook);
// Tests only: called once the old content has been copied aside and its
// lock let go, before the restore takes the write lock (attempt: 0 first),
// to let another till save in between.
void setRestoreGapHook(std::function<void(int attempt)> hook);

// Asked with the reason when another program holds the database or the
// chosen file; true: try that step again.
using RetryWhenBusy = std::function<bool(const QString &why)>;

// Both steps on a chosen file. On any failure or refusal the database stays
// as it was; error says why. progress runs the copying and is told the
// whole (the chosen file copied, checked and written, the old content kept).
RestoreResult restore(const QString &source, QString *error = nullptr, QString *keptAs = nullptr,
                      const RetryWhenBusy &retry = {}, Progress *progress = nullptr);

// The files of the backup folder (*.bak), newest first.
QStringList backupsNewestFirst();

// Removes the copies a killed backup or restore left beside the database and
// in the backup folder; a copy another program is still writing stays.
void removeLeftovers();

// Empties every table and writes the rows of a delivered database again
// (administrator without password, default footer, settings); one transaction.
bool initialise(QString *error = nullptr);

// Deletes the gift, loss, ledger and purchase rows dated before the given day
// (rows of that day stay); one transaction.
bool deleteHistory(const QDate &before, QString *error = nullptr);

// Sets the points of every card, or of the card with this number (as typed),
// to zero. No ledger row is written. A card number that no card has is an
// error (error: NoSuchCard), not a success.
bool clearAllPoints(QString *error = nullptr);
inline const QString NoSuchCard = QStringLiteral("该会员卡号不存在！");
bool clearCardPoints(const QString &cardNumber, QString *error = nullptr);

}  // namespace Backup
