// The gateway client and the sender against a fake gateway on loopback:
// the requests it sends and how it reads every kind of answer.
#include "platform/inifile.h"
#include "sms/gatewayclient.h"
#include "sms/sender.h"
#include "tests/support/fakegateway.h"
#include "tests/support/fixture.h"

#include <QTcpServer>
#include <optional>
#include <QtTest>

#include <poll.h>

Q_DECLARE_METATYPE(FakeGateway::Answer)
Q_DECLARE_METATYPE(FakeGateway::Kind)

namespace {
SmsGateway::Config configFor(const QString &server, int timeoutMs = 3000)
{
    SmsGateway::Config c;
    c.server = server;
    c.namespaceUri = FakeGateway::Namespace;
    c.timeoutMs = timeoutMs;
    return c;
}

// Runs one call to its end on this thread's event loop.
SmsGateway::Result await(const std::function<void(QObject *, SmsGateway::Done)> &start)
{
    QObject context;
    std::optional<SmsGateway::Result> result;
    start(&context, [&](const SmsGateway::Result &r) { result = r; });
    if (result)
        return {QString(), QStringLiteral("answered from inside the call")};
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 20000))
        return {QString(), QStringLiteral("no answer at all")};
    return *result;
}

// One message through the program's sender, as configured in myini.ini;
// the error text, empty when it went through.
QString sendOne(const QString &account, const QString &password, const QString &to, const QString &text)
{
    Sms::Dispatch d(account, password, {to}, text);
    d.start();
    if (!QTest::qWaitFor([&] { return d.isFinished(); }, 20000))
        return QStringLiteral("never finished");
    return d.outcome().errors.value(0);
}

// The memory the process holds now (resident set), in bytes.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * 4096;
}

QString unusedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("http://127.0.0.1:%1").arg(s.serverPort());
}
}  // namespace

class GatewayTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { SmsGateway::Client::forgetEndpoints(); }

    void sendRequestShape()
    {
        TestProgram program;
        FakeGateway gateway;
        gateway.writeSettings();
        const QString error = sendOne(QStringLiteral(" shop&<01> "), QStringLiteral("p&w<\"'>"),
                                      QStringLiteral("13800001111,13900002222 "),
                                      QStringLiteral("尊敬的张三。满 50% 送 a;b【小店】"));
        QCOMPARE(error, QString());
        const auto calls = gateway.calls();
        QCOMPARE(calls.size(), 1);
        const FakeGateway::Request &r = calls.first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, FakeGateway::ServicePath);  // the address from the description
        QCOMPARE(r.header("SOAPAction"), QByteArray("\"\""));
        QVERIFY(r.header("Content-Type").startsWith("text/xml"));
        QVERIFY(r.body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QCOMPARE(r.operation, QStringLiteral("sendSMS"));
        QCOMPARE(r.namespaceUri, FakeGateway::Namespace);
        QCOMPARE(r.names, (QStringList{"in0", "in1", "in2", "in3", "in4", "in5", "in6", "in7", "in8", "in9"}));
        QCOMPARE(r.values, (QStringList{"shop&<01>", "p&w<\"'>", "13800001111,13900002222",
                                        "尊敬的张三。满%2050%25%20送%20a%3Bb【小店】", "", "1", "", "1", "", "4"}));
    }

    void balanceRequestAndDescriptionKept()
    {
        TestProgram program;
        FakeGateway gateway;
        gateway.queue({FakeGateway::Kind::Out, QStringLiteral("12.5")});
        gateway.queue({FakeGateway::Kind::Out, QStringLiteral("3")});
        const auto balance = [&](const QString &account, const QString &password) {
            return await([&](QObject *context, SmsGateway::Done done) {
                SmsGateway::Client(configFor(gateway.server())).getbalance(account, password, context, done);
            });
        };
        QCOMPARE(balance(QStringLiteral("账户"), QStringLiteral("<pw>")).out, QStringLiteral("12.5"));
        QCOMPARE(balance("a", "b").out, QStringLiteral("3"));
        const auto calls = gateway.calls();
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[0].operation, QStringLiteral("getbalance"));
        QCOMPARE(calls[0].names, (QStringList{"in0", "in1"}));
        QCOMPARE(calls[0].values, (QStringList{"账户", "<pw>"}));
        QCOMPARE(gateway.descriptionFetches(), 1);  // the endpoint is kept for the run
    }

    // Each kind of answer, for both operations. A request is posted once,
    // whatever happens to its connection.
    void answers_data()
    {
        QTest::addColumn<FakeGateway::Answer>("answer");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("errorHas");  // empty: the call must go through
        QTest::addColumn<bool>("unknown");  // failed after the request reached the gateway
        using K = FakeGateway::Kind;
        using A = FakeGateway::Answer;
        const QString send = QStringLiteral("sendSMS"), balance = QStringLiteral("getbalance");
        QTest::newRow("plain out") << A{K::Out, "100", false} << balance << false << "100" << "" << false;
        QTest::newRow("prefixed out, specials") << A{K::Out, "余额 <5> & \"ok\"", true} << balance << false
                                                << "余额 <5> & \"ok\"" << "" << false;
        QTest::newRow("empty out") << A{K::Out, "", true} << balance << false << "" << "" << false;
        // The send answer is not looked at; the balance is.
        QTest::newRow("send: answer without out") << A{K::NoOut} << send << false << "" << "" << false;
        QTest::newRow("balance: answer without out") << A{K::NoOut} << balance << false << "" << "没有结果" << true;
        QTest::newRow("fault") << A{K::Fault, "密码错误 & 账户锁定"} << send << false << ""
                               << "密码错误 & 账户锁定" << false;
        QTest::newRow("http 500 page") << A{K::Http500} << send << false << "" << "HTTP 500" << true;
        // An answer that reads well still fails outside 200-299.
        QTest::newRow("http 300 with answer") << A{K::Out, "0", true, 300} << send << false << "" << "HTTP 300" << true;
        QTest::newRow("http 404 with answer") << A{K::Out, "0", true, 404} << send << false << "" << "HTTP 404" << false;
        QTest::newRow("http 500 with answer") << A{K::Out, "0", true, 500} << send << false << "" << "HTTP 500" << true;
        QTest::newRow("http 404 without out") << A{K::NoOut, "", true, 404} << send << false << "" << "HTTP 404" << false;
        // The server could not take the request; a proxy's 502 may come
        // after the gateway behind it acted.
        QTest::newRow("http 503 with answer") << A{K::Out, "0", true, 503} << send << false << "" << "HTTP 503" << false;
        QTest::newRow("http 502 with answer") << A{K::Out, "0", true, 502} << send << false << "" << "HTTP 502" << true;
        QTest::newRow("malformed") << A{K::Malformed} << send << false << "" << "无法识别" << true;
        QTest::newRow("closed without answer") << A{K::Close} << send << false << "" << "断开了连接" << true;
        QTest::newRow("stall") << A{K::Stall} << send << false << "" << "没有回答" << true;
        // A long answer within the limit is read; one beyond it is not.
        QTest::newRow("900 KB answer") << A{K::Out, QString(900 * 1024, u'a')} << balance << false
                                       << QString(900 * 1024, u'a') << "" << false;
        QTest::newRow("answer beyond 1 MB") << A{K::Out, QString(1024 * 1024, u'a')} << balance << false << ""
                                            << "超过 1 MB" << true;
        QTest::newRow("refused port") << A{} << send << true << "" << "无法连接" << false;
    }
    void answers()
    {
        QFETCH(FakeGateway::Answer, answer);
        QFETCH(QString, operation);
        QFETCH(bool, refused);
        QFETCH(QString, out);
        QFETCH(QString, errorHas);
        QFETCH(bool, unknown);
        FakeGateway gateway;
        // A resend of the same request would be answered properly.
        gateway.queue(answer);
        gateway.queue({FakeGateway::Kind::Out, QStringLiteral("second")});
        // Only a stalled answer waits for the deadline; the others end by
        // what comes, however long a loaded machine takes for it.
        const int deadlineMs = answer.kind == FakeGateway::Kind::Stall ? 500 : 15000;
        const SmsGateway::Config config = configFor(refused ? unusedPort() : gateway.server(), deadlineMs);
        const SmsGateway::Result r = await([&](QObject *context, SmsGateway::Done done) {
            if (operation == QLatin1String("sendSMS"))
                SmsGateway::Client(config).sendSMS(QStringList(10, QStringLiteral("x")), context, done);
            else
                SmsGateway::Client(config).getbalance("a", "b", context, done);
        });

        if (errorHas.isEmpty()) {
            QVERIFY2(r.ok(), qPrintable(r.error));
            QCOMPARE(r.out, out);
        } else {
            QVERIFY(!r.ok());
            QVERIFY2(r.error.contains(errorHas), qPrintable(r.error));
        }
        QCOMPARE(r.outcomeUnknown, unknown);
        // A later call of another operation: any resend of the first would
        // have gone before it.
        const SmsGateway::Result later = await([&](QObject *context, SmsGateway::Done done) {
            SmsGateway::Client(configFor(gateway.server())).getbalance("later", "b", context, done);
        });
        QVERIFY2(later.ok(), qPrintable(later.error));
        const auto calls = gateway.calls();
        QCOMPARE(calls.size(), refused ? 1 : 2);
        QCOMPARE(calls.last().values.value(0), QStringLiteral("later"));
    }

    // The window thread goes on while a call waits for its answer: the
    // answer here comes only once this thread has let it go.
    void callLeavesTheWindowThreadFree()
    {
        FakeGateway gateway;
        gateway.holdAnswers(true);
        QObject context;
        std::optional<SmsGateway::Result> result;
        SmsGateway::Client(configFor(gateway.server(), 60000))
            .getbalance("a", "b", &context, [&](const SmsGateway::Result &r) { result = r; });
        QTRY_COMPARE_WITH_TIMEOUT(gateway.calls().size(), 1, 20000);
        QVERIFY(!result);
        gateway.holdAnswers(false);
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000);
        QVERIFY2(result->ok(), qPrintable(result->error));
    }

    // The gateway closes a call's connection, or answers 503, before it
    // reads anything, and that has reached this end before the request is
    // written: the request is not written, and the call fails as never
    // sent, so the same request may go again.
    void requestNotWrittenToAServerThatSpokeFirst_data()
    {
        QTest::addColumn<FakeGateway::Kind>("kind");
        QTest::addColumn<QString>("errorHas");
        QTest::newRow("closed at once") << FakeGateway::Kind::CloseAtOnce << "没有接收请求就断开了连接";
        QTest::newRow("503 before reading") << FakeGateway::Kind::UnavailableAtOnce << "没有接收请求就先回答了";
    }
    void requestNotWrittenToAServerThatSpokeFirst()
    {
        QFETCH(FakeGateway::Kind, kind);
        QFETCH(QString, errorHas);
        FakeGateway gateway;
        gateway.queue({kind});
        std::optional<bool> written;
        const SmsGateway::Result r = await([&](QObject *context, SmsGateway::Done done) {
            SmsGateway::Client(configFor(gateway.server()))
                .sendSMS(QStringList(10, QStringLiteral("x")), context, done,
                         [&](const QStringList &in, QObject *connection, SmsGateway::Write write) {
                             // Without going back to the event loop: what the
                             // gateway did is in the system's queue by now.
                             auto *socket = connection->findChild<QAbstractSocket *>();
                             pollfd p{int(socket->socketDescriptor()), POLLIN | POLLRDHUP, 0};
                             QCOMPARE(::poll(&p, 1, 20000), 1);
                             written = write(in);
                         });
        });
        QCOMPARE(written, std::optional<bool>(false));
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(errorHas), qPrintable(r.error));
        QVERIFY(!r.outcomeUnknown);
        QCOMPARE(gateway.unreadConnections(), 1);
        QCOMPARE(gateway.calls().size(), 0);
    }

    // A server that streams without end, or announces more than 1 MB, is
    // cut off at 1 MB: the call fails long before its deadline, the memory
    // stays bounded and the window thread runs on.
    void hostileAnswersCutOff_data()
    {
        QTest::addColumn<FakeGateway::Kind>("kind");
        QTest::newRow("huge content length") << FakeGateway::Kind::HugeLength;
        QTest::newRow("chunk of 7fffffffffffffff bytes") << FakeGateway::Kind::HugeChunk;
        QTest::newRow("endless chunks") << FakeGateway::Kind::EndlessChunks;
        QTest::newRow("body until the connection closes") << FakeGateway::Kind::EndlessBody;
        // Taken as the real length, the answer would count as sent.
        QTest::newRow("chunk size of 2^64 plus the real length") << FakeGateway::Kind::WrappingChunk;
    }
    void hostileAnswersCutOff()
    {
        QFETCH(FakeGateway::Kind, kind);
        FakeGateway gateway;
        gateway.queue({kind});
        const qint64 before = residentBytes();
        qint64 peak = before;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&] { peak = std::max(peak, residentBytes()); });
        sampler.start(5);
        // The deadline would end the call with another text.
        const SmsGateway::Result r = await([&](QObject *context, SmsGateway::Done done) {
            SmsGateway::Client(configFor(gateway.server(), 60000))
                .sendSMS(QStringList(10, QStringLiteral("x")), context, done);
        });
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(QStringLiteral("超过 1 MB")), qPrintable(r.error));
        QVERIFY(r.outcomeUnknown);
        QVERIFY2(peak - before < 16 * 1024 * 1024, qPrintable(QString::number(peak - before)));
        QCOMPARE(gateway.calls().size(), 1);
    }

    // The gateway goes away while a call waits for it (its thread ends with
    // the connection still open): the call fails, nothing crashes.
    void gatewayGoneDuringCall()
    {
        std::optional<SmsGateway::Result> result;
        QObject context;
        {
            FakeGateway gateway;
            gateway.queue({FakeGateway::Kind::Stall});
            SmsGateway::Client(configFor(gateway.server(), 5000))
                .sendSMS(QStringList(10, QStringLiteral("x")), &context,
                         [&](const SmsGateway::Result &r) { result = r; });
            QTRY_COMPARE(gateway.calls().size(), 1);
        }
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->ok());
    }

    void settings_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("timeout");
        QTest::addColumn<QString>("verify");
        QTest::addColumn<QString>("wsdl");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<bool>("verifies");
        QTest::newRow("bare host, defaults") << "192.0.2.7" << "" << "" << "http://192.0.2.7/mms/services/info?wsdl"
                                             << 30000 << true;
        QTest::newRow("https, slash, seconds") << " https://gw.example:8443/ " << "0.5" << "否"
                                               << "https://gw.example:8443/mms/services/info?wsdl" << 500 << false;
        QTest::newRow("bad timeout, other switch text") << "http://h" << "abc" << "no" << "http://h/mms/services/info?wsdl"
                                                        << 30000 << true;
    }
    void settings()
    {
        QFETCH(QString, server);
        QFETCH(QString, timeout);
        QFETCH(QString, verify);
        TestProgram program;
        Settings::write(QStringLiteral("短信服务器"), server);
        if (!timeout.isEmpty())
            Settings::write(QStringLiteral("短信超时"), timeout);
        if (!verify.isEmpty())
            Settings::write(QStringLiteral("短信证书校验"), verify);
        const SmsGateway::Config c = SmsGateway::Config::fromSettings();
        QTEST(c.wsdlUrl(), "wsdl");
        QTEST(c.timeoutMs, "timeoutMs");
        QTEST(c.verifyCertificates, "verifies");
    }

    void httpsCertificateChecked()
    {
        TestProgram program;
        FakeGateway gateway(true);  // self-signed certificate
        gateway.writeSettings();
        const QString refused = sendOne("a", "b", "13800001111", "x");
        QVERIFY2(refused.contains(QStringLiteral("无法连接")), qPrintable(refused));
        QCOMPARE(gateway.calls().size(), 0);

        Settings::write(QStringLiteral("短信证书校验"), QStringLiteral("否"));
        QCOMPARE(sendOne("a", "b", "13800001111", "x"), QString());
        QCOMPARE(gateway.calls().size(), 1);
    }

    void noServerConfigured()
    {
        TestProgram program;
        const QString error = sendOne("a", "b", "13800001111", "x");
        QVERIFY2(error.contains(QStringLiteral("短信服务器")), qPrintable(error));
    }
};

QTEST_MAIN(GatewayTest)
#include "tst_gateway.moc"
