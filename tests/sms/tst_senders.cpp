// Every sender against every way the gateway behaves: how many POSTs reach
// the gateway (never more than the batches), what the operator is told, what
// the birthday greeting records, and that the window thread keeps running
// while a send waits.
#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "members/birthdays.h"
#include "members/memberlistwindow.h"
#include "platform/msgbox.h"
#include "sms/smsrecipientswindow.h"
#include "sms/smstextwindow.h"
#include "sms/gatewayclient.h"
#include "sms/sender.h"
#include "sms/sendprogress.h"
#include "tests/support/fakegateway.h"
#include "tests/support/fixture.h"
#include "tests/support/smsdialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using K = FakeGateway::Kind;
Q_DECLARE_METATYPE(FakeGateway::Answer)
Q_DECLARE_METATYPE(QList<FakeGateway::Answer>)

namespace {
const QDate Today(2026, 12, 12);

// Members with a mobile number and a birthday today: 150 make two batches.
void seedMembers(int count = 150)
{
    shopDb->exec(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < ?) "
                             "insert into 会员卡信息 (会员卡号, 会员姓名, 手机, 积分, 生日类型, 会员生日) "
                             "select printf('C%04d', i), '会员' || i, printf('138%08d', i), 0, '公历', '12-12' from n"),
              {count});
    shopDb->exec(QStringLiteral("update 短信设置 set 用户帐户='shop', 用户密码='pw', 签名='好运来', 生日发=1"));
}

SendProgressDialog *progressDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<SendProgressDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

int count(const QString &sql) { return shopDb->scalar(sql).toInt(); }

}  // namespace

class SendersTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { SmsGateway::Client::forgetEndpoints(); }

    void behaviours_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QList<FakeGateway::Answer>>("answers");  // one per connection, in order
        QTest::addColumn<int>("posts");
        QTest::addColumn<QString>("told");  // how the box or the status note begins; empty: nothing
        QTest::addColumn<QString>("error");  // the part of the gateway's error it goes on with
        QTest::addColumn<int>("greeted");   // greeting: members recorded as greeted today
        using A = FakeGateway::Answer;
        const QList<A> out = {A{K::Out, "0"}, A{K::Out, "0"}};
        const QList<A> noOut = {A{K::NoOut}, A{K::NoOut}};
        const QList<A> fault = {A{K::Fault, "余额不足"}, A{K::Fault, "余额不足"}};
        const QList<A> http500 = {A{K::Http500}, A{K::Http500}};
        const QList<A> http404 = {A{K::Out, "0", true, 404}, A{K::Out, "0", true, 404}};
        const QList<A> garbage = {A{K::Malformed}, A{K::Malformed}};
        // Closes the first connection unanswered; a second POST of the same
        // batch would be answered and so go unnoticed as a double message.
        const QList<A> closeThenAnswer = {A{K::Close}, A{K::Out, "0"}, A{K::Close}, A{K::Out, "0"}};
        const QList<A> stall = {A{K::Stall}, A{K::Stall}};
        struct Behaviour {
            const char *name;
            QList<A> answers;
            const char *error;
        };
        const Behaviour behaviours[] = {
            {"answer", out, ""},          {"answer without out", noOut, ""},
            {"fault", fault, "余额不足"}, {"500", http500, "HTTP 500"},
            {"404", http404, "HTTP 404"}, {"garbage", garbage, "无法识别"},
            {"close then answer", closeThenAnswer, "断开了连接"}, {"stall", stall, "没有回答"},
        };
        for (const Behaviour &b : behaviours) {
            const QString error = QString::fromUtf8(b.error);
            const bool ok = error.isEmpty();
            const bool refused = b.answers.first().kind == K::Fault || b.answers.first().status == 404;
            // A batch the gateway may have delivered is not told as failed.
            const QString failed = refused ? QStringLiteral("%1 批发送失败") : QStringLiteral("%1 批结果未知（可能已发出）");
            const auto row = [&](const char *sender) -> QTestData & {
                return QTest::addRow("%s: %s", sender, b.name);
            };
            row("automatic") << "automatic" << b.answers << 1
                             << (ok ? QString() : QStringLiteral("会员消费短信发送失败：")) << error << 0;
            row("single") << "single" << b.answers << 1
                          << (ok ? QStringLiteral("短信发送完成：共发出 1 条短信。")
                                 : QStringLiteral("短信发送完成：共发出 0 条短信，") + failed.arg(1)
                                       + QStringLiteral("。\n失败原因："))
                          << error << 0;
            // Both batches are tried; after close-then-answer the second batch
            // meets the answer meant for a resend of the first.
            QString mass = QStringLiteral("短信发送完成：共发出 150 条短信。");
            if (b.answers.size() == closeThenAnswer.size())
                mass = QStringLiteral("短信发送完成：共发出 50 条短信，") + failed.arg(1) + QStringLiteral("。\n失败原因：");
            else if (!ok)
                mass = QStringLiteral("短信发送完成：共发出 0 条短信，") + failed.arg(2) + QStringLiteral("。\n失败原因：");
            row("mass") << "mass" << b.answers << 2 << mass << error << 0;
            // The greeting stops at its first failed batch. Its members count as
            // greeted unless the gateway refused the batch (a Fault or a 4xx).
            row("greeting") << "greeting" << b.answers << (ok ? 2 : 1)
                            << (ok ? QString() : QStringLiteral("生日祝福短信发送失败：")) << error
                            << (ok ? 150 : refused ? 0 : 100);
        }
    }
    void behaviours()
    {
        QFETCH(QString, sender);
        QFETCH(QList<FakeGateway::Answer>, answers);
        QFETCH(int, posts);
        QFETCH(QString, told);
        QFETCH(QString, error);
        QFETCH(int, greeted);
        TestProgram program;
        FakeGateway gateway;
        gateway.writeSettings(QStringLiteral("0.5"));
        for (const auto &a : answers)
            gateway.queue(a);
        program.startAsAdministrator();
        seedMembers();
        QSignalSpy notes(Sms::Notices::instance(), &Sms::Notices::failed);

        // The window thread keeps running while a send waits for the gateway.
        int ticksWhilePending = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] {
            if (gateway.calls().size() > 0 && notes.isEmpty())
                ++ticksWhilePending;
        });
        ticker.start(5);
        Msg::clearRecords();

        if (sender == QLatin1String("automatic")) {
            // The path of the sale, return and exchange windows.
            QPointer<Sms::Dispatch> d = Sms::sendAutomatic(QStringLiteral("会员消费短信"), QStringLiteral("shop"),
                                                           QStringLiteral("pw"), QStringLiteral("13800000000"),
                                                           QStringLiteral("x"));
            QVERIFY(d && !d->isFinished());  // back before the gateway was even asked
            QTRY_VERIFY_WITH_TIMEOUT(!d, 10000);
        } else if (sender == QLatin1String("greeting")) {
            mainWindow->startupBirthdayReminder = false;
            mainWindow->remindBirthdays();  // the start-up timer starts it and returns
            QCOMPARE(gateway.calls().size(), 0);
            QTRY_VERIFY_WITH_TIMEOUT(gateway.calls().size() == posts
                                         && (!notes.isEmpty()
                                             || count(QStringLiteral("select count(*) from 生日短信记录")) == 1),
                                     10000);
        } else {
            MemberListWindow list;
            list.show();
            bool progressSeen = false;
            QTimer watcher;
            connect(&watcher, &QTimer::timeout, this, [&] {
                if (SendProgressDialog *p = progressDialog())
                    progressSeen = progressSeen || p->statusLabel->text().contains(QStringLiteral(" / "));
            });
            watcher.start(1);
            answerTextDialog(QStringLiteral("周末会员日"));
            if (sender == QLatin1String("single")) {
                list.messageMember();
            } else {
                sendFromChooserWhenShown();
                list.messageMembers();
            }
            QVERIFY(progressSeen);
        }
        QTest::qWait(50);  // room for a POST that should not come
        if (answers[0].kind == K::Stall)
            QVERIFY2(ticksWhilePending > 10, qPrintable(QString::number(ticksWhilePending)));
        QCOMPARE(gateway.calls().size(), posts);
        const bool handSent = sender == QLatin1String("single") || sender == QLatin1String("mass");
        if (handSent) {
            // One box at the end, after the question before the send.
            const Msg::Record box = Msg::records().last();
            QCOMPARE(box.caption, QStringLiteral("提示"));
            QVERIFY2(box.text.startsWith(told) && box.text.contains(error), qPrintable(box.text));
            if (error.isEmpty())
                QCOMPARE(box.text, told);
            QCOMPARE(box.icon, error.isEmpty() ? Msg::Icon::Information : Msg::Icon::Warning);
            QVERIFY(notes.isEmpty());
        } else {
            QVERIFY(Msg::records().isEmpty());  // never a box in the operator's way
            if (told.isEmpty()) {
                QVERIFY(notes.isEmpty());
                QVERIFY(!mainWindow->smsNote->isVisibleTo(mainWindow));
            } else {
                QCOMPARE(notes.size(), 1);
                const QString note = notes[0][0].toString();
                QVERIFY2(note.startsWith(QStringLiteral("10:00 ") + told) && note.contains(error), qPrintable(note));
                QVERIFY(mainWindow->smsNote->isVisibleTo(mainWindow));
                QCOMPARE(mainWindow->smsNote->toolTip(), notes[0][0].toString());
            }
        }
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信明细")), greeted);
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信记录")),
                 sender == QLatin1String("greeting") && told.isEmpty() ? 1 : 0);
    }

    // A failed automatic message leaves a note in the status bar until a
    // later message of the same kind goes through; one of another kind
    // leaves it.
    void noteEndsWhenTheSameKindGoesThrough()
    {
        TestProgram program;
        FakeGateway gateway;
        gateway.writeSettings(QStringLiteral("0.5"));
        using A = FakeGateway::Answer;
        for (const A &a : {A{K::Fault, "余额不足"}, A{K::Out, "0"}, A{K::Out, "0"}})
            gateway.queue(a);
        program.startAsAdministrator();
        const auto send = [](const QString &what) {
            QPointer<Sms::Dispatch> d = Sms::sendAutomatic(what, QStringLiteral("shop"), QStringLiteral("pw"),
                                                           QStringLiteral("13800000000"), QStringLiteral("x"));
            QTRY_VERIFY_WITH_TIMEOUT(!d, 10000);
        };
        QLabel *note = mainWindow->smsNote;
        send(QStringLiteral("会员消费短信"));
        QVERIFY(note->isVisibleTo(mainWindow));
        QVERIFY(note->toolTip().contains(QStringLiteral("会员消费短信发送失败：")));
        send(QStringLiteral("积分兑换短信"));
        QVERIFY(note->isVisibleTo(mainWindow));
        QVERIFY(note->toolTip().contains(QStringLiteral("会员消费短信发送失败：")));
        send(QStringLiteral("会员消费短信"));
        QVERIFY(!note->isVisibleTo(mainWindow));
        QVERIFY(note->text().isEmpty());
        QCOMPARE(gateway.calls().size(), 3);
    }


    // A greeting cut short goes on at the next start with the batches that
    // never reached the gateway and those it refused; a batch it may have
    // delivered (the connection closed after the request, no answer in time,
    // the program ended while it waited) is not posted again, so no one gets
    // the greeting twice.
    void greetingGoesOnWhereItStopped_data()
    {
        QTest::addColumn<FakeGateway::Answer>("second");  // the answer to the second batch
        QTest::addColumn<bool>("programEnds");             // while the second batch waits for its answer
        QTest::addColumn<int>("recorded");                 // greeted after the first start
        QTest::addColumn<QList<int>>("posts");             // batch sizes over both starts
        QTest::newRow("refused with a fault") << FakeGateway::Answer{K::Fault, "网关繁忙"} << false << 100
                                              << QList<int>{100, 100, 100, 50};
        QTest::newRow("refused with a 404") << FakeGateway::Answer{K::Out, "0", true, 404} << false << 100
                                            << QList<int>{100, 100, 100, 50};
        QTest::newRow("closed after the request") << FakeGateway::Answer{K::Close} << false << 200
                                                  << QList<int>{100, 100, 50};
        QTest::newRow("no answer in time") << FakeGateway::Answer{K::Stall} << false << 200
                                           << QList<int>{100, 100, 50};
        QTest::newRow("program ended while waiting") << FakeGateway::Answer{K::Stall} << true << 200
                                                     << QList<int>{100, 100, 50};
    }
    void greetingGoesOnWhereItStopped()
    {
        QFETCH(FakeGateway::Answer, second);
        QFETCH(bool, programEnds);
        QFETCH(int, recorded);
        QFETCH(QList<int>, posts);
        TestProgram program;
        FakeGateway gateway;
        // A program that ends does so long before this timeout.
        gateway.writeSettings(programEnds ? QStringLiteral("60") : QStringLiteral("0.5"));
        program.openDatabase();
        seedMembers(250);
        gateway.queue({K::Out, "0"});
        gateway.queue(second);
        QPointer<QObject> first = Birthdays::startGreetings(Today);
        QVERIFY(first);
        QCOMPARE(Birthdays::startGreetings(Today), first.data());  // a second start joins the first
        if (programEnds) {
            // The second request has reached the gateway; then the program
            // ends: nothing of the greeting runs any more.
            QTRY_COMPARE_WITH_TIMEOUT(gateway.calls().size(), 2, 10000);
            delete first.data();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!first, 10000);
        QCOMPARE(gateway.batchSizes(), (QList<int>{100, 100}));
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信明细 where 日期='2026-12-12'")), recorded);
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信记录")), 0);

        // The next start of the day: only those left.
        QPointer<QObject> next = Birthdays::startGreetings(Today);
        QVERIFY(next);
        QTRY_VERIFY_WITH_TIMEOUT(!next, 10000);
        QCOMPARE(gateway.batchSizes(), posts);
        QStringList sent;
        const auto calls = gateway.calls();
        for (int i = 0; i < calls.size(); ++i) {
            if (i == 1 && (second.kind == K::Fault || second.status == 404))
                QCOMPARE(calls[1].values.value(2), calls[2].values.value(2));  // the refused batch again
            else
                sent += calls[i].values.value(2).split(QLatin1Char(','));
        }
        QCOMPARE(sent.size(), 250);
        sent.removeDuplicates();
        QCOMPARE(sent.size(), 250);  // each member posted once, but for a refused batch
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信明细")), 250);
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信记录 where 日期='2026-12-12'")), 1);

        // All greeted: nothing more goes out.
        QCOMPARE(Birthdays::startGreetings(Today), nullptr);
        QTest::qWait(50);
        QCOMPARE(gateway.calls().size(), posts.size());
    }

    // Another till greets at the same time: it recorded some members after
    // this greeting read who was greeted, before their batches went out.
    // Those are not posted again, a batch it recorded whole is left out, and
    // a refused batch takes back only this greeting's own records.
    void greetingSharesTheDayWithAnotherTill()
    {
        TestProgram program;
        FakeGateway gateway;
        gateway.writeSettings(QStringLiteral("0.5"));
        program.openDatabase();
        seedMembers(250);
        gateway.queue({K::Out, "0"});
        gateway.queue({K::Fault, "网关繁忙"});
        QPointer<QObject> greeting = Birthdays::startGreetings(Today);
        QVERIFY(greeting);
        // The other till: the first ten members of the first batch, the whole
        // second one and the last ten of the third.
        shopDb->exec(QStringLiteral("insert into 生日短信明细 (日期, 会员卡号) select '2026-12-12', 会员卡号 "
                                 "from 会员卡信息 where 会员卡号 < 'C0010' or 会员卡号 between 'C0100' and 'C0199' "
                                 "or 会员卡号 >= 'C0240'"));
        QTRY_VERIFY_WITH_TIMEOUT(!greeting, 10000);
        QCOMPARE(gateway.batchSizes(), (QList<int>{90, 40}));
        const auto calls = gateway.calls();
        QVERIFY(calls[0].values.value(2).startsWith(QStringLiteral("13800000010,")));
        QVERIFY(calls[1].values.value(2).startsWith(QStringLiteral("13800000200,")));
        QVERIFY(calls[1].values.value(2).endsWith(QStringLiteral(",13800000239")));
        // The refused last batch is taken back; the other till's records stay.
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信明细")), 210);
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信明细 where 会员卡号 >= 'C0200'")), 10);
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信记录")), 0);
    }

    // A batch that cannot be recorded is not posted, and the day is not
    // logged: the next start tries again.
    void greetingStopsWhenItCannotRecord()
    {
        TestProgram program;
        FakeGateway gateway;
        gateway.writeSettings(QStringLiteral("0.5"));
        program.openDatabase();
        seedMembers(150);
        shopDb->exec(QStringLiteral("create trigger refuse before insert on 生日短信明细 "
                                 "begin select raise(abort, '磁盘已满'); end"));
        QSignalSpy notes(Sms::Notices::instance(), &Sms::Notices::failed);
        QPointer<QObject> greeting = Birthdays::startGreetings(Today);
        QVERIFY(greeting);
        QTRY_VERIFY_WITH_TIMEOUT(!greeting, 10000);
        QTest::qWait(50);
        QCOMPARE(gateway.calls().size(), 0);
        QCOMPARE(notes.size(), 1);
        QVERIFY2(notes[0][0].toString().contains(QStringLiteral("磁盘已满")), qPrintable(notes[0][0].toString()));
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信明细")), 0);
        QCOMPARE(count(QStringLiteral("select count(*) from 生日短信记录")), 0);
    }

    // Cancel stops before the next batch; the batch under way ends as it
    // ends, and one that gets no answer is told as of unknown outcome, not
    // as failed: the gateway may have delivered it.
    void massMessageCancelled_data()
    {
        QTest::addColumn<int>("members");
        QTest::addColumn<QString>("told");
        const QString reason = QStringLiteral("\n失败原因：短信网关在 1 秒内没有回答");
        QTest::newRow("first of three batches")
            << 250 << QStringLiteral("短信发送已取消：共发出 0 条短信，1 批结果未知（可能已发出），2 批未发送。") + reason;
        QTest::newRow("the only batch")
            << 50 << QStringLiteral("短信发送完成：共发出 0 条短信，1 批结果未知（可能已发出）。") + reason;
    }
    void massMessageCancelled()
    {
        QFETCH(int, members);
        QFETCH(QString, told);
        TestProgram program;
        FakeGateway gateway;
        gateway.writeSettings(QStringLiteral("1"));
        gateway.queue({K::Stall});
        program.startAsAdministrator();
        seedMembers(members);
        MemberListWindow list;
        answerTextDialog(QStringLiteral("新品到店"));
        sendFromChooserWhenShown();
        // The operator presses cancel while the first batch waits for the gateway.
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, this, [&] {
            if (SendProgressDialog *p = progressDialog(); p && gateway.calls().size() == 1) {
                watcher.stop();
                p->cancelButton->click();
                QVERIFY(!p->cancelButton->isEnabled());
                QVERIFY(p->isVisible());  // until the batch under way has ended
            }
        });
        watcher.start(1);
        list.messageMembers();
        QTest::qWait(50);
        QCOMPARE(gateway.batchSizes(), QList<int>{qMin(members, 100)});
        QCOMPARE(Msg::records().last().text, told);
        QCOMPARE(Msg::records().last().icon, Msg::Icon::Warning);
    }
};

QTEST_MAIN(SendersTest)
#include "tst_senders.moc"
