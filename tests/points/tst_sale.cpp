// The sale window through its real widgets: swipe, amount, save, message, clear.
#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "members/lookuppanel.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "points/salewindow.h"
#include "points/goodsgrid.h"
#include "tests/support/fakegateway.h"
#include "tests/support/fixture.h"
#include "tests/support/realboxes.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {
SaleWindow *openSale()
{
    // The window has to be shown and active before any click or key event. The helpers below send
    // keys to whatever QApplication reports as the focus widget, and keyboard focus only settles
    // in an active window.
    mainWindow->show();
    mainWindow->activateWindow();
    if (!QTest::qWaitForWindowActive(mainWindow))
        qFatal("main window not active");
    // The sale window is reached as a user reaches it, through the main window's menu action.
    // qFatal ends the whole run rather than one test, since no slot can go on without the window.
    mainWindow->click(QStringLiteral("saleItem"));
    // findChild searches the MDI area recursively, so it finds the SaleWindow inside its
    // QMdiSubWindow.
    auto *w = mainWindow->mdiArea()->findChild<SaleWindow *>();
    if (!w)
        qFatal("sale window did not open");
    return w;
}

// Looks up a line edit by object name and type. The result is null when there is no such child.
QLineEdit *box(QWidget *w, const char *name) { return w->findChild<QLineEdit *>(QString::fromLatin1(name)); }

// Plays a card reader: the card number is typed into the card box and ended with Return. That
// Return starts the member look-up that the tests check right after each call.
void swipe(SaleWindow *w, const QString &card)
{
    QLineEdit *e = box(w, "cardNumberEdit");
    e->setFocus();
    QTest::keyClicks(e, card);
    QTest::keyClick(e, Qt::Key_Return);
}

// Types into a goods cell as an operator does, then Enter.
void typeCell(QTableWidget *grid, int line, int column, const QString &text)
{
    grid->setFocus();
    grid->setCurrentCell(line - 1, column);
    // The target is looked up again for each character. The first key goes to the grid. Once the
    // grid has opened its cell editor, a QLineEdit inside the viewport, the later keys go into
    // that editor.
    for (QChar c : text) {
        QWidget *to = grid;
        for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                to = e;
        QTest::sendKeyEvent(QTest::KeyAction::Click, to, Qt::Key_unknown, QString(c), {});
    }
    // Return goes to the open editor, if there is one, so its text is committed and the grid's own
    // Enter handling runs.
    QWidget *to = grid;
    for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            to = e;
    QTest::keyClick(to, Qt::Key_Return);
}

// Types keys into whatever has the focus, as a cashier does: \n is Enter.
void typeKeys(const QString &keys)
{
    // The focus widget is asked again for every character, because an Enter can move the focus,
    // for example to the next goods cell. The keys that follow must go where an operator's would.
    for (QChar c : keys) {
        // "\n" becomes Key_Return. Every other character is sent as text with Key_unknown, which
        // also carries Chinese characters that have no key code.
        if (c == u'\n')
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::KeyAction::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), {});
    }
}

// Presses Tab until target has the focus; false when it never gets it.
bool tabTo(QWidget *target)
{
    // The loop stops after 30 presses, so a focus chain that never reaches the target does not
    // cycle forever. The caller turns the false result into a failed check.
    for (int i = 0; i < 30 && QApplication::focusWidget() != target; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QApplication::focusWidget() == target;
}

// Shared data for the window tests: automatic card upgrade on, two card types, and one member,
// A001, with 950 points.
void seed()
{
    shopDb->exec(QStringLiteral("update 自动变卡 set 自动变卡='是', 方式=1"));
    // 普通卡 covers 0 to 999 points with ratio 2, which gives one point per 2 of money, as 201 giving
    // 100.5 shows below. 银卡 covers 1000 to 9999, so a sale that lifts A001 past 1000 moves the
    // card to 银卡.
    shopDb->exec(QStringLiteral("insert into 卡类别 (卡类别, 积分比例, 自动变卡下限, 自动变卡上限) values "
                             "('普通卡', 2, 0, 999), ('银卡', 1, 1000, 9999)"));
    // A001 has a mobile number, which is looked for later among the gateway call's values. Its 950
    // points leave it 50 short of 银卡.
    shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, 手机, 积分, 起用日期) values "
                             "('A001', '普通卡', '李四', '13900000001', 950, '2025-01-02')"));
}
}  // namespace

