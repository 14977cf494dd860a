// The exchange window through its real widgets: swipe, pick gifts, type
// quantities, switch modes, save, message, receipt and clearing; the gift
// picker and the cash ratio window.
#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "app/registry.h"
#include "members/lookuppanel.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "points/exchangewindow.h"
#include "points/cashratewindow.h"
#include "points/giftpickerwindow.h"
#include "tests/support/fakegateway.h"
#include "tests/support/fixture.h"

#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <optional>

namespace {
// Brings the main window up and waits until it is active before clicking, because the click and
// the key helpers act on the active window. A failure stops the run with qFatal, since QVERIFY can
// only return from a void function and this one returns the window.
ExchangeWindow *openExchange()
{
    mainWindow->show();
    mainWindow->activateWindow();
    if (!QTest::qWaitForWindowActive(mainWindow))
        qFatal("main window not active");
    mainWindow->click(QStringLiteral("exchangeItem"));
    // The window is looked up as a child of the MDI area, so whichever ExchangeWindow the menu
    // click opened is returned.
    auto *w = mainWindow->mdiArea()->findChild<ExchangeWindow *>();
    if (!w)
        qFatal("exchange window did not open");
    return w;
}

// Finds a line edit of the window by its object name; findChild gives null when no child has that
// name.
QLineEdit *box(QWidget *w, const char *name) { return w->findChild<QLineEdit *>(QString::fromLatin1(name)); }

// Acts as a card swipe: types the number into the focused card box and ends with Return, after
// which the tests expect the member's points and history to be loaded.
void swipe(ExchangeWindow *w, const QString &card)
{
    QLineEdit *e = box(w, "cardNumberEdit");
    e->setFocus();
    QTest::keyClicks(e, card);
    QTest::keyClick(e, Qt::Key_Return);
}

// Picks the gift with this name in the picker (an empty name closes it unchosen).
void pick(ExchangeWindow *w, const QString &name)
{
    // A zero-delay timer is used because clicking the pick button waits in the picker until it
    // closes; the queued lambda runs inside that wait, drives the picker and ends it.
    QTimer::singleShot(0, [name] {
        if (name.isEmpty()) {
            giftPicker->reject();
            return;
        }
        giftPicker->searchEdit->setText(name);
        // The search must leave exactly one row, so the name passed has to match a single gift;
        // row 0 is then made current and Enter chooses it.
        QCOMPARE(giftPicker->giftsGrid->rowCount(), 1);
        giftPicker->giftsGrid->setCurrentRow(0);
        QTest::keyClick(giftPicker->giftsGrid->view(), Qt::Key_Return);
    });
    w->pickGiftButton->click();
    // Back in the main window, as after closing any dialog.
    mainWindow->activateWindow();
    // The later key helpers send to the focus widget, so the main window is made active again
    // before returning.
    if (!QTest::qWaitForWindowActive(mainWindow))
        qFatal("main window not active again");
}

// Types into a cell of the gift list as an operator does.
void typeCell(QTableWidget *grid, int line, int column, const QString &text)
{
    grid->setFocus();
    grid->setCurrentCell(line - 1, column);
    QTest::keyClick(grid, Qt::Key_F2);
    QLineEdit *editor = nullptr;
    // Several line editors can sit in the viewport; only a visible one counts as the open editor,
    // and the last visible one found wins.
    for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            editor = e;
    QVERIFY(editor);
    // Selecting all first makes the typed text replace the cell's value instead of being inserted
    // into it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
}

// Reads a cell by 1-based line, so cell(grid, 1, 1) is the gift name of the first line in the
// checks below.
QString cell(QTableWidget *grid, int line, int column) { return grid->item(line - 1, column)->text(); }

// Types keys into what has the focus in a window, as a cashier does: \n is Enter.
void typeKeys(QWidget *window, const QString &keys)
{
    for (QChar c : keys) {
        // The focus widget is read again for each character because an Enter can move the focus,
        // as it does through the cells and the picker. Other characters go as text with
        // Key_unknown, so characters without a key code, such as gift names, still arrive as typed
        // text.
        QWidget *to = window->focusWidget();
        if (c == u'\n')
            QTest::keyClick(to, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::KeyAction::Click, to, Qt::Key_unknown, QString(c), {});
    }
}

// Sends one key to whatever holds the application's focus, which lets the keyboard-only tests
// follow the focus from widget to widget.
void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), modifiers);
}

// Seeds two cards, three gifts and three ledger rows. The serials 0000000001 to 0000000003 make
// the next saved exchange get 0000000004; A001 starts at 300 points with a mobile number, B002 at
// 80 points with none.
void seed()
{
    shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, 手机, 积分, 起用日期) values "
                             "('A001', '普通卡', '李四', '13900000001', 300, '2025-01-02'), "
                             "('B002', '普通卡', '王五', '', 80, '2025-01-02')"));
    // Gifts cost 50, 100 and 500 points with stock 10, 1 and 0, so the third cannot be chosen and
    // the second runs out after one unit.
    shopDb->exec(QStringLiteral("insert into 礼品 (礼品名称, 单位, 数量, 需要积分) values "
                             "('茶杯', '个', 10, 50), ('雨伞', '把', 1, 100), ('台灯', '台', 0, 500)"));
    // For A001 these rows add 120 and 5 and take 20; the first test expects 2 purchases and 100
    // past points, which is 120 − 20 with the row of 5 left out.
    shopDb->exec(QStringLiteral("insert into 流水记录 (编号, 会员卡号, 增减积分, 增减原因) values "
                             "('0000000001', 'A001', 120, '会员消费-增加积分'), ('0000000002', 'A001', -20, '退/货减少积分'), "
                             "('0000000003', 'A001', 5, '赠送积分')"));
}
}  // namespace

