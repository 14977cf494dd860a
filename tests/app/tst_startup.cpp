// Start-up: the database check, the log-in, the look of the main window.
#include "app/backup.h"
#include "app/filecheckwindow.h"
#include "data/database.h"
#include "data/filecheck.h"
#include "data/shopdatabase.h"
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "platform/marqueelabel.h"
#include "platform/msgbox.h"
#include "tests/support/fixture.h"
#include "tests/support/till.h"

#include <QApplication>
#include <QTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <QScopeGuard>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

namespace {
// While it lives, a modal window that should never open (the log-in, the
// backup reminder) is closed at once, so a mistake fails the test instead of
// waiting for a click.
struct RejectModalWindows
{
    QTimer timer;
    RejectModalWindows()
    {
        QObject::connect(&timer, &QTimer::timeout, [] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                if (!qobject_cast<FileCheckWindow *>(d))  // it closes itself when the check ends
                    d->reject();
        });
        timer.start(20);
    }
};

// While it lives, logs the administrator in whenever the log-in dialog
// shows (a start-up may end before it does); any other modal window is
// closed at once, as RejectModalWindows does.
struct LogInAsAdministrator
{
    QTimer timer;
    LogInAsAdministrator()
    {
        QObject::connect(&timer, &QTimer::timeout, [] {
            if (loginWindow && loginWindow->isVisible()) {
                loginWindow->passwordEdit->clear();
                loginWindow->loginButton->click();
            } else if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                if (!qobject_cast<FileCheckWindow *>(d))
                    d->reject();
            }
        });
        timer.start(10);
    }
};

// Damages a database file the ways a failing disk or an interrupted copy
// does.
void damageFile(const QString &file, const QString &how)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        qFatal("cannot damage %s", qPrintable(file));
    const qint64 page = 4096, pages = f.size() / page;
    if (how.startsWith(QLatin1String("cut "))) {
        const qint64 cut = how == QLatin1String("cut half") ? pages / 2 : how.mid(4).toLongLong();
        f.resize((pages - cut) * page);
    } else if (how == QLatin1String("page size")) {
        f.seek(16);
        f.write(QByteArray("\x01\x03", 2));
    } else if (how == QLatin1String("page 1 start")) {
        f.write(QByteArray(512, '\xA5'));
    } else if (how == QLatin1String("page mid-file")) {
        f.seek(pages / 2 * page);
        f.write(QByteArray(page, '\xA5'));
    }
}

// Answers the log-in dialog once it runs: the administrator, empty password.
void loginWhenShown(const QString &password = QString(), bool cancel = false)
{
    QTimer::singleShot(0, [password, cancel] {
        QVERIFY(loginWindow && loginWindow->isVisible());
        if (cancel) {
            loginWindow->exitButton->click();
            return;
        }
        loginWindow->passwordEdit->setText(password);
        loginWindow->loginButton->click();
    });
}

// Another program's write lock on the database, held on a connection of its
// own until released. Like any program, it waits for a reader to finish
// before it has the lock (the start's own check may still be reading). A
// watchdog releases it after 20 s: a start that waits for the lock instead
// of saying so then goes on, and the test fails (expired()) instead of
// hanging.
class LockHolder
{
public:
    explicit LockHolder(const QString &file)
    {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(m_db, 10000);
        m_held = sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        m_watchdog = std::thread([this] {
            std::unique_lock<std::mutex> hold(m_lock);
            if (!m_ended.wait_for(hold, std::chrono::seconds(20), [this] { return m_stop; }))
                m_expired = true;
            hold.unlock();
            release();
        });
    }
    ~LockHolder()
    {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_stop = true;
        }
        m_ended.notify_all();
        m_watchdog.join();
        sqlite3_close(m_db);
    }
    void release()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_held)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_held = false;
    }
    bool held() const
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_held;
    }
    bool expired() const
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_expired;
    }

private:
    sqlite3 *m_db = nullptr;
    mutable std::mutex m_lock;
    std::condition_variable m_ended;
    std::thread m_watchdog;
    bool m_held = false, m_stop = false, m_expired = false;
};

// Logs the administrator in once the log-in shows; once the log-in has read
// the operator, another program takes the write lock and the check of every
// page starts again on the locked file: the check then waits, and its window
// shows. inWindow runs on the check's window, once it is visible and says
// that it waits for the lock. poll looks for that window; it belongs to the
// test, so it never outlives the variables inWindow writes to.
void loginWhileLocked(const QString &file, std::unique_ptr<LockHolder> &other, QTimer &poll,
                      const std::function<void(FileCheckWindow *)> &inWindow)
{
    QTimer::singleShot(0, [&other, file] {
        QVERIFY(loginWindow && loginWindow->isVisible());
        QObject::connect(loginWindow, &QDialog::accepted, [&other, file] {
            other = std::make_unique<LockHolder>(file);
            QVERIFY(other->held());
            Startup::fileCheck().start(file);
        });
        loginWindow->loginButton->click();
    });
    QObject::connect(&poll, &QTimer::timeout, [&poll, inWindow] {
        auto *w = qobject_cast<FileCheckWindow *>(QApplication::activeModalWidget());
        if (!w || !w->isVisible() || !w->progressLabel->text().startsWith(QStringLiteral("数据库正被其他程序使用")))
            return;
        poll.stop();
        inWindow(w);
    });
    poll.start(20);
}

