#pragma once
// Backups and the administrator's data maintenance: consistent copies of the
// open database, putting a copy back, the initialisation, the deletion of old
// history and clearing points. Plain functions on shopDb; the menu handlers in
// app/maintenance.h show the questions and boxes around them.
#include <QDate>
#include <QString>

#include <functional>

namespace Backup {

// "backup/yyyy-MM-dd.bak" in the program folder, for the given day.
QString dailyBackupFile(const QDate &day);

// Writes a consistent copy of the open database to target, replacing an
// existing file only once the copy is complete. False with the reason when
// the copy could not be made (target untouched then).
bool snapshot(const QString &target, QString *error = nullptr);

// The copy taken on every exit, into the backup folder (made when missing).
// False with the reason when no copy was written.
bool dailyBackup(QString *error = nullptr);

// The outcome of putting a copy back.
enum class RestoreResult { Restored, NotOurs, Damaged, Busy, Failed };

// A backup to be put in the database's place: first copied beside the
// database and checked there as the start-up checks the database, then
// renamed into its place. A backup in WAL mode counts with or without its
// -wal file. The chosen file is only read, under SQLite's read lock.
class RestoreCopy
{
public:
    explicit RestoreCopy(const QString &source);
    ~RestoreCopy();  // removes the copy unless it took the database's place
    RestoreCopy(const RestoreCopy &) = delete;
    RestoreCopy &operator=(const RestoreCopy &) = delete;

    // Makes and checks the copy; Restored: it may take the database's place.
    RestoreResult prepare(QString *error = nullptr);
    // Renames the checked copy into the database's place; the file it
    // replaces is kept beside it under a dated name (keptAs). shopDb, when
    // open, is closed around the swap and opened again on the new file.
    RestoreResult replaceDatabase(QString *keptAs = nullptr, QString *error = nullptr);

private:
    void removeCopy();

    QString m_source;
    QString m_copy;
    bool m_ready = false;
};

// Asked with the reason when another program holds the database or the
// chosen file; true: try that step again.
using RetryWhenBusy = std::function<bool(const QString &why)>;

// Both steps on a chosen file. On any failure or refusal the database stays
// as it was; error says why.
RestoreResult restore(const QString &source, QString *error = nullptr, QString *keptAs = nullptr,
                      const RetryWhenBusy &retry = {});

// The files of the backup folder (*.bak), newest first.
QStringList backupsNewestFirst();

// Removes the copies a killed backup or restore left beside the database and
// in the backup folder.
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
