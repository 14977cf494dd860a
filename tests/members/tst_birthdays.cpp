// Birthday and lapsed-customer reminders and the birthday greeting.
#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "members/birthdays.h"
#include "members/birthdayreminderwindow.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "platform/resultgrid.h"
#include "platform/sqlfunctions.h"
#include "sms/gatewayclient.h"
#include "sms/sender.h"
#include "tests/support/fakegateway.h"
#include "tests/support/fixture.h"

#include <QAbstractSocket>
#include <QCheckBox>
#include <QSqlQuery>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QtTest>

#include <iostream>
#include <poll.h>
#include <sqlite3.h>
#include <string>

Q_DECLARE_METATYPE(FakeGateway::Kind)

namespace {
void member(const QString &card, const QString &type, const QString &birthday, const QString &mobile = QString())
{
    shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 会员姓名, 生日类型, 会员生日, 手机) values (?,?,?,?,?)"),
              {card, card, type, birthday, mobile});
}

const QDate Today(2026, 12, 12);

// count members with a mobile number and a birthday today, the greeting
// switched on, and the program pointed at the gateway from scratch.
void readyToGreet(const FakeGateway &gateway, int count, const QString &timeoutSeconds = QStringLiteral("5"))
{
    gateway.writeSettings(timeoutSeconds);
    SmsGateway::Client::forgetEndpoints();
    shopDb->exec(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < ?) "
                                "insert into 会员卡信息 (会员卡号, 会员姓名, 手机, 生日类型, 会员生日) "
                                "select printf('C%04d', i), '会员' || i, printf('138%08d', i), '公历', '12-12' from n"),
                 {count});
    shopDb->exec(QStringLiteral("update 短信设置 set 用户帐户='shop', 用户密码='pw', 签名='好运来', 生日发=1"));
}

int count(const QString &sql) { return shopDb->scalar(sql).toInt(); }

// Each number the gateway got, once; fails on a number posted twice.
QStringList postedOnce(const FakeGateway &gateway)
{
    QStringList all;
    for (const auto &call : gateway.calls())
        all += call.values.value(2).split(QLatin1Char(','));
    QStringList once = all;
    once.removeDuplicates();
    return all.size() == once.size() ? once : QStringList{QStringLiteral("posted twice")};
}

// Starts today's greeting, whose first batch the gateway refuses while
// other holds the database's write lock: on return the refusal is noted,
// and its take-back waits for the lock.
void refuseWhileLocked(FakeGateway &gateway, OtherProgram &other, QPointer<QObject> *greeting)
{
    gateway.queue({FakeGateway::Kind::Fault, QStringLiteral("网关繁忙")});
    gateway.holdAnswers(true);
    QSignalSpy notes(Sms::Notices::instance(), &Sms::Notices::failed);
    *greeting = Birthdays::startGreetings(Today);
    QTRY_COMPARE_WITH_TIMEOUT(gateway.calls().size(), 1, 20000);
    bool locked = false;
    QTRY_VERIFY(locked = locked || other.exec(QStringLiteral("begin immediate")));
    gateway.holdAnswers(false);
    QTRY_COMPARE_WITH_TIMEOUT(notes.size(), 1, 20000);
}

// The notes of take-backs owed, beside the database.
QStringList owedNotes(const TestProgram &program)
{
    return QDir(program.path(QStringLiteral("database")))
        .entryList({QStringLiteral(".database.db-greetings-owed-*")}, QDir::Files | QDir::Hidden);
}

