/*
 * Builds and tears down one test's program folder. The constructor makes a temporary folder with
 * its subfolders and builds the schema and seed rows through a short-lived connection of its own.
 * It then switches message boxes to test mode, fixes the clock and sends report output to the
 * print recorder; the destructor undoes these. startAs opens shopDb and creates the main and
 * log-in windows once each before logging in. The static helpers reach database files through
 * named connections of their own, each removed after use. FullDisk lowers the process's file-size
 * limit, and OtherProgram keeps a second connection with no busy wait, to probe and hold locks.
 */
#include "tests/support/fixture.h"

#include "data/database.h"
#include "data/shopdatabase.h"
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/password.h"
#include "app/registry.h"
#include "app/startup.h"
#include "platform/clock.h"
#include "platform/desktopsetup.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

TestProgram::TestProgram(const QDateTime &now)
{
    // QVERIFY2 returns from the constructor when it fails, so the rest of the setup is not done.
    QVERIFY2(m_dir.isValid(), "temporary folder");
    // Locale, font and keyboard rules as the program sets them at start.
    DesktopSetup::install(qobject_cast<QApplication *>(QCoreApplication::instance()));
    // The program folder is the temporary folder, so the database, backups and photos all live
    // inside it.
    ProgramFolder::setPath(m_dir.path());
    QDir(m_dir.path()).mkpath(QStringLiteral("database"));
    QDir(m_dir.path()).mkpath(QStringLiteral("backup"));
    QDir(m_dir.path()).mkpath(QStringLiteral("memberphoto"));
    {
        // A connection named "fixture" leaves the default connection untouched. The braces end the
        // QSqlDatabase handle before removeDatabase, which Qt wants no handle alive for.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(databasePath());
        const bool opened = db.open();
        // Seed rows are inserted only when the schema was made; the first error, or "cannot open",
        // ends the run through qFatal.
        QString err = opened ? Database::createSchema(db) : QStringLiteral("cannot open");
        if (err.isEmpty())
            err = Database::insertSeedRows(db);
        db.close();
        if (!err.isEmpty())
            qFatal("fixture database: %s", qPrintable(err));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    Msg::setTestMode(true);
    Msg::clearRecords();
    Clock::setFixed(now);
    Report::setOutput(&m_printer);
}

TestProgram::~TestProgram()
{
    endProgram();
    Msg::clearRecords();
    Clock::reset();
    Report::setOutput(nullptr);
}

QString TestProgram::path(const QString &relative) const { return QDir(m_dir.path()).filePath(relative); }
QString TestProgram::databasePath() const { return path(QStringLiteral("database/database.db")); }

void TestProgram::openDatabase()
{
    // shopDb is created only once; a second call reopens the same object on the same file.
    if (!shopDb)
        shopDb = new ShopDatabase;
    QString err;
    if (!shopDb->open(databasePath(), &err))
        qFatal("fixture: cannot open database: %s", qPrintable(err));
}

void TestProgram::startAs(const QString &operatorCode)
{
    openDatabase();
    if (!mainWindow) {
        // A window made by an earlier startAs is reused, and its reminder setting is not reset.
        mainWindow = new MainWindow;
        // The start-up reminders would open modal windows in the middle of a
        // test; the tests of those reminders switch them on again.
        mainWindow->startupTimersEnabled = false;
    }
    if (!loginWindow)
        loginWindow = new LoginWindow;
    loginWindow->acceptOperator(operatorCode, QString());
    Registry::createRunWindows();
}

void TestProgram::startAsAdministrator() { startAs(Database::AdministratorCode); }

void TestProgram::addOperator(const QString &code, const QString &name, const QString &password,
                              const QList<int> &flags)
{
    // The password is stored as its hash. A flag is a column named by its number: flag 3 gives
    // update 操作员 set "3"=1 where 操作员=?.
    shopDb->exec(QStringLiteral("insert into 操作员 (操作员, 姓名, 密码) values (?, ?, ?)"),
              {code, name, Password::hash(password)});
    for (int f : flags)
        shopDb->exec(QStringLiteral("update 操作员 set \"%1\"=1 where 操作员=?").arg(f), {code});
}

bool PrintRecorder::print(const Report::Document &doc, QString *error)
{
    // The document is kept even when printing fails. When failWith is set, error must point
    // somewhere.
    printed << doc;
    if (failWith.isEmpty())
        return true;
    *error = failWith;
    return false;
}

void PrintRecorder::preview(const Report::Document &doc, QWidget *) { previewed << doc; }

void TestProgram::writeSettingsFile(const QByteArray &bytes) const
{
    QFile f(path(QStringLiteral("myini.ini")));
    // WriteOnly empties an existing file first, and the bytes go in as given, with no encoding.
    if (!f.open(QIODevice::WriteOnly))
        qFatal("fixture: cannot write myini.ini");
    f.write(bytes);
}

FullDisk::FullDisk(unsigned long bytes)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        qFatal("fixture: no file-size limit");
    // Only the soft limit changes. A value above the hard limit makes setrlimit fail, and the run
    // ends.
    m_old = limit.rlim_cur;
    limit.rlim_cur = bytes;
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the test
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        qFatal("fixture: cannot set the file-size limit");
}