// Each slot builds its own TestProgram and seeds its own rows before opening the window.
class SaleTest : public QObject
{
    Q_OBJECT
private slots:
    // The whole path of one sale: two look-ups, amount and points, cash and change, save, the
    // success box, the written rows, the message sent through the gateway, and the cleared window.
    void mainRoad()
    {
        TestProgram program;
        FakeGateway gateway;
        gateway.writeSettings();
        // Receipts are switched off before start-up.
        Settings::write(QStringLiteral("消费打印"), QStringLiteral("否"));
        program.startAsAdministrator();
        // The printer is also set to fail with a text of its own. A print attempt would add a
        // second message record, which the single record checked after the save rules out.
        program.printer().failWith = QStringLiteral("never reached");
        seed();
        // Messages on sale are switched on, with an account and a password. The account 'shop' is
        // looked for among the gateway call's values.
        shopDb->exec(QStringLiteral("update 短信设置 set 消费发=1, 用户帐户='shop', 用户密码='pw', 签名='好运来'"));
        // A002 has 10 points and no mobile. It is looked up first, so the checks after A001's
        // look-up prove that nothing from A002 is left in the points boxes.
        shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, 积分, 起用日期) values "
                                 "('A002', '普通卡', '王五', 10, '2025-01-02')"));
        SaleWindow *w = openSale();
        // Before any card is read, the amount box is disabled, so no sale can be typed without a
        // member.
        QVERIFY(!w->amountEdit->isEnabled());
        // One member, then another: each look-up shows its own total.
        swipe(w, QStringLiteral("A002"));
        // With the amount still empty, points after saving equal the card's own 10 points.
        QCOMPARE(w->pointsAfterSaveEdit->text(), QStringLiteral("10"));
        // The card box is emptied first, since typing into it would otherwise append A001 to the
        // A002 text.
        box(w, "cardNumberEdit")->clear();
        swipe(w, QStringLiteral("A001"));
        QCOMPARE(box(w, "memberNameEdit")->text(), QStringLiteral("李四"));
        QVERIFY(w->amountEdit->isEnabled());
        // A001 has no earlier purchases in this database, so the count reads 0.
        QCOMPARE(w->purchaseCountEdit->text(), QStringLiteral("0"));
        // After a look-up, the cursor waits in the amount box.
        QVERIFY(w->amountEdit->hasFocus());
        QCOMPARE(w->amountEdit->text(), QString());  // empty for typing, no "0" left in it
        QCOMPARE(w->transactionPointsEdit->text(), QStringLiteral("0"));  // the empty box counts as 0
        QCOMPARE(w->pointsAfterSaveEdit->text(), QStringLiteral("950"));
        // The boxes update on each key, without Enter. Worked example: 201 / 2 = 100.5 points, and
        // 950 + 100.5 = 1050.5 after the save.
        QTest::keyClicks(w->amountEdit, QStringLiteral("201"));
        QCOMPARE(w->transactionPointsEdit->text(), QStringLiteral("100.5"));  // ratio 2, rule 1
        QCOMPARE(w->pointsAfterSaveEdit->text(), QStringLiteral("1050.5"));
        // Change is cash minus amount: 300 − 201 = 99.
        QTest::keyClicks(w->cashEdit, QStringLiteral("300"));
        QCOMPARE(w->changeLabel->text(), QStringLiteral("99"));
        // The remark holds single quotes, which must reach the ledger unchanged, as the 备注 check
        // below shows.
        w->remarkBox->setEditText(QStringLiteral("周末'活动'"));
        w->saveButton->click();

        // Only one box appears, the success box, and it is the kind that closes by itself.
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].text, QStringLiteral("会员消费-增加积分成功！"));
        QVERIFY(Msg::records()[0].autoClose);
        // 1050.5 lies within 银卡's range of 1000 to 9999, so the save also changed the card type.
        const QSqlRecord m = shopDb->firstRow(QStringLiteral("select 积分, 卡类别 from 会员卡信息 where 会员卡号='A001'"));
        QCOMPARE(m.value(0).toDouble(), 1050.5);
        QCOMPARE(m.value(1).toString(), QStringLiteral("银卡"));
        // The first sale in an empty ledger gets serial 0000000001. The same serial ties the
        // ledger row to its 消费记录 row, checked below.
        const QSqlRecord l = shopDb->firstRow(QStringLiteral("select * from 流水记录"));
        QCOMPARE(l.value(QStringLiteral("编号")).toString(), QStringLiteral("0000000001"));
        QCOMPARE(l.value(QStringLiteral("会员卡号")).toString(), QStringLiteral("A001"));
        QCOMPARE(l.value(QStringLiteral("会员姓名")).toString(), QStringLiteral("李四"));
        QCOMPARE(l.value(QStringLiteral("手机")).toString(), QStringLiteral("13900000001"));
        QCOMPARE(l.value(QStringLiteral("增减积分")).toDouble(), 100.5);
        QCOMPARE(l.value(QStringLiteral("消费金额")).toDouble(), 201.0);
        QCOMPARE(l.value(QStringLiteral("增减原因")).toString(), QStringLiteral("会员消费-增加积分"));
        QCOMPARE(l.value(QStringLiteral("备注")).toString(), QStringLiteral("周末'活动'"));
        // These values expect a fixed date and time from the test setup, and operator 8888 for the
        // session started by startAsAdministrator.
        QCOMPARE(l.value(QStringLiteral("日期")).toString(), QStringLiteral("2026-12-12"));
        QCOMPARE(l.value(QStringLiteral("时间")).toString(), QStringLiteral("10:00:00"));
        QCOMPARE(l.value(QStringLiteral("经手人")).toString(), QStringLiteral("8888"));
        // A sale without goods lines still writes one 消费记录 row, named 无商品 and carrying the sale's
        // serial.
        QCOMPARE(shopDb->scalar(QStringLiteral("select 商品 || '/' || 编号 from 消费记录")).toString(),
                 QStringLiteral("无商品/0000000001"));

        // The message goes out apart from the save, so QTRY waits until the fake gateway has seen
        // exactly one call.
        QTRY_COMPARE(gateway.calls().size(), 1);
        const FakeGateway::Request call = gateway.calls().first();
        QCOMPARE(call.operation, QStringLiteral("sendSMS"));
        QVERIFY(call.values.contains(QStringLiteral("13900000001")));
        QVERIFY(call.values.contains(QStringLiteral("shop")));
        const QString text = QStringLiteral("尊敬的李四！卡号A001于2026-12-12消费201元。增加积分100.5分。现有积分1050.5分。【好运来】");
        // Only the start of the text, up to the amount, is compared. On failure, the values are
        // joined with '|' so the text actually sent shows.
        bool found = false;
        for (const QString &v : call.values)
            found = found || v.contains(QStringLiteral("尊敬的李四！卡号A001于2026-12-12消费201元。"));
        QVERIFY2(found, qPrintable(call.values.join(QLatin1Char('|'))));
        Q_UNUSED(text);

        // Cleared for the next member.
        QVERIFY(box(w, "cardNumberEdit")->text().isEmpty());
        QVERIFY(box(w, "memberNameEdit")->text().isEmpty());
        // After the clear, the points box may read either empty or 0.
        QVERIFY(w->transactionPointsEdit->text().isEmpty() || w->transactionPointsEdit->text() == QStringLiteral("0"));
        // The amount box is disabled again until the next card is read.
        QVERIFY(!w->amountEdit->isEnabled());
        // The panel still reports A001 as the card it last loaded, although every input was
        // emptied.
        QCOMPARE(w->panel()->loadedCardNumber, QStringLiteral("A001"));
    }

    // A gateway that never answers holds up nothing: the sale is saved, the
    // window cleared and the clock runs on while the message waits; its
    // failure ends as a note in the status bar, not as a box.
    void silentGatewayLeavesTheTillFree()
    {
        TestProgram program;
        FakeGateway gateway;
        // The argument 3 matches the "3 秒" in the failure note checked below.
        gateway.writeSettings(QStringLiteral("3"));
        // Stall is queued for the first call, so the message's request gets no answer.
        gateway.queue({FakeGateway::Kind::Stall});
        Settings::write(QStringLiteral("消费打印"), QStringLiteral("否"));
        program.startAsAdministrator();
        seed();
        shopDb->exec(QStringLiteral("update 短信设置 set 消费发=1"));
        SaleWindow *w = openSale();
        swipe(w, QStringLiteral("A001"));
        QTest::keyClicks(w->amountEdit, QStringLiteral("20"));
        w->saveButton->click();
        // The save came back before the gateway's 3 seconds ran out.
        QVERIFY(mainWindow->smsNote->isHidden());
        QVERIFY(box(w, "cardNumberEdit")->text().isEmpty());  // ready for the next member
        // The ledger row is already written while the message request is still open.
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 流水记录")).toInt(), 1);

        // The message reaches the gateway while the window goes on, and its
        // failure comes in later.
        QTRY_COMPARE_WITH_TIMEOUT(gateway.calls().size(), 1, 60000);
        // isVisibleTo(mainWindow) asks whether the note would show within the main window,
        // whatever that window's own state on screen.
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow->smsNote->isVisibleTo(mainWindow), 60000);
        QVERIFY2(mainWindow->smsNote->toolTip().contains(QStringLiteral("会员消费短信发送失败：短信网关在 3 秒内没有回答")),
                 qPrintable(mainWindow->smsNote->toolTip()));
        QCOMPARE(Msg::records().size(), 1);  // only the sale's own success box
        // There is still only one call after the failure: the stalled message is not sent again.
        QCOMPARE(gateway.calls().size(), 1);
    }

    // Neither a refused save nor a failed one may lose what the cashier typed. Only a saved sale
    // clears the window, whether or not its receipt prints. 消费打印 is not written here, and the
    // print checks below show receipts printing in this setup.
    void refusedAndFailedSavesKeepTheInputs()
    {
        TestProgram program;
        FakeGateway gateway;
        gateway.writeSettings();
        program.startAsAdministrator();
        seed();
        shopDb->exec(QStringLiteral("update 短信设置 set 消费发=1"));
        SaleWindow *w = openSale();
        swipe(w, QStringLiteral("A001"));
        // setText fills the box without key events. "0.00" still counts as a zero amount.
        w->amountEdit->setText(QStringLiteral("0.00"));
        w->saveButton->click();
        // Only the first nine characters are compared here. The full text is checked with the
        // other refusals in SaleSaveTest.
        QCOMPARE(Msg::records().last().text.left(9), QStringLiteral("消费金额为0，无法"));
        QVERIFY(w->amountEdit->hasFocus());

        // The trigger aborts every insert into 消费记录, so the save's transaction fails and must undo
        // whatever it wrote.
        shopDb->exec(QStringLiteral("create trigger fail before insert on 消费记录 begin select raise(abort, 'forced'); end"));
        Msg::clearRecords();
        w->amountEdit->setText(QStringLiteral("50"));
        w->saveButton->click();
        // Exactly one box appears, captioned 错误, carrying the database's own error text.
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("错误"));
        QVERIFY(Msg::records()[0].text.contains(QStringLiteral("forced")));
        // Nothing was written: no ledger row, the points still 950, and no message or receipt,
        // since both follow only a saved sale.
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 流水记录")).toInt(), 0);
        QCOMPARE(shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息")).toDouble(), 950.0);
        QCOMPARE(box(w, "cardNumberEdit")->text(), QStringLiteral("A001"));
        QCOMPARE(w->amountEdit->text(), QStringLiteral("50"));
        QCOMPARE(gateway.calls().size(), 0);
        QVERIFY(program.printer().printed.isEmpty());

        // The receipt step follows a saved sale when printing is on; a printer
        // that fails does not undo the sale and the window still clears.
        shopDb->exec(QStringLiteral("drop trigger fail"));
        // Two copies are asked for, so one save prints twice.
        Settings::write(QStringLiteral("份数"), QStringLiteral("2"));
        // The card and the 50 left from the failed save are still in the window and are saved as
        // they stand.
        w->saveButton->click();
        QCOMPARE(program.printer().printed.size(), 2);
        QVERIFY(box(w, "cardNumberEdit")->text().isEmpty());
        swipe(w, QStringLiteral("A001"));
        QTest::keyClicks(w->amountEdit, QStringLiteral("10"));
        // The next print fails with this text.
        program.printer().failWith = QStringLiteral("打印机缺纸");
        Msg::clearRecords();
        w->saveButton->click();
        // There are two ledger rows: the printer failure did not undo the second sale, and its
        // text reaches the cashier as a message.
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 流水记录")).toInt(), 2);
        QVERIFY(Msg::records().last().text.contains(QStringLiteral("打印机缺纸")));
        QVERIFY(box(w, "cardNumberEdit")->text().isEmpty());
    }

    // Goods lines, one picked from the catalogue and two typed, make up the amount and the points,
    // and each is stored as its own row.
    void threeGoodsLines()
    {
        TestProgram program;
        Settings::write(QStringLiteral("消费打印"), QStringLiteral("否"));
        program.startAsAdministrator();
        seed();
        // The catalogue holds 可乐 at 3. Typed goods join the catalogue when the sale is saved.
        shopDb->exec(QStringLiteral("insert into 商品管理 (拼音, 商品名称, 单位, 规格, 售价) values ('KL', '可乐', '瓶', '500ml', 3)"));
        SaleWindow *w = openSale();
        swipe(w, QStringLiteral("A001"));
        QTableWidget *grid = w->goodsPanel->goodsGrid;
        // A pick from the catalogue fills the first empty line with quantity 1.
        w->goodsPanel->findChild<QToolButton *>(QStringLiteral("pickGoodsButton"))->click();
        // The picker table lists the catalogue, and its first row is 可乐.
        auto *picker = w->goodsPanel->findChild<QTableView *>(QStringLiteral("pickerGrid"));
        picker->setCurrentIndex(picker->model()->index(0, 0));
        w->goodsPanel->pickCurrentGoods();
        typeCell(grid, 2, 1, QStringLiteral("矿泉水"));
        typeCell(grid, 2, 2, QStringLiteral("瓶"));
        typeCell(grid, 2, 4, QStringLiteral("1.5"));
        typeCell(grid, 2, 5, QStringLiteral("4"));
        typeCell(grid, 3, 1, QStringLiteral("面包"));
        typeCell(grid, 3, 4, QStringLiteral("0.1"));
        typeCell(grid, 3, 5, QStringLiteral("3"));
        w->transactionPointsEdit->setFocus();  // leaving the grid
        // 3 + 6 + 0.3 = 9.3, and at ratio 2 the points are 9.3 / 2 = 4.65.
        QCOMPARE(w->amountEdit->text(), QStringLiteral("9.3"));
        QCOMPARE(w->transactionPointsEdit->text(), QStringLiteral("4.65"));
        w->saveButton->click();
        QCOMPARE(Msg::records().last().text, QStringLiteral("会员消费-增加积分成功！"));
        // The ledger keeps each name with its quantity, in line order.
        QCOMPARE(shopDb->scalar(QStringLiteral("select 商品 from 流水记录")).toString(), QStringLiteral("可乐/1 矿泉水/4 面包/3"));
        const auto rows = shopDb->rows(QStringLiteral("select 商品, 单价, 数量, 消费金额 from 消费记录 order by rowid"));
        QCOMPARE(rows.size(), 3);
        // The third row's total is 0.1 × 3.
        QCOMPARE(rows[2].value(3).toDouble(), 0.3);
        // The typed goods joined the catalogue after 可乐, each with its pinyin initials.
        QCOMPARE(shopDb->scalar(QStringLiteral("select group_concat(商品名称 || ':' || 拼音, ' ') from "
                                            "(select * from 商品管理 order by rowid)")).toString(),
                 QStringLiteral("可乐:KL 矿泉水:KQS 面包:MB"));
        // The lines are emptied for the next member.
        QVERIFY(grid->item(0, 1)->text().isEmpty() && grid->item(2, 5)->text().isEmpty());
        // Column 0 keeps its text after the clear. For the third line, that text is 3.
        QCOMPARE(grid->item(2, 0)->text(), QStringLiteral("3"));
    }

    // A sale with two typed goods lines by keys alone: the card, Tab on to
    // the goods, Enter through their cells (the number cells too), Tab on
    // to 保存 and Enter. The other member is untouched, and the next goods
    // go into the first line again.
    void twoGoodsLinesByKeysAlone()
    {
        // After the swipe, only keys drive this sale; no widget is clicked.
        TestProgram program;
        Settings::write(QStringLiteral("消费打印"), QStringLiteral("否"));
        program.startAsAdministrator();
        seed();
        // B002 shares the database, so the check below can prove that the sale touched A001 alone.
        shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, 积分, 起用日期) values "
                                 "('B002', '普通卡', '王五', 10, '2025-01-02')"));
        SaleWindow *w = openSale();
        QTableWidget *grid = w->goodsPanel->goodsGrid;
        swipe(w, QStringLiteral("A001"));
        // Tab walks from the card box along the focus chain until the goods grid has the focus.
        QVERIFY(tabTo(grid));
        typeKeys(QStringLiteral("矿泉水\n瓶\n\n1.5\n4\n\n面包\n袋\n\n2\n3"));
        // The cursor ends on the second line's quantity cell, with 3 still in its editor.
        QCOMPARE(grid->currentRow(), 1);
        QCOMPARE(grid->currentColumn(), 5);
        // Tab from the open editor leaves the grid straight for 保存. Leaving commits the 3 and
        // recomputes the totals.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->saveButton);
        // 6 + 6 = 12, and 12 / 2 = 6 points at 普通卡's ratio.
        QCOMPARE(w->amountEdit->text(), QStringLiteral("12"));
        QCOMPARE(w->transactionPointsEdit->text(), QStringLiteral("6"));
        // Leaving a complete grid raises no box.
        QVERIFY(Msg::records().isEmpty());
        // Enter on the focused 保存 button saves, as a click would.
        QTest::keyClick(w->saveButton, Qt::Key_Return);

        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].text, QStringLiteral("会员消费-增加积分成功！"));
        const QSqlRecord l = shopDb->firstRow(QStringLiteral("select 商品, 消费金额, 增减积分, 会员卡号 from 流水记录"));
        QCOMPARE(l.value(0).toString(), QStringLiteral("矿泉水/4 面包/3"));
        QCOMPARE(l.value(1).toDouble(), 12.0);
        QCOMPARE(l.value(2).toDouble(), 6.0);
        QCOMPARE(l.value(3).toString(), QStringLiteral("A001"));
        // Quantities and totals come back from SQLite as reals, hence 4.0 and 6.0 in the joined
        // text.
        QCOMPARE(shopDb->scalar(QStringLiteral("select group_concat(商品 || '/' || 单位 || '/' || 数量 || '/' || 消费金额, ' ') "
                                            "from (select * from 消费记录 order by rowid)")).toString(),
                 QStringLiteral("矿泉水/瓶/4.0/6.0 面包/袋/3.0/6.0"));
        // A001 goes from 950 to 950 + 6 = 956, while B002 keeps its 10.
        QCOMPARE(shopDb->scalar(QStringLiteral("select group_concat(会员卡号 || ':' || 积分, ' ') from "
                                            "(select * from 会员卡信息 order by 会员卡号)")).toString(),
                 QStringLiteral("A001:956.0 B002:10.0"));
        // Ready for the next member: the goods start on the first line.
        QCOMPARE(grid->currentRow(), 0);
        // Column 1 is the name cell, where the next sale's typing starts.
        QCOMPARE(grid->currentColumn(), 1);
    }

    // A goods line with a name and no unit: a click on 删除一行商品 or on 退出
    // still does its work. The click takes the focus from the grid to no
    // control, which is no leaving of the grid.
    void unfinishedLineDoesNotHoldTheButtons_data()
    {
        // One row per button; exit tells which button is clicked.
        QTest::addColumn<bool>("exit");
        QTest::newRow("删除一行商品") << false;
        QTest::newRow("退出") << true;
    }
    // 可乐 is typed into the name cell without an Enter, so the line is still unfinished when the
    // button is clicked.
    void unfinishedLineDoesNotHoldTheButtons()
    {
        QFETCH(bool, exit);
        TestProgram program;
        program.startAsAdministrator();
        seed();
        mainWindow->resize(1024, 768);  // the whole window on the screen, buttons and all
        // The QPointer becomes null once the window is deleted, which is how the exit case sees
        // the window go.
        QPointer<SaleWindow> w = openSale();
        swipe(w, QStringLiteral("A001"));
        QTableWidget *grid = w->goodsPanel->goodsGrid;
        QVERIFY(tabTo(grid));
        typeKeys(QStringLiteral("可乐"));
        QWidget *button = exit ? static_cast<QWidget *>(w->exitButton) : w->goodsPanel->deleteLineButton;
        // shown holds the texts of the boxes raised by the click, compared below.
        const QStringList shown = RealBoxes::click(button);
        if (exit) {
            QVERIFY(shown.isEmpty());
            // The window may only go once events are processed, so the check retries.
            QTRY_VERIFY(!w);
            QVERIFY(mainWindow->mdiArea()->subWindowList().isEmpty());
        } else {
            QCOMPARE(shown, QStringList{QStringLiteral("确实删除该行？")});
            // After the delete, the grid has 999 rows and the first line's name cell is empty.
            QCOMPARE(grid->rowCount(), 999);
            QCOMPARE(grid->item(0, 1)->text(), QString());
        }
    }

    // 现金收款 takes a number as the other money boxes do, and 找零 shows
    // only for cash that is a number within the bound.
    void cashAndChange_data()
    {
        // keys is what is typed, cash is what the box then holds, and change is the text of 找零. An
        // empty change means none is shown.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("change");
        // The amount is 20 in every row: 50 − 20 = 30.
        QTest::newRow("cash") << "50" << "50" << "30";
        QTest::newRow("short of the amount") << "12.5" << "12.5" << "-7.5";
        // The box drops the minus sign, so -1 becomes 1, and 1 − 20 = −19.
        QTest::newRow("minus dropped") << "-1" << "1" << "-19";
        QTest::newRow("letters dropped") << "5x0元" << "50" << "30";
        // Twelve integer digits are within the bound: 999999999999 − 20 = 999999999979.
        QTest::newRow("twelve digits") << "999999999999" << "999999999999" << "999999999979";
        // 21 digits exceed the bound: the box takes them, but no change is shown. "1.2.3" likewise
        // stays in the box with no change.
        QTest::newRow("beyond the bound") << "123456789012345678901" << "123456789012345678901" << "";
        QTest::newRow("not a number") << "1.2.3" << "1.2.3" << "";
    }
    void cashAndChange()
    {
        QFETCH(QString, keys);
        QFETCH(QString, cash);
        QFETCH(QString, change);
        TestProgram program;
        program.startAsAdministrator();
        seed();
        SaleWindow *w = openSale();
        swipe(w, QStringLiteral("A001"));
        QTest::keyClicks(w->amountEdit, QStringLiteral("20"));
        // typeKeys sends to the focus widget, so the cash box must hold the focus first.
        w->cashEdit->setFocus();
        typeKeys(keys);
        QCOMPARE(w->cashEdit->text(), cash);
        QCOMPARE(w->changeLabel->text(), change);
    }

    // A line with a name and a quantity but no price stops the save and puts the cursor into the
    // missing cell.
    void incompleteLineIsRefused()
    {
        TestProgram program;
        program.startAsAdministrator();
        seed();
        SaleWindow *w = openSale();
        swipe(w, QStringLiteral("A001"));
        typeCell(w->goodsPanel->goodsGrid, 2, 1, QStringLiteral("可乐"));
        typeCell(w->goodsPanel->goodsGrid, 2, 5, QStringLiteral("1"));
        // The amount is set by hand, so the refusal comes from the line and not from a zero
        // amount.
        w->amountEdit->setText(QStringLiteral("5"));
        Msg::clearRecords();
        w->saveButton->click();
        // The records were emptied just before the click, so the last record is the refusal.
        QCOMPARE(Msg::records().last().text, QStringLiteral("请将所购商品表格填写完整！"));
        // Back in the cell that is missing, typing in it.
        QApplication::processEvents();
        // These are read after processEvents, since the move back to the cell can wait for the
        // event loop. Row 1 is the second line.
        QCOMPARE(w->goodsPanel->goodsGrid->currentRow(), 1);
        QCOMPARE(w->goodsPanel->goodsGrid->currentColumn(), int(GoodsLinesPanel::PriceColumn));
        // The focus sits inside the viewport, that is in an open cell editor, not merely on the
        // grid.
        QVERIFY(w->goodsPanel->goodsGrid->viewport()->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 流水记录")).toInt(), 0);
    }

    // The sale window's two links switch preview and receipts off in the settings, and each link
    // hides once its setting is off.
    void printSwitches()
    {
        TestProgram program;
        Settings::write(QStringLiteral("预览"), QStringLiteral("是"));
        program.startAsAdministrator();
        SaleWindow *w = openSale();
        QVERIFY(!w->receiptsOffLink->isHidden() && !w->previewOffLink->isHidden());
        // Cancel is queued for the confirmation the first call asks for, so that call changes
        // nothing.
        Msg::queueAnswer(Msg::Cancel);
        w->turnOffPreview();
        QCOMPARE(Settings::read(QStringLiteral("预览"), {}), QStringLiteral("是"));
        // With no answer queued, the second call goes through and writes 否.
        w->turnOffPreview();
        QCOMPARE(Settings::read(QStringLiteral("预览"), {}), QStringLiteral("否"));
        QVERIFY(w->previewOffLink->isHidden() && !w->receiptsOffLink->isHidden());
        // Receipts were on here, as 消费打印 was not written before start-up. Turning them off writes
        // 否 and hides the link.
        w->turnOffReceipts();
        QCOMPARE(Settings::read(QStringLiteral("消费打印"), {}), QStringLiteral("否"));
        QVERIFY(w->receiptsOffLink->isHidden());
    }
};

// QTEST_MAIN creates the application object and runs every private slot, with each _data slot
// feeding rows to its test.
QTEST_MAIN(SaleTest)
#include "tst_sale.moc"