// Holds the record of a batch after the first until what the gateway did
// at once to the batch's connection (closed it, answered) has reached this
// end: the request would be written right after the record, and so comes
// after it however busy the machine is. Once.
class AfterTheGatewayActed
{
public:
    explicit AfterTheGatewayActed(const FakeGateway &gateway) : m_gateway(gateway)
    {
        sqlite3_create_function(handle(), "gateway_acted", 0, SQLITE_UTF8, this, &wait, nullptr, nullptr);
        shopDb->exec(QStringLiteral("create temp trigger wait_for_the_gateway before insert on 生日短信明细 "
                                    "begin select gateway_acted(); end"));
    }
    ~AfterTheGatewayActed()
    {
        shopDb->exec(QStringLiteral("drop trigger if exists temp.wait_for_the_gateway"));
        sqlite3_create_function(handle(), "gateway_acted", 0, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr);
    }

private:
    static sqlite3 *handle() { return SqlFunctions::handleOf(shopDb->connection()); }
    static void wait(sqlite3_context *context, int, sqlite3_value **)
    {
        auto *self = static_cast<AfterTheGatewayActed *>(sqlite3_user_data(context));
        if (self->m_done || self->m_gateway.calls().isEmpty())
            return;
        self->m_done = true;
        for (QAbstractSocket *socket : qApp->findChildren<QAbstractSocket *>()) {
            if (socket->state() != QAbstractSocket::ConnectedState)
                continue;
            pollfd p{int(socket->socketDescriptor()), POLLIN | POLLRDHUP, 0};
            ::poll(&p, 1, 20000);
        }
    }

    const FakeGateway &m_gateway;
    bool m_done = false;
};

// The program folder another till greets on, in a process of its own.
const char *const GreetingTillFolder = "BIRTHDAYS_GREETING_TILL";

// That till: it starts today's greeting on the folder's database, says
// "failed" on its standard output at the greeting's first failure note, and
// ends as the program ends at a line on its standard input.
int greetingTill(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ProgramFolder::setPath(qEnvironmentVariable(GreetingTillFolder));
    shopDb = new ShopDatabase;
    if (!shopDb->open(ShopDatabase::databasePath(), nullptr, false))
        return 1;
    QObject::connect(Sms::Notices::instance(), &Sms::Notices::failed, [] { std::cout << "failed" << std::endl; });
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
    Birthdays::startGreetings(Today);
    const int code = app.exec();
    delete shopDb;
    shopDb = nullptr;
    return code;
}

QStringList cards()
{
    SharedQuery *q = shopDb->birthdayList();
    QStringList out;
    for (int r = 0; r < q->rowCount(); ++r)
        out << q->text(QStringLiteral("会员卡号"), r);
    out.sort();
    return out;
}
}  // namespace

class BirthdaysTest : public QObject
{
    Q_OBJECT
private slots:
    void lunarNames_data()
    {
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << "四月" << "十五" << "4-15";
        QTest::newRow("leap counts as plain") << "闰四" << "初一" << "4-1";
        QTest::newRow("winter month") << "冬月" << "廿九" << "11-29";
        QTest::newRow("last month") << "蜡月" << "三十" << "12-30";
        QTest::newRow("leap last") << "闰蜡" << "初十" << "12-10";
        QTest::newRow("unknown passes") << "xx" << "yy" << "xxyy";
    }
    void lunarNames()
    {
        QFETCH(QString, month);
        QFETCH(QString, day);
        QFETCH(QString, key);
        QCOMPARE(Birthdays::lunarNamesToMonthDay(month, day), key);
    }