FullDisk::~FullDisk()
{
    rlimit limit{};
    // Failures are ignored here, since a destructor has no way to report them.
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_old;
    setrlimit(RLIMIT_FSIZE, &limit);
}

void TestProgram::damageTablePage(const QString &file, const QString &table)
{
    qint64 root = 0, size = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
        db.setDatabaseName(file);
        if (db.open()) {
            // Reads the table's root page number and the page size in one row.
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select rootpage, (select page_size from pragma_page_size) from sqlite_master "
                                     "where type='table' and name=?"));
            q.addBindValue(table);
            if (q.exec() && q.next()) {
                root = q.value(0).toLongLong();
                size = q.value(1).toLongLong();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("damage"));
    QFile f(file);
    // Root 0 means no such table, and page 1 holds the file header and schema. Pages count from 1:
    // root 3 with 4096-byte pages overwrites bytes 8192 to 12287 with 0xA5.
    if (root < 2 || !f.open(QIODevice::ReadWrite) || !f.seek((root - 1) * size))
        qFatal("fixture: cannot damage %s", qPrintable(file));
    f.write(QByteArray(size, '\xA5'));
}

QStringList TestProgram::readColumn(const QString &file, const QString &sql)
{
    static int counter = 0;
    // Each call uses a new connection name, so it never meets one still registered.
    const QString name = QStringLiteral("read-column-%1").arg(++counter);
    QStringList values;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Read-only, so reading cannot change the file that a checksum compares.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql))
                while (q.next())
                    values << q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return values;
}

QString TestProgram::countUntilLedgerRow(const QString &card)
{
    // While 流水记录 is empty, the not exists test keeps every step going, so x never stops. Once a
    // row exists, x stops at 1000. Each row also carries the card's points.
    return QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n "
                          "where x < 1000 or not exists (select 1 from 流水记录)) "
                          "select x as 序号, (select 积分 from 会员卡信息 where 会员卡号 = '%1') as 积分 from n")
        .arg(card);
}

QByteArray TestProgram::checksum(const QString &file)
{
    QFile f(file);
    QCryptographicHash h(QCryptographicHash::Md5);
    // A file that cannot be opened gives the MD5 of no bytes, the same as an empty file.
    if (f.open(QIODevice::ReadOnly))
        h.addData(&f);
    return h.result().toHex();
}

OtherProgram::OtherProgram(const QString &file)
{
    static int serial = 0;
    m_name = QStringLiteral("otherProgram-%1").arg(++serial);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(file);
    // A busy timeout of 0 makes a locked file fail at once instead of waiting.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    QVERIFY2(db.open(), qPrintable(db.lastError().text()));
}

OtherProgram::~OtherProgram()
{
    // false keeps database() from opening the connection again just to close it.
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

bool OtherProgram::fileIsRead()
{
    auto locked = [this] {
        // BEGIN EXCLUSIVE fails while another connection holds a lock; a lock it did get is rolled
        // back at once.
        if (!exec(QStringLiteral("BEGIN EXCLUSIVE")))
            return true;
        exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    if (!locked())
        return false;
    QTest::qSleep(20);
    return locked();
}

bool OtherProgram::holdWriteLock() { return exec(QStringLiteral("BEGIN EXCLUSIVE")); }

// The lock belongs to the connection, so a fresh query for each statement keeps a transaction
// begun by an earlier one.
bool OtherProgram::exec(const QString &sql) { return QSqlQuery(QSqlDatabase::database(m_name, false)).exec(sql); }

bool OtherProgram::releaseWriteLock() { return exec(QStringLiteral("COMMIT")); }
