// Backups: the daily copy on closing with its reminder, the copy on demand
// and putting a copy back over the database.
#include "app/backup.h"
#include "app/exitbackupwindow.h"
#include "data/database.h"
#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "app/maintenance.h"
#include "app/progresswindow.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "tests/support/fixture.h"
#include "tests/support/till.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Count of members in a database file, read through its own connection
// (-1 when the file is not a readable database).
int membersIn(const QString &file)
{
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select count(*) from 会员卡信息")) && q.next())
                n = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return n;
}

void addMember(const QString &card)
{
    shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 会员姓名, 积分) values (?, ?, 10)"), {card, card});
}

int members() { return shopDb->scalar(QStringLiteral("select count(*) from 会员卡信息")).toInt(); }

// The files of a folder, hidden ones too (left-over temporary copies), but
// the lock that every copy of the program with the database open shares.
QStringList filesIn(const QString &folder)
{
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    files.removeOne(QFileInfo(ShopDatabase::openLockPath(ShopDatabase::databasePath())).fileName());
    return files;
}

ExitBackupWindow *reminder()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *r = qobject_cast<ExitBackupWindow *>(w))
            return r;
    return nullptr;
}

// Does what with the reminder once it shows: the daily copy before it
// keeps the window thread's loop turning, so a timer fires during the copy
// too.
struct OnReminder
{
    QTimer poll;
    explicit OnReminder(const std::function<void(ExitBackupWindow *)> &what)
    {
        QObject::connect(&poll, &QTimer::timeout, [this, what] {
            if (ExitBackupWindow *r = reminder(); r && r->isVisible()) {
                poll.stop();
                what(r);
            }
        });
        poll.start(5);
    }
};

// The file dialog answers with this name (or cancels) and remembers what it
// was asked.
struct DialogScript
{
    std::optional<QString> answer;
    QList<QPair<bool, QString>> asked;  // save?, suggested name
    DialogScript()
    {
        Maintenance::setFileDialog([this](bool save, const QString &suggested) {
            asked.append({save, suggested});
            return answer;
        });
    }
    ~DialogScript() { Maintenance::setFileDialog({}); }
};

// Started as the administrator with two members and a copy taken when the
// database held only the first.
QString copyOfOneOfTwoMembers(TestProgram &program)
{
    program.startAsAdministrator();
    addMember(QStringLiteral("A"));
    const QString copy = program.path(QStringLiteral("copy.bak"));
    if (!Backup::snapshot(copy))
        qFatal("cannot take the copy");
    addMember(QStringLiteral("B"));
    return copy;
}


// A value read from a database file through its own read-only connection
// (empty when it cannot be read).
QString readFrom(const QString &file, const QString &sql)
{
    return TestProgram::readColumn(file, sql).value(0);
}

QString pointsIn(const QString &file, const QString &card)
{
    return readFrom(file, QStringLiteral("select 积分 from 会员卡信息 where 会员卡号='%1'").arg(card));
}

// Owner, group and rights of a file.
QString ownerOf(const QString &file)
{
    struct stat st{};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return QString();
    return QStringLiteral("%1:%2 %3").arg(st.st_uid).arg(st.st_gid).arg(st.st_mode & 07777, 0, 8);
}

// Gives a file owner 1234, group 5678 and rights 640, as a shop's file
// shared by the tills' accounts may have.
bool shareWithGroup(const QString &file)
{
    return ::chown(QFile::encodeName(file).constData(), 1234, 5678) == 0
           && ::chmod(QFile::encodeName(file).constData(), 0640) == 0;
}

// A shop with cards C1 (100 points) and C2 (7), backed up to backup.bak;
// then C1 got 151 and card C3 came. shopDb is open on it.
QString shopWithBackup(TestProgram &program, int padding = 0)
{
    program.openDatabase();
    shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 积分) values ('C1', 100), ('C2', 7)"));
    // Members enough to make a restore of several parts.
    if (padding > 0)
        shopDb->exec(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<?) "
                                    "insert into 会员卡信息 (会员卡号, 会员姓名) select 'P'||i, printf('%.200c', 'x') from n"),
                     {padding});
    const QString backup = program.path(QStringLiteral("backup.bak"));
    if (!Backup::snapshot(backup))
        qFatal("cannot take the backup");
    shopDb->exec(QStringLiteral("update 会员卡信息 set 积分=151 where 会员卡号='C1'"));
    shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 积分) values ('C3', 1)"));
    return backup;
}
// Every row of every table of the program in a database file, as text,
// in the order of the rows, with the columns that other holds.
QStringList rowsOf(const QString &file, const QString &other)
{
    QStringList rows;
    for (const QString &table : Database::tableNames()) {
        QStringList columns;
        for (const QString &c : TestProgram::readColumn(other, QStringLiteral("select name from pragma_table_info('%1')").arg(table)))
            columns << QStringLiteral("quote(\"%1\")").arg(c);
        for (const QString &row : TestProgram::readColumn(
                 file, QStringLiteral("select %1 from \"%2\" order by rowid").arg(columns.join(QStringLiteral("||'|'||")), table)))
            rows << table + u':' + row;
    }
    return rows;
}

// The numbers of the other till's sales (its ledger rows "S<n>") in a
// database file, in the order of their numbers.
QList<int> salesIn(const QString &file)
{
    QList<int> sales;
    for (const QString &n : TestProgram::readColumn(
             file, QStringLiteral("select substr(编号, 2) from 流水记录 where 编号 like 'S%' order by cast(substr(编号, 2) as integer)")))
        sales << n.toInt();
    return sales;
}

// Counts the turns of the window thread's event loop while it lives.
struct LoopTurns
{
    QTimer timer;
    int ticks = 0;
    LoopTurns()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { ++ticks; });
        timer.start(0);
    }
};

ProgressWindow *progressWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<ProgressWindow *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

}  // namespace

class BackupTest : public QObject
{
    Q_OBJECT
private slots:
    void dailyBackupHoldsTheStateOfTheLastExit()
    {
        TestProgram program;
        program.startAsAdministrator();
        Settings::write(QStringLiteral("备份提示"), QStringLiteral("否"));
        const QString daily = program.path(QStringLiteral("backup/2026-12-12.bak"));
        QCOMPARE(Backup::dailyBackupFile(QDate(2026, 12, 12)), daily);

        addMember(QStringLiteral("A"));
        mainWindow->onClose();
        QCOMPARE(membersIn(daily), 1);
        addMember(QStringLiteral("B"));
        mainWindow->onClose();
        QCOMPARE(membersIn(daily), 2);
        QCOMPARE(filesIn(program.path(QStringLiteral("backup"))), QStringList{QStringLiteral("2026-12-12.bak")});
        QVERIFY(Msg::records().isEmpty());
    }