    void whoIsFound_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("found");
        // S29F: solar 2-29; L430: lunar 4-30; L41: lunar 4-1; SLUNAR: solar with a lunar key;
        // S1230/S11: solar 12-30 and 1-1; LNY: lunar 1-1; L1229: lunar 12-29.
        QTest::newRow("29 February, leap year") << QDate(2024, 2, 29) << 1 << QStringList{"S29F"};
        QTest::newRow("no 29 February in 2023") << QDate(2023, 2, 28) << 3 << QStringList{};
        QTest::newRow("lunar 4-1 in the 4th month") << QDate(2020, 4, 23) << 1 << QStringList{"L41"};
        QTest::newRow("lunar 4-1 again in the leap 4th") << QDate(2020, 5, 23) << 1 << QStringList{"L41"};
        QTest::newRow("three days over the year end") << QDate(2026, 12, 30) << 3 << QStringList{"S11", "S1230"};
        QTest::newRow("lunar new year in five days") << QDate(2024, 2, 8) << 5 << QStringList{"L1229", "LNY"};
        // 2013's 4th month has 29 days: its 29th stands for the 30th too.
        QTest::newRow("lunar 30th on a short month's last day") << QDate(2013, 6, 7) << 1 << QStringList{"L430"};
        QTest::newRow("lunar 30th not before it") << QDate(2013, 6, 6) << 1 << QStringList{};
        // 2020's 4th month has 30 days, its leap 4th month 29.
        QTest::newRow("lunar 29th of a full month") << QDate(2020, 5, 21) << 1 << QStringList{};
        QTest::newRow("lunar 30th of a full month") << QDate(2020, 5, 22) << 1 << QStringList{"L430"};
        QTest::newRow("lunar 30th at a short leap month's end") << QDate(2020, 6, 20) << 1 << QStringList{"L430"};
        QTest::newRow("type decides the key") << QDate(2026, 4, 1) << 1 << QStringList{};
    }
    void whoIsFound()
    {
        QFETCH(QDate, today);
        QFETCH(int, days);
        QFETCH(QStringList, found);
        TestProgram program;
        program.openDatabase();
        member(QStringLiteral("S29F"), QStringLiteral("公历"), QStringLiteral("2-29"));
        member(QStringLiteral("L430"), QStringLiteral("农历"), QStringLiteral("4-30"));
        member(QStringLiteral("L41"), QStringLiteral("农历"), QStringLiteral("4-1"));
        member(QStringLiteral("S1230"), QStringLiteral("公历"), QStringLiteral("12-30"));
        member(QStringLiteral("S11"), QStringLiteral("公历"), QStringLiteral("1-1"));
        member(QStringLiteral("LNY"), QStringLiteral("农历"), QStringLiteral("1-1"));
        member(QStringLiteral("L1229"), QStringLiteral("农历"), QStringLiteral("12-29"));
        member(QStringLiteral("NONE"), QStringLiteral("无"), QStringLiteral("4-1"));
        // 2026-4-1 is lunar 2-14; a solar member stored as "2-14" is not lunar.
        member(QStringLiteral("SLUNAR"), QStringLiteral("公历"), Birthdays::lunarKey(QDate(2026, 4, 1)));
        Birthdays::queryBirthdays(today, days);
        QCOMPARE(cards(), found);
    }

    void lapsedCustomers()
    {
        TestProgram program;
        program.openDatabase();
        auto buy = [](const char *card, const char *name, const char *date) {
            shopDb->exec(QStringLiteral("insert into 消费记录 (会员卡号, 会员姓名, 日期) values (?,?,?)"),
                      {QString::fromUtf8(card), QString::fromUtf8(name), QString::fromUtf8(date)});
        };
        buy("A", "甲", "2026-01-05");
        buy("A", "甲", "2026-03-01");
        buy("B", "乙", "2026-09-30");
        buy("C", "丙", "2025-12-01");
        buy("C", "丙二", "2026-11-30");
        shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号) values ('NEVER')"));
        Birthdays::queryLapsedCustomers(Birthdays::lapsedCutOff(QDate(2026, 12, 12), 6));
        SharedQuery *q = shopDb->lapsedCustomers();
        QStringList got;
        for (int r = 0; r < q->rowCount(); ++r)
            got << q->text(QStringLiteral("会员卡号"), r) + QLatin1Char('/') + q->text(QStringLiteral("会员姓名"), r) +
                       QLatin1Char('/') + q->text(QStringLiteral("最大日期"), r);
        QCOMPARE(got, (QStringList{"C/丙/2025-12-01", "A/甲/2026-03-01"}));
        QCOMPARE(Birthdays::lapsedCutOff(QDate(2026, 8, 31), 6), QDate(2026, 2, 28));
    }

    void greetingsInBatchesOf100()
    {
        TestProgram program;
        FakeGateway gateway;
        gateway.writeSettings();
        program.openDatabase();
        shopDb->exec(QStringLiteral("update 短信设置 set 生日发=1, 签名='好运来'"));
        for (int i = 0; i < 260; ++i)
            member(QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("公历"), QStringLiteral("12-12"),
                   i < 250 ? QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')) : QStringLiteral("  "));
        QPointer<QObject> greeting = Birthdays::startGreetings(QDate(2026, 12, 12));
        QTRY_VERIFY(!greeting);
        QList<int> sizes;
        for (const auto &call : gateway.calls()) {
            sizes << int(call.values.value(2).split(QLatin1Char(',')).size());
            QCOMPARE(call.values.value(3), Sms::escapeText(QStringLiteral(
                                               "尊敬的客户！今天是您的生日，祝您生日快快乐乐、生活幸福美满！【好运来】")));
        }
        QCOMPARE(sizes, (QList<int>{100, 100, 50}));
        QCOMPARE(shopDb->scalar(QStringLiteral("select 日期 from 生日短信记录")).toString(), QStringLiteral("2026-12-12"));
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 生日短信明细 where 日期='2026-12-12'")).toInt(), 250);
    }

    void greetingStopsWithoutLogging_data()
    {
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<bool>("birthdayToday");
        QTest::addColumn<bool>("gatewayFails");
        QTest::addColumn<int>("calls");
        QTest::newRow("switch off") << false << true << false << 0;
        QTest::newRow("nobody today") << true << false << false << 0;
        QTest::newRow("gateway fails") << true << true << true << 1;
    }
    void greetingStopsWithoutLogging()
    {
        QFETCH(bool, switchOn);
        QFETCH(bool, birthdayToday);
        QFETCH(bool, gatewayFails);
        QFETCH(int, calls);
        TestProgram program;
        FakeGateway gateway;
        gateway.writeSettings();
        program.openDatabase();
        shopDb->exec(QStringLiteral("update 短信设置 set 生日发=?"), {switchOn ? 1 : 0});
        member(QStringLiteral("A"), QStringLiteral("公历"), birthdayToday ? QStringLiteral("12-12") : QStringLiteral("1-2"),
               QStringLiteral("13900000000"));
        if (gatewayFails)
            gateway.queue({FakeGateway::Kind::Fault, QStringLiteral("网关无响应")});
        QPointer<QObject> greeting = Birthdays::startGreetings(QDate(2026, 12, 12));
        QTRY_VERIFY(!greeting);
        QTest::qWait(20);
        QCOMPARE(gateway.calls().size(), calls);
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 生日短信记录")).toInt(), 0);
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 生日短信明细")).toInt(), 0);
    }

    // A batch whose request was never written when the program ends is not
    // counted as greeted: the next start greets its members.
    void greetingEndedBeforeItsRequest_data()
    {
        QTest::addColumn<bool>("descriptionHeld");  // else the call's connection hangs
        QTest::newRow("service description held") << true;
        QTest::newRow("connection hangs") << false;
    }
    void greetingEndedBeforeItsRequest()
    {
        QFETCH(bool, descriptionHeld);
        TestProgram program;
        FakeGateway gateway;
        if (descriptionHeld)
            gateway.holdDescription(true);
        else
            gateway.hangCalls(true);
        program.startAsAdministrator();
        readyToGreet(gateway, 150, QStringLiteral("60"));  // the quit comes long before
        Settings::write(QStringLiteral("备份提示"), QStringLiteral("否"));
        mainWindow->startupBirthdayReminder = false;
        mainWindow->remindBirthdays();
        QTRY_COMPARE_WITH_TIMEOUT(gateway.descriptionFetches(), 1, 10000);
        if (!descriptionHeld) {
            // The call's connection is under way (the description's is done).
            QTRY_VERIFY_WITH_TIMEOUT(
                [] {
                    for (QAbstractSocket *s : qApp->findChildren<QAbstractSocket *>())
                        if (s->state() == QAbstractSocket::ConnectingState)
                            return true;
                    return false;
                }(),
                10000);
        }
        // 退出, answered yes, and the program's event loop ends.
        Msg::queueAnswer(Msg::Yes);
        QTimer::singleShot(0, [] {
            mainWindow->click(QStringLiteral("exitItem"));
            QCoreApplication::quit();
        });
        QTimer::singleShot(30000, qApp, &QCoreApplication::quit);  // should the exit not come
        QSignalSpy quit(qApp, &QCoreApplication::aboutToQuit);
        qApp->exec();
        QCOMPARE(quit.size(), 1);
        QCOMPARE(Msg::records().value(0).text, QStringLiteral("确实要退出本系统吗？"));
        QVERIFY(!mainWindow->isVisible());
        QCOMPARE(gateway.calls().size(), 0);
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信明细")), 0);

        // The next start: the gateway answers now, and everybody is greeted once.
        gateway.holdDescription(false);
        gateway.hangCalls(false);
        SmsGateway::Client::forgetEndpoints();
        QPointer<QObject> next = Birthdays::startGreetings(Today);
        QVERIFY(next);
        QTRY_VERIFY_WITH_TIMEOUT(!next, 10000);
        QCOMPARE(gateway.batchSizes(), (QList<int>{100, 50}));
        QCOMPARE(postedOnce(gateway).size(), 150);
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信明细")), 150);
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信记录 where 日期='2026-12-12'")), 1);
    }

    // The gateway refuses a batch while another program holds the lock, so
    // its take-back waits; the program ends meanwhile: the record is taken
    // back on the way out, and the next start greets those members.
    void refusedBatchTakenBackOnTheWayOut()
    {
        TestProgram program;
        FakeGateway gateway;
        program.openDatabase();
        readyToGreet(gateway, 150);
        OtherProgram other(shopDb->connection().databaseName());
        QPointer<QObject> greeting;
        refuseWhileLocked(gateway, other, &greeting);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(greeting);
        // The lock goes and the program ends in one go, before the next try.
        QTimer::singleShot(0, [&other] {
            other.exec(QStringLiteral("rollback"));
            QCoreApplication::quit();
        });
        QTimer::singleShot(30000, qApp, &QCoreApplication::quit);  // should the exit not come
        qApp->exec();
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信明细")), 0);

        QPointer<QObject> next = Birthdays::startGreetings(Today);
        QTRY_VERIFY_WITH_TIMEOUT(!next, 10000);
        QCOMPARE(gateway.batchSizes(), (QList<int>{100, 100, 50}));
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信明细")), 150);
    }

    // The gateway closes the second batch's connection, or answers 503,
    // before it reads anything: nobody got it, so its members are not
    // counted as greeted, and across two starts every member is greeted once.
    void batchTheGatewayNeverReadGoesAtTheNextStart_data()
    {
        QTest::addColumn<FakeGateway::Kind>("kind");
        QTest::newRow("closed at once") << FakeGateway::Kind::CloseAtOnce;
        QTest::newRow("503 before reading") << FakeGateway::Kind::UnavailableAtOnce;
    }
    void batchTheGatewayNeverReadGoesAtTheNextStart()
    {
        QFETCH(FakeGateway::Kind, kind);
        TestProgram program;
        FakeGateway gateway;
        program.openDatabase();
        readyToGreet(gateway, 250);
        gateway.queue({FakeGateway::Kind::Out, QStringLiteral("0")});
        gateway.queue({kind});
        QSignalSpy notes(Sms::Notices::instance(), &Sms::Notices::failed);
        {
            const AfterTheGatewayActed hold(gateway);
            QPointer<QObject> greeting = Birthdays::startGreetings(Today);
            QTRY_VERIFY_WITH_TIMEOUT(!greeting, 20000);
        }
        QCOMPARE(gateway.unreadConnections(), 1);
        QCOMPARE(gateway.batchSizes(), (QList<int>{100}));
        QCOMPARE(notes.size(), 1);
        // The first batch stays recorded, the second is not.
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信明细")), 100);
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信明细 where 会员卡号 < 'C0100'")), 100);
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信记录")), 0);
        QVERIFY(owedNotes(program).isEmpty());

        QPointer<QObject> next = Birthdays::startGreetings(Today);  // the next start
        QTRY_VERIFY_WITH_TIMEOUT(!next, 20000);
        QCOMPARE(gateway.batchSizes(), (QList<int>{100, 100, 50}));
        QCOMPARE(postedOnce(gateway).size(), 250);
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信明细")), 250);
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信记录 where 日期='2026-12-12'")), 1);
    }

    // The gateway refuses the second batch while another program holds the
    // database's write lock, so the take-back waits; the till is killed, or
    // ended, meanwhile. The next start (of this till, here) still greets
    // those members, and every member is greeted once.
    void refusedTakeBackOutlivesTheTill_data()
    {
        QTest::addColumn<bool>("killed");  // else ended as the program ends
        QTest::newRow("killed") << true;
        QTest::newRow("ended") << false;
    }
    void refusedTakeBackOutlivesTheTill()
    {
        QFETCH(bool, killed);
        TestProgram program;
        FakeGateway gateway;
        program.openDatabase();
        readyToGreet(gateway, 250);
        gateway.queue({FakeGateway::Kind::Out, QStringLiteral("0")});
        gateway.queue({FakeGateway::Kind::Fault, QStringLiteral("网关繁忙")});
        gateway.holdAnswers(true, 2);

        QProcess till;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(GreetingTillFolder), program.folder());
        till.setProcessEnvironment(environment);
        till.start(QCoreApplication::applicationFilePath(), {});
        const auto stop = qScopeGuard([&till] {
            till.kill();
            till.waitForFinished();
        });
        QVERIFY(till.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(gateway.calls().size(), 2, 20000);  // the second recorded and posted
        OtherProgram other(program.databasePath());
        bool locked = false;
        QTRY_VERIFY(locked = locked || other.exec(QStringLiteral("begin immediate")));
        gateway.holdAnswers(false);
        // Refused; its take-back waits for the lock.
        QVERIFY(till.waitForReadyRead(20000));
        QCOMPARE(till.readLine().trimmed(), QByteArray("failed"));
        if (killed)
            till.kill();
        else
            till.write("quit\n");
        QVERIFY(till.waitForFinished(60000));
        if (!killed) {
            QCOMPARE(till.exitStatus(), QProcess::NormalExit);
            QVERIFY2(till.exitCode() == 0, till.readAllStandardError().constData());
        }
        QVERIFY(other.exec(QStringLiteral("rollback")));

        QPointer<QObject> next = Birthdays::startGreetings(Today);
        QTRY_VERIFY_WITH_TIMEOUT(!next, 20000);
        const auto calls = gateway.calls();
        QCOMPARE(gateway.batchSizes(), (QList<int>{100, 100, 100, 50}));
        QCOMPARE(calls[2].values.value(2), calls[1].values.value(2));  // the refused batch again
        QStringList taken;
        for (int i : {0, 2, 3})
            taken += calls[i].values.value(2).split(QLatin1Char(','));
        QCOMPARE(taken.size(), 250);
        taken.removeDuplicates();
        QCOMPARE(taken.size(), 250);
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信明细")), 250);
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信记录")), 1);
        QVERIFY(owedNotes(program).isEmpty());
    }

    // A note applied once already (a till killed between its take-back and
    // the note's removal) is found again after the next start greeted its
    // members: it takes back nothing of that greeting.
    void noteFoundAgainTakesNothingBack()
    {
        TestProgram program;
        FakeGateway gateway;
        program.openDatabase();
        readyToGreet(gateway, 150);
        QPointer<QObject> greeting;
        QByteArray kept;
        QString keptAs;
        {
            OtherProgram other(program.databasePath());
            refuseWhileLocked(gateway, other, &greeting);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(owedNotes(program).size(), 1);
            keptAs = program.path(QStringLiteral("database/") + owedNotes(program).first());
            QFile note(keptAs);
            QVERIFY(note.open(QIODevice::ReadOnly));
            kept = note.readAll();
            QVERIFY(other.exec(QStringLiteral("rollback")));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!greeting, 20000);
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信明细")), 0);
        QVERIFY(owedNotes(program).isEmpty());

        QPointer<QObject> next = Birthdays::startGreetings(Today);
        QTRY_VERIFY_WITH_TIMEOUT(!next, 20000);
        QCOMPARE(gateway.batchSizes(), (QList<int>{100, 100, 50}));

        QFile again(keptAs);
        QVERIFY(again.open(QIODevice::WriteOnly));
        QCOMPARE(again.write(kept), kept.size());
        again.close();
        QPointer<QObject> third = Birthdays::startGreetings(Today);
        QTRY_VERIFY_WITH_TIMEOUT(!third, 20000);
        QVERIFY(owedNotes(program).isEmpty());
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信明细")), 150);
        QCOMPARE(gateway.calls().size(), 3);
    }

    // Two tills greet at once; the gateway refuses this till's batch, which
    // takes its record back, while the other till has greeted the rest and
    // logged the day. The next start greets the refused members, once.
    void refusedBatchGreetedAtTheNextStart()
    {
        TestProgram program;
        FakeGateway gateway;
        program.startAsAdministrator();
        readyToGreet(gateway, 250);
        mainWindow->startupBirthdayReminder = false;
        gateway.queue({FakeGateway::Kind::Fault, QStringLiteral("网关繁忙")});
        QSignalSpy notes(Sms::Notices::instance(), &Sms::Notices::failed);
        mainWindow->remindBirthdays();
        QTRY_COMPARE_WITH_TIMEOUT(gateway.calls().size(), 1, 10000);
        {
            // The other till, meanwhile: the members this till has not
            // recorded, and the day logged as it found nobody left.
            OtherProgram other(shopDb->connection().databaseName());
            // Each once, tried again while this till holds the lock.
            bool recorded = false, logged = false;
            QTRY_VERIFY(recorded = recorded
                                   || other.exec(QStringLiteral("insert into 生日短信明细 (日期, 会员卡号) select "
                                                                "'2026-12-12', 会员卡号 from 会员卡信息 where 会员卡号 >= 'C0100'")));
            QTRY_VERIFY(logged = logged || other.exec(QStringLiteral("insert into 生日短信记录 (日期) values ('2026-12-12')")));
        }
        QTRY_COMPARE_WITH_TIMEOUT(notes.size(), 1, 10000);
        QTRY_COMPARE(count(QStringLiteral("select count(*) from 生日短信明细")), 150);

        mainWindow->remindBirthdays();  // the next start
        QTRY_COMPARE_WITH_TIMEOUT(gateway.calls().size(), 2, 10000);
        QTRY_COMPARE(count(QStringLiteral("select count(*) from 生日短信明细")), 250);
        const auto calls = gateway.calls();
        QCOMPARE(calls[1].values.value(2), calls[0].values.value(2));  // the refused batch again
        QCOMPARE(gateway.batchSizes(), (QList<int>{100, 100}));
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信明细 where 会员卡号 < 'C0100'")), 100);
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信记录")), 1);
        QTest::qWait(50);
        QCOMPARE(gateway.calls().size(), 2);
    }

    // Another program holds the database's lock: the greeting waits for it
    // without stopping the window (a clock's timer goes on ticking), then
    // greets everybody once.
    void greetingWaitsWithoutStoppingTheWindow_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::newRow("no reading either") << "begin exclusive";
        QTest::newRow("no writing") << "begin immediate";
    }
    void greetingWaitsWithoutStoppingTheWindow()
    {
        QFETCH(QString, lock);
        TestProgram program;
        FakeGateway gateway;
        program.openDatabase();
        readyToGreet(gateway, 150);
        OtherProgram other(shopDb->connection().databaseName());
        QVERIFY(other.exec(lock));
        QPointer<QObject> greeting;
        int ticks = 0;
        QTimer clock;
        connect(&clock, &QTimer::timeout, this, [&] {
            if (greeting && gateway.calls().isEmpty())
                ++ticks;
        });
        clock.start(10);
        greeting = Birthdays::startGreetings(Today);
        QVERIFY(greeting);
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 20, 8000);
        QCOMPARE(gateway.calls().size(), 0);
        QVERIFY(other.exec(QStringLiteral("rollback")));
        QTRY_VERIFY_WITH_TIMEOUT(!greeting, 10000);
        QCOMPARE(gateway.batchSizes(), (QList<int>{100, 50}));
        QCOMPARE(postedOnce(gateway).size(), 150);
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信明细")), 150);
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信记录")), 1);
    }

    // A shop's database from before the greeting log gets it when opened.
    void olderDatabaseGetsTheGreetingLog()
    {
        TestProgram program;
        program.openDatabase();
        shopDb->exec(QStringLiteral("drop table 生日短信明细"));
        program.openDatabase();
        QVERIFY(shopDb->exists(QStringLiteral("select 1 from sqlite_master where name='生日短信明细'")));
        QVERIFY(shopDb->exists(QStringLiteral("select 1 from sqlite_master where name='生日短信明细_日期_会员卡号'")));
    }

    void windowThroughTheStartUpTimer()
    {
        TestProgram program;
        FakeGateway gateway;
        gateway.writeSettings();
        program.startAsAdministrator();
        shopDb->exec(QStringLiteral("update 短信设置 set 生日发=1"));
        member(QStringLiteral("A"), QStringLiteral("公历"), QStringLiteral("12-12"), QStringLiteral("13900000000"));
        // The birthday timer: greeting once (the day is then logged), then the reminder window.
        QStringList seen;
        QTimer::singleShot(0, [&seen] {
            BirthdayReminderWindow *w = birthdayReminderWindow;
            seen << QString::number(w->isVisible()) << w->solarTodayLabel->text() << w->lunarTodayLabel->text()
                 << QString::number(w->birthdaysGrid->rowCount()) << w->monthsBox->currentText()
                 << QString::number(w->showAtStartBox->isChecked());
            w->showAtStartBox->setChecked(false);
            w->exitButton->click();
        });
        mainWindow->remindBirthdays();
        QCOMPARE(seen, (QStringList{"1", "12-12", "冬月初四", "1", "6", "1"}));
        QTRY_COMPARE(shopDb->scalar(QStringLiteral("select count(*) from 生日短信记录")).toInt(), 1);
        QCOMPARE(gateway.calls().size(), 1);
        QCOMPARE(Settings::readBool(QStringLiteral("提醒"), true), false);
        mainWindow->startupBirthdayReminder = false;
        mainWindow->remindBirthdays();  // the same day again: no second greeting
        QTest::qWait(50);
        QCOMPARE(gateway.calls().size(), 1);
    }

    // The reminder opens at every start: on a full disk, a close that
    // changed nothing writes nothing and shows no box; a change that cannot
    // be written is said.
    void reminderOnAFullDiskWritesOnlyAChange()
    {
        TestProgram program;
        program.startAsAdministrator();
        BirthdayReminderWindow *w = birthdayReminderWindow;
        const FullDisk disk(0);
        w->show();
        QVERIFY(w->showAtStartBox->isChecked());
        w->exitButton->click();
        QVERIFY(Msg::records().isEmpty());
        w->show();
        w->showAtStartBox->setChecked(false);
        w->exitButton->click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("错误"));
        QCOMPARE(Msg::records()[0].text, Settings::WriteFailed);
        QVERIFY(!QFile::exists(program.path(QStringLiteral("myini.ini"))));
    }

    void lapsedListMadeWhenItsTabIsShown()
    {
        TestProgram program;
        program.startAsAdministrator();
        auto buy = [](const char *card, const char *date) {
            shopDb->exec(QStringLiteral("insert into 消费记录 (会员卡号, 会员姓名, 日期) values (?,?,?)"),
                      {QString::fromUtf8(card), QString::fromUtf8(card), QString::fromUtf8(date)});
        };
        buy("A", "2026-01-05");
        buy("B", "2026-11-30");
        // Rows of the lapsed list: before the tab, after it, after a further
        // purchase with the tab shown again, and at the next showing.
        QList<int> rows;
        auto lapsed = [] { return birthdayReminderWindow->lapsedGrid->rowCount(); };
        QTimer::singleShot(0, [&] {
            rows << lapsed();
            birthdayReminderWindow->tabs->setCurrentIndex(1);
            rows << lapsed();
            buy("C", "2025-12-01");
            birthdayReminderWindow->tabs->setCurrentIndex(0);
            birthdayReminderWindow->tabs->setCurrentIndex(1);
            rows << lapsed();
            birthdayReminderWindow->exitButton->click();
        });
        mainWindow->click(QStringLiteral("birthdayReminderItem"));
        QTimer::singleShot(0, [&] {
            rows << lapsed();
            birthdayReminderWindow->tabs->setCurrentIndex(1);
            rows << lapsed();
            birthdayReminderWindow->exitButton->click();
        });
        mainWindow->click(QStringLiteral("birthdayReminderItem"));
        QCOMPARE(rows, (QList<int>{0, 1, 1, 0, 2}));
    }
};

int main(int argc, char **argv)
{
    // The tests start this program again as another till.
    if (qEnvironmentVariableIsSet(GreetingTillFolder))
        return greetingTill(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    BirthdaysTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_birthdays.moc"
