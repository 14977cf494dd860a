// Hand-written messages from the member list: the text dialog and the recipient chooser.
#include "data/shopdatabase.h"
#include "app/loginwindow.h"
#include "members/memberlistwindow.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "sms/smsrecipientswindow.h"
#include "sms/smstextwindow.h"
#include "tests/support/fakegateway.h"
#include "tests/support/fixture.h"
#include "tests/support/smsdialogs.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {
void members(int withNumber, int blank)
{
    for (int i = 0; i < withNumber + blank; ++i)
        shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 会员姓名, 手机, 积分) values (?,?,?,0)"),
                  {QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("会员%1").arg(i),
                   i < withNumber ? QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')) : QStringLiteral(" ")});
    shopDb->exec(QStringLiteral("update 短信设置 set 用户帐户='shop', 用户密码='pw', 签名='好运来'"));
}

}  // namespace

class HandMessagesTest : public QObject
{
    Q_OBJECT
private slots:
    void singleMessage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("calls");
        QTest::newRow("trimmed text") << "  周末会员日  " << true << 1;
        QTest::newRow("closed without 确定") << "周末会员日" << false << 0;
        QTest::newRow("empty") << "   " << true << 0;
    }
    void singleMessage()
    {
        QFETCH(QString, typed);
        QFETCH(bool, confirm);
        QFETCH(int, calls);
        TestProgram program;
        FakeGateway gateway;
        gateway.writeSettings();
        program.startAsAdministrator();
        members(1, 0);
        MemberListWindow list;
        list.show();
        answerTextDialog(typed, confirm);
        list.N1Click();
        QCOMPARE(gateway.calls().size(), calls);
        if (calls)
            QVERIFY(gateway.calls()[0].values.contains(QStringLiteral("尊敬的会员0。周末会员日【好运来】")));
    }

    void massMessageBatches_data()
    {
        QTest::addColumn<int>("withNumber");
        QTest::addColumn<int>("blank");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("250") << 250 << 0 << QList<int>{100, 100, 50};
        QTest::newRow("exactly 100") << 100 << 0 << QList<int>{100};
        QTest::newRow("101 with one blank") << 100 << 1 << QList<int>{100};
        QTest::newRow("none with a number") << 0 << 3 << QList<int>{};
    }
    void massMessageBatches()
    {
        QFETCH(int, withNumber);
        QFETCH(int, blank);
        QFETCH(QList<int>, sizes);
        TestProgram program;
        FakeGateway gateway;
        gateway.writeSettings();
        program.startAsAdministrator();
        members(withNumber, blank);
        MemberListWindow list;
        answerTextDialog(QStringLiteral("新品到店"));
        sendFromChooserWhenShown();
        list.N2Click();
        QCOMPARE(gateway.batchSizes(), sizes);
        for (const auto &c : gateway.calls()) {
            const QString to = c.values.value(2);
            QVERIFY(!to.startsWith(QLatin1Char(',')) && !to.endsWith(QLatin1Char(',')) && !to.contains(QLatin1Char(' ')));
            QVERIFY(c.values.contains(QStringLiteral("尊敬的客户！新品到店【好运来】")));
        }
    }

    void massMessageGateAndSelectAll()
    {
        TestProgram program;
        FakeGateway gateway;
        gateway.writeSettings();
        program.openDatabase();
        TestProgram::addOperator(QStringLiteral("0001"), QStringLiteral("店员"), QString(), {8});
        program.startAs(QStringLiteral("0001"));
        members(3, 0);
        MemberListWindow list;
        list.N2Click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].text,
                 QStringLiteral("只有系统管理员有群发短信的权限！请用系统管理员身份登陆后进行群发短信操作！"));

        // 全选短信 "否": nothing ticked; ticking the box ticks all and is remembered.
        Settings::write(QStringLiteral("全选短信"), QStringLiteral("否"));
        shopDb->smsRecipients()->open(QStringLiteral("select * from 会员卡信息 order by 会员卡号"));
        bool noneTicked = false;
        QTimer::singleShot(0, [&] {
            noneTicked = !smsRecipientsWindow->tickAllBox->isChecked() &&
                         smsRecipientsWindow->membersList->item(0, 0)->checkState() == Qt::Unchecked;
            smsRecipientsWindow->tickAllBox->click();
            smsRecipientsWindow->sendButton->click();
        });
        smsRecipientsWindow->prepare(QStringLiteral("shop"), QStringLiteral("pw"), QStringLiteral("t"));
        smsRecipientsWindow->exec();
        QVERIFY(noneTicked);
        QCOMPARE(Settings::read(QStringLiteral("全选短信"), {}), QStringLiteral("是"));
        QCOMPARE(gateway.batchSizes(), QList<int>{3});
    }
};

QTEST_MAIN(HandMessagesTest)
#include "tst_handmessages.moc"
