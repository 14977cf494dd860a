// Start-up: the database check, the log-in, the look of the main window.
#include "app/backup.h"
#include "data/database.h"
#include "data/shopdatabase.h"
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "platform/marqueelabel.h"
#include "platform/msgbox.h"
#include "tests/support/fixture.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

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
}  // namespace

class StartupTest : public QObject
{
    Q_OBJECT
private slots:
    // A file that is missing or not this program's ends the start with the
    // 错误 box "无法连接到指定的数据库！"; one that cannot be read as a
    // database (empty, its first page overwritten) is told as damaged, with
    // the backups offered (none here). A check that lets one through fails at once: the log-in would
    // be closed, not waited for.
    void databaseProblemsEndBeforeTheLogin_data()
    {
        QTest::addColumn<QByteArray>("content");  // empty: no file at all
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("box");
        const QString cannot = QStringLiteral("无法连接到指定的数据库！请重试！\n");
        const QString damaged = QStringLiteral("无法连接到指定的数据库！数据库文件已损坏，无法读取。\n");
        QTest::newRow("missing") << QByteArray() << false << cannot;
        QTest::newRow("empty file") << QByteArray() << true << damaged;
        QTest::newRow("not a database") << QByteArray("Standard Jet DB\0\0\0", 18) << true << damaged;
        QTest::newRow("foreign SQLite database") << QByteArray("foreign") << true << cannot;
    }
    void databaseProblemsEndBeforeTheLogin()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QFETCH(QString, box);
        TestProgram program;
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
            } else {
                QFile f(program.databasePath());
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(content);
            }
        }
        RejectModalWindows unexpected;
        QVERIFY(!startProgram());
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("错误"));
        QVERIFY2(Msg::records()[0].text.startsWith(box), qPrintable(Msg::records()[0].text));
        QCOMPARE(Msg::records()[0].icon, Msg::Icon::Error);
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
        for (int i = 0; i < 300; ++i)
            shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 会员姓名, 地址) values (?, ?, ?)"),
                      {QStringLiteral("C%1").arg(i), QStringLiteral("会员%1").arg(i), QString(40, u'路')});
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

        {
            LogInAsAdministrator login;
            Msg::queueAnswer(Msg::Yes);
            QVERIFY(!startProgram());
        }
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
            << "好运来会员积分管理系统V8.1" << QColor(255, 0, 0) << true;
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
