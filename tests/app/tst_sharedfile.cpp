// The shop file shared by a shop's tills: the lock every copy of the program
// holds while it has the file open, for every account that may write the
// file, and a file replaced, moved or removed under a till.
#include "app/backup.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "data/shopdatabase.h"
#include "platform/msgbox.h"
#include "points/salewindow.h"
#include "tests/support/fixture.h"
#include "tests/support/realboxes.h"
#include "tests/support/till.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Two accounts of the shop's group (the tests run as root): the first till's
// account has a group of its own besides; nobody's own group is the shop's.
constexpr gid_t ShopGroup = 65534;
const Account Daemon{1, 1, {1, ShopGroup}};
const Account Nobody{65534, ShopGroup, {ShopGroup}};

QByteArray name(const QString &path) { return QFile::encodeName(path); }

// "uid:gid rights" of a file.
QString ownerOf(const QString &path)
{
    struct stat st{};
    if (::stat(name(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    return QStringLiteral("%1:%2 %3").arg(st.st_uid).arg(st.st_gid).arg(st.st_mode & 07777, 0, 8);
}

// The shop folder as the accounts of one group share it: the database's
// folder open to the group (0775), the database the owner's with the
// group's rights given; a backup every account may read.
QString shareFolder(TestProgram &program, uid_t owner, mode_t rights)
{
    program.openDatabase();
    shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 会员姓名, 积分) values ('C1', '甲', 100)"));
    const QString backup = program.path(QStringLiteral("good.bak"));
    if (!Backup::snapshot(backup))
        qFatal("no backup");
    shopDb->exec(QStringLiteral("update 会员卡信息 set 积分=151"));
    delete shopDb;
    const QString folder = program.path(QStringLiteral("database"));
    if (::chmod(name(program.folder()).constData(), 0755) != 0 || ::chmod(name(backup).constData(), 0644) != 0
        || ::chown(name(folder).constData(), 0, ShopGroup) != 0 || ::chmod(name(folder).constData(), 0775) != 0
        || ::chown(name(program.databasePath()).constData(), owner, ShopGroup) != 0
        || ::chmod(name(program.databasePath()).constData(), rights) != 0)
        qFatal("cannot share the folder");
    return backup;
}

QStringList keptFiles(TestProgram &program)
{
    return QDir(program.path(QStringLiteral("database"))).entryList({QStringLiteral("database-*")});
}

// The boxes shown, each as its caption and whether it said the text.
QStringList boxesSaying(const QString &text)
{
    QStringList boxes;
    for (const Msg::Record &r : std::as_const(Msg::records()))
        boxes << r.caption + (r.text.contains(text) ? QStringLiteral(": said") : QStringLiteral(": ") + r.text);
    return boxes;
}

// 会员消费 open in the shown main window, card A001 (10 points) swiped and
// an amount of 20 typed; null when it did not get so far.
SaleWindow *saleOfTwenty(TestProgram &program)
{
    program.startAsAdministrator();
    shopDb->exec(QStringLiteral("insert into 卡类别 (卡类别, 积分比例) values ('普通卡', 2)"));
    shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, 积分, 起用日期) values "
                                "('A001', '普通卡', '李四', 10, '2025-01-02')"));
    mainWindow->show();
    mainWindow->activateWindow();
    if (!QTest::qWaitForWindowActive(mainWindow))
        return nullptr;
    mainWindow->click(QStringLiteral("saleItem"));
    auto *w = mainWindow->mdiArea()->findChild<SaleWindow *>();
    if (!w)
        return nullptr;
    auto *card = w->findChild<QLineEdit *>(QStringLiteral("cardNumberEdit"));
    card->setFocus();
    QTest::keyClicks(card, QStringLiteral("A001"));
    QTest::keyClick(card, Qt::Key_Return);
    if (!w->amountEdit->isEnabled())
        return nullptr;
    QTest::keyClicks(w->amountEdit, QStringLiteral("20"));
    return w;
}

// Boxes open for real, each with its event loop, while it lives.
struct OpenBoxes
{
    OpenBoxes() { Msg::setOpenInTests(true); }
    ~OpenBoxes() { Msg::setOpenInTests(false); }
};

}  // namespace

