// The gateway client and the sender against a fake gateway on loopback:
// the requests it sends and how it reads every kind of answer.
#include "platform/inifile.h"
#include "sms/info.h"
#include "sms/sender.h"
#include "tests/support/fakegateway.h"
#include "tests/support/fixture.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

Q_DECLARE_METATYPE(FakeGateway::Answer)

namespace {
Info::Config configFor(const QString &server, int timeoutMs = 3000)
{
    Info::Config c;
    c.server = server;
    c.namespaceUri = FakeGateway::Namespace;
    c.timeoutMs = timeoutMs;
    return c;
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
    void init() { Info::infoPortType::forgetEndpoints(); }

    void sendRequestShape()
    {
        TestProgram program;
        FakeGateway gateway;
        gateway.writeSettings();
        const QString error = Sms::send(QStringLiteral(" shop&<01> "), QStringLiteral("p&w<\"'>"),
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
        Info::infoPortType port(configFor(gateway.server()));
        QCOMPARE(port.getbalance(QStringLiteral("账户"), QStringLiteral("<pw>")).out, QStringLiteral("12.5"));
        QCOMPARE(Info::infoPortType(configFor(gateway.server())).getbalance("a", "b").out, QStringLiteral("3"));
        const auto calls = gateway.calls();
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[0].operation, QStringLiteral("getbalance"));
        QCOMPARE(calls[0].names, (QStringList{"in0", "in1"}));
        QCOMPARE(calls[0].values, (QStringList{"账户", "<pw>"}));
        QCOMPARE(gateway.descriptionFetches(), 1);  // the endpoint is kept for the run
    }

    void answers_data()
    {
        QTest::addColumn<FakeGateway::Answer>("answer");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("errorHas");  // empty: the call must go through
        using K = FakeGateway::Kind;
        QTest::newRow("plain out") << FakeGateway::Answer{K::Out, "100", false} << false << "100" << "";
        QTest::newRow("prefixed out, specials") << FakeGateway::Answer{K::Out, "余额 <5> & \"ok\"", true} << false
                                                << "余额 <5> & \"ok\"" << "";
        QTest::newRow("empty out") << FakeGateway::Answer{K::Out, "", true} << false << "" << "";
        QTest::newRow("fault") << FakeGateway::Answer{K::Fault, "密码错误 & 账户锁定"} << false << ""
                               << "密码错误 & 账户锁定";
        QTest::newRow("http 500") << FakeGateway::Answer{K::Http500} << false << "" << "500";
        QTest::newRow("malformed") << FakeGateway::Answer{K::Malformed} << false << "" << "无法识别";
        QTest::newRow("closed") << FakeGateway::Answer{K::Close} << false << "" << "无法连接";
        QTest::newRow("stall") << FakeGateway::Answer{K::Stall} << false << "" << "没有回答";
        QTest::newRow("refused port") << FakeGateway::Answer{} << true << "" << "无法连接";
    }
    void answers()
    {
        QFETCH(FakeGateway::Answer, answer);
        QFETCH(bool, refused);
        QFETCH(QString, out);
        QFETCH(QString, errorHas);
        FakeGateway gateway;
        // Qt's network layer sends a request once more when the connection
        // closes before any answer; the fake answers the same way both times.
        gateway.queue(answer);
        gateway.queue(answer);
        const int timeoutMs = 500;
        Info::infoPortType port(configFor(refused ? unusedPort() : gateway.server(), timeoutMs));

        // The call waits without running this thread's event loop.
        bool timerFired = false;
        QTimer::singleShot(0, this, [&] { timerFired = true; });
        QElapsedTimer clock;
        clock.start();
        const Info::Result r = port.sendSMS(QStringList(10, QStringLiteral("x")));
        const qint64 elapsed = clock.elapsed();
        QVERIFY(!timerFired);
        QTRY_VERIFY(timerFired);

        if (errorHas.isEmpty()) {
            QVERIFY2(r.ok(), qPrintable(r.error));
            QCOMPARE(r.out, out);
        } else {
            QVERIFY(!r.ok());
            QVERIFY2(r.error.contains(errorHas), qPrintable(r.error));
        }
        QVERIFY2(elapsed < 2 * timeoutMs + 1000, qPrintable(QString::number(elapsed)));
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
        const Info::Config c = Info::Config::fromSettings();
        QTEST(c.wsdlUrl(), "wsdl");
        QTEST(c.timeoutMs, "timeoutMs");
        QTEST(c.verifyCertificates, "verifies");
    }

    void httpsCertificateChecked()
    {
        TestProgram program;
        FakeGateway gateway(true);  // self-signed certificate
        gateway.writeSettings();
        const QString refused = Sms::send("a", "b", "13800001111", "x");
        QVERIFY2(refused.contains(QStringLiteral("无法连接")), qPrintable(refused));
        QCOMPARE(gateway.calls().size(), 0);

        Settings::write(QStringLiteral("短信证书校验"), QStringLiteral("否"));
        QCOMPARE(Sms::send("a", "b", "13800001111", "x"), QString());
        QCOMPARE(gateway.calls().size(), 1);
    }

    void noServerConfigured()
    {
        TestProgram program;
        const QString error = Sms::send("a", "b", "13800001111", "x");
        QVERIFY2(error.contains(QStringLiteral("短信服务器")), qPrintable(error));
    }
};

QTEST_MAIN(GatewayTest)
#include "tst_gateway.moc"
