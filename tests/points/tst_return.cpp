// The return window through its real widgets: swipe, amount, save, message,
// receipt, and the return beside an open sale window.
#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "points/salewindow.h"
#include "points/returnwindow.h"
#include "tests/support/fakegateway.h"
#include "tests/support/fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

namespace {
// Shows, activates and waits for the main window only on first use, aborting the whole test run if
// it never becomes active, then clicks the named menu item. It returns the first child of type W
// found under the MDI area, so with two windows of the same type open it may not be the newest
// one.
template <class W>
W *openChild(const char *item)
{
    if (!mainWindow->isVisible()) {
        mainWindow->show();
        mainWindow->activateWindow();
        if (!QTest::qWaitForWindowActive(mainWindow))
            qFatal("main window not active");
    }
    mainWindow->click(QString::fromLatin1(item));
    auto *w = mainWindow->mdiArea()->findChild<W *>();
    if (!w)
        qFatal("window did not open");
    return w;
}

ReturnWindow *openReturn() { return openChild<ReturnWindow>("returnItem"); }

// Looks a line edit up by object name, so it reaches boxes that have no typed member; it returns
// null if no such name exists under the widget.
QLineEdit *box(QWidget *w, const char *name) { return w->findChild<QLineEdit *>(QString::fromLatin1(name)); }

// Types the card number into the swipe box and presses Return. In mainRoad this fills the member
// name box and moves focus to the amount box.
void swipe(QWidget *w, const QString &card)
{
    QLineEdit *e = box(w, "Edit1");
    e->setFocus();
    QTest::keyClicks(e, card);
    QTest::keyClick(e, Qt::Key_Return);
}

// A member with 30 points on a card type with ratio 1 and the upgrade on,
// under a silver type that the points already exceed.
void seed()
{
    // Switches the automatic card-type change on with rule 1. pointsByRule later overwrites the
    // rule.
    shopDb->exec(QStringLiteral("update 自动变卡 set 自动变卡='是', 方式=1"));
    shopDb->exec(QStringLiteral("insert into 卡类别 (卡类别, 积分比例, 自动变卡下限, 自动变卡上限) values "
                             "('普通卡', 1, 0, 9), ('银卡', 1, 10, 9999), ('三倍卡', 3, 0, 9)"));
    shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, 手机, 积分, 起用日期) values "
                             "('A001', '普通卡', '李四', '13900000001', 30, '2025-01-02'), "
                             "('B002', '三倍卡', '王五', '', 0, '2025-01-02')"));
}

// Scans every recorded gateway call for a sendSMS operation whose values include the exact text.
// It returns false if the gateway saw no calls at all.
bool messageSent(const FakeGateway &gateway, const QString &text)
{
    for (const FakeGateway::Request &call : gateway.calls())
        if (call.operation == QStringLiteral("sendSMS") && call.values.contains(text))
            return true;
    return false;
}
}  // namespace