    // A missing backup folder is made: the daily copy is written.
    void missingBackupFolderIsMade()
    {
        TestProgram program;
        program.startAsAdministrator();
        QVERIFY(QDir(program.path(QStringLiteral("backup"))).removeRecursively());
        OnReminder answer([](ExitBackupWindow *r) { r->noBackupButton->click(); });
        mainWindow->show();
        Msg::queueAnswer(Msg::Ok);
        mainWindow->close();
        QVERIFY(!mainWindow->isVisible());
        QCOMPARE(membersIn(program.path(QStringLiteral("backup/2026-12-12.bak"))), 0);
        QCOMPARE(Msg::records().size(), 1);  // only the exit question
    }

    // A daily copy that fails (here: the backup folder's name is taken by a
    // file) is said, instead of the reminder that claims it was made; the
    // failure is said also when the reminder is switched off.
    void failedDailyBackupIsSaid_data()
    {
        QTest::addColumn<QString>("reminder");
        QTest::newRow("reminder on") << "是";
        QTest::newRow("reminder off") << "否";
    }
    void failedDailyBackupIsSaid()
    {
        QFETCH(QString, reminder);
        TestProgram program;
        program.startAsAdministrator();
        QVERIFY(Settings::write(QStringLiteral("备份提示"), reminder));
        QVERIFY(QDir(program.path(QStringLiteral("backup"))).removeRecursively());
        QFile taken(program.path(QStringLiteral("backup")));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        bool reminderShown = false;
        QTimer::singleShot(0, mainWindow, [&] {
            if (ExitBackupWindow *r = ::reminder(); r && r->isVisible()) {
                reminderShown = true;
                r->noBackupButton->click();
            }
        });
        mainWindow->onClose();
        QVERIFY(!reminderShown);
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("错误"));
        QCOMPARE(Msg::records()[0].icon, Msg::Icon::Error);
        QVERIFY(Msg::records()[0].text.startsWith(QStringLiteral("退出系统前的自动数据备份失败！")));
    }

    // The reminder after the daily copy: its three buttons and its close box.
    void reminderChoices_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("mayBackUp");  // permission 3
        QTest::addColumn<bool>("dialogOpens");
        QTest::addColumn<QString>("setting");
        QTest::newRow("再次备份") << "backupButton" << true << true << "是";
        QTest::newRow("再次备份 without permission") << "backupButton" << false << false << "是";
        QTest::newRow("不手动备份") << "noBackupButton" << true << false << "是";
        QTest::newRow("下次不提醒备份") << "noReminderButton" << true << false << "否";
        QTest::newRow("close box") << "" << true << false << "是";
    }
    void reminderChoices()
    {
        QFETCH(QString, button);
        QFETCH(bool, mayBackUp);
        QFETCH(bool, dialogOpens);
        QFETCH(QString, setting);
        TestProgram program;
        program.startAsAdministrator();
        mainWindow->action(QStringLiteral("backupItem"))->setEnabled(mayBackUp);
        DialogScript dialog;  // cancels
        QString shown;
        OnReminder answer([&](ExitBackupWindow *r) {
            shown = r->windowTitle() + u'|' + r->choice;
            if (button.isEmpty())
                r->reject();
            else
                r->findChild<QPushButton *>(button)->click();
        });
        reminder()->choice = QStringLiteral("备份");  // a choice left over is forgotten on showing
        // The reminder only shows after the exit question.
        mainWindow->show();
        Msg::queueAnswer(Msg::Ok);
        mainWindow->close();
        QVERIFY(!mainWindow->isVisible());
        QCOMPARE(shown, QStringLiteral("退出备份提示|不备份"));
        QVERIFY(QFileInfo::exists(program.path(QStringLiteral("backup/2026-12-12.bak"))));
        QCOMPARE(dialog.asked.size(), dialogOpens ? 1 : 0);
        QCOMPARE(Settings::read(QStringLiteral("备份提示"), QStringLiteral("是")), setting);
    }

    void manualBackup()
    {
        TestProgram program;
        program.startAsAdministrator();
        addMember(QStringLiteral("A"));
        DialogScript dialog;
        const QString chosen = program.path(QStringLiteral("x.bak"));
        dialog.answer = chosen;
        mainWindow->click(QStringLiteral("backupItem"));
        // ".bak" is appended also to a name ending in it.
        QCOMPARE(membersIn(chosen + QStringLiteral(".bak")), 1);
        QVERIFY(!QFileInfo::exists(chosen));
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("提示"));
        QCOMPARE(Msg::records()[0].text, QStringLiteral("备份数据成功！"));
        QCOMPARE(Msg::records()[0].icon, Msg::Icon::Information);

        // A second backup to the same name replaces the file; the dialog
        // offers the last name chosen (first: today as yyyy-M-d).
        addMember(QStringLiteral("B"));
        mainWindow->click(QStringLiteral("backupItem"));
        QCOMPARE(membersIn(chosen + QStringLiteral(".bak")), 2);
        QCOMPARE(dialog.asked, (QList<QPair<bool, QString>>{{true, QStringLiteral("2026-12-12")}, {true, chosen}}));
        QCOMPARE(filesIn(program.folder()), QStringList{QStringLiteral("x.bak.bak")});

        // Cancelled or empty: nothing.
        Msg::clearRecords();
        dialog.answer = std::nullopt;
        mainWindow->click(QStringLiteral("backupItem"));
        dialog.answer = QString();
        mainWindow->click(QStringLiteral("backupItem"));
        QVERIFY(Msg::records().isEmpty());

        // A folder that does not exist: the failure box.
        dialog.answer = program.path(QStringLiteral("missing/y"));
        mainWindow->click(QStringLiteral("backupItem"));
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("错误"));
        // The cause follows, Chinese first, naming the folder; trying again
        // would not help, so the box does not ask for it.
        QVERIFY2(Msg::records()[0].text.startsWith(QStringLiteral("备份数据失败！\n无法在文件夹中写入文件：")
                                                   + program.path(QStringLiteral("missing"))),
                 qPrintable(Msg::records()[0].text));
        QCOMPARE(Msg::records()[0].icon, Msg::Icon::Error);
    }

    // Another program in the middle of its commit: trying again helps, and
    // the box says so; nothing is left in the chosen folder.
    void manualBackupWhileBusyAsksToRetry()
    {
        Database::setBusyTimeoutMs(50);
        TestProgram program;
        program.startAsAdministrator();
        addMember(QStringLiteral("A"));
        OtherProgram other(program.databasePath());
        QVERIFY(other.holdWriteLock());
        DialogScript dialog;
        QDir().mkpath(program.path(QStringLiteral("chosen")));
        dialog.answer = program.path(QStringLiteral("chosen/x"));
        mainWindow->click(QStringLiteral("backupItem"));
        QVERIFY(other.releaseWriteLock());
        Database::setBusyTimeoutMs(10000);
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("错误"));
        QVERIFY2(Msg::records()[0].text.startsWith(QStringLiteral("备份数据失败，请重试！\n数据库正被其他程序使用")),
                 qPrintable(Msg::records()[0].text));
        QCOMPARE(filesIn(program.path(QStringLiteral("chosen"))), QStringList());
    }

    // A copy taken while another connection holds an unfinished write shows
    // the committed state only.
    void snapshotIsConsistent()
    {
        TestProgram program;
        program.openDatabase();
        addMember(QStringLiteral("A"));
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(program.databasePath());
            QVERIFY(other.open());
            QVERIFY(other.transaction());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("insert into 会员卡信息 (会员卡号) values ('B')")));
            QString error;
            QVERIFY2(Backup::snapshot(program.path(QStringLiteral("copy.bak")), &error), qPrintable(error));
            other.rollback();
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        QCOMPARE(membersIn(program.path(QStringLiteral("copy.bak"))), 1);
    }

    void restore()
    {
        TestProgram program;
        const QString copy = copyOfOneOfTwoMembers(program);
        const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(program.databasePath(), mode));
        DialogScript dialog;
        dialog.answer = copy;
        mainWindow->show();
        mainWindow->click(QStringLiteral("restoreItem"));
        const QString question = QStringLiteral("数据库恢复将要覆盖原来数据库中所有的数据，继续吗？");
        QStringList texts;
        for (const Msg::Record &r : Msg::records()) {
            texts << r.text;
            QCOMPARE(r.caption, texts.size() < 4 ? QStringLiteral("数据恢复") : QStringLiteral("提示"));
        }
        // The replaced file is kept beside the new one under a dated name.
        const QString kept = program.path(QStringLiteral("database/database-2026-12-12-100000.db"));
        QCOMPARE(texts, (QStringList{question, QStringLiteral("再次核对：") + question,
                                     QStringLiteral("第三次核对：") + question,
                                     QStringLiteral("恢复数据成功！请重新运行软件继续使用！\n原来的数据库文件保存为：") + kept}));
        QCOMPARE(Msg::records().last().icon, Msg::Icon::Information);
        QCOMPARE(dialog.asked.size(), 1);
        QVERIFY(!dialog.asked[0].first);
        // The program ends without the exit question; the database holds the
        // copy, the old file all it held, and no copy is left behind.
        QVERIFY(!mainWindow->isVisible());
        QCOMPARE(membersIn(program.databasePath()), 1);
        QCOMPARE(members(), 1);  // the reopened connection reads the restored data
        QCOMPARE(membersIn(kept), 2);
        QCOMPARE(QFile::permissions(program.databasePath()) & 0x7077, mode);  // owner, group, others
        QCOMPARE(filesIn(program.path(QStringLiteral("database"))),
                 (QStringList{QStringLiteral("database-2026-12-12-100000.db"), QStringLiteral("database.db")}));
    }

    // A backup in WAL mode is a backup, with or without its -wal file (the
    // main file then holds what was checkpointed). The chosen files are
    // left as they were.
    void restoreWalBackups_data()
    {
        QTest::addColumn<bool>("withLog");
        QTest::addColumn<QStringList>("restored");  // members afterwards
        QTest::newRow("with its -wal") << true << QStringList{"A", "W"};
        QTest::newRow("without its -wal") << false << QStringList{"A"};
    }
    void restoreWalBackups()
    {
        QFETCH(bool, withLog);
        QFETCH(QStringList, restored);
        TestProgram program;
        const QString copy = copyOfOneOfTwoMembers(program);
        const QString wal = program.path(QStringLiteral("wal.bak"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("wal"));
            db.setDatabaseName(copy);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
            QVERIFY(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
            QVERIFY(q.exec(QStringLiteral("insert into 会员卡信息 (会员卡号) values ('W')")));
            // Copied while open, as a file copy of a running database would be.
            QVERIFY(QFile::copy(copy, wal));
            if (withLog)
                QVERIFY(QFile::copy(copy + QStringLiteral("-wal"), wal + QStringLiteral("-wal")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("wal"));
        const QByteArray chosen = TestProgram::checksum(wal);
        DialogScript dialog;
        dialog.answer = wal;
        mainWindow->show();
        mainWindow->click(QStringLiteral("restoreItem"));
        QVERIFY(Msg::records().last().text.startsWith(QStringLiteral("恢复数据成功！请重新运行软件继续使用！")));
        QStringList cards;
        for (const QSqlRecord &r : shopDb->rows(QStringLiteral("select 会员卡号 from 会员卡信息 order by 1")))
            cards << r.value(0).toString();
        QCOMPARE(cards, restored);
        QCOMPARE(TestProgram::checksum(wal), chosen);
        QCOMPARE(QFileInfo::exists(wal + QStringLiteral("-shm")), false);
    }

    // Only a database of this program may replace the live one: anything
    // else is refused with the reason, and the live database's file is not
    // touched; the program keeps running on it.
    void restoreRefusesForeignFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("refusal");
        const QString notOurs = QStringLiteral("所选文件不是本系统的数据库备份文件，数据没有恢复！\n");
        QTest::newRow("text file") << "text" << notOurs;
        QTest::newRow("empty file") << "empty" << notOurs;
        QTest::newRow("database without our tables") << "foreign" << notOurs;
        QTest::newRow("one table missing") << "drop table 票尾" << notOurs + QStringLiteral("缺少数据表“票尾”");
        QTest::newRow("schema only, no rows") << "delete from 操作员"
                                               << notOurs + QStringLiteral("没有系统管理员（8888）的操作员记录");
        QTest::newRow("our table names, other columns")
            << "drop table 会员卡信息; create table 会员卡信息 (卡号 TEXT, 姓名 TEXT)"
            << notOurs + QStringLiteral("数据表“会员卡信息”缺少字段“会员卡号”");
        QTest::newRow("a page of a table overwritten")
            << "damage" << QStringLiteral("所选的备份文件已损坏，数据没有恢复！请选择其他备份文件。\n");
        QTest::newRow("file gone") << "gone" << QStringLiteral("恢复数据失败！\n文件不存在：");
    }
    void restoreRefusesForeignFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        TestProgram program;
        program.startAsAdministrator();
        for (int i = 0; i < 100; ++i)
            addMember(QStringLiteral("M%1").arg(i));
        const QString file = program.path(QStringLiteral("other.bak"));
        if (kind == QLatin1String("text") || kind == QLatin1String("empty")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(kind == QLatin1String("text") ? QByteArray("Standard Jet DB not really") : QByteArray());
        } else if (kind == QLatin1String("foreign")) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery(db).exec(QStringLiteral("create table t (x)"));
            db.close();
        } else if (kind == QLatin1String("damage")) {
            QVERIFY(Backup::snapshot(file));
            TestProgram::damageTablePage(file, QStringLiteral("会员卡信息"));
        } else if (kind != QLatin1String("gone")) {
            QVERIFY(Backup::snapshot(file));
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            for (const QString &stmt : kind.split(u';'))
                QVERIFY(QSqlQuery(db).exec(stmt));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("make"));
        const QByteArray live = TestProgram::checksum(program.databasePath());
        DialogScript dialog;
        dialog.answer = file;
        mainWindow->show();
        mainWindow->click(QStringLiteral("restoreItem"));
        QVERIFY(mainWindow->isVisible());
        QCOMPARE(Msg::records().last().caption, QStringLiteral("错误"));
        QCOMPARE(Msg::records().last().icon, Msg::Icon::Error);
        QVERIFY2(Msg::records().last().text.startsWith(refusal), qPrintable(Msg::records().last().text));
        QVERIFY(shopDb->isOpen());
        QCOMPARE(TestProgram::checksum(program.databasePath()), live);
        QCOMPARE(members(), 100);
        QCOMPARE(filesIn(program.path(QStringLiteral("database"))), QStringList{QStringLiteral("database.db")});
    }

    // Another program holding the database (in the middle of a save) or the
    // chosen file: said as busy with 重试 and 取消, never as damage; each
    // 重试 tries again; the database stays as it was.
    void restoreOfABusyFileChangesNothing_data()
    {
        QTest::addColumn<bool>("holdBackup");  // else the database
        QTest::newRow("database held") << false;
        QTest::newRow("chosen backup held") << true;
    }
    void restoreOfABusyFileChangesNothing()
    {
        QFETCH(bool, holdBackup);
        TestProgram program;
        const QString copy = copyOfOneOfTwoMembers(program);
        Database::setBusyTimeoutMs(50);
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(holdBackup ? copy : program.databasePath());
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
            DialogScript dialog;
            dialog.answer = copy;
            mainWindow->show();
            for (int i = 0; i < 3; ++i)
                Msg::queueAnswer(Msg::Ok);
            Msg::queueAnswer(Msg::Retry);
            Msg::queueAnswer(Msg::Cancel);
            mainWindow->click(QStringLiteral("restoreItem"));
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("COMMIT")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        Database::setBusyTimeoutMs(10000);
        QVERIFY(mainWindow->isVisible());
        QCOMPARE(Msg::records().size(), 5);
        for (int i : {3, 4}) {
            const Msg::Record &r = Msg::records()[i];
            QCOMPARE(r.caption, QStringLiteral("错误"));
            QCOMPARE(r.buttons, Msg::Retry | Msg::Cancel);
            QVERIFY2(r.text.startsWith(QStringLiteral("数据库或所选的备份文件正被其他程序使用，数据没有恢复！\n数据库正被其他程序使用")),
                     qPrintable(r.text));
        }
        QCOMPARE(members(), 2);
        QCOMPARE(membersIn(program.databasePath()), 2);
        QCOMPARE(filesIn(program.path(QStringLiteral("database"))), QStringList{QStringLiteral("database.db")});
    }

    void restoreStopsEarly_data()
    {
        QTest::addColumn<int>("okAnswers");  // questions answered OK before the cancel
        QTest::newRow("first question") << 0;
        QTest::newRow("third question") << 2;
        QTest::newRow("file dialog") << 3;
    }
    void restoreStopsEarly()
    {
        QFETCH(int, okAnswers);
        TestProgram program;
        const QString copy = copyOfOneOfTwoMembers(program);
        DialogScript dialog;
        dialog.answer = okAnswers == 3 ? std::nullopt : std::optional<QString>(copy);
        for (int i = 0; i < okAnswers; ++i)
            Msg::queueAnswer(Msg::Ok);
        Msg::queueAnswer(Msg::Cancel);
        mainWindow->show();
        mainWindow->click(QStringLiteral("restoreItem"));
        QCOMPARE(Msg::records().size(), qMin(okAnswers + 1, 3));
        QCOMPARE(dialog.asked.size(), okAnswers == 3 ? 1 : 0);
        QVERIFY(mainWindow->isVisible());
        QCOMPARE(members(), 2);
    }
    // A restore while another till is open and saving: the backup is written
    // into the live file, so the other till reads the restored rows and
    // saves into them; every save it was told was made is in the kept old
    // file or in the restored one, and the kept file stays as it was kept.
    void restoreWhileAnotherTillSaves()
    {
        TestProgram program;
        const QString backup = shopWithBackup(program);
        const QString live = program.databasePath();
        QVERIFY(shareWithGroup(live));
        Till other(program.folder());
        QCOMPARE(other.opened(), QStringLiteral("open"));
        QCOMPARE(other.ask(QStringLiteral("points C1")), QStringLiteral("points 151"));
        // The other till sells before, during and after the restore, much
        // faster than a cashier (a few per second).
        const QString stop = program.path(QStringLiteral("stop"));
        other.send(QStringLiteral("sales C1 ") + stop + QStringLiteral(" 20"));
        QCOMPARE(other.nextLine(), QStringLiteral("started"));
        QTRY_VERIFY_WITH_TIMEOUT(pointsIn(live, QStringLiteral("C1")).toInt() >= 155, 30000);
        QString error, kept;
        QVERIFY2(Backup::restore(backup, &error, &kept) == Backup::RestoreResult::Restored, qPrintable(error));
        QCOMPARE(kept, program.path(QStringLiteral("database/database-2026-12-12-100000.db")));
        const QByteArray keptBytes = TestProgram::checksum(kept);
        QTRY_VERIFY_WITH_TIMEOUT(pointsIn(live, QStringLiteral("C1")).toInt() > 100, 30000);
        QVERIFY(QFile(stop).open(QIODevice::WriteOnly));
        const QString sales = other.nextLine();
        QVERIFY2(sales.startsWith(QStringLiteral("sales ok=")) && sales.endsWith(QStringLiteral(" failed=0")),
                 qPrintable(sales));
        const int inKept = pointsIn(kept, QStringLiteral("C1")).toInt() - 151;
        const int inLive = pointsIn(live, QStringLiteral("C1")).toInt() - 100;
        QCOMPARE(QStringLiteral("sales ok=%1 failed=0").arg(inKept + inLive), sales);
        // The other till's next read and save are the restored file's.
        QCOMPARE(other.ask(QStringLiteral("points C1")), QStringLiteral("points %1").arg(100 + inLive));
        QCOMPARE(other.ask(QStringLiteral("add C1 5")), QStringLiteral("saved"));
        QCOMPARE(pointsIn(live, QStringLiteral("C1")).toInt(), 105 + inLive);
        QCOMPARE(shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号='C1'")).toInt(), 105 + inLive);
        QCOMPARE(pointsIn(live, QStringLiteral("C2")), QStringLiteral("7"));
        QCOMPARE(pointsIn(live, QStringLiteral("C3")), QString());
        // The kept file: whole, the old content, untouched by the later save.
        QCOMPARE(readFrom(kept, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(pointsIn(kept, QStringLiteral("C3")), QStringLiteral("1"));
        QCOMPARE(TestProgram::checksum(kept), keptBytes);
        QCOMPARE(other.ask(QStringLiteral("replaced")), QStringLiteral("no"));
        // The same file, with its owner, group and rights.
        QCOMPARE(ownerOf(live), QStringLiteral("1234:5678 640"));
        QCOMPARE(filesIn(program.path(QStringLiteral("database"))),
                 (QStringList{QStringLiteral("database-2026-12-12-100000.db"), QStringLiteral("database.db")}));
    }

    // The old content kept by a restore written into the live file has the
    // live file's owner, group and rights, as the live file keeps them.
    void keptDatabaseKeepsOwnerAndRights()
    {
        TestProgram program;
        const QString backup = shopWithBackup(program);
        const QString live = program.databasePath();
        QVERIFY(shareWithGroup(live));
        QString error, kept;
        QVERIFY2(Backup::restore(backup, &error, &kept) == Backup::RestoreResult::Restored, qPrintable(error));
        QCOMPARE(pointsIn(kept, QStringLiteral("C1")), QStringLiteral("151"));
        QCOMPARE(ownerOf(kept), QStringLiteral("1234:5678 640"));
        QCOMPARE(ownerOf(live), QStringLiteral("1234:5678 640"));
    }

    // A restore killed half-way through writing into the live file: SQLite
    // plays its journal back, and the database is as before the restore.
    void killedRestoreIsRolledBack()
    {
        TestProgram program;
        const QString backup = shopWithBackup(program, 30000);
        delete shopDb;
        const QString live = program.databasePath();
        const QByteArray before = readFrom(live, QStringLiteral("select group_concat(会员卡号||积分) from 会员卡信息")).toUtf8();
        {
            qputenv("SHOPTILL_DIE_IN_RESTORE", "1");
            Till restoring(program.folder());
            qunsetenv("SHOPTILL_DIE_IN_RESTORE");
            QCOMPARE(restoring.opened(), QStringLiteral("open"));
            QCOMPARE(restoring.ask(QStringLiteral("restore ") + backup), QString());  // ended half-way
        }
        QVERIFY(QFileInfo::exists(live + QStringLiteral("-journal")));
        QCOMPARE(readFrom(live, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(readFrom(live, QStringLiteral("select group_concat(会员卡号||积分) from 会员卡信息")).toUtf8(), before);
        QCOMPARE(pointsIn(live, QStringLiteral("C1")), QStringLiteral("151"));
    }

    // A file that cannot be read is put aside by a rename only while no
    // other copy of the program has it open: with another till open the
    // replacement is refused and nothing is renamed; once it is closed, the
    // copy takes the file's name, owner, group and rights.
    void replacementWaitsForTheOtherTills()
    {
        TestProgram program;
        const QString backup = shopWithBackup(program);
        delete shopDb;
        const QString live = program.databasePath();
        TestProgram::damageTablePage(live, QStringLiteral("会员卡信息"));
        QVERIFY(shareWithGroup(live));
        const QByteArray damaged = TestProgram::checksum(live);
        auto other = std::make_unique<Till>(program.folder());
        QCOMPARE(other->opened(), QStringLiteral("open"));
        Backup::RestoreCopy copy(backup);
        QCOMPARE(copy.prepare(), Backup::RestoreResult::Restored);
        QString kept, error;
        QCOMPARE(copy.replaceDatabase(&kept, &error), Backup::RestoreResult::Busy);
        QCOMPARE(error, Backup::OpenElsewhereText);
        QCOMPARE(TestProgram::checksum(live), damaged);
        QCOMPARE(QDir(program.path(QStringLiteral("database"))).entryList({QStringLiteral("database-*")}), QStringList());
        other.reset();
        QCOMPARE(copy.replaceDatabase(&kept, &error), Backup::RestoreResult::Restored);
        QCOMPARE(pointsIn(live, QStringLiteral("C1")), QStringLiteral("100"));
        QCOMPARE(TestProgram::checksum(kept), damaged);
        QCOMPARE(ownerOf(live), QStringLiteral("1234:5678 640"));
    }

    // At a start on a file that cannot be read, the backup offered is put
    // in place only while no other till has the file open: the operator is
    // told to close the program at the other tills (重试 / 取消), and each
    // 重试 while it is still open renames nothing.
    void startupReplacementWaitsForTheOtherTills()
    {
        TestProgram program;
        const QString backup = shopWithBackup(program);
        QVERIFY(QFile::copy(backup, program.path(QStringLiteral("backup/2026-12-11.bak"))));
        delete shopDb;
        Till other(program.folder());
        QCOMPARE(other.opened(), QStringLiteral("open"));
        {
            QFile live(program.databasePath());
            QVERIFY(live.open(QIODevice::ReadWrite));
            live.write(QByteArray(100, 'x'));  // its first page, under the open till
        }
        const QByteArray damaged = TestProgram::checksum(program.databasePath());
        shopDb = new ShopDatabase;
        Msg::queueAnswer(Msg::Yes);
        Msg::queueAnswer(Msg::Retry);
        Msg::queueAnswer(Msg::Cancel);
        QVERIFY(!Startup::openDatabase());
        const QList<Msg::Record> boxes = Msg::records();
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes[0].buttons, Msg::Yes | Msg::No | Msg::Cancel);
        for (int i : {1, 2}) {
            QCOMPARE(boxes[i].caption, QStringLiteral("错误"));
            QCOMPARE(boxes[i].buttons, Msg::Retry | Msg::Cancel);
            QVERIFY2(boxes[i].text.endsWith(Backup::OpenElsewhereText), qPrintable(boxes[i].text));
        }
        QCOMPARE(TestProgram::checksum(program.databasePath()), damaged);
        QCOMPARE(QDir(program.path(QStringLiteral("database"))).entryList({QStringLiteral("database-*")}), QStringList());
    }

    // A file replaced under a till by other means (by hand, or a program
    // that renames it): the till's save is refused as such, never as a
    // read-only file, lands in neither file, and the till is told to end.
    void fileReplacedUnderATill()
    {
        TestProgram program;
        const QString backup = shopWithBackup(program);
        delete shopDb;
        const QString live = program.databasePath();
        const QString aside = program.path(QStringLiteral("aside.db"));
        Till other(program.folder());
        QCOMPARE(other.opened(), QStringLiteral("open"));
        QVERIFY(QFile::rename(live, aside));
        QVERIFY(QFile::copy(backup, live));
        QCOMPARE(other.ask(QStringLiteral("add C1 5")), QStringLiteral("error ") + FileReplacedText);
        QCOMPARE(other.ask(QStringLiteral("replaced")), QStringLiteral("yes"));
        QCOMPARE(pointsIn(aside, QStringLiteral("C1")), QStringLiteral("151"));
        QCOMPARE(pointsIn(live, QStringLiteral("C1")), QStringLiteral("100"));
    }

    // In the program: the box, and the program ends without the exit
    // question and without a daily backup.
    void fileReplacedEndsTheProgram()
    {
        TestProgram program;
        const QString backup = shopWithBackup(program);
        program.startAsAdministrator();
        mainWindow->show();
        const QString live = program.databasePath();
        QVERIFY(QFile::rename(live, program.path(QStringLiteral("aside.db"))));
        QVERIFY(QFile::copy(backup, live));
        QString error;
        QVERIFY(!Backup::clearAllPoints(&error));
        QCOMPARE(error, FileReplacedText);
        QTRY_VERIFY(!mainWindow->isVisible());
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("错误"));
        QCOMPARE(Msg::records()[0].text, FileReplacedText);
        QCOMPARE(pointsIn(program.path(QStringLiteral("aside.db")), QStringLiteral("C1")), QStringLiteral("151"));
        QCOMPARE(filesIn(program.path(QStringLiteral("backup"))), QStringList());
    }

    // Another shop's file moved over the database by hand (C1 at 9999), or
    // the database moved away, then 数据备份, 退出 → 是 or 数据恢复: one
    // replaced-file box and the program ends. No copy of the other file is
    // written (the day's earlier backup keeps this till's data), none is
    // kept as the old database, and neither file is changed.
    void backupAndRestoreNoticeAReplacedFile_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("replaced");   // else moved away
        QTest::addColumn<bool>("openBoxes");  // boxes open with their own event loops, as on the screen
        for (const char *operation : {"数据备份", "退出", "数据恢复"}) {
            const QString op = QString::fromUtf8(operation);
            QTest::addRow("%s, another file moved over it", operation) << op << true << false;
            QTest::addRow("%s, moved away", operation) << op << false << false;
            QTest::addRow("%s, moved away, boxes open", operation) << op << false << true;
        }
    }
    void backupAndRestoreNoticeAReplacedFile()
    {
        QFETCH(QString, operation);
        QFETCH(bool, replaced);
        QFETCH(bool, openBoxes);
        TestProgram program;
        Msg::setOpenInTests(openBoxes);
        const auto recordedBoxes = qScopeGuard([] { Msg::setOpenInTests(false); });
        const QString backup = shopWithBackup(program);
        program.startAsAdministrator();
        const QString daily = Backup::dailyBackupFile(QDate(2026, 12, 12));
        QVERIFY(Backup::dailyBackup());
        const QString other = program.path(QStringLiteral("other.db"));
        QVERIFY(Backup::snapshot(other));
        {
            OtherProgram shop(other);
            QVERIFY(shop.exec(QStringLiteral("update 会员卡信息 set 积分=9999 where 会员卡号='C1'")));
        }
        const QString live = program.databasePath();
        const QString aside = program.path(QStringLiteral("aside.db"));
        QVERIFY(::link(QFile::encodeName(live).constData(), QFile::encodeName(aside).constData()) == 0);
        if (replaced)
            QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(live).constData()) == 0);
        else
            QVERIFY(::unlink(QFile::encodeName(live).constData()) == 0);
        const QByteArray dailyBefore = TestProgram::checksum(daily), asideBefore = TestProgram::checksum(aside),
                         liveBefore = TestProgram::checksum(live);
        const QStringList databaseFolder = filesIn(program.path(QStringLiteral("database")));

        bool reminderShown = false;
        OnReminder answer([&](ExitBackupWindow *r) {
            reminderShown = true;
            r->noBackupButton->click();
        });
        DialogScript dialog;
        dialog.answer = operation == QStringLiteral("数据备份") ? program.path(QStringLiteral("hand")) : backup;
        mainWindow->show();
        if (operation == QStringLiteral("退出"))
            mainWindow->close();  // 是 to the exit question
        else
            mainWindow->click(operation == QStringLiteral("数据备份") ? QStringLiteral("backupItem") : QStringLiteral("restoreItem"));
        QTRY_VERIFY(!mainWindow->isVisible());
        QCoreApplication::processEvents();

        QStringList said;  // the boxes but the questions
        for (const Msg::Record &r : Msg::records())
            if (r.icon != Msg::Icon::Question)
                said << r.caption + u'|' + r.text;
        QCOMPARE(said, QStringList{QStringLiteral("错误|") + FileReplacedText});
        QVERIFY(!reminderShown);
        QCOMPARE(pointsIn(daily, QStringLiteral("C1")), QStringLiteral("151"));
        QCOMPARE(TestProgram::checksum(daily), dailyBefore);
        QCOMPARE(TestProgram::checksum(aside), asideBefore);
        QCOMPARE(TestProgram::checksum(live), liveBefore);
        QCOMPARE(filesIn(program.path(QStringLiteral("database"))), databaseFolder);
        QCOMPARE(filesIn(program.path(QStringLiteral("backup"))), QStringList{QStringLiteral("2026-12-12.bak")});
        QVERIFY(!QFileInfo::exists(program.path(QStringLiteral("hand.bak"))));
    }

    // The clean-up at a start leaves the copy that another copy of the
    // program is writing (its restore's copy beside the database, a backup
    // in the backup folder) and removes the copy of one that was killed,
    // with the journals whose copy is gone.
    void cleanUpLeavesCopiesBeingWritten()
    {
        TestProgram program;
        const QString backup = shopWithBackup(program);
        const QString folder = program.path(QStringLiteral("database"));
        Till other(program.folder());
        QCOMPARE(other.ask(QStringLiteral("prepare ") + backup), QStringLiteral("prepared"));
        const QStringList writing = filesIn(folder).filter(QStringLiteral(".database.db."));
        QCOMPARE(writing.size(), 1);
        Backup::HiddenCopy daily;
        QVERIFY(daily.create(Backup::dailyBackupFile(QDate(2026, 12, 12))));
        const QString orphan = folder + QStringLiteral("/.database.db.Gone12-journal");
        QVERIFY(QFile::copy(backup, orphan));
        Backup::removeLeftovers();
        QVERIFY(QFileInfo::exists(folder + QLatin1Char('/') + writing[0]));
        QVERIFY(QFileInfo::exists(daily.fileName()));
        QVERIFY(!QFileInfo::exists(orphan));
        other.kill();
        Backup::removeLeftovers();
        QCOMPARE(filesIn(folder), QStringList{QStringLiteral("database.db")});
        QVERIFY(QFileInfo::exists(daily.fileName()));
    }

    // A backup that fails part-way (a full disk) leaves nothing in the
    // chosen folder: neither the copy nor SQLite's journal of it.
    void failedBackupLeavesNothing()
    {
        TestProgram program;
        shopWithBackup(program, 30000);
        const QString target = program.path(QStringLiteral("hand.bak"));
        QString error;
        {
            // SQLite has begun the copy's journal when the disk fills.
            FullDisk full(1024 * 1024);
            QVERIFY(!Backup::snapshot(target, &error));
        }
        QVERIFY(!error.isEmpty());
        QCOMPARE(QDir(program.folder()).entryList({QStringLiteral("*hand*")}, QDir::Files | QDir::Hidden), QStringList());
    }

    // A restore of a file of several MB (many parts of the page copy) from
    // the menu: the window thread's loop keeps turning while it runs, the
    // progress window shows the part done of the whole, and the database
    // then holds every row of the backup, row by row.
    void restoreOfSeveralMegabytes()
    {
        TestProgram program;
        const QString backup = shopWithBackup(program, 30000);
        QVERIFY(QFileInfo(backup).size() > 5 * 1024 * 1024);
        program.startAsAdministrator();
        // The first part written waits until the window shows the writing
        // stage, however long the stages before took.
        const QString writing = QStringLiteral("正在写入恢复的数据……");
        std::atomic<bool> seen = false;
        const auto unhook = qScopeGuard([] { Backup::setRestoreStepHook({}); });
        Backup::setRestoreStepHook([&] {
            for (int i = 0; i < 12000 && !seen; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        QString stage, shown;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (ProgressWindow *w = progressWindow(); w && !seen && w->stageLabel->text() == writing) {
                stage = w->stageLabel->text();
                shown = w->progressLabel->text();
                seen = true;
            }
        });
        look.start(10);
        DialogScript dialog;
        dialog.answer = backup;
        mainWindow->show();
        {
            LoopTurns turns;
            mainWindow->click(QStringLiteral("restoreItem"));
            QVERIFY(turns.ticks > 0);
        }
        QVERIFY2(Msg::records().last().text.startsWith(QStringLiteral("恢复数据成功！")), qPrintable(Msg::records().last().text));
        QCOMPARE(stage, writing);
        const QRegularExpression part(QStringLiteral("^已完成 (\\d+) / (\\d+) MB（(\\d+)%），已用 \\d+ 秒$"));
        const QRegularExpressionMatch m = part.match(shown);
        QVERIFY2(m.hasMatch(), qPrintable(shown));
        // The backup copied and checked, the old content kept: more than
        // half of four times the file, not all of it.
        QVERIFY2(m.captured(3).toInt() > 50 && m.captured(3).toInt() < 100, qPrintable(shown));
        QVERIFY2(m.captured(2).toInt() >= 4 * (QFileInfo(backup).size() / (1024 * 1024)), qPrintable(shown));
        const QStringList rows = rowsOf(backup, backup);
        QVERIFY(rows.size() > 30000);
        QCOMPARE(rowsOf(program.databasePath(), backup), rows);
        QCOMPARE(pointsIn(program.databasePath(), QStringLiteral("C1")), QStringLiteral("100"));
    }

    // The manual backup and the backup on exit of a file of several MB:
    // the window thread's loop keeps turning while they copy.
    void backupKeepsTheWindowPainting_data()
    {
        QTest::addColumn<bool>("onExit");
        QTest::newRow("数据备份") << false;
        QTest::newRow("退出备份") << true;
    }
    void backupKeepsTheWindowPainting()
    {
        QFETCH(bool, onExit);
        TestProgram program;
        shopWithBackup(program, 30000);
        program.startAsAdministrator();
        Settings::write(QStringLiteral("备份提示"), QStringLiteral("否"));
        DialogScript dialog;
        dialog.answer = program.path(QStringLiteral("hand"));
        const QString target = onExit ? program.path(QStringLiteral("backup/2026-12-12.bak")) : program.path(QStringLiteral("hand.bak"));
        {
            LoopTurns turns;
            if (onExit)
                mainWindow->onClose();
            else
                mainWindow->click(QStringLiteral("backupItem"));
            QVERIFY(turns.ticks > 0);
        }
        QCOMPARE(membersIn(target), 30003);
        QCOMPARE(Msg::records().size(), onExit ? 0 : 1);
    }

    // 数据备份 of several MB: its window shows the part copied rising as the
    // copy goes, below the whole until it is done. The first parts counted
    // each wait until the window has shown them.
    void backupShowsThePartCopied()
    {
        TestProgram program;
        shopWithBackup(program, 30000);
        program.startAsAdministrator();
        std::atomic<bool> wanted = false;
        int parts = 0;
        const auto unhook = qScopeGuard([] { Backup::setBackupStepHook({}); });
        Backup::setBackupStepHook([&] {
            if (parts++ >= 3)
                return;
            wanted = true;
            for (int i = 0; i < 12000 && wanted; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        QList<int> bar;  // the bar's values as shown
        QStringList texts;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            ProgressWindow *w = progressWindow();
            // What the window shows once its own poll has caught up with
            // the part counted (it may still show the earlier part).
            if (!w || !wanted || w->progressBar->value() == (bar.isEmpty() ? 0 : bar.last()))
                return;
            bar << w->progressBar->value();
            texts << w->progressLabel->text();
            wanted = false;
        });
        look.start(10);
        DialogScript dialog;
        dialog.answer = program.path(QStringLiteral("hand"));
        mainWindow->click(QStringLiteral("backupItem"));
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].text, QStringLiteral("备份数据成功！"));
        QVERIFY2(bar.size() >= 2, qPrintable(texts.join(u'\n')));
        for (int i = 0; i < bar.size(); ++i) {
            QVERIFY2(bar[i] > (i == 0 ? 0 : bar[i - 1]), qPrintable(texts.join(u'\n')));
            QVERIFY2(texts[i].contains(QRegularExpression(QStringLiteral("（[1-9]\\d?%）"))), qPrintable(texts[i]));
        }
        QCOMPARE(membersIn(program.path(QStringLiteral("hand.bak"))), 30003);
    }

    // The line under the bar: the part done and the whole in MB agree with
    // the percentage; a window whose work has counted everything shows 100%
    // only once the work has ended.
    void progressSaysTheWholeOnlyWhenDone_data()
    {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        const qint64 mb = 1024 * 1024;
        QTest::newRow("nothing yet") << qint64(0) << 957 * mb << "已完成 0 / 957 MB（0%），已用 3 秒";
        QTest::newRow("a page short of a whole MB") << 3829 * mb - 4096 << 3829 * mb << "已完成 3828 / 3829 MB（99%），已用 3 秒";
        QTest::newRow("a page short, whole not in MB") << 3829 * mb + 4096 << 3829 * mb + 8192 << "已完成 3829 / 3830 MB（99%），已用 3 秒";
        QTest::newRow("done") << 3829 * mb + 8192 << 3829 * mb + 8192 << "已完成 3830 / 3830 MB（100%），已用 3 秒";
        QTest::newRow("half") << 500 * mb << 1000 * mb << "已完成 500 / 1000 MB（50%），已用 3 秒";
    }
    void progressSaysTheWholeOnlyWhenDone()
    {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QCOMPARE(ProgressWindow::progressText(done, total, 3), text);

        if (done != total)
            return;
        ProgressWindow window(QStringLiteral("数据恢复"), false);
        window.setTotal(total);
        std::atomic<bool> counted = false, seen = false;
        QString during;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (counted && !seen && window.isVisible() && !window.progressLabel->text().startsWith(QStringLiteral("已完成 0 "))) {
                during = window.progressLabel->text();
                seen = true;
            }
        });
        look.start(10);
        window.run([&] {
            window.setDone(total);
            counted = true;
            for (int i = 0; i < 12000 && !seen; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        QVERIFY2(during.startsWith(QStringLiteral("已完成 3829 / 3830 MB（99%）")), qPrintable(during));
        QVERIFY2(window.progressLabel->text().startsWith(text.left(text.indexOf(u'，'))), qPrintable(window.progressLabel->text()));
    }

    // 取消 while the manual backup waits for another program's lock: the
    // wait ends at once, while the lock is still held (the lock is let go
    // at the 取消 in the first row; in the second only after the backup has
    // ended, or after a minute should the backup still wait, which fails).
    // The copy is removed, an older file of the chosen name stays as it
    // was, and no box claims anything.
    void cancelledBackupRemovesItsCopy_data()
    {
        QTest::addColumn<bool>("releaseAtCancel");
        QTest::newRow("lock let go at 取消") << true;
        QTest::newRow("lock held on") << false;
    }
    void cancelledBackupRemovesItsCopy()
    {
        QFETCH(bool, releaseAtCancel);
        TestProgram program;
        shopWithBackup(program, 3000);
        program.startAsAdministrator();
        const QString target = program.path(QStringLiteral("hand.bak"));
        QVERIFY(Backup::snapshot(target));
        const QByteArray older = TestProgram::checksum(target);
        addMember(QStringLiteral("LATER"));
        // Longer than the wait below: only 取消 can end the backup's wait.
        Database::setBusyTimeoutMs(10 * 60 * 1000);
        const auto usualWait = qScopeGuard([] { Database::setBusyTimeoutMs(10000); });
        OtherProgram other(program.databasePath());
        QVERIFY(other.holdWriteLock());
        bool cancelled = false, released = false;
        const auto release = [&] {
            if (!released)
                released = other.releaseWriteLock();
        };
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (ProgressWindow *w = progressWindow(); w && !cancelled) {
                QVERIFY(w->cancelButton);
                w->cancelButton->click();
                cancelled = true;
                if (releaseAtCancel)
                    release();
            }
        });
        look.start(10);
        QTimer lastResort;
        lastResort.setSingleShot(true);
        QObject::connect(&lastResort, &QTimer::timeout, release);
        lastResort.start(60000);
        DialogScript dialog;
        dialog.answer = program.path(QStringLiteral("hand"));
        mainWindow->click(QStringLiteral("backupItem"));
        const bool heldToTheEnd = !released;
        release();
        QVERIFY(cancelled);
        QCOMPARE(heldToTheEnd, !releaseAtCancel);
        QVERIFY(Msg::records().isEmpty());
        QCOMPARE(TestProgram::checksum(target), older);
        QCOMPARE(filesIn(program.folder()).filter(QStringLiteral("hand")), QStringList{QStringLiteral("hand.bak")});
    }

    // Many restores while another till saves as fast as it can, each with a
    // save of that till between the copy kept of the old content and the
    // restore's write lock. The restored file holds none of the till's
    // sales; so every sale it was told was saved is in exactly one file: in
    // the file kept by the first restore after it, or, after the last
    // restore, in the database. In the order they were made.
    void manyRestoresWhileAnotherTillSaves()
    {
        TestProgram program;
        const QString backup = shopWithBackup(program);
        const QString live = program.databasePath();
        Till other(program.folder());
        QCOMPARE(other.opened(), QStringLiteral("open"));
        const QString stop = program.path(QStringLiteral("stop"));
        other.send(QStringLiteral("sales C1 ") + stop + QStringLiteral(" 1"));
        QCOMPARE(other.nextLine(), QStringLiteral("started"));
        int gaps = 0;
        Backup::setRestoreGapHook([&](int attempt) {
            if (attempt > 0)
                return;
            const QString before = pointsIn(live, QStringLiteral("C1"));
            for (int i = 0; i < 3000 && pointsIn(live, QStringLiteral("C1")) == before; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++gaps;
        });
        QStringList kept;
        for (int i = 0; i < 20; ++i) {
            QString error, keptAs;
            // A till that sells this fast may hold the write lock for the
            // whole wait: the administrator's 重试, as often as it takes
            // (a restore refused as busy changes nothing).
            int retries = 0;
            const auto retry = [&](const QString &) { return ++retries < 20; };
            QVERIFY2(Backup::restore(backup, &error, &keptAs, retry) == Backup::RestoreResult::Restored, qPrintable(error));
            kept << keptAs;
        }
        Backup::setRestoreGapHook({});
        QCOMPARE(gaps, 20);
        QVERIFY(QFile(stop).open(QIODevice::WriteOnly));
        const QString sales = other.nextLine();
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^sales ok=(\\d+) failed=0$")).match(sales);
        QVERIFY2(m.hasMatch(), qPrintable(sales));
        QList<int> found;
        QList<int> expected;
        for (int n = 1; n <= m.captured(1).toInt(); ++n)
            expected << n;
        for (const QString &file : kept) {
            const QList<int> inFile = salesIn(file);
            // The points agree with the rows: 151 before the first restore, 100 after.
            QCOMPARE(pointsIn(file, QStringLiteral("C1")).toInt(), (file == kept.first() ? 151 : 100) + inFile.size());
            found << inFile;
        }
        found << salesIn(live);
        QCOMPARE(found, expected);
        QVERIFY(salesIn(backup).isEmpty());
    }

    // A restore while a list counts its rows on a connection of its own:
    // the count stops for the restore (its read lock would hold up the
    // commit; with a short wait for locks the restore would fail) and
    // counts the restored rows after it. The count below ends only once it
    // reads a ledger row, which only the backup holds.
    void restoreWhileAListCounts()
    {
        TestProgram program;
        program.openDatabase();
        shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 积分) values ('C1', 100)"));
        shopDb->exec(QStringLiteral("insert into 流水记录 (编号, 会员卡号) values ('L1', 'C1')"));
        const QString backup = program.path(QStringLiteral("backup.bak"));
        QVERIFY(Backup::snapshot(backup));
        shopDb->exec(QStringLiteral("delete from 流水记录"));
        shopDb->exec(QStringLiteral("update 会员卡信息 set 积分=7"));
        const QString sql = TestProgram::countUntilLedgerRow(QStringLiteral("C1"));
        SharedQuery list(QStringLiteral("unshown"), shopDb->connection());
        QSignalSpy ready(&list, &PagedSqlModel::countReady);
        list.open(sql);
        QVERIFY(list.countPending());
        OtherProgram other(program.databasePath());
        QTRY_VERIFY(other.fileIsRead());  // the count is reading
        Database::setBusyTimeoutMs(200);
        QString error, kept;
        Backup::RestoreResult result;
        {
            ProgressWindow window(QStringLiteral("数据恢复"), false);
            result = Backup::restore(backup, &error, &kept, {}, &window);
        }
        Database::setBusyTimeoutMs(10000);
        QVERIFY2(result == Backup::RestoreResult::Restored, qPrintable(error));
        QCOMPARE(pointsIn(program.databasePath(), QStringLiteral("C1")), QStringLiteral("100"));
        QCOMPARE(pointsIn(kept, QStringLiteral("C1")), QStringLiteral("7"));
        QTRY_COMPARE(ready.count(), 1);
        QCOMPARE(list.rowCount(), 1000);
        QCOMPARE(list.totals({QStringLiteral("积分")}).value(0).toDouble(), 100000.0);
    }
};

QTEST_MAIN(BackupTest)
#include "tst_backup.moc"