// Members enough to fill several pages of 会员卡信息 (one of them is
// damaged by the tests of a damaged file).
void addMembers(int count)
{
    for (int i = 0; i < count; ++i)
        shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 会员姓名, 地址) values (?, ?, ?)"),
                     {QStringLiteral("C%1").arg(i), QStringLiteral("会员%1").arg(i), QString(40, u'路')});
}

// A disk that fails to read: SQLite's own file layer, made the default
// before anything opens a file, whose reads of a database file fail from a
// given offset on while failFrom is not negative, as a failing disk's do.
namespace FailingDisk {
std::atomic<qint64> failFrom{-1};
sqlite3_vfs vfs;
sqlite3_vfs *real = nullptr;
sqlite3_io_methods methods;
const sqlite3_io_methods *realMethods = nullptr;

int read(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    const qint64 from = failFrom.load();
    if (from >= 0 && offset + amount > from)
        return SQLITE_IOERR_READ;
    return realMethods->xRead(f, buffer, amount, offset);
}

int open(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    const int rc = real->xOpen(real, name, file, flags, outFlags);
    // The file stays SQLite's own; only its reads of a database go through read().
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_MAIN_DB) && file->pMethods) {
        if (!realMethods) {
            realMethods = file->pMethods;
            methods = *realMethods;
            methods.xRead = read;
        }
        if (file->pMethods == realMethods)
            file->pMethods = &methods;
    }
    return rc;
}

void install()
{
    real = sqlite3_vfs_find(nullptr);
    vfs = *real;
    vfs.pNext = nullptr;
    vfs.zName = "failing-disk";
    vfs.xOpen = open;
    sqlite3_vfs_register(&vfs, 1);
}
}  // namespace FailingDisk

// Names of the indexes a database file holds.
QStringList indexesOf(const QString &file)
{
    return TestProgram::readColumn(file, QStringLiteral("select name from sqlite_master where type='index'"));
}
}  // namespace

class StartupTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { FailingDisk::install(); }

    // A file that is missing or not this program's ends the start with the
    // 错误 box "无法连接到指定的数据库！" (no "请重试": trying again changes
    // nothing); one that cannot be read as a database (empty, its first page
    // overwritten) is told as damaged, with the backups offered (none here);
    // one this user may not read (its rights, or a folder on the way) is
    // told as that, naming the file or folder and the right, with 退出 (run
    // as root, the start runs as nobody: root may read anything). A check
    // that lets one through fails at once: the log-in would be closed, not
    // waited for.
    void databaseProblemsEndBeforeTheLogin_data()
    {
        QTest::addColumn<QByteArray>("content");  // empty: no file at all
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("rights");  // "file": no right to read it; "folder": nor to enter its folder
        QTest::addColumn<QString>("box");     // how the text starts
        QTest::addColumn<QString>("said");    // what it holds besides ({file}, {folder}: their paths)
        QTest::addColumn<int>("buttons");
        const QString cannot = QStringLiteral("无法连接到指定的数据库！\n");
        const QString damaged = QStringLiteral("无法连接到指定的数据库！数据库文件已损坏，无法读取。\n");
        QTest::newRow("missing") << QByteArray() << false << "" << cannot << "数据库文件不存在：{file}" << int(Msg::Ok);
        QTest::newRow("empty file") << QByteArray() << true << "" << damaged << "" << int(Msg::Ok);
        QTest::newRow("not a database") << QByteArray("Standard Jet DB\0\0\0", 18) << true << "" << damaged << ""
                                        << int(Msg::Ok);
        QTest::newRow("foreign SQLite database") << QByteArray("foreign") << true << "" << cannot
                                                 << "不是本系统的数据库文件：{file}" << int(Msg::Ok);
        QTest::newRow("no right to read the file")
            << QByteArray("program's") << true << "file" << cannot << "本程序没有读取数据库文件的权限：{file}\n该文件属于用户"
            << int(Msg::Quit);
        QTest::newRow("no right to enter its folder")
            << QByteArray("program's") << true << "folder" << cannot
            << "本程序没有进入文件夹“{folder}”的权限，无法读取其中的数据库文件：{file}\n该文件夹属于用户" << int(Msg::Quit);
    }
    void databaseProblemsEndBeforeTheLogin()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QFETCH(QString, rights);
        QFETCH(QString, box);
        QFETCH(QString, said);
        QFETCH(int, buttons);
        TestProgram program;
        const QString folder = program.path(QStringLiteral("database"));
        said.replace(QStringLiteral("{file}"), program.databasePath()).replace(QStringLiteral("{folder}"), folder);
        if (content != "program's")
            QFile::remove(program.databasePath());
        if (exists) {
            if (content == "foreign") {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
                db.setDatabaseName(program.databasePath());
                QVERIFY(db.open());
                QSqlQuery(db).exec(QStringLiteral("create table other (x)"));
                db.close();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
            } else if (content != "program's") {
                QFile f(program.databasePath());
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(content);
            }
        }
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                           | QFile::ReadOther | QFile::ExeOther;
        const bool root = ::geteuid() == 0;
        if (!rights.isEmpty()) {
            // Rights that keep out the owner too, so the test holds whoever runs it.
            QVERIFY(QFile::setPermissions(program.folder(), open));
            QVERIFY(QFile::setPermissions(folder, rights == QLatin1String("folder")
                                                      ? QFile::ReadOwner | QFile::WriteOwner
                                                      : open));
            if (rights == QLatin1String("file"))
                QVERIFY(QFile::setPermissions(program.databasePath(), QFile::WriteOwner));
            if (root)
                QCOMPARE(::seteuid(65534), 0);
        }
        RejectModalWindows unexpected;
        const bool started = startProgram();
        if (!rights.isEmpty()) {
            if (root)
                QCOMPARE(::seteuid(0), 0);
            QFile::setPermissions(folder, open);
            QFile::setPermissions(program.databasePath(), QFile::ReadOwner | QFile::WriteOwner);
        }
        QVERIFY(!started);
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("错误"));
        QVERIFY2(Msg::records()[0].text.startsWith(box), qPrintable(Msg::records()[0].text));
        QVERIFY2(Msg::records()[0].text.contains(said), qPrintable(Msg::records()[0].text));
        QVERIFY(!Msg::records()[0].text.contains(QStringLiteral("请重试")));
        QCOMPARE(Msg::records()[0].icon, Msg::Icon::Error);
        QCOMPARE(Msg::records()[0].buttons, buttons);
        QVERIFY(!loginWindow);  // the log-in never ran
        QVERIFY(!mainWindow);
        // Nothing was created in place of the missing file.
        QCOMPARE(QFile::exists(program.databasePath()), exists);
    }

    // A missing column of any one of the checked tables makes a file not
    // this program's (the last column of each table renamed away).
    void missingColumnOfAnyTableIsRefused_data()
    {
        QTest::addColumn<QString>("table");
        for (const QString &table : Database::tableNames())
            QTest::newRow(qPrintable(table)) << table;
    }
    void missingColumnOfAnyTableIsRefused()
    {
        QFETCH(QString, table);
        TestProgram program;
        program.openDatabase();
        const QList<QSqlRecord> columns =
            shopDb->rows(QStringLiteral("select name from pragma_table_info(?)"), {table});
        QVERIFY(!columns.isEmpty());
        const QString column = columns.last().value(0).toString();
        shopDb->exec(QStringLiteral("alter table \"%1\" rename column \"%2\" to \"%2_旧\"").arg(table, column));
        const Database::Finding found = Database::checkProgramDatabase(shopDb->connection());
        QCOMPARE(found.kind, Database::Finding::NotOurs);
        QCOMPARE(found.text, QStringLiteral("数据表“%1”缺少字段“%2”").arg(table, column));
    }

    // Another program holding the database is told as busy, with 重试 and
    // 退出: never as damage or as a foreign file. 重试 tries again; once the
    // other program is done, the program starts normally.
    void busyDatabaseIsToldAsBusy()
    {
        TestProgram program;
        const QByteArray before = TestProgram::checksum(program.databasePath());
        Database::setBusyTimeoutMs(50);
        RejectModalWindows unexpected;
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(program.databasePath());
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
            Msg::queueAnswer(Msg::Retry);
            Msg::queueAnswer(Msg::Quit);
            const bool started = startProgram();
            QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
            other.close();
            QVERIFY(!started);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        Database::setBusyTimeoutMs(10000);
        QCOMPARE(Msg::records().size(), 2);
        for (const Msg::Record &r : Msg::records()) {
            QCOMPARE(r.caption, QStringLiteral("提示"));
            QCOMPARE(r.buttons, Msg::Retry | Msg::Quit);
            QVERIFY2(r.text.startsWith(QStringLiteral("数据库正被其他程序使用！")), qPrintable(r.text));
            QVERIFY2(r.text.endsWith(QStringLiteral("database is locked")), qPrintable(r.text));
        }
        QVERIFY(!loginWindow);
        QCOMPARE(TestProgram::checksum(program.databasePath()), before);

        Msg::clearRecords();
        loginWhenShown();
        QVERIFY(startProgram());
        QVERIFY(Msg::records().isEmpty());
        QVERIFY(shopDb->damage().isEmpty());
        endProgram();
    }

    // Another program that holds its write lock while the program starts is
    // said at once with the busy box, not after the whole busy timeout of
    // silence (here ten minutes; the other program lets go only after 20 s).
    void aLockAtStartIsSaidAtOnce()
    {
        TestProgram program;
        Database::setBusyTimeoutMs(600000);
        RejectModalWindows unexpected;
        bool started = true, heldThen = false;
        {
            LockHolder other(program.databasePath());
            QVERIFY(other.held());
            Msg::queueAnswer(Msg::Quit);
            started = startProgram();
            heldThen = other.held() && !other.expired();
        }
        Database::setBusyTimeoutMs(10000);
        QVERIFY(!started);
        QVERIFY(heldThen);
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].buttons, Msg::Retry | Msg::Quit);
        QVERIFY2(Msg::records()[0].text.startsWith(QStringLiteral("数据库正被其他程序使用！")),
                 qPrintable(Msg::records()[0].text));
        QVERIFY(!loginWindow);
    }

    // The start waits only a moment for another program's lock; once it has
    // opened the file, a save waits the whole busy timeout, whatever the
    // lists read meanwhile: here the member list has read a page past its
    // first (on a shorter wait of its own) when another till takes the
    // write lock for longer than the start's and the page's waits. The save
    // goes through once the till lets go, and changes only its own card.
    void aSaveWaitsTheBusyTimeoutAfterAListPage()
    {
        TestProgram program;
        program.openDatabase();
        addMembers(3 * PagedSqlModel::PageRows);
        delete shopDb;
        shopDb = new ShopDatabase;
        QVERIFY(Startup::openDatabase());
        QVERIFY(Startup::fileCheck().wait().fine());
        SharedQuery *list = shopDb->memberList();
        list->open(QStringLiteral("select 会员卡号, 积分 from 会员卡信息 order by rowid"));
        QCOMPARE(list->text(QStringLiteral("会员卡号"), PagedSqlModel::PageRows + 10),
                 QStringLiteral("C%1").arg(PagedSqlModel::PageRows + 10));
        const QStringList before = TestProgram::readColumn(program.databasePath(),
                                                           QStringLiteral("select 积分 from 会员卡信息 order by rowid"));

        Till other(program.folder());
        QCOMPARE(other.opened(), QStringLiteral("open"));
        QCOMPARE(other.ask(QStringLiteral("hold 2000")), QStringLiteral("holding"));
        QString error;
        QVERIFY2(shopDb->transaction(
                     [] { shopDb->exec(QStringLiteral("update 会员卡信息 set 积分=积分+5 where 会员卡号='C7'")); }, &error),
                 qPrintable(error));
        // Only after the till let go could the save commit.
        QCOMPARE(other.nextLine(), QStringLiteral("released"));
        QStringList expected = before;
        expected[7] = QStringLiteral("5");
        QCOMPARE(TestProgram::readColumn(program.databasePath(),
                                         QStringLiteral("select 积分 from 会员卡信息 order by rowid")),
                 expected);
    }

    // The check of every page, on a file of a few thousand pages: it counts
    // every page it reads, and a cancel right after the start, before its
    // statement runs, stops it before it has read the file.
    void theCheckCountsItsPagesAndStopsAtOnce()
    {
        TestProgram program;
        program.openDatabase();
        shopDb->transaction([] {
            for (int i = 0; i < 20000; ++i)
                shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 地址) values (?, ?)"),
                             {QStringLiteral("C%1").arg(i), QString(100, u'路')});
        });
        delete shopDb;
        FileCheck check;
        check.start(program.databasePath());
        QVERIFY(check.wait().fine());
        QCOMPARE(check.state(), FileCheck::State::Done);
        const qint64 pages = check.pageCount();
        QVERIFY(pages > 1000);
        QCOMPARE(check.pagesChecked(), pages);

        check.start(program.databasePath());
        check.cancel();
        QCOMPARE(check.state(), FileCheck::State::Cancelled);
        QVERIFY2(check.pagesChecked() < pages / 2, qPrintable(QString::number(check.pagesChecked())));
    }

    // A read that fails part-way through the check of every page (the disk,
    // not the file's content) is told as a file that cannot be read, not as
    // damage: the start then says 读取数据库文件时出错 instead of offering
    // the backups. The same read error while the file is opened with the
    // whole check (a restore's reopening) refuses it as unreadable.
    void aReadErrorInTheCheckIsNoDamage()
    {
        TestProgram program;
        program.openDatabase();
        addMembers(2000);
        const qint64 size = QFileInfo(program.databasePath()).size();
        delete shopDb;
        shopDb = nullptr;
        FailingDisk::failFrom = size / 2;
        const auto healed = qScopeGuard([] { FailingDisk::failFrom = -1; });
        FileCheck check;
        check.start(program.databasePath());
        const Database::Finding found = check.wait();
        QVERIFY2(found.kind == Database::Finding::Unreadable, qPrintable(QString::number(found.kind) + found.text));

        ShopDatabase db;
        QString error;
        QVERIFY(!db.open(program.databasePath(), &error, true));
        QCOMPARE(db.problem(), Database::Finding::Unreadable);
        QVERIFY(db.damage().isEmpty());
    }

    // A check of every page that SQLite stops part-way (an interruption,
    // as a cancel or the end of the program gives) found nothing about the
    // file's content: it is not told as damage, which would offer backups.
    void aCheckStoppedPartWayIsNoDamage()
    {
        TestProgram program;
        program.openDatabase();
        addMembers(2000);
        sqlite3 *handle = nullptr;
        const auto closed = qScopeGuard([&] { sqlite3_close(handle); });
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(program.databasePath()).constData(), &handle, SQLITE_OPEN_READONLY,
                                 nullptr),
                 SQLITE_OK);
        int calls = 0;
        sqlite3_progress_handler(
            handle, 100, [](void *seen) { return ++*static_cast<int *>(seen) > 20 ? 1 : 0; }, &calls);
        const Database::Finding found = Database::checkIntact(handle);
        QVERIFY2(calls > 20, "the check ended before it was stopped");
        QVERIFY2(found.kind == Database::Finding::Unreadable, qPrintable(QString::number(found.kind) + found.text));
    }

    // While the check of every page still runs after the log-in (here it
    // waits for another program's lock), its window shows how far it has
    // got, with 退出; 退出 ends the program at once, while the other program
    // still holds the lock, and nothing was written.
    void quitInTheCheckWindowEndsTheProgramAtOnce()
    {
        TestProgram program;
        const QByteArray before = TestProgram::checksum(program.databasePath());
        Database::setBusyTimeoutMs(600000);
        std::unique_ptr<LockHolder> other;
        QString progress, exitText;
        bool heldAtQuit = false;
        QTimer poll;
        loginWhileLocked(program.databasePath(), other, poll, [&](FileCheckWindow *w) {
            progress = w->progressLabel->text();
            exitText = w->exitButton->text();
            w->exitButton->click();
        });
        const bool started = startProgram();
        heldAtQuit = other && other->held() && !other->expired();
        other.reset();
        Database::setBusyTimeoutMs(10000);
        QVERIFY(!started);
        QVERIFY2(progress.startsWith(QStringLiteral("数据库正被其他程序使用，正在等待……已用 ")), qPrintable(progress));
        QCOMPARE(exitText, QStringLiteral("退出"));
        QVERIFY(heldAtQuit);
        QCOMPARE(Startup::fileCheck().state(), FileCheck::State::Cancelled);
        QVERIFY(Msg::records().isEmpty());
        QVERIFY(!mainWindow);
        QCOMPARE(TestProgram::checksum(program.databasePath()), before);
    }

    // The check's window closes by itself once the check has passed, and
    // only then does the file get the index that an older shop's file lacks.
    void theCheckWindowClosesWhenTheCheckHasPassed()
    {
        TestProgram program;
        program.openDatabase();
        shopDb->exec(QStringLiteral("drop index 消费记录_编号"));
        delete shopDb;
        const QByteArray before = TestProgram::checksum(program.databasePath());
        Database::setBusyTimeoutMs(600000);
        std::unique_ptr<LockHolder> other;
        QByteArray during;
        QString progress;
        QTimer poll;
        loginWhileLocked(program.databasePath(), other, poll, [&](FileCheckWindow *w) {
            during = TestProgram::checksum(program.databasePath());
            progress = w->progressLabel->text();
            other->release();
        });
        const bool started = startProgram();
        const bool expired = other && other->expired();
        other.reset();
        Database::setBusyTimeoutMs(10000);
        QVERIFY(started);
        QVERIFY(!expired);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(during, before);
        QVERIFY(Msg::records().isEmpty());
        QVERIFY(mainWindow->isVisible());
        QVERIFY(indexesOf(program.databasePath()).contains(QStringLiteral("消费记录_编号")));
        endProgram();
    }

    // A check that ends while its window is being made (a small file, a
    // loaded machine) still closes the window once it shows, instead of
    // leaving it open for good. (The window closes after its first look at
    // the check; 退出 stands in for the operator if it never does.)
    void theCheckWindowClosesWhenTheCheckEndedBeforeItShowed()
    {
        TestProgram program;
        FileCheck check;
        check.start(program.databasePath());
        QVERIFY(check.wait().fine());
        FileCheckWindow window(check);
        QTimer::singleShot(10000, window.exitButton, &QPushButton::click);
        QCOMPARE(window.exec(), int(QDialog::Accepted));
    }

    // An older shop's file that lacks an index and holds a damaged page is
    // not written at start: the missing index waits for the check of every
    // page, which finds the damage.
    void nothingIsAddedToAFileBeforeItsCheckHasPassed()
    {
        TestProgram program;
        program.openDatabase();
        addMembers(300);
        shopDb->exec(QStringLiteral("drop index 消费记录_编号"));
        delete shopDb;
        TestProgram::damageTablePage(program.databasePath(), QStringLiteral("会员卡信息"));
        const QByteArray damaged = TestProgram::checksum(program.databasePath());
        {
            LogInAsAdministrator login;
            QVERIFY(startProgram());
        }
        QVERIFY(!shopDb->damage().isEmpty());
        QCOMPARE(TestProgram::checksum(program.databasePath()), damaged);
        QVERIFY(!indexesOf(program.databasePath()).contains(QStringLiteral("消费记录_编号")));
        endProgram();
    }

    // The line under the check's bar.
    void theCheckWindowSaysHowFarItHasGot_data()
    {
        QTest::addColumn<qint64>("checked");
        QTest::addColumn<qint64>("pages");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<QString>("text");
        QTest::newRow("part-way") << qint64(45000) << qint64(180000) << qint64(3) << false
                                  << "已检查 45000 / 180000 页（25%），已用 3 秒";
        QTest::newRow("pages read again") << qint64(200) << qint64(100) << qint64(0) << false
                                          << "已检查 100 / 100 页（100%），已用 0 秒";
        QTest::newRow("waiting for a lock") << qint64(0) << qint64(100) << qint64(12) << true
                                            << "数据库正被其他程序使用，正在等待……已用 12 秒";
    }
    void theCheckWindowSaysHowFarItHasGot()
    {
        QFETCH(qint64, checked);
        QFETCH(qint64, pages);
        QFETCH(qint64, seconds);
        QFETCH(bool, waiting);
        QFETCH(QString, text);
        QCOMPARE(FileCheckWindow::progressText(checked, pages, seconds, waiting), text);
    }

    // Look-alikes that hold every table name are refused at start with the
    // error box and the reason, never with a raw SQL error later; the file
    // stays as it was.
    void lookAlikesEndBeforeTheLogin_data()
    {
        QTest::addColumn<QString>("change");  // SQL run on a fresh database
        QTest::addColumn<QString>("reason");
        QTest::newRow("schema only, no rows") << "delete from 操作员" << "没有系统管理员（8888）的操作员记录";
        QTest::newRow("other columns")
            << "drop table 会员卡信息; create table 会员卡信息 (卡号 TEXT, 姓名 TEXT)" << "数据表“会员卡信息”缺少字段“会员卡号”";
        QTest::newRow("one column missing")
            << "alter table 礼品 drop column 需要积分" << "数据表“礼品”缺少字段“需要积分”";
        QTest::newRow("table missing") << "drop table 票尾" << "缺少数据表“票尾”";
    }
    void lookAlikesEndBeforeTheLogin()
    {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        TestProgram program;
        program.openDatabase();
        for (const QString &stmt : change.split(u';'))
            shopDb->exec(stmt);
        delete shopDb;  // the start-up makes its own connection
        const QByteArray before = TestProgram::checksum(program.databasePath());
        RejectModalWindows unexpected;
        QVERIFY(!startProgram());
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("错误"));
        QVERIFY2(Msg::records()[0].text.endsWith(QLatin1Char('\n') + reason), qPrintable(Msg::records()[0].text));
        QVERIFY(!loginWindow);
        QCOMPARE(TestProgram::checksum(program.databasePath()), before);
    }

    // A file or folder that cannot be written is said at start, not at the
    // first save. (Run as root, the check runs as nobody: root may write
    // anywhere.)
    void readOnlyDatabaseEndsBeforeTheLogin_data()
    {
        QTest::addColumn<bool>("folderReadOnly");
        QTest::newRow("read-only file") << false;
        QTest::newRow("read-only folder") << true;
    }
    void readOnlyDatabaseEndsBeforeTheLogin()
    {
        QFETCH(bool, folderReadOnly);
        TestProgram program;
        const QString folder = program.path(QStringLiteral("database"));
        const auto all = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | QFile::ExeOwner | QFile::ExeGroup
                         | QFile::ExeOther;
        const auto write = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        QVERIFY(QFile::setPermissions(program.folder(), all));
        QVERIFY(QFile::setPermissions(folder, folderReadOnly ? all : all | write));
        QVERIFY(QFile::setPermissions(program.databasePath(),
                                      (folderReadOnly ? write : QFile::Permissions()) | QFile::ReadOwner
                                          | QFile::ReadGroup | QFile::ReadOther));
        const bool root = ::geteuid() == 0;
        if (root)
            QCOMPARE(::seteuid(65534), 0);
        RejectModalWindows unexpected;
        const bool started = startProgram();
        if (root)
            QCOMPARE(::seteuid(0), 0);
        QFile::setPermissions(folder, all | write);
        QFile::setPermissions(program.folder(), all | write);
        QVERIFY(!started);
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("错误"));
        // A read-only folder is named as the folder.
        const QString said = folderReadOnly ? QStringLiteral("数据库文件夹无法写入：") + folder
                                            : QStringLiteral("数据库文件无法写入：") + program.databasePath();
        QVERIFY2(Msg::records()[0].text.contains(said), qPrintable(Msg::records()[0].text));
        QVERIFY(!loginWindow);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("database.db")});
    }

    // A damaged database: said in Chinese at start; after the log-in only
    // the restore is offered, nothing is written into the file (not even
    // the daily backup, which would replace a good copy), and restoring a
    // backup through 数据恢复 mends it.
    void damagedDatabaseOnlyOffersTheRestore()
    {
        TestProgram program;
        program.openDatabase();
        addMembers(300);
        const QString good = program.path(QStringLiteral("good.bak"));
        QVERIFY(Backup::snapshot(good));
        delete shopDb;  // the start-up makes its own connection
        TestProgram::damageTablePage(program.databasePath(), QStringLiteral("会员卡信息"));
        const QByteArray damaged = TestProgram::checksum(program.databasePath());

        loginWhenShown();
        QVERIFY(startProgram());
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("错误"));
        QCOMPARE(Msg::records()[0].icon, Msg::Icon::Error);
        QVERIFY(Msg::records()[0].text.startsWith(DamagedDatabaseText + QLatin1Char('\n')));
        QVERIFY(!shopDb->damage().isEmpty());
        for (const QString &name : mainWindow->actionNames()) {
            const bool kept = QStringList{"restoreItem", "exitItem", "helpItem", "aboutItem"}.contains(name);
            QVERIFY2(mainWindow->action(name)->isEnabled() == kept, qPrintable(name));
        }
        QVERIFY(!mainWindow->toolButton(QStringLiteral("saleButton"))->isEnabled());
        QVERIFY(!mainWindow->startupTimersEnabled);

        // Closing: no daily copy of the damaged file, and that is said.
        Msg::clearRecords();
        RejectModalWindows unexpected;
        mainWindow->onClose();
        QCOMPARE(Msg::records().size(), 1);
        QVERIFY(Msg::records()[0].text.startsWith(QStringLiteral("退出系统前的自动数据备份失败！")));
        QVERIFY(!QFileInfo::exists(program.path(QStringLiteral("backup/2026-12-12.bak"))));
        QCOMPARE(TestProgram::checksum(program.databasePath()), damaged);

        // The restore puts the good copy in place.
        QCOMPARE(Backup::restore(good), Backup::RestoreResult::Restored);
        QCOMPARE(shopDb->scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 会员卡信息")).toInt(), 300);
    }

    // A damaged copy of the database, however it was damaged, is put right
    // from the start-up's box: the newest intact backup of the backup folder
    // takes its place (a newer damaged one is never offered), the damaged
    // file is kept beside it, and the next start is a normal one. A file
    // whose operators cannot be read is offered before the log-in; one whose
    // damage only the check of every page finds, to the administrator after it.
    void damagedCopiesAreRestoredFromTheBackupFolder_data()
    {
        QTest::addColumn<QString>("how");
        for (const char *how : {"cut 1", "cut 10", "cut 40", "cut half", "page size", "page 1 start", "page mid-file"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void damagedCopiesAreRestoredFromTheBackupFolder()
    {
        QFETCH(QString, how);
        TestProgram program;
        program.openDatabase();
        auto addMembers = [](int from, int to) {
            shopDb->transaction([&] {
                for (int i = from; i < to; ++i)
                    shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 地址) values (?, ?)"),
                                 {QStringLiteral("C%1").arg(i), QString(200, u'路')});
            });
        };
        // Three backups: an older intact one, the newest intact one, and a
        // damaged one newer still.
        const QString backup = program.path(QStringLiteral("backup/"));
        addMembers(0, 700);
        QVERIFY(Backup::snapshot(backup + QStringLiteral("2026-12-10.bak")));
        addMembers(700, 800);
        QVERIFY(Backup::snapshot(backup + QStringLiteral("2026-12-11.bak")));
        QVERIFY(Backup::snapshot(backup + QStringLiteral("2026-12-12.bak")));
        TestProgram::damageTablePage(backup + QStringLiteral("2026-12-12.bak"), QStringLiteral("会员卡信息"));
        const QDateTime now = QDateTime::currentDateTime();
        for (int day : {10, 11, 12}) {
            QFile f(backup + QStringLiteral("2026-12-%1.bak").arg(day));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(now.addDays(day - 13), QFileDevice::FileModificationTime));
        }
        addMembers(800, 810);
        delete shopDb;
        damageFile(program.databasePath(), how);
        const QByteArray damaged = TestProgram::checksum(program.databasePath());

        // The copying and checking of the backups and the restore run
        // behind a progress window, the window thread turning meanwhile.
        QStringList progressShownFor;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("progressWindow") && !progressShownFor.contains(w->windowTitle()))
                    progressShownFor << w->windowTitle();
        });
        watch.start(0);
        {
            LogInAsAdministrator login;
            Msg::queueAnswer(Msg::Yes);
            QVERIFY(!startProgram());
        }
        watch.stop();
        QCOMPARE(progressShownFor, QStringList{QStringLiteral("数据恢复")});
        const QList<Msg::Record> boxes = Msg::records();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].caption, QStringLiteral("错误"));
        QCOMPARE(boxes[0].buttons, Msg::Yes | Msg::No | Msg::Cancel);
        QVERIFY2(boxes[0].text.contains(QStringLiteral("“2026-12-11.bak”")), qPrintable(boxes[0].text));
        QVERIFY(!boxes[0].text.contains(QStringLiteral("2026-12-12.bak")));
        const QString kept = program.path(QStringLiteral("database/database-2026-12-12-100000.db"));
        QCOMPARE(boxes[1].caption, QStringLiteral("提示"));
        QCOMPARE(boxes[1].text, QStringLiteral("恢复数据成功！请重新运行软件继续使用！\n原来的数据库文件保存为：") + kept);
        QCOMPARE(TestProgram::checksum(kept), damaged);
        QCOMPARE(TestProgram::checksum(program.databasePath()),
                 TestProgram::checksum(backup + QStringLiteral("2026-12-11.bak")));

        Msg::clearRecords();
        {
            LogInAsAdministrator login;
            QVERIFY(startProgram());
        }
        QVERIFY(Msg::records().isEmpty());
        QVERIFY(shopDb->damage().isEmpty());
        QVERIFY(mainWindow->action(QStringLiteral("saleItem"))->isEnabled());
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 会员卡信息")).toInt(), 800);
        endProgram();
    }

    // What a killed restore or backup was writing is removed at the next
    // start; backups themselves stay.
    void leftoversOfAnEarlierRunAreRemoved()
    {
        TestProgram program;
        program.openDatabase();
        const QString backup = program.path(QStringLiteral("backup/2026-12-11.bak"));
        QVERIFY(Backup::snapshot(backup));
        delete shopDb;
        // A restore killed after its copy was made (its lock went with the
        // process; tst_backup kills a real one), with the copy's journal.
        QVERIFY(QFile::copy(backup, program.path(QStringLiteral("database/.database.db.AbC123"))));
        QVERIFY(QFile::copy(backup, program.path(QStringLiteral("database/.database.db.AbC123-journal"))));
        const QDir database(program.path(QStringLiteral("database")));
        // The files of the folder but the lock that every open copy shares.
        const auto filesLeft = [&] {
            QStringList files = database.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
            files.removeOne(QFileInfo(ShopDatabase::openLockPath(program.databasePath())).fileName());
            return files;
        };
        QCOMPARE(filesLeft().size(), 3);
        // A daily backup killed part-way.
        const QString partial = program.path(QStringLiteral("backup/.2026-12-12.bak.XyZ789"));
        QFile f(partial);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("partial copy");
        f.close();

        loginWhenShown();
        QVERIFY(startProgram());
        QCOMPARE(filesLeft(), QStringList{QStringLiteral("database.db")});
        QVERIFY(!QFileInfo::exists(partial));
        QVERIFY(QFileInfo::exists(backup));
        endProgram();
    }

    // A copy that another till is still writing (a backup or a restore of
    // its own, holding its lock) is no leftover: the start leaves it and
    // its journal alone; once that till is gone, the next start removes both.
    void aCopyAnotherTillWritesKeepsItsJournal()
    {
        TestProgram program;
        program.openDatabase();
        const QString copy = program.path(QStringLiteral("database/.database.db.AbC123"));
        const QString journal = copy + QStringLiteral("-journal");
        for (const QString &file : {copy, journal}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("being written");
        }
        // The other till: a process of its own holding the copy's lock.
        QProcess till;
        const auto gone = qScopeGuard([&] {
            till.kill();
            till.waitForFinished();
        });
        till.start(QStringLiteral("flock"), {QStringLiteral("-n"), QStringLiteral("-o"), copy, QStringLiteral("sh"),
                                             QStringLiteral("-c"), QStringLiteral("echo held; exec cat")});
        QVERIFY(till.waitForStarted(60000));
        while (!till.canReadLine())
            QVERIFY(till.waitForReadyRead(60000));
        Backup::removeLeftovers();
        QVERIFY(QFileInfo::exists(copy));
        QVERIFY(QFileInfo::exists(journal));
        till.kill();
        QVERIFY(till.waitForFinished(60000));
        Backup::removeLeftovers();
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(!QFileInfo::exists(journal));
        QVERIFY(QFileInfo::exists(program.databasePath()));
    }

    // Database errors reach the operator in Chinese with SQLite's own text
    // after it: a full disk (the page limit stands for it) and a damaged file.
    void databaseErrorsAreSaidInChinese()
    {
        TestProgram program;
        program.openDatabase();
        const int pages = shopDb->scalar(QStringLiteral("PRAGMA page_count")).toInt();
        shopDb->exec(QStringLiteral("PRAGMA max_page_count=%1").arg(pages));
        QString error;
        QVERIFY(!shopDb->transaction(
            [] {
                for (int i = 0; i < 200; ++i)
                    shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 地址) values (?, ?)"),
                              {QStringLiteral("F%1").arg(i), QString(200, u'满')});
            },
            &error));
        QCOMPARE(error, QStringLiteral("磁盘空间已满，数据无法保存。\ndatabase or disk is full"));
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 会员卡信息")).toInt(), 0);
    }

    void cancelledLogInEndsWithoutMainWindow()
    {
        TestProgram program;
        bool mainShown = false;
        QTimer::singleShot(0, [&] { mainShown = mainWindow && mainWindow->isVisible(); });
        loginWhenShown(QString(), true);
        QVERIFY(!startProgram());
        QVERIFY(!mainShown);
        QVERIFY(!mainWindow);
    }

    void administratorLogsInWithEmptyPassword()
    {
        TestProgram program;
        loginWhenShown();
        QVERIFY(startProgram());
        QVERIFY(mainWindow->isVisible());
        QCOMPARE(currentOperator(), Database::AdministratorCode);
        QCOMPARE(mainWindow->operatorLabel->text(), QStringLiteral("当前用户为:") + Database::AdministratorCode);
        QVERIFY(isAdministrator());
        for (const QString &name : mainWindow->actionNames())
            QVERIFY2(mainWindow->action(name)->isEnabled(), qPrintable(name));
    }

    void emptySettingsGiveTheDefaultLook()
    {
        TestProgram program;
        program.openDatabase();
        MainWindow main;
        QCOMPARE(main.windowTitle(), QStringLiteral("会员积分管理系统V8.1"));
        QCOMPARE(main.shopNameLabel->text(), QString());
        QCOMPARE(main.titleLabel->text(), QStringLiteral("会 员 积 分 管 理 系 统"));
        QCOMPARE(main.shopNameLabel->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QVERIFY(!main.shopNameLabel->isHidden() && !main.titleLabel->isHidden());
        QCOMPARE(main.backgroundPicture, program.path(QStringLiteral("image/001.jpg")));
        QVERIFY(main.backgroundImage->isHidden());  // no picture in the test folder
        QCOMPARE(main.toolBar->palette().color(QPalette::ButtonText), QColor(0, 0, 160));
        QCOMPARE(main.advertMarquee->text(), QString());
        QCOMPARE(main.resolutionHint, QStringLiteral("未"));
        QVERIFY(main.startupBirthdayReminder && main.startupStockReminder);
    }

    void settingsChangeTheLook_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QColor>("labelColour");
        QTest::addColumn<bool>("labelsVisible");
        QTest::newRow("shop name and colour")
            << QByteArray("[程序参数]\n店铺名称=好运来\n中部文字颜色=255\n广告语=欢迎光临\n")
            << "好运来 - 会员积分管理系统V8.1" << QColor(255, 0, 0) << true;
        QTest::newRow("labels hidden") << QByteArray("[程序参数]\n显示中部文字=否\n") << "会员积分管理系统V8.1"
                                       << QColor(0, 0, 255) << false;
        QTest::newRow("bad colour keeps labels visible")
            << QByteArray("[程序参数]\n显示中部文字=否\n中部文字颜色=蓝色\n工具文字颜色=x\n") << "会员积分管理系统V8.1"
            << QColor(0, 0, 255) << true;
        QTest::newRow("other text shows labels") << QByteArray("[程序参数]\n显示中部文字=不\n")
                                                 << "会员积分管理系统V8.1" << QColor(0, 0, 255) << true;
    }
    void settingsChangeTheLook()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, title);
        QFETCH(QColor, labelColour);
        QFETCH(bool, labelsVisible);
        TestProgram program;
        program.writeSettingsFile(ini);
        program.openDatabase();
        MainWindow main;
        QCOMPARE(main.windowTitle(), title);
        QCOMPARE(main.shopNameLabel->palette().color(QPalette::WindowText), labelColour);
        QCOMPARE(main.titleLabel->palette().color(QPalette::WindowText), labelColour);
        QCOMPARE(!main.shopNameLabel->isHidden(), labelsVisible);
        QCOMPARE(!main.titleLabel->isHidden(), labelsVisible);
    }

    void backgroundPictureLoads()
    {
        TestProgram program;
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::green);
        QVERIFY(img.save(program.path(QStringLiteral("bg.jpg"))));
        program.writeSettingsFile("[程序参数]\n背景=" + program.path(QStringLiteral("bg.jpg")).toUtf8() + "\n");
        program.openDatabase();
        MainWindow main;
        QVERIFY(!main.backgroundImage->isHidden());
    }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