class ReturnTest : public QObject
{
    Q_OBJECT
private slots:
    // Full path for member A001 (30 points, ratio 1): swiping fills the member, typing 100 fills
    // 100 reduction points and 30 − 100 = −70 after the save, Return moves on to the remark box,
    // and saving writes the stored rows, the message, the receipt and the form reset.
    void mainRoad()
    {
        TestProgram program;
        FakeGateway gateway;
        gateway.writeSettings();
        program.startAsAdministrator();
        seed();
        // Turns on the message after a purchase, with account and signature. The signature ends
        // the expected text below.
        shopDb->exec(QStringLiteral("update 短信设置 set 消费发=1, 用户帐户='shop', 用户密码='pw', 签名='好运来'"));
        ReturnWindow *w = openReturn();
        QCOMPARE(w->windowTitle(), QStringLiteral("会员退/换货减少积分"));
        QCOMPARE(w->objectName(), QStringLiteral("returnWindow"));
        // Before any swipe, the cash and change widgets are hidden and the amount box is disabled.
        // It is enabled only once a member is loaded.
        QVERIFY(!w->cashEdit->isVisibleTo(w) && !w->changeLabel->isVisibleTo(w));
        QVERIFY(!w->amountEdit->isEnabled());
        swipe(w, QStringLiteral("A001"));
        QCOMPARE(box(w, "Edit3")->text(), QStringLiteral("李四"));
        QVERIFY(w->amountEdit->hasFocus());
        QTest::keyClicks(w->amountEdit, QStringLiteral("100"));
        QCOMPARE(w->transactionPointsEdit->text(), QStringLiteral("100"));
        QCOMPARE(w->pointsAfterSaveEdit->text(), QStringLiteral("-70"));  // current points less the points
        QTest::keyClick(w->amountEdit, Qt::Key_Return);
        QVERIFY(w->remarkBox->hasFocus());
        w->remarkBox->setEditText(QStringLiteral("尺码不合适"));
        w->saveButton->click();

        // Exactly one message box is recorded, and it closes by itself.
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("提示"));
        QCOMPARE(Msg::records()[0].text, QStringLiteral("会员退/换货减少积分成功！"));
        QVERIFY(Msg::records()[0].autoClose);
        // Points below zero, and no card-type change although the upgrade is on.
        const QSqlRecord m = shopDb->firstRow(QStringLiteral("select 积分, 卡类别 from 会员卡信息 where 会员卡号='A001'"));
        QCOMPARE(m.value(0).toDouble(), -70.0);
        QCOMPARE(m.value(1).toString(), QStringLiteral("普通卡"));
        const QSqlRecord l = shopDb->firstRow(QStringLiteral("select * from 流水记录"));
        QCOMPARE(l.value(QStringLiteral("编号")).toString(), QStringLiteral("0000000001"));
        QCOMPARE(l.value(QStringLiteral("消费金额")).toDouble(), -100.0);
        QCOMPARE(l.value(QStringLiteral("增减积分")).toDouble(), -100.0);
        QCOMPARE(l.value(QStringLiteral("增减原因")).toString(), QStringLiteral("退/货减少积分"));
        QCOMPARE(l.value(QStringLiteral("备注")).toString(), QStringLiteral("尺码不合适"));
        // The consumption row carries the no-goods marker and the negated amount.
        QCOMPARE(shopDb->scalar(QStringLiteral("select 商品 || '/' || 消费金额 from 消费记录")).toString(),
                 QStringLiteral("无商品/-100.0"));

        // Polls until the gateway has seen the message, so sending may finish after the save has
        // returned.
        QTRY_VERIFY(messageSent(gateway,
                                 QStringLiteral("尊敬的李四！卡号A001于2026-12-12退款100元。减少积分100分。现有积分-70分。【好运来】")));
        // The return's own receipt (消费打印 defaults to "是").
        QCOMPARE(program.printer().printed.size(), 1);
        const QStringList receipt = program.printer().printed.first().texts();
        QVERIFY2(receipt.contains(QStringLiteral("退/换货减少积分")), qPrintable(receipt.join(QLatin1Char('|'))));
        QVERIFY(receipt.contains(QStringLiteral("-100")));

