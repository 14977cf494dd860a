// The SMS settings window: loading, the balance, saving with its checks, the
// hidden sender, and its menu item.
#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "platform/msgbox.h"
#include "sms/smssettingswindow.h"
#include "sms/gatewayclient.h"
#include "sms/sender.h"
#include "tests/support/fakegateway.h"
#include "tests/support/fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QtTest>

using K = FakeGateway::Kind;

// The program started by the administrator, its settings pointing at a fake gateway.
struct Started {
    TestProgram program;
    FakeGateway gateway;
    Started()
    {
        gateway.writeSettings();
        program.startAsAdministrator();
    }
};

class SmsSettingsWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { SmsGateway::Client::forgetEndpoints(); }

    void openingLoadsRowAndBalance()
    {
        Started started;
        FakeGateway &gateway = started.gateway;
        shopDb->exec(QStringLiteral("update 短信设置 set 用户帐户=?,用户密码=?,签名=?,消费发=0,兑换发=1,生日发=1"),
                  {QStringLiteral(" acc1 "), QStringLiteral("pw'1 "), QStringLiteral(" 小店 ")});
        gateway.queue({K::Out, QStringLiteral("12.5")});
        smsSettingsWindow->show();
        QCOMPARE(smsSettingsWindow->balanceEdit->text(), QString());  // the window is there before the gateway answers
        QCOMPARE(smsSettingsWindow->accountEdit->text(), QStringLiteral("acc1"));
        QCOMPARE(smsSettingsWindow->passwordEdit->text(), QStringLiteral("pw'1"));
        QCOMPARE(smsSettingsWindow->passwordEdit->echoMode(), QLineEdit::Password);
        QCOMPARE(smsSettingsWindow->signatureEdit->text(), QStringLiteral("小店"));
        QVERIFY(!smsSettingsWindow->onSaleBox->isChecked());
        QVERIFY(smsSettingsWindow->onExchangeBox->isChecked());
        QVERIFY(smsSettingsWindow->onBirthdayBox->isChecked());
        QTRY_COMPARE(smsSettingsWindow->balanceEdit->text(), QStringLiteral("125"));
        const auto calls = gateway.calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].operation, QStringLiteral("getbalance"));
        QCOMPARE(calls[0].values, (QStringList{"acc1", "pw'1"}));
        // The balance query leaves the shown account in the sender's fields.
        QCOMPARE(smsSettingsWindow->sendAccountEdit->text(), QStringLiteral("acc1"));
        QCOMPARE(smsSettingsWindow->sendPasswordEdit->text(), QStringLiteral("pw'1"));
        QVERIFY(Msg::records().isEmpty());
        smsSettingsWindow->hide();
    }

    void balanceFailureShownWindowStillLoaded()
    {
        Started started;
        FakeGateway &gateway = started.gateway;
        gateway.queue({K::Fault, QStringLiteral("账号不存在")});
        smsSettingsWindow->show();
        QCOMPARE(smsSettingsWindow->accountEdit->text(), QStringLiteral("账户"));
        QTRY_COMPARE(Msg::records().size(), 1);
        QCOMPARE(smsSettingsWindow->balanceEdit->text(), QString());
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("错误"));
        QCOMPARE(Msg::records()[0].icon, Msg::Icon::Error);
        QVERIFY(Msg::records()[0].text.contains(QStringLiteral("账号不存在")));
        smsSettingsWindow->hide();
    }

    void saveRefusals_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("focus");
        QTest::newRow("blank account") << "   " << "pw" << "店" << "请输入用户账户！" << "accountEdit";
        QTest::newRow("no password") << "acc" << "" << "店" << "请输入用户密码！" << "passwordEdit";
        QTest::newRow("blank signature") << "acc" << "pw" << " \t" << "请输入发送短信的签名！" << "signatureEdit";
    }
    void saveRefusals()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, signature);
        QFETCH(QString, refusal);
        QFETCH(QString, focus);
        Started started;
        FakeGateway &gateway = started.gateway;
        smsSettingsWindow->show();
        QTRY_COMPARE(gateway.calls().size(), 1);
        Msg::clearRecords();
        smsSettingsWindow->accountEdit->setText(account);
        smsSettingsWindow->passwordEdit->setText(password);
        smsSettingsWindow->signatureEdit->setText(signature);
        QTest::mouseClick(smsSettingsWindow->saveButton, Qt::LeftButton);
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("提示"));
        QCOMPARE(Msg::records()[0].text, refusal);
        QCOMPARE(Msg::records()[0].icon, Msg::Icon::Error);
        QCOMPARE(smsSettingsWindow->focusWidget()->objectName(), focus);
        QCOMPARE(smsSettingsWindow->findChild<QLineEdit *>(focus)->text(), QString());  // blanks trimmed away
        QCOMPARE(shopDb->scalar(QStringLiteral("select 用户帐户 from 短信设置")).toString(), QStringLiteral("账户"));
        QTest::qWait(50);
        QCOMPARE(gateway.calls().size(), 1);  // only the opening's balance query
        smsSettingsWindow->hide();
    }

    void saveStoresAndQueriesBalance()
    {
        Started started;
        FakeGateway &gateway = started.gateway;
        smsSettingsWindow->show();
        QTRY_COMPARE(gateway.calls().size(), 1);
        Msg::clearRecords();
        smsSettingsWindow->accountEdit->setText(QStringLiteral(" new'acc "));
        smsSettingsWindow->passwordEdit->setText(QStringLiteral("p\"w'&<"));
        smsSettingsWindow->signatureEdit->setText(QStringLiteral("王's 店"));
        smsSettingsWindow->onSaleBox->setChecked(false);
        smsSettingsWindow->onExchangeBox->setChecked(true);
        smsSettingsWindow->onBirthdayBox->setChecked(false);
        gateway.queue({K::Out, QStringLiteral("-1")});
        QTest::mouseClick(smsSettingsWindow->saveButton, Qt::LeftButton);

        const QSqlRecord row = shopDb->firstRow(QStringLiteral("select * from 短信设置"));
        QCOMPARE(row.value("用户帐户").toString(), QStringLiteral("new'acc"));
        QCOMPARE(row.value("用户密码").toString(), QStringLiteral("p\"w'&<"));
        QCOMPARE(row.value("签名").toString(), QStringLiteral("王's 店"));
        QCOMPARE(row.value("消费发").toInt(), 0);
        QCOMPARE(row.value("兑换发").toInt(), 1);
        QCOMPARE(row.value("生日发").toInt(), 0);
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("提示"));
        QCOMPARE(Msg::records()[0].text, QStringLiteral("短信功能设置成功！系统自动显示该账户剩余短信条数！"));
        QCOMPARE(Msg::records()[0].icon, Msg::Icon::Information);
        QVERIFY(!Msg::records()[0].autoClose);
        // The balance of the newly saved account.
        QTRY_COMPARE(smsSettingsWindow->balanceEdit->text(), QStringLiteral("-1"));
        QCOMPARE(gateway.calls().last().values, (QStringList{"new'acc", "p\"w'&<"}));
        smsSettingsWindow->hide();

        // The next opening shows exactly these values.
        smsSettingsWindow->show();
        QCOMPARE(smsSettingsWindow->accountEdit->text(), QStringLiteral("new'acc"));
        QVERIFY(!smsSettingsWindow->onSaleBox->isChecked());
        QVERIFY(smsSettingsWindow->onExchangeBox->isChecked());
        QVERIFY(!smsSettingsWindow->onBirthdayBox->isChecked());
        smsSettingsWindow->hide();
        const Sms::Account a = Sms::readAccount();
        QCOMPARE(a.signatureTag(), QStringLiteral("【王's 店】"));
        QVERIFY(!a.onSale && a.onExchange && !a.onBirthday);
    }

    void saveWithoutRowInsertsIt()
    {
        Started started;
        FakeGateway &gateway = started.gateway;
        shopDb->exec(QStringLiteral("delete from 短信设置"));
        smsSettingsWindow->show();
        smsSettingsWindow->accountEdit->setText(QStringLiteral("acc"));
        smsSettingsWindow->passwordEdit->setText(QStringLiteral("pw"));
        smsSettingsWindow->signatureEdit->setText(QStringLiteral("店"));
        smsSettingsWindow->onBirthdayBox->setChecked(true);
        QTest::mouseClick(smsSettingsWindow->saveButton, Qt::LeftButton);
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 短信设置")).toInt(), 1);
        const QSqlRecord row = shopDb->firstRow(QStringLiteral("select * from 短信设置"));
        QCOMPARE(row.value("用户帐户").toString(), QStringLiteral("acc"));
        QCOMPARE(row.value("生日发").toInt(), 1);
        smsSettingsWindow->hide();
    }

    void saveFailureKeepsRow()
    {
        Started started;
        FakeGateway &gateway = started.gateway;
        shopDb->exec(QStringLiteral("create trigger fail before update on 短信设置 begin select raise(abort, '写入失败'); end"));
        smsSettingsWindow->show();
        QTRY_COMPARE(gateway.calls().size(), 1);
        Msg::clearRecords();
        smsSettingsWindow->accountEdit->setText(QStringLiteral("other"));
        QTest::mouseClick(smsSettingsWindow->saveButton, Qt::LeftButton);
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("错误"));
        QVERIFY(Msg::records()[0].text.contains(QStringLiteral("写入失败")));
        QCOMPARE(shopDb->scalar(QStringLiteral("select 用户帐户 from 短信设置")).toString(), QStringLiteral("账户"));
        QTest::qWait(50);
        QCOMPARE(gateway.calls().size(), 1);  // no balance query after a failed save
        smsSettingsWindow->hide();
    }

    void hiddenSenderTrimsAndSends()
    {
        Started started;  // the sender works without the window ever shown
        FakeGateway &gateway = started.gateway;
        smsSettingsWindow->sendAccountEdit->setText(QStringLiteral(" acc "));
        smsSettingsWindow->sendPasswordEdit->setText(QStringLiteral(" pw "));
        smsSettingsWindow->sendNumbersEdit->setText(QStringLiteral(" 13800001111 "));
        smsSettingsWindow->sendTextEdit->setText(QStringLiteral(" 生日快乐 [小店] "));
        QPointer<Sms::Dispatch> sent = smsSettingsWindow->sendMessage();
        QCOMPARE(smsSettingsWindow->sendTextEdit->text(), QStringLiteral("生日快乐 [小店]"));
        QTRY_VERIFY(!sent);  // gone once done
        QCOMPARE(gateway.calls().size(), 1);
        QCOMPARE(gateway.calls()[0].values.mid(0, 4),
                 (QStringList{"acc", "pw", "13800001111", "生日快乐%20%5B小店%5D"}));

        gateway.queue({K::Fault, QStringLiteral("余额不足")});
        QPointer<Sms::Dispatch> failed = smsSettingsWindow->sendMessage();
        QSignalSpy done(failed.data(), &Sms::Dispatch::batchFinished);
        QTRY_COMPARE(done.size(), 1);
        QVERIFY(done[0][1].toString().contains(QStringLiteral("余额不足")));
        QVERIFY(Msg::records().isEmpty());  // the sender itself shows nothing
    }

    void menuItemOpensWindow()
    {
        Started started;
        FakeGateway &gateway = started.gateway;
        bool wasVisible = false;
        QTimer::singleShot(0, smsSettingsWindow, [&] {
            wasVisible = smsSettingsWindow->isVisible();
            smsSettingsWindow->exitButton->click();
        });
        mainWindow->click(QStringLiteral("smsSettingsItem"));
        QVERIFY(wasVisible);
        QVERIFY(!smsSettingsWindow->isVisible());
        QTRY_COMPARE(gateway.calls().size(), 1);
        QCOMPARE(gateway.calls()[0].operation, QStringLiteral("getbalance"));
    }
};

QTEST_MAIN(SmsSettingsWindowTest)
#include "tst_smssettingswindow.moc"
