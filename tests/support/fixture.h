#pragma once
// A fresh program folder for one test: a temporary folder with a new
// database made from the schema and seed rows, message boxes in test mode
// (recorded, answered from a queue) and the clock fixed.
#include "platform/reportpainter.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Takes the place of the printer and the print preview while a test runs:
// keeps every document instead, so nothing reaches a printer and no preview
// dialog blocks the test. Set failWith to make printing fail with that reason.
class PrintRecorder : public Report::Output
{
public:
    bool print(const Report::Document &doc, QString *error) override;
    void preview(const Report::Document &doc, QWidget *parent) override;

    QList<Report::Document> printed, previewed;
    QString failWith;
};

// A disk that is full after a few more bytes, for as long as it lives: no
// file of this process may grow beyond `bytes` (the file-size limit, which
// holds for root too); a longer write stops part-way and fails.
class FullDisk
{
public:
    explicit FullDisk(unsigned long bytes);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    unsigned long m_old = 0;
};

class TestProgram
{
public:
    // Clock fixed to 2026-12-12 10:00:00 unless told otherwise.
    explicit TestProgram(const QDateTime &now = QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)));
    ~TestProgram();
    TestProgram(const TestProgram &) = delete;
    TestProgram &operator=(const TestProgram &) = delete;

    QString folder() const { return m_dir.path(); }
    QString path(const QString &relative) const;
    QString databasePath() const;

    // shopDb on the fresh database.
    void openDatabase();
    // shopDb, mainWindow and the log-in done for this operator (permissions applied),
    // then the windows that live for the run. The main window is not shown,
    // and showing it starts no start-up reminders (StartupTimersEnabled).
    void startAs(const QString &operatorCode);
    void startAsAdministrator();

    // Adds an operator with a password (hashed) and the given flag columns set.
    static void addOperator(const QString &code, const QString &name, const QString &password,
                            const QList<int> &flags);

    // Writes myini.ini of the program folder as raw bytes.
    void writeSettingsFile(const QByteArray &bytes) const;

    // Overwrites the first page of a table (its root) in a database file
    // with garbage, as a failing disk would; the file must not be open.
    static void damageTablePage(const QString &file, const QString &table);
    // MD5 of a file's bytes, to show that it was not touched.
    static QByteArray checksum(const QString &file);
    // The first column of every row of sql, read from a database file through
    // a read-only connection of its own (empty when it cannot be read).
    static QStringList readColumn(const QString &file, const QString &sql);
    // A list's statement whose count does not end while 流水记录 is empty:
    // 1000 rows of the points of the card, counted once a ledger row exists.
    static QString countUntilLedgerRow(const QString &card);

    // What was printed or previewed during the test.
    PrintRecorder &printer() { return m_printer; }

private:
    QTemporaryDir m_dir;
    PrintRecorder m_printer;
};

// Another program's connection to a database file; it never waits for a lock.
class OtherProgram
{
public:
    explicit OtherProgram(const QString &file);
    ~OtherProgram();
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    // Whether a connection reads the file now: the file cannot be locked
    // for a write (tried and let go at once), and still cannot a moment
    // later, so that the lock is not a statement's brief look at the schema.
    bool fileIsRead();
    // Takes the file's write lock and keeps it, as a program in the middle
    // of its commit; false when it cannot.
    bool holdWriteLock();
    // Runs one statement; false when it fails.
    bool exec(const QString &sql);
    // Commits what it wrote under its lock, and lets the lock go.
    bool releaseWriteLock();

private:
    QString m_name;
};