// The tests drive the exchange window through its widgets and then check the widgets together with
// the rows in shopDb, the Msg records, the gateway calls and the printer.
class ExchangeTest : public QObject
{
    Q_OBJECT
private slots:
    // A whole exchange of gifts for points with messages on: two gifts are picked, the first
    // line's quantity is raised to 2, the exchange is saved, and then the message, the receipt and
    // the cleared window are checked.
    void giftsForPoints()
    {
        TestProgram program;
        FakeGateway gateway;
        // The gateway's settings are written before start-up, and the 短信设置 update sets 兑换发 so that
        // an exchange sends a message through the gateway.
        gateway.writeSettings();
        program.startAsAdministrator();
        seed();
        shopDb->exec(QStringLiteral("update 短信设置 set 兑换发=1, 用户帐户='shop', 用户密码='pw', 签名='好运来'"));
        ExchangeWindow *w = openExchange();
        QCOMPARE(w->windowTitle(), QStringLiteral("会员积分兑换"));
        // The list has 50 fixed lines, and the first column of each holds its 1-based number.
        QCOMPARE(w->giftGrid->rowCount(), 50);
        QCOMPARE(cell(w->giftGrid, 50, 0), QStringLiteral("50"));
        // In the starting mode the cash-back box is disabled; the receipts link shows, and the
        // preview link stays hidden because 预览 was not set to 是 here.
        QVERIFY(!w->cashBackEdit->isEnabled());
        QVERIFY(w->receiptsOffLink->isVisibleTo(w));
        QVERIFY(!w->previewOffLink->isVisibleTo(w));

        swipe(w, QStringLiteral("A001"));
        // After the swipe the boxes show the seeded figures: 300 points, 2 purchases and 100 past
        // points.
        QCOMPARE(box(w, "memberPointsEdit")->text(), QStringLiteral("300"));
        QCOMPARE(w->pointsAfterSaveEdit->text(), QStringLiteral("300"));  // nothing taken yet
        QCOMPARE(w->purchaseCountEdit->text(), QStringLiteral("2"));
        QCOMPARE(w->pastPointsEdit->text(), QStringLiteral("100"));
        // A swipe leaves the focus on the empty exchange points box, and Enter there moves it on
        // to the gift list.
        QVERIFY(w->exchangePointsEdit->hasFocus());
        QVERIFY(w->exchangePointsEdit->text().isEmpty());
        QTest::keyClick(w->exchangePointsEdit, Qt::Key_Return);
        QVERIFY(w->giftGrid->hasFocus());

        pick(w, QStringLiteral("茶杯"));
        pick(w, QStringLiteral("雨伞"));
        // Picking fills the name, the unit and the points per unit from the gift row, so 50 + 100
        // gives the total of 150.
        QCOMPARE(cell(w->giftGrid, 1, 1), QStringLiteral("茶杯"));
        QCOMPARE(cell(w->giftGrid, 1, 2), QStringLiteral("个"));
        QCOMPARE(cell(w->giftGrid, 2, 4), QStringLiteral("100"));
        QCOMPARE(w->exchangePointsEdit->text(), QStringLiteral("150"));
        typeCell(w->giftGrid, 1, ExchangeWindow::QuantityColumn, QStringLiteral("2x"));  // letters are dropped
        // With quantity 2 the first line comes to 2 × 50 = 100, the total to 100 + 100 = 200, and
        // 300 − 200 leaves 100 after saving.
        QCOMPARE(cell(w->giftGrid, 1, 5), QStringLiteral("100"));
        QCOMPARE(w->exchangePointsEdit->text(), QStringLiteral("200"));
        QCOMPARE(w->pointsAfterSaveEdit->text(), QStringLiteral("100"));
        w->saveButton->setFocus();  // leaving the list, as the click on "保存" does
        w->saveButton->click();

        // The save is reported in exactly one box, with a question icon, which closes by itself.
        QCOMPARE(Msg::records().size(), 1);
        const Msg::Record done = Msg::records()[0];
        QCOMPARE(done.caption, QStringLiteral("提示"));
        QCOMPARE(done.text, QStringLiteral("兑换积分成功！"));
        QCOMPARE(done.icon, Msg::Icon::Question);
        QVERIFY(done.autoClose);
        // The new ledger row takes the next serial, lists the gifts as name/quantity separated by
        // a space, and subtracts 200.
        const QSqlRecord l = shopDb->firstRow(QStringLiteral("select * from 流水记录 where 编号='0000000004'"));
        QCOMPARE(l.value(QStringLiteral("兑换礼品")).toString(), QStringLiteral("茶杯/2 雨伞/1"));
        QCOMPARE(l.value(QStringLiteral("增减积分")).toDouble(), -200.0);
        QCOMPARE(w->serialLabel->text(), QStringLiteral("0000000004"));
        QCOMPARE(shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号='A001'")).toDouble(), 100.0);
        // Stock falls by the quantities, 10 − 2 = 8 and 1 − 1 = 0, with 台灯 left out by the 500
        // filter; one usage row is written per line under the serial.
        QCOMPARE(shopDb->scalar(QStringLiteral("select group_concat(数量) from 礼品 where 需要积分<500")).toString(),
                 QStringLiteral("8.0,0.0"));
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 礼品使用记录 where 单据号='0000000004'")).toInt(), 2);

        // QTRY_COMPARE polls, so the message call may arrive after the save has returned.
        QTRY_COMPARE(gateway.calls().size(), 1);
        // A copy: a loop over a member of the returned list would outlive it.
        const auto calls = gateway.calls();
        bool found = false;
        // Every value of the call is searched for the expected text, which carries the 200 points
        // taken and the 100 left.
        for (const QString &v : calls.first().values)
            found = found || v.contains(QStringLiteral("于2026-12-12进行兑换礼品活动，兑换积分200分。现有积分100分。"));
        QVERIFY2(found, qPrintable(calls.first().values.join(QLatin1Char('|'))));
        // One receipt is printed, because 兑换打印 is not turned off in this test.
        QCOMPARE(program.printer().printed.size(), 1);

        // Cleared; the list stays locked until the next member.
        QVERIFY(box(w, "cardNumberEdit")->text().isEmpty());
        QVERIFY(w->exchangePointsEdit->text().isEmpty());
        QVERIFY(cell(w->giftGrid, 1, 1).isEmpty());
        QVERIFY(!w->giftGroup->isEnabled());
        // After clearing, the window still holds A001 as its loaded card, and swiping that card
        // again unlocks the gift group.
        QCOMPARE(w->loadedCardNumber(), QStringLiteral("A001"));
        swipe(w, QStringLiteral("A001"));
        QVERIFY(w->giftGroup->isEnabled());
    }

    // An exchange by gift by keys alone: the card, Enter on to the list,
    // Shift+Tab back to 选择礼品 and Enter, the picker by keys, Tab to the
    // list, Enter through the cells (the quantity cell passes Enter on), Tab
    // to 保存 and Enter. Only this member and this gift change, and the next
    // gifts go into the first line again.
    void giftByKeysAlone()
    {
        TestProgram program;
        // Receipts are turned off before start-up, so no print step comes between the save and the
        // checks.
        Settings::write(QStringLiteral("兑换打印"), QStringLiteral("否"));
        program.startAsAdministrator();
        seed();
        ExchangeWindow *w = openExchange();
        QTableWidget *grid = w->giftGrid;
        swipe(w, QStringLiteral("A001"));
        // Enter in the empty points box moves on to the list, as in giftsForPoints.
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), grid);
        // Two Shift+Tab steps lead from the list back to the pick button.
        key(Qt::Key_Tab, Qt::ShiftModifier);
        key(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), w->pickGiftButton);
        // The picker is driven by typed keys alone: the name goes into its focused search box, and
        // the two Enters choose the single match and close the picker.
        QTimer::singleShot(0, [] { typeKeys(giftPicker, QStringLiteral("茶杯\n\n")); });
        key(Qt::Key_Return);
        // GiftChosen reads 是 once a gift has been taken.
        QCOMPARE(giftPicker->GiftChosen, QStringLiteral("是"));
        mainWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow));
        QCOMPARE(cell(grid, 1, 1), QStringLiteral("茶杯"));

        // Two Tabs lead from the pick button back to the list.
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), grid);
        // From the name cell, two Enters reach the quantity cell, 2 is typed, and the last Enter
        // leaves the cursor on points per unit; the line comes to 2 × 50 = 100, and 300 − 100
        // leaves 200.
        typeKeys(w, QStringLiteral("\n\n2\n"));
        QCOMPARE(grid->currentRow(), 0);
        QCOMPARE(grid->currentColumn(), int(ExchangeWindow::PointsEachColumn));
        QCOMPARE(cell(grid, 1, 5), QStringLiteral("100"));
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->saveButton);
        QCOMPARE(w->exchangePointsEdit->text(), QStringLiteral("100"));
        QCOMPARE(w->pointsAfterSaveEdit->text(), QStringLiteral("200"));
        key(Qt::Key_Return);

        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].text, QStringLiteral("兑换积分成功！"));
        // The row is found by its reason 兑换积分, which sets it apart from the three seeded rows.
        const QSqlRecord l = shopDb->firstRow(QStringLiteral("select 兑换礼品, 增减积分, 会员卡号 from 流水记录 where 增减原因='兑换积分'"));
        QCOMPARE(l.value(0).toString(), QStringLiteral("茶杯/2"));
        QCOMPARE(l.value(1).toDouble(), -100.0);
        QCOMPARE(l.value(2).toString(), QStringLiteral("A001"));
        // Only A001 loses points and only 茶杯 loses stock; every other row keeps its seeded value.
        QCOMPARE(shopDb->scalar(QStringLiteral("select group_concat(会员卡号 || ':' || 积分, ' ') from "
                                            "(select * from 会员卡信息 order by 会员卡号)")).toString(),
                 QStringLiteral("A001:200.0 B002:80.0"));
        QCOMPARE(shopDb->scalar(QStringLiteral("select group_concat(礼品名称 || ':' || 数量, ' ') from "
                                            "(select * from 礼品 order by rowid)")).toString(),
                 QStringLiteral("茶杯:8.0 雨伞:1.0 台灯:0.0"));
        QCOMPARE(shopDb->scalar(QStringLiteral("select group_concat(礼品名称 || '/' || 数量) from 礼品使用记录")).toString(),
                 QStringLiteral("茶杯/2.0"));
        QCOMPARE(grid->currentRow(), 0);
        QCOMPARE(grid->currentColumn(), int(ExchangeWindow::NameColumn));
    }

    // Ctrl+Tab switches child windows from the list as from any box: it
    // leaves for the other window without the list's check, and comes back
    // to the list, from which Tab still leaves.
    void ctrlTabFromTheList()
    {
        TestProgram program;
        program.startAsAdministrator();
        seed();
        ExchangeWindow *w = openExchange();
        // The sale window is opened so that the MDI area has a second child to switch to; the
        // exchange frame is then made active again.
        mainWindow->click(QStringLiteral("saleItem"));
        auto *exchangeFrame = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        mainWindow->mdiArea()->setActiveSubWindow(exchangeFrame);
        swipe(w, QStringLiteral("A001"));
        pick(w, QStringLiteral("茶杯"));
        // Because "1.." is not a number, leaving the list by Tab would raise a box; the records
        // are cleared below to show that Ctrl+Tab raises none.
        typeCell(w->giftGrid, 1, ExchangeWindow::QuantityColumn, QStringLiteral("1.."));  // not a number
        // After Escape the focus must be on the list itself.
        key(Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), w->giftGrid);
        Msg::clearRecords();
        key(Qt::Key_Tab, Qt::ControlModifier);
        // QMdiArea completes a Ctrl+Tab switch when Control is released, so the release is sent
        // explicitly.
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control);
        // The other child window is active, and the focus is outside the exchange window.
        QVERIFY(mainWindow->mdiArea()->activeSubWindow() != exchangeFrame);
        QVERIFY(!w->isAncestorOf(QApplication::focusWidget()));
        key(Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control);
        QCOMPARE(mainWindow->mdiArea()->activeSubWindow(), exchangeFrame);
        // Switching back puts the focus on the list again; the refused text is still in its cell,
        // and no box was raised.
        QCOMPARE(QApplication::focusWidget(), w->giftGrid);
        QVERIFY(Msg::records().isEmpty());
        QCOMPARE(cell(w->giftGrid, 1, ExchangeWindow::QuantityColumn), QStringLiteral("1.."));
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->saveButton);
        QCOMPARE(Msg::records().size(), 1);  // now the list was left
    }

    // A number of the list that does not read is told in one box, in the
    // words of the save, whether the list is left or 保存 pressed.
    void badNumberToldOnce_data()
    {
        // Each row gives the two cell values, the expected box text, and the column the cursor
        // must return to.
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("pointsEach");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");  // the cell the refusal of 保存 goes back to
        const int quantity = ExchangeWindow::QuantityColumn, each = ExchangeWindow::PointsEachColumn;
        // A quantity of thirteen digits exceeds the 12-digit bound on the integer part.
        QTest::newRow("quantity beyond the bound")
            << "1000000000000" << "50" << "第1行礼品的兑换数量超出范围，整数部分最多12位，请重新输入！" << quantity;
        QTest::newRow("quantity not a number") << "1..2" << "50" << "第1行礼品的兑换数量不是有效的数字，请改正！" << quantity;
        QTest::newRow("points per unit not a number") << "2" << "-" << "第1行礼品的需要积分不是有效的数字，请改正！" << each;
        // Twelve nines fit the bound for a quantity, but 999999999999 × 50 = 49999999999950 has 14
        // digits, so the total is refused instead.
        QTest::newRow("total beyond the bound")
            << "999999999999" << "50" << "本次兑换积分超出范围，整数部分最多12位，请重新输入！" << quantity;
    }
    void badNumberToldOnce()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, pointsEach);
        QFETCH(QString, text);
        QFETCH(int, column);
        TestProgram program;
        Settings::write(QStringLiteral("兑换打印"), QStringLiteral("否"));
        program.startAsAdministrator();
        seed();
        ExchangeWindow *w = openExchange();
        swipe(w, QStringLiteral("A001"));
        pick(w, QStringLiteral("茶杯"));
        // Both cells are typed in turn, so in the row where points per unit is "-" the quantity of
        // 2 is valid and only the second cell is refused.
        typeCell(w->giftGrid, 1, ExchangeWindow::QuantityColumn, quantity);
        typeCell(w->giftGrid, 1, ExchangeWindow::PointsEachColumn, pointsEach);
        Msg::clearRecords();
        key(Qt::Key_Tab);  // leaves the list for 保存, and is brought back
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("提示"));
        QCOMPARE(Msg::records()[0].text, text);
        QApplication::processEvents();
        // Once events have run, the focus is inside the list's viewport, where an open cell editor
        // lives.
        QVERIFY(w->giftGrid->viewport()->isAncestorOf(QApplication::focusWidget()));
        Msg::clearRecords();
        w->saveButton->click();  // 保存 pressed while the list keeps the focus
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].text, text);
        QApplication::processEvents();
        QVERIFY(w->giftGrid->viewport()->isAncestorOf(QApplication::focusWidget()));
        // The cursor goes back to the cell named by the data row.
        QCOMPARE(w->giftGrid->currentRow(), 0);
        QCOMPARE(w->giftGrid->currentColumn(), column);
        // Neither refusal saved anything: the ledger still has its three seeded rows, and A001
        // keeps 300 points.
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 流水记录")).toInt(), 3);
        QCOMPARE(shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号='A001'")).toDouble(), 300.0);
    }

    // After the box about a number of the list, whether Enter or a click
    // moved the cursor on, the cursor is back on the refused value,
    // selected, and what is typed next replaces it; meanwhile 本次兑换积分
    // shows no total.
    void cursorBackOnRefusedValue_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("click");
        QTest::addColumn<QString>("text");
        const int quantity = ExchangeWindow::QuantityColumn, each = ExchangeWindow::PointsEachColumn;
        // Every case runs twice, once moving on by Enter and once by clicking another cell.
        for (const bool click : {false, true}) {
            const char *how = click ? "click" : "Enter";
            QTest::addRow("quantity beyond the bound, %s", how)
                << quantity << "1000000000000" << click << "第1行礼品的兑换数量超出范围，整数部分最多12位，请重新输入！";
            QTest::addRow("points per unit not a number, %s", how)
                << each << "5.." << click << "第1行礼品的需要积分不是有效的数字，请改正！";
            QTest::addRow("total beyond the bound, %s", how)
                << quantity << "999999999999" << click << "本次兑换积分超出范围，整数部分最多12位，请重新输入！";
        }
    }
    void cursorBackOnRefusedValue()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(bool, click);
        QFETCH(QString, text);
        TestProgram program;
        program.startAsAdministrator();
        seed();
        ExchangeWindow *w = openExchange();
        QTableWidget *grid = w->giftGrid;
        swipe(w, QStringLiteral("A001"));
        pick(w, QStringLiteral("茶杯"));
        // Two lines are picked so that the test can check the second stays untouched by the
        // refusal.
        pick(w, QStringLiteral("雨伞"));
        typeCell(grid, 1, column, typed);
        Msg::clearRecords();
        if (click)
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(1, 1)).center());
        else
            key(Qt::Key_Return);
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].text, text);
        QApplication::processEvents();  // the move has ended
        QCOMPARE(grid->currentColumn(), column);
        QCOMPARE(grid->currentRow(), 0);
        // Only the refused cell is selected, and it still holds what was typed.
        QCOMPARE(grid->selectedItems(), QList<QTableWidgetItem *>{grid->item(0, column)});
        QCOMPARE(cell(grid, 1, column), typed);
        QVERIFY(grid->viewport()->isAncestorOf(QApplication::focusWidget()));  // its editor
        // No total while the value is refused (none of an earlier keystroke).
        QCOMPARE(w->exchangePointsEdit->text(), QString());
        // Typing 2 replaces the selected value instead of being appended to it.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
        QCOMPARE(cell(grid, 1, column), QStringLiteral("2"));
        key(Qt::Key_Return);
        QCOMPARE(Msg::records().size(), 1);  // nothing more to tell
        // With quantity 2 the total is 2 × 50 + 100 = 200; with points per unit 2 and quantity 1
        // it is 1 × 2 + 100 = 102.
        QCOMPARE(w->exchangePointsEdit->text(),
                 column == ExchangeWindow::QuantityColumn ? QStringLiteral("200") : QStringLiteral("102"));
        // The other line as it was.
        QCOMPARE(cell(grid, 2, ExchangeWindow::QuantityColumn), QStringLiteral("1"));
        QCOMPARE(cell(grid, 2, ExchangeWindow::LinePointsColumn), QStringLiteral("100"));
    }

    void cashBackAndFreeGifts()
    {
        TestProgram program;
        FakeGateway gateway;
        gateway.writeSettings();
        Settings::write(QStringLiteral("兑换打印"), QStringLiteral("否"));
        // A cash ratio of 0.1 turns each point into a tenth of a unit of cash back.
        Settings::write(QStringLiteral("现金比例"), QStringLiteral("0.1"));
        program.startAsAdministrator();
        seed();
        shopDb->exec(QStringLiteral("update 短信设置 set 兑换发=1"));
        ExchangeWindow *w = openExchange();
        // Cash mode enables the cash-back box and locks the gift list.
        w->setMode(Exchange::Mode::Cash);
        QVERIFY(w->cashBackEdit->isEnabled());
        QVERIFY(!w->giftGroup->isEnabled());
        QTest::keyClicks(w->exchangePointsEdit, QStringLiteral("5"));  // the "0" is replaced
        QCOMPARE(w->exchangePointsEdit->text(), QStringLiteral("5"));
        swipe(w, QStringLiteral("B002"));
        // The swipe sets the exchange points to B002's 80 points, so cash back is 80 × 0.1 = 8 and
        // nothing is left.
        QCOMPARE(w->exchangePointsEdit->text(), QStringLiteral("80"));
        QCOMPARE(w->cashBackEdit->text(), QStringLiteral("8"));
        QCOMPARE(w->pointsAfterSaveEdit->text(), QStringLiteral("0"));
        QVERIFY(w->exchangePointsEdit->hasFocus());
        // In cash mode, Enter steps from the points box to cash back and from there to 保存.
        QTest::keyClick(w->exchangePointsEdit, Qt::Key_Return);
        QVERIFY(w->cashBackEdit->hasFocus());
        QTest::keyClick(w->cashBackEdit, Qt::Key_Return);
        QVERIFY(w->saveButton->hasFocus());
        QTest::keyClick(w->saveButton, Qt::Key_Return);  // Enter on "保存" saves
        QCOMPARE(Msg::records().last().text, QStringLiteral("兑换积分成功！"));
        // The ledger row stores the cash back together with the points taken, and no gifts.
        const QSqlRecord l = shopDb->firstRow(QStringLiteral("select * from 流水记录 where 会员卡号='B002'"));
        QCOMPARE(l.value(QStringLiteral("返现金")).toDouble(), 8.0);
        QCOMPARE(l.value(QStringLiteral("增减积分")).toDouble(), -80.0);
        QCOMPARE(l.value(QStringLiteral("兑换礼品")).toString(), QString());
        QCOMPARE(gateway.calls().size(), 0);  // no mobile number
        QVERIFY(program.printer().printed.isEmpty());

        // Free gifts: the total shows 0 once the list is left; the points stay.
        w->setMode(Exchange::Mode::Free);
        // Free mode disables cash back again but uses the gift list.
        QVERIFY(!w->cashBackEdit->isEnabled());
        swipe(w, QStringLiteral("A001"));
        pick(w, QStringLiteral("茶杯"));
        typeCell(w->giftGrid, 1, ExchangeWindow::QuantityColumn, QStringLiteral("2"));
        QCOMPARE(w->exchangePointsEdit->text(), QStringLiteral("100"));  // while typing, no override
        // Leaving the list for the date box sets the total to 0, so the save takes no points.
        w->dateEdit->setFocus();
        QCOMPARE(w->exchangePointsEdit->text(), QStringLiteral("0"));
        w->dateEdit->setDate(QDate(2026, 12, 1));
        Msg::clearRecords();
        w->saveButton->click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].text, QStringLiteral("兑换积分成功！"));
        // The free exchange is stored under 赠送礼品 with 0 points and the chosen date; A001 keeps 300
        // points while the cup stock still drops by 2 to 8.
        const QSqlRecord f = shopDb->firstRow(QStringLiteral("select * from 流水记录 where 增减原因='赠送礼品'"));
        QCOMPARE(f.value(QStringLiteral("增减积分")).toDouble(), 0.0);
        QCOMPARE(f.value(QStringLiteral("日期")).toString(), QStringLiteral("2026-12-01"));
        QCOMPARE(shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号='A001'")).toDouble(), 300.0);
        QCOMPARE(shopDb->scalar(QStringLiteral("select 数量 from 礼品 where 礼品名称='茶杯'")).toDouble(), 8.0);
        // A001 has a mobile number, so this exchange does send a message.
        QTRY_COMPARE(gateway.calls().size(), 1);
        // The mode and the date stay for the next exchange.
        QCOMPARE(w->mode(), Exchange::Mode::Free);
        QCOMPARE(w->dateEdit->date(), QDate(2026, 12, 1));
    }

    void refusalsKeepTheWindow()
    {
        TestProgram program;
        Settings::write(QStringLiteral("兑换打印"), QStringLiteral("否"));
        program.startAsAdministrator();
        seed();
        // Every gift is given 100 in stock, so the quantity of 7 below is not limited by stock.
        shopDb->exec(QStringLiteral("update 礼品 set 数量=100"));
        ExchangeWindow *w = openExchange();
        swipe(w, QStringLiteral("A001"));
        // Saving right after a swipe, with no gift picked, is refused because the total is 0.
        w->saveButton->click();
        QCOMPARE(Msg::records().last().text, QStringLiteral("兑换积分等于0，不能保存！"));

        pick(w, QStringLiteral("茶杯"));
        typeCell(w->giftGrid, 1, ExchangeWindow::QuantityColumn, QStringLiteral("7"));
        w->saveButton->setFocus();
        // 7 × 50 = 350 is more than A001's 300 points, so the next save is refused and the focus
        // goes to the points box.
        QCOMPARE(w->exchangePointsEdit->text(), QStringLiteral("350"));
        w->saveButton->click();
        QCOMPARE(Msg::records().last().text, QStringLiteral("兑换积分大于现有积分，不能保存！"));
        QVERIFY(w->exchangePointsEdit->hasFocus());

        typeCell(w->giftGrid, 1, ExchangeWindow::QuantityColumn, QStringLiteral("2"));
        // The trigger makes every insert into 礼品使用记录 fail, so the save meets a database error from
        // that table.
        shopDb->exec(QStringLiteral("create trigger fail before insert on 礼品使用记录 begin select raise(abort, 'forced'); end"));
        Msg::clearRecords();
        w->saveButton->setFocus();
        w->saveButton->click();
        // A single box with the caption 错误 carries the database's message.
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("错误"));
        QVERIFY(Msg::records()[0].text.contains(QStringLiteral("forced")));
        // Nothing of the failed save remains: no ledger row was added and the cup stock is still
        // 100, while the window keeps the card, the quantity of 2 and the total of 100.
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 流水记录")).toInt(), 3);
        QCOMPARE(shopDb->scalar(QStringLiteral("select 数量 from 礼品 where 礼品名称='茶杯'")).toDouble(), 100.0);
        QCOMPARE(box(w, "cardNumberEdit")->text(), QStringLiteral("A001"));
        QCOMPARE(cell(w->giftGrid, 1, 3), QStringLiteral("2"));
        QCOMPARE(w->exchangePointsEdit->text(), QStringLiteral("100"));
    }

    // Deleting a line recomputes the total at once, and the save takes the
    // points of the lines it stores, never an older total.
    void deletedLineTakesNoPoints()
    {
        TestProgram program;
        Settings::write(QStringLiteral("兑换打印"), QStringLiteral("否"));
        program.startAsAdministrator();
        seed();
        ExchangeWindow *w = openExchange();
        swipe(w, QStringLiteral("A001"));
        pick(w, QStringLiteral("茶杯"));
        pick(w, QStringLiteral("雨伞"));
        QCOMPARE(w->exchangePointsEdit->text(), QStringLiteral("150"));
        QVERIFY(w->exchangePointsEdit->isReadOnly());  // gifts take their lines' points
        // Row 1 is the second line, 雨伞; deleting it drops the total from 150 to 50 straight away.
        w->giftGrid->setCurrentCell(1, 1);
        w->deleteGiftButton->click();
        QCOMPARE(w->exchangePointsEdit->text(), QStringLiteral("50"));
        w->saveButton->click();
        QCOMPARE(Msg::records().last().text, QStringLiteral("兑换积分成功！"));
        // The stored row has only 茶杯/1 and −50, so A001 goes from 300 to 250, while B002 and the
        // 雨伞 stock stay as seeded.
        const QSqlRecord l = shopDb->firstRow(QStringLiteral("select 兑换礼品, 增减积分 from 流水记录 where 增减原因='兑换积分'"));
        QCOMPARE(l.value(0).toString(), QStringLiteral("茶杯/1"));
        QCOMPARE(l.value(1).toDouble(), -50.0);
        QCOMPARE(shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号='A001'")).toDouble(), 250.0);
        QCOMPARE(shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号='B002'")).toDouble(), 80.0);
        QCOMPARE(shopDb->scalar(QStringLiteral("select 数量 from 礼品 where 礼品名称='雨伞'")).toDouble(), 1.0);
    }

    void pickerAndLines()
    {
        TestProgram program;
        program.startAsAdministrator();
        seed();
        bool stockListOpened = false;
        // The opener registered for giftStockItem only records that it was called, which lets the
        // test see the stock window being requested.
        Registry::setOpener(QStringLiteral("giftStockItem"), [&] { stockListOpened = true; });
        ExchangeWindow *w = openExchange();
        swipe(w, QStringLiteral("A001"));

        // Closing the picker with nothing chosen raises a box and adds no line.
        pick(w, QString());
        QCOMPARE(Msg::records().last().text, QStringLiteral("您没有选择礼品，请重新选择！"));
        pick(w, QStringLiteral("台灯"));
        QCOMPARE(Msg::records().last().text,
                 QStringLiteral("该礼品的库存已经小于或等于0，因此无法兑换该礼品！请对该礼品进行礼品入库操作后再次兑换！"));
        QVERIFY(stockListOpened);
        QVERIFY(cell(w->giftGrid, 1, 1).isEmpty());

        // The search binds its text: a quote or "%" is just text.
        giftPicker->searchEdit->setText(QStringLiteral("'%"));
        // giftPicker stays reachable after closing, so its search is driven directly; a quote and
        // % match no gift name, and showAllButton brings back all three gifts.
        QCOMPARE(giftPicker->giftsGrid->rowCount(), 0);
        giftPicker->showAllButton->click();
        QCOMPARE(giftPicker->giftsGrid->rowCount(), 3);

        pick(w, QStringLiteral("茶杯"));
        pick(w, QStringLiteral("雨伞"));
        pick(w, QStringLiteral("茶杯"));  // the same gift again is a line of its own
        // The three lines come to 50 + 100 + 50 = 200.
        QCOMPARE(w->exchangePointsEdit->text(), QStringLiteral("200"));
        w->giftGrid->setCurrentCell(1, 1);
        Msg::queueAnswer(Msg::Cancel);
        w->deleteGiftButton->click();
        QCOMPARE(cell(w->giftGrid, 2, 1), QStringLiteral("雨伞"));
        QCOMPARE(Msg::records().last().caption, QStringLiteral("删除"));
        QCOMPARE(Msg::records().last().icon, Msg::Icon::Question);
        w->deleteGiftAction->trigger();
        QCOMPARE(w->giftGrid->rowCount(), 49);
        QCOMPARE(cell(w->giftGrid, 2, 1), QStringLiteral("茶杯"));
        QCOMPARE(cell(w->giftGrid, 2, 0), QStringLiteral("2"));
        QCOMPARE(cell(w->giftGrid, 49, 0), QStringLiteral("49"));
        w->giftGrid->setFocus();
        w->saveButton->setFocus();  // the total follows when the list is left
        // With 雨伞 gone, the total is 50 + 50 = 100.
        QCOMPARE(w->exchangePointsEdit->text(), QStringLiteral("100"));

        // Every line used: a pick adds nothing and says nothing.
        for (int row = 0; row < w->giftGrid->rowCount(); ++row)
            w->giftGrid->item(row, 1)->setText(QStringLiteral("x"));
        Msg::clearRecords();
        pick(w, QStringLiteral("雨伞"));
        QVERIFY(Msg::records().isEmpty());

        // A mode switch empties the list.
        w->setMode(Exchange::Mode::Gifts);
        QVERIFY(cell(w->giftGrid, 1, 1).isEmpty());
        QCOMPARE(w->exchangePointsEdit->text(), QStringLiteral("0"));
    }

    void receiptSwitches()
    {
        TestProgram program;
        // Setting 预览 to 是 makes the preview link show alongside the receipts link.
        Settings::write(QStringLiteral("预览"), QStringLiteral("是"));
        program.startAsAdministrator();
        ExchangeWindow *w = openExchange();
        QVERIFY(w->receiptsOffLink->isVisibleTo(w));
        QVERIFY(w->previewOffLink->isVisibleTo(w));
        // Activating the preview link writes 否 to 预览 and hides the link.
        emit w->previewOffLink->linkActivated(QStringLiteral("#"));
        QCOMPARE(Settings::read(QStringLiteral("预览"), QString()), QStringLiteral("否"));
        QVERIFY(!w->previewOffLink->isVisibleTo(w));
        // The receipts link turns off 兑换打印 alone: 消费打印 still reads 是 against a default of 是, and
        // the link hides.
        emit w->receiptsOffLink->linkActivated(QStringLiteral("#"));
        QCOMPARE(Settings::read(QStringLiteral("兑换打印"), QString()), QStringLiteral("否"));
        QCOMPARE(Settings::read(QStringLiteral("消费打印"), QStringLiteral("是")), QStringLiteral("是"));
        QVERIFY(!w->receiptsOffLink->isVisibleTo(w));
    }

    void cashRatio_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("settingsFile");  // "folder": myini.ini is a folder; "full": the disk is full
        // Refused input leaves the ratio unstored, and "1" is what the read returns when nothing
        // is stored.
        QTest::newRow("empty") << "" << "兑换现金比例不能为空！" << "1" << "";
        QTest::newRow("not a number") << "0.1.2" << "兑换现金比例不是有效的数字，请重新输入！" << "1" << "";
        QTest::newRow("saved") << "0.05" << "设置成功！" << "0.05" << "";
        // The cause is said, and no "请重试": saving again changes nothing.
        QTest::newRow("unreadable settings file") << "0.05" << "设置失败！\n" + Settings::Unreadable << "1" << "folder";
        // In the full-disk row, the ratio of 0.2 written before start-up must survive the failed
        // save.
        QTest::newRow("full disk") << "0.05" << "设置失败！\n" + Settings::WriteFailed << "0.2" << "full";
    }
    void cashRatio()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QFETCH(QString, settingsFile);
        TestProgram program;
        // A folder created at the settings path leaves no settings file that can be read.
        if (settingsFile == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(Settings::path()));
        // For the full-disk row, an earlier value is written while writing still succeeds.
        if (settingsFile == QLatin1String("full"))
            QVERIFY(Settings::write(QStringLiteral("现金比例"), QStringLiteral("0.2")));
        // The ratio read before start-up is the value the window must show.
        const QString before = Settings::read(QStringLiteral("现金比例"), QStringLiteral("1"));
        program.startAsAdministrator();
        ExchangeWindow *w = openExchange();
        CashRateWindow *ratio = nullptr;
        // The ratio window is a top-level widget that already exists once the exchange window is
        // open; the last match found is used.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<CashRateWindow *>(top))
                ratio = found;
        QVERIFY(ratio);
        // The FullDisk lives in the optional until the test returns, so the save made inside the
        // dialog runs while it exists.
        std::optional<FullDisk> disk;
        if (settingsFile == QLatin1String("full"))
            disk.emplace(0);
        // The lambda runs inside the dialog that the button opens: it checks the shown ratio,
        // types the new one and saves, and rejects a dialog that is still open after a refusal so
        // that the click can return.
        QTimer::singleShot(0, [ratio, typed, before] {
            QCOMPARE(ratio->rateEdit->text(), before);
            ratio->rateEdit->clear();
            QTest::keyClicks(ratio->rateEdit, typed);
            ratio->saveButton->click();
            if (ratio->isVisible())
                ratio->reject();
        });
        w->cashRateButton->click();
        // The last box carries the expected text, and the stored value is read back afterwards.
        QCOMPARE(Msg::records().last().text, text);
        QCOMPARE(Settings::read(QStringLiteral("现金比例"), QStringLiteral("1")), stored);
    }
};

// QTEST_MAIN supplies main: it creates the application object the widgets need and runs each
// private slot, with every _data slot feeding rows to its test.
QTEST_MAIN(ExchangeTest)
#include "tst_exchange.moc"
