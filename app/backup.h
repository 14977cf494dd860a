#pragma once
// Backups and the administrator's data maintenance: consistent copies of the
// open database, putting a copy back, the initialisation, the deletion of old
// history and clearing points. Plain functions on DM1; the menu handlers in
// app/maintenance.h show the questions and boxes around them.
#include <QDate>
#include <QString>

namespace Backup {

// "backup/yyyy-MM-dd.bak" in the program folder, for the given day.
QString dailyBackupFile(const QDate &day);

// Writes a consistent copy of the open database to target, replacing an
// existing file only once the copy is complete. False with the reason when
// the copy could not be made (target untouched then).
bool snapshot(const QString &target, QString *error = nullptr);

// The copy taken on every exit. The backup folder is never created: without
// it nothing is written. False when nothing was written.
bool dailyBackup();

// The outcome of putting a copy back.
enum class RestoreResult { Restored, NotOurs, Failed };

// Checks that source is a database of this program (every table present,
// intact), then copies it over the open database in one SQLite write
// transaction. On any failure the database stays as it was.
RestoreResult restore(const QString &source, QString *error = nullptr);

// Empties every table and writes the rows of a delivered database again
// (administrator without password, default footer, settings); one transaction.
bool initialise(QString *error = nullptr);

// Deletes the gift, loss, ledger and purchase rows dated before the given day
// (rows of that day stay); one transaction.
bool deleteHistory(const QDate &before, QString *error = nullptr);

// Sets the points of every card, or of the card with this number (as typed),
// to zero. No ledger row is written.
bool clearAllPoints(QString *error = nullptr);
bool clearCardPoints(const QString &cardNumber, QString *error = nullptr);

}  // namespace Backup