        // A successful save clears the card box and disables the amount box again, ready for the
        // next swipe.
        QVERIFY(box(w, "Edit1")->text().isEmpty());
        QVERIFY(!w->amountEdit->isEnabled());
    }

    // Member B002 is on a ratio-3 card type and returns 10. Under rule 1 the points are 10 / 3 =
    // 3.33. Under rule 2 they are a whole 3.
    void pointsByRule_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("total");
        QTest::newRow("rule 1") << 1 << "3.33" << "-3.33";
        QTest::newRow("rule 2") << 2 << "3" << "-3";
    }
    void pointsByRule()
    {
        QFETCH(int, rule);
        QFETCH(QString, points);
        QFETCH(QString, total);
        TestProgram program;
        // Turns receipts off before start-up, so no printer output is involved.
        Settings::write(QStringLiteral("消费打印"), QStringLiteral("否"));
        program.startAsAdministrator();
        seed();
        shopDb->exec(QStringLiteral("update 自动变卡 set 方式=?"), {rule});
        ReturnWindow *w = openReturn();
        swipe(w, QStringLiteral("B002"));
        QTest::keyClicks(w->amountEdit, QStringLiteral("10"));
        QCOMPARE(w->transactionPointsEdit->text(), points);
        QCOMPARE(w->pointsAfterSaveEdit->text(), total);
        w->saveButton->click();
        // The stored change is the displayed points with a minus sign, for example -3.33.
        QCOMPARE(shopDb->scalar(QStringLiteral("select 增减积分 from 流水记录")).toString(), QStringLiteral("-") + points);
    }

    // Both windows open at once, each with its own member; their saves take
    // consecutive serials, and the history boxes count sales and returns.
    void besideTheSaleWindow()
    {
        TestProgram program;
        Settings::write(QStringLiteral("消费打印"), QStringLiteral("否"));
        program.startAsAdministrator();
        seed();
        ReturnWindow *back = openReturn();
        // The sale window opens while the return window is still open. Both then live as MDI
        // subwindows, checked by the count of 2.
        SaleWindow *sale = openChild<SaleWindow>("saleItem");
        QCOMPARE(mainWindow->mdiArea()->subWindowList().size(), 2);
        // Two sales of 20 and 5 at ratio 1 raise A001 from 30 to 55 points before the return.
        for (const char *amount : {"20", "5"}) {
            swipe(sale, QStringLiteral("A001"));
            sale->amountEdit->setText(QString::fromLatin1(amount));
            sale->saveButton->click();
        }
        // Activates the return window's subwindow before swiping into it, so the return acts
        // beside the still-open sale window.
        mainWindow->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(back->parentWidget()));
        swipe(back, QStringLiteral("A001"));
        back->amountEdit->setText(QStringLiteral("0.00"));
        // Clears the records left by the two sales, so last() below always refers to the return's
        // own messages.
        Msg::clearRecords();
        back->saveButton->click();
        QCOMPARE(Msg::records().last().text,
                 QStringLiteral("退货金额为0，无法保存，如果要给会员赠送积分，请点菜单“会员管理”→“单个会员赠送积分”使用单个会员赠送积分功能！"));
        back->amountEdit->setText(QStringLiteral("8"));
        // Typing over the computed points is accepted. A negative value is refused and focus goes
        // back to the points box.
        back->transactionPointsEdit->setText(QStringLiteral("-1"));
        back->saveButton->click();
        QCOMPARE(Msg::records().last().text, QStringLiteral("积分减少小于零，不能保存！"));
        QVERIFY(back->transactionPointsEdit->hasFocus());
        back->transactionPointsEdit->setText(QStringLiteral("8"));
        back->saveButton->click();
        QCOMPARE(Msg::records().last().text, QStringLiteral("会员退/换货减少积分成功！"));
        // The two sales and the return share one serial sequence: 1, 2 and 3 in save order.
        QCOMPARE(shopDb->scalar(QStringLiteral("select group_concat(编号 || ':' || 增减积分, ' ') from "
                                            "(select * from 流水记录 order by 编号)")).toString(),
                 QStringLiteral("0000000001:20.0 0000000002:5.0 0000000003:-8.0"));
        // Worked total: 30 + 20 + 5 − 8 = 47.
        QCOMPARE(shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号='A001'")).toDouble(), 47.0);
        // Swiping again refreshes the history boxes. They count both sales and the return (3), and
        // they sum the signed points 20 + 5 − 8 = 17.
        swipe(back, QStringLiteral("A001"));
        QCOMPARE(back->purchaseCountEdit->text(), QStringLiteral("3"));
        QCOMPARE(back->pastPointsEdit->text(), QStringLiteral("17"));
    }

    // The return's switches write the same key as the sale's.
    void printSwitchIsShared()
    {
        TestProgram program;
        program.startAsAdministrator();
        ReturnWindow *w = openReturn();
        // With the default setting, the link that turns receipts off starts visible.
        QVERIFY(!w->receiptsOffLink->isHidden());
        w->turnOffReceipts();
        QCOMPARE(Settings::read(QStringLiteral("消费打印"), {}), QStringLiteral("否"));
        QVERIFY(w->receiptsOffLink->isHidden());
        // A sale window opened afterwards reads the same setting key, so its link is already
        // hidden.
        SaleWindow *sale = openChild<SaleWindow>("saleItem");
        QVERIFY(sale->receiptsOffLink->isHidden());
    }
};

QTEST_MAIN(ReturnTest)
#include "tst_return.moc"