class SharedFileTest : public QObject
{
    Q_OBJECT
private slots:
    // 会员消费's save after the file was moved away by hand: the sale
    // window's box says it, the program ends once that box has returned
    // (not from inside it, which deleted the window and its box under the
    // box's own event loop), and the box is not shown a second time.
    void endingFromTheSaleWindowsBox()
    {
        TestProgram program;
        QPointer<SaleWindow> w = saleOfTwenty(program);
        QVERIFY(w);
        QVERIFY(QFile::rename(program.databasePath(), program.path(QStringLiteral("aside.db"))));
        {
            // Clicked from an event loop, as the program's own loop runs it.
            const OpenBoxes open;
            QEventLoop loop;
            QTimer::singleShot(0, &loop, [&] {
                w->saveButton->click();
                loop.quit();
            });
            loop.exec();
            QTRY_VERIFY(!mainWindow->isVisible());
        }
        QVERIFY(w);  // deleted with the main window, not before
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].text, FileReplacedText);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("错误"));
        QCOMPARE(TestProgram::readColumn(program.path(QStringLiteral("aside.db")),
                                         QStringLiteral("select 积分 from 会员卡信息")),
                 QStringList{QStringLiteral("10")});
    }

    // A save under way when another till puts a file in the database's
    // place (after its BEGIN, so no check before the statement sees it):
    // SQLite refuses the write as read-only, and that is told as the
    // replaced file, with the one box that ends the program, not as a file
    // without the right to write. Nothing is written to either file.
    void fileReplacedInTheMiddleOfASave()
    {
        TestProgram program;
        program.startAsAdministrator();
        shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 会员姓名, 积分) values ('C1', '甲', 100)"));
        mainWindow->show();
        const QString live = program.databasePath();
        const QString aside = program.path(QStringLiteral("aside.db"));
        QVERIFY(QFile::copy(live, aside));
        QString error;
        const bool saved = shopDb->transaction(
            [&] {
                if (::rename(name(aside).constData(), name(live).constData()) != 0)
                    qFatal("cannot put the other file in place");
                shopDb->exec(QStringLiteral("update 会员卡信息 set 积分=积分+5 where 会员卡号='C1'"));
            },
            &error);
        QVERIFY(!saved);
        QCOMPARE(error, FileReplacedText);
        QTRY_VERIFY(!mainWindow->isVisible());
        QCOMPARE(boxesSaying(FileReplacedText), QStringList{QStringLiteral("错误: said")});
        QCOMPARE(TestProgram::readColumn(live, QStringLiteral("select 积分 from 会员卡信息")), QStringList{QStringLiteral("100")});
    }

    // The box that ends the program after the file went is shown from the
    // sale window, for real: neither that window nor the main window is
    // deleted while it is open (it would go with them under its own event
    // loop); both stay until it has been answered.
    void windowsOutliveTheBoxThatEndsTheProgram()
    {
        TestProgram program;
        QPointer<SaleWindow> w = saleOfTwenty(program);
        QVERIFY(w);
        // The windows deleted while a box was open.
        QStringList deleted;
        QObject watching;
        QPointer<MainWindow> main = mainWindow;
        for (QObject *o : {static_cast<QObject *>(mainWindow), static_cast<QObject *>(w.data())})
            connect(o, &QObject::destroyed, &watching, [&deleted, what = QString::fromLatin1(o->metaObject()->className())] {
                if (Msg::openBoxes() > 0)
                    deleted << QStringLiteral("%1 with %2 boxes open").arg(what).arg(Msg::openBoxes());
            });
        QVERIFY(QFile::rename(program.databasePath(), program.path(QStringLiteral("aside.db"))));
        QStringList shown;
        {
            QEventLoop loop;
            QTimer::singleShot(0, &loop, [&] {
                shown = RealBoxes::answer([&] { w->saveButton->click(); });
                loop.quit();
            });
            loop.exec();
        }
        QTRY_VERIFY(!main || !main->isVisible());
        QCOMPARE(shown, QStringList{FileReplacedText});
        QVERIFY2(deleted.isEmpty(), qPrintable(deleted.join(u'\n')));
        QVERIFY(main);
        QVERIFY(w);
    }

    // A till that only reads notices at its next read that the file at the
    // database's path is no longer the one it opened (removed, moved away,
    // another file put there): the same one box, and the program ends.
    void replacedFileNoticedAtTheNextRead_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("read");
        for (const char *change : {"removed", "moved", "replaced"})
            for (const char *read : {"look-up", "list page", "window"})
                QTest::addRow("%s, %s", change, read) << change << read;
    }
    void replacedFileNoticedAtTheNextRead()
    {
        QFETCH(QString, change);
        QFETCH(QString, read);
        TestProgram program;
        program.startAsAdministrator();
        shopDb->transaction([] {
            for (int i = 0; i < 300; ++i)
                shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 会员姓名, 积分) values (?, ?, 5)"),
                             {QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("会员")});
        });
        SharedQuery *list = shopDb->memberList();
        list->open(QStringLiteral("select * from 会员卡信息 order by 会员卡号"));
        QCOMPARE(list->text(QStringLiteral("会员卡号"), 0), QStringLiteral("C000"));
        mainWindow->show();
        const QString live = program.databasePath();
        const QString aside = program.path(QStringLiteral("aside.db"));
        if (change == QLatin1String("removed")) {
            QVERIFY(QFile::remove(live));
        } else {
            QVERIFY(QFile::copy(live, aside));
            if (change == QLatin1String("moved"))
                QVERIFY(QFile::remove(live));
            else
                QVERIFY(::rename(name(aside).constData(), name(live).constData()) == 0);
        }
        if (read == QLatin1String("look-up")) {
            try {
                shopDb->firstRow(QStringLiteral("select * from 会员卡信息 where 会员卡号=?"), {QStringLiteral("C001")});
                QFAIL("the look-up read the file put aside");
            } catch (const DbError &e) {
                QCOMPARE(e.text, FileReplacedText);
            }
        } else if (read == QLatin1String("list page")) {
            QVERIFY(list->record(290).isEmpty());
        } else {
            mainWindow->click(QStringLiteral("memberListItem"));
        }
        QTRY_VERIFY(!mainWindow->isVisible());
        QCOMPARE(boxesSaying(FileReplacedText), QStringList{QStringLiteral("错误: said")});
    }

    // The lock file gets the database's group and rights, whoever makes it;
    // one an older version left with its maker's group and umask keeps the
    // other account out: its start says so, naming the file and the right
    // (never running without the lock), until the owner's next start sets
    // the rights.
    void lockFileTakesInTheGroup()
    {
        TestProgram program;
        shareFolder(program, Daemon.uid, 0660);
        const QString lock = ShopDatabase::openLockPath(program.databasePath());
        {
            QFile made(lock);
            QVERIFY(made.open(QIODevice::WriteOnly));
        }
        QVERIFY(::chown(name(lock).constData(), Daemon.uid, Daemon.gid) == 0);
        QVERIFY(::chmod(name(lock).constData(), 0640) == 0);
        bool opened = true;
        shopDb = new ShopDatabase;
        {
            const RunAs nobody(Nobody);
            opened = Startup::openDatabase();
        }
        delete shopDb;
        QVERIFY(!opened);
        QCOMPARE(Msg::records().size(), 1);
        const Msg::Record said = Msg::records()[0];
        QCOMPARE(said.caption, QStringLiteral("错误"));
        QCOMPARE(said.buttons, int(Msg::Quit));
        for (const QString &part : {QStringLiteral("无法连接到指定的数据库！\n本程序没有读取锁文件的权限：") + lock,
                                    QStringLiteral("权限为 rw-r-----"), QStringLiteral("本程序以用户“nobody”运行")})
            QVERIFY2(said.text.contains(part), qPrintable(said.text));

        Till first(program.folder(), Daemon);
        QCOMPARE(first.opened(), QStringLiteral("open"));
        QCOMPARE(ownerOf(lock), QStringLiteral("1:65534 660"));
        Till second(program.folder(), Nobody);
        QCOMPARE(second.opened(), QStringLiteral("open"));
        QVERIFY(QFile::remove(lock));
        {
            Till made(program.folder(), Nobody);  // made anew by the other account
            QCOMPARE(made.opened(), QStringLiteral("open"));
        }
        QCOMPARE(ownerOf(lock), QStringLiteral("65534:65534 660"));
    }

    // A replacement by rename, by either account, while the other account's
    // till has the file open: refused, nothing renamed; once that till has
    // ended, the new file takes the old one's group and rights (its owner
    // only root could give), and both accounts' tills open it.
    void replacementWaitsForTheOtherAccount_data()
    {
        QTest::addColumn<bool>("nobodyRenames");
        QTest::newRow("nobody renames, daemon's till open") << true;
        QTest::newRow("daemon renames, nobody's till open") << false;
    }
    void replacementWaitsForTheOtherAccount()
    {
        QFETCH(bool, nobodyRenames);
        const Account renamer = nobodyRenames ? Nobody : Daemon, holder = nobodyRenames ? Daemon : Nobody;
        TestProgram program;
        const QString backup = shareFolder(program, Nobody.uid, 0660);
        const QString live = program.databasePath();
        const QByteArray before = TestProgram::checksum(live);
        {
            Till first(program.folder(), Daemon);  // the first till of the day makes the lock file
            QCOMPARE(first.opened(), QStringLiteral("open"));
        }
        auto other = std::make_unique<Till>(program.folder(), holder);
        QCOMPARE(other->opened(), QStringLiteral("open"));
        QString kept, error;
        {
            const RunAs as(renamer);
            Backup::RestoreCopy copy(backup);
            QCOMPARE(copy.prepare(), Backup::RestoreResult::Restored);
            QCOMPARE(copy.replaceDatabase(&kept, &error), Backup::RestoreResult::Busy);
            QCOMPARE(error, Backup::OpenElsewhereText);
            QCOMPARE(TestProgram::checksum(live), before);
            QCOMPARE(keptFiles(program), QStringList());
            QCOMPARE(other->ask(QStringLiteral("add C1 1")), QStringLiteral("saved"));
            other.reset();
            QCOMPARE(copy.replaceDatabase(&kept, &error), Backup::RestoreResult::Restored);
        }
        QCOMPARE(ownerOf(live), QStringLiteral("%1:65534 660").arg(renamer.uid));
        QCOMPARE(ownerOf(kept), QStringLiteral("65534:65534 660"));
        QCOMPARE(TestProgram::readColumn(kept, QStringLiteral("select 积分 from 会员卡信息")), QStringList{QStringLiteral("152")});
        for (const Account &account : {Daemon, Nobody}) {
            Till till(program.folder(), account);
            QCOMPARE(till.opened(), QStringLiteral("open"));
            QCOMPARE(till.ask(QStringLiteral("add C1 1")), QStringLiteral("saved"));
        }
        QCOMPARE(TestProgram::readColumn(live, QStringLiteral("select 积分 from 会员卡信息")), QStringList{QStringLiteral("102")});
    }

    // Where the group may only read the file, a rename by another account
    // than its owner would shut the owner out (only root may give the new
    // file its owner): said before anything is renamed.
    void renameThatWouldShutOutTheOwnerIsRefused()
    {
        TestProgram program;
        const QString backup = shareFolder(program, Nobody.uid, 0640);
        const QString live = program.databasePath();
        const QByteArray before = TestProgram::checksum(live);
        QString kept, error;
        {
            const RunAs daemon(Daemon);
            Backup::RestoreCopy copy(backup);
            QCOMPARE(copy.prepare(), Backup::RestoreResult::Restored);
            QCOMPARE(copy.replaceDatabase(&kept, &error), Backup::RestoreResult::Failed);
        }
        QVERIFY2(error.contains(QStringLiteral("只有系统管理员（root）能把换上的数据库文件交给它原来的所有者“nobody”")),
                 qPrintable(error));
        QVERIFY2(error.contains(live), qPrintable(error));
        QCOMPARE(TestProgram::checksum(live), before);
        QCOMPARE(ownerOf(live), QStringLiteral("65534:65534 640"));
        QCOMPARE(keptFiles(program), QStringList());
    }
};

QTEST_MAIN(SharedFileTest)
#include "tst_sharedfile.moc"
