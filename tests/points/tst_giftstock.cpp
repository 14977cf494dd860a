// The gift stock list and the stock-in window: saving stock-ins against the
// stock, the checks, the quick search, the pre-filled stock-in and the
// administrator-only deletes with their three questions.
#include "data/shopdatabase.h"
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/registry.h"
#include "platform/gridexport.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "points/giftstock.h"
#include "points/giftstockwindow.h"
#include "points/stockinwindow.h"
#include "tests/members/windowhelpers.h"
#include "tests/platform/tst_grid_support.h"
#include "tests/support/fixture.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using TestWindows::runWindow;

namespace {

// One stock row per call, with no check for an existing name and unit.
void addGift(const QString &name, const QString &unit, double quantity, double points)
{
    shopDb->exec(QStringLiteral("insert into 礼品 (礼品名称, 单位, 数量, 需要积分) values (?, ?, ?, ?)"),
              {name, unit, quantity, points});
}

// Every gift as "name|unit|quantity|points", by name and unit.
QStringList gifts()
{
    // Reads the four columns by position, name, unit, quantity and points, ordered by name then
    // unit, so expected lists do not depend on the order of inserts.
    QStringList out;
    for (const QSqlRecord &r : shopDb->rows(QStringLiteral("select * from 礼品 order by 礼品名称, 单位")))
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString());
    return out;
}

int count(const char *table)
{
    // The table name is pasted into the SQL, so only literal table names are passed.
    return shopDb->scalar(QStringLiteral("select count(*) from %1").arg(QString::fromUtf8(table))).toInt();
}

// Joins the first three shown columns, name, unit and quantity, with "|" to compare against the
// stored stock.
QStringList shownNames(const ResultGrid *grid)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->model()->text(r, 0) + QLatin1Char('|') + grid->model()->text(r, 1) + QLatin1Char('|')
                   + grid->model()->text(r, 2);
    return out;
}

// The two windows after a log-in; the hidden item opens the stock-in window
// without blocking the test.
struct Windows
{
    GiftStockWindow *list = nullptr;
    StockInWindow *stockIn = nullptr;
    // Counts calls to the stock-in opener, so tests can see whether a button reached it; it stays
    // 0 when the operator's rights disable the item.
    int stockInOpened = 0;

    // An empty code logs in as administrator. The openers are replaced so that they show the
    // already-created windows instead of running them modally; the lambdas capture this, so the
    // Windows object has to stay alive while they can be called.
    void start(TestProgram &program, const QString &operatorCode = QString())
    {
        if (operatorCode.isEmpty())
            program.startAsAdministrator();
        else
            program.startAs(operatorCode);
        list = runWindow<GiftStockWindow>("giftStockWindow");
        stockIn = runWindow<StockInWindow>("stockInWindow");
        QVERIFY(list && stockIn);
        Registry::setOpener(QStringLiteral("stockInItem"), [this] {
            ++stockInOpened;
            stockIn->show();
        });
        Registry::setOpener(QStringLiteral("giftStockItem"), [this] { list->show(); });
    }

    // Writes straight into the fields without typing, so nothing is filtered; the remark defaults
    // to empty.
    void fill(const QString &name, const QString &unit, const QString &quantity, const QString &points,
              const QString &remark = QString())
    {
        stockIn->giftNameBox->setEditText(name);
        stockIn->unitBox->setEditText(unit);
        stockIn->quantityEdit->setText(quantity);
        stockIn->pointsEdit->setText(points);
        stockIn->remarkBox->setEditText(remark);
    }
};

}  // namespace

class GiftStockTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        GridExport::setSaveDialog({});
        // Destroys the windows created by runWindow, so each test gets fresh ones with empty
        // fields.
        Registry::destroyRunWindows();
    }

    void stockInAddsOrCreates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QStringList>("stock");
        const QString rest = QStringLiteral("雨伞|把|2|30");
        // The existing row's quantity grows 4 + 10 = 14, and its points are replaced, 60 by 50.
        QTest::newRow("existing gift: added, points replaced")
            << "毛巾" << "条" << "10" << "50" << "供应商A" << QStringList{"毛巾|条|14|50", rest};
        // Name and unit together pick the stock row, so the new unit creates a second 毛巾 row.
        QTest::newRow("same name, new unit: second gift")
            << "毛巾" << "盒" << "3" << "80" << "" << QStringList{"毛巾|条|4|60", "毛巾|盒|3|80", rest};
        // 2 − 3 = −1: a negative stock-in may take the stock below zero.
        QTest::newRow("minus three: below zero")
            << "雨伞" << "把" << "-3" << "30" << "" << QStringList{"毛巾|条|4|60", "雨伞|把|-1|30"};
        // Blanks are trimmed, so the input matches 毛巾|条, which becomes 4 + 0.5 = 4.5 with points
        // 60.5.
        QTest::newRow("blanks trimmed")
            << "  毛巾 " << " 条" << " 0.5 " << "60.5" << "" << QStringList{"毛巾|条|4.5|60.5", rest};
        QTest::newRow("quote in the name is text")
            << "O'Neil杯" << "个" << "1" << "5" << "a'b" << QStringList{"O'Neil杯|个|1|5", "毛巾|条|4|60", rest};
    }
    void stockInAddsOrCreates()
    {
        QFETCH(QString, name);
        QFETCH(QString, unit);
        QFETCH(QString, quantity);
        QFETCH(QString, points);
        QFETCH(QString, remark);
        QFETCH(QStringList, stock);
        TestProgram program;
        Windows w;
        w.start(program);
        addGift(QStringLiteral("毛巾"), QStringLiteral("条"), 4, 60);
        addGift(QStringLiteral("雨伞"), QStringLiteral("把"), 2, 30);
        mainWindow->click(QStringLiteral("giftStockItem"));
        // The list's button goes through the registered opener, which the count on the next lines
        // confirms.
        w.list->stockInButton->click();
        w.stockIn->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.stockIn));
        QCOMPARE(w.stockInOpened, 1);
        w.stockIn->dateEdit->setDate(QDate(2026, 12, 1));
        w.fill(name, unit, quantity, points, remark);
        w.stockIn->saveButton->click();

        QCOMPARE(gifts(), stock);
        const QSqlRecord log = shopDb->firstRow(QStringLiteral("select * from 礼品入库记录"));
        QCOMPARE(count("礼品入库记录"), 1);
        QCOMPARE(log.value(QStringLiteral("礼品名称")).toString(), name.trimmed());
        QCOMPARE(log.value(QStringLiteral("单位")).toString(), unit.trimmed());
        QCOMPARE(log.value(QStringLiteral("数量")).toDouble(), quantity.toDouble());
        QCOMPARE(log.value(QStringLiteral("需要积分")).toDouble(), points.toDouble());
        // The remark is stored exactly as typed, an empty string where none was given.
        QCOMPARE(log.value(QStringLiteral("备注")), QVariant(remark));
        QCOMPARE(log.value(QStringLiteral("日期")).toString(), QStringLiteral("2026-12-01"));
        QCOMPARE(log.value(QStringLiteral("经手人")).toString(), currentOperator());

        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].text, QStringLiteral("礼品入库成功！"));
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("提示"));
        // The success box closes by itself.
        QVERIFY(Msg::records()[0].autoClose);
        // Ready for the next stock-in, same date; the list behind shows the new stock.
        for (const QString &t : {w.stockIn->giftNameBox->currentText(), w.stockIn->unitBox->currentText(),
                                 w.stockIn->remarkBox->currentText(), w.stockIn->quantityEdit->text(), w.stockIn->pointsEdit->text()})
            QVERIFY(t.isEmpty());
        QCOMPARE(w.stockIn->dateEdit->date(), QDate(2026, 12, 1));
        // An Enter meant for the success box after it has gone stays in the
        // emptied name box.
        QCOMPARE(QApplication::focusWidget(), w.stockIn->giftNameBox);
        // Focus stays in the emptied name box, and a Return there neither saves nor moves on.
        QTest::keyClick(w.stockIn->giftNameBox, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.stockIn->giftNameBox);
        // The open list is refreshed after the save: its rows match the expected stock in name,
        // unit and quantity.
        QCOMPARE(w.list->giftsGrid->rowCount(), stock.size());
        QStringList shown;
        for (const QString &s : stock)
            shown << s.section(QLatin1Char('|'), 0, 2);
        QStringList listed = shownNames(w.list->giftsGrid);
        listed.sort();
        shown.sort();
        QCOMPARE(listed, shown);
    }

    void refusedInputWritesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("text");
        // Names the widget that should hold focus after the refusal.
        QTest::addColumn<QString>("focus");
        // A name of only blanks counts as empty once trimmed.
        QTest::newRow("no name") << "  " << "条" << "1" << "5" << "请将礼品名称填写完整！" << "giftNameBox";
        QTest::newRow("no unit") << "毛巾" << "" << "1" << "5" << "请将包装单位填写完整！" << "unitBox";
        QTest::newRow("no quantity") << "毛巾" << "条" << " " << "5" << "请将入库数量填写完整！" << "quantityEdit";
        QTest::newRow("no points") << "毛巾" << "条" << "1" << "" << "请将兑换本礼品需要积分多少填写完整！" << "pointsEdit";
        QTest::newRow("lone minus") << "毛巾" << "条" << "-" << "5"
                                    << "入库数量“-”不是正确的数字！请重新输入！" << "quantityEdit";
        QTest::newRow("two points") << "毛巾" << "条" << "1" << "1.2.3"
                                    << "兑换本礼品需要积分“1.2.3”不是正确的数字！请重新输入！" << "pointsEdit";
        // The program's number bound: 12 digits before the point.
        QTest::newRow("20-digit quantity") << "毛巾" << "条" << "12345678901234567890" << "5"
                                           << "入库数量超出范围，整数部分最多12位，请重新输入！" << "quantityEdit";
        // The 12-digit bound holds for negative quantities too.
        QTest::newRow("13-digit negative quantity") << "毛巾" << "条" << "-1000000000000" << "5"
                                                    << "入库数量超出范围，整数部分最多12位，请重新输入！" << "quantityEdit";
        QTest::newRow("13-digit points") << "毛巾" << "条" << "1" << "1000000000000"
                                         << "兑换本礼品需要积分超出范围，整数部分最多12位，请重新输入！" << "pointsEdit";
    }
    void refusedInputWritesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, unit);
        QFETCH(QString, quantity);
        QFETCH(QString, points);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        TestProgram program;
        Windows w;
        w.start(program);
        QVERIFY(TestWindows::showActive(w.stockIn));
        w.fill(name, unit, quantity, points);
        w.stockIn->saveButton->click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("提示"));
        QCOMPARE(Msg::records()[0].text, text);
        QCOMPARE(Msg::records()[0].icon, Msg::Icon::Error);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        // A refusal writes neither a stock row nor a log row.
        QCOMPARE(count("礼品") + count("礼品入库记录"), 0);
    }

    void failedSaveRollsBackAndKeepsFields()
    {
        TestProgram program;
        Windows w;
        w.start(program);
        addGift(QStringLiteral("毛巾"), QStringLiteral("条"), 4, 60);
        // The trigger aborts any update of the stock, which is how the save adds to an existing
        // gift, so the log insert must be undone with it.
        shopDb->exec(QStringLiteral("create trigger fail before update on 礼品 begin select raise(abort, '磁盘已满'); end"));
        w.fill(QStringLiteral("毛巾"), QStringLiteral("条"), QStringLiteral("10"), QStringLiteral("50"));
        w.stockIn->saveButton->click();
        QCOMPARE(count("礼品入库记录"), 0);
        QCOMPARE(gifts(), QStringList{QStringLiteral("毛巾|条|4|60")});
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("错误"));
        // The error box carries the database's message.
        QVERIFY(Msg::records()[0].text.contains(QStringLiteral("磁盘已满")));
        // The fields keep what was typed, so the save can be tried again.
        QCOMPARE(w.stockIn->quantityEdit->text(), QStringLiteral("10"));
        QCOMPARE(w.stockIn->giftNameBox->currentText(), QStringLiteral("毛巾"));
    }

    void enterWalksTheFieldsToSave()
    {
        TestProgram program;
        Windows w;
        w.start(program);
        QVERIFY(TestWindows::showActive(w.stockIn));
        // The window opens with focus on the date, and each Enter moves to the next field.
        QCOMPARE(QApplication::focusWidget(), w.stockIn->dateEdit);
        TestWindows::pressEnter();
        TestWindows::typeEnter(QStringLiteral("毛巾"));
        TestWindows::typeEnter(QStringLiteral("条"));
        // Letters are filtered out of the quantity, so "1x0" becomes "10".
        TestWindows::typeEnter(QStringLiteral("1x0"));  // the letter is filtered out
        TestWindows::typeEnter(QStringLiteral("-5"));
        TestWindows::typeEnter(QStringLiteral("备注"));
        // After the remark, Enter moves to the save button without saving.
        QCOMPARE(QApplication::focusWidget(), w.stockIn->saveButton);
        QCOMPARE(count("礼品入库记录"), 0);  // Enter only moves to the button
        QCOMPARE(w.stockIn->quantityEdit->text(), QStringLiteral("10"));
        TestWindows::pressEnter();
        // Negative points per gift are accepted and stored as −5.
        QCOMPARE(gifts(), QStringList{QStringLiteral("毛巾|条|10|-5")});
    }

    void pickListsOfferStoredValues()
    {
        TestProgram program;
        Windows w;
        w.start(program);
        addGift(QStringLiteral("雨伞"), QStringLiteral("把"), 1, 1);
        addGift(QStringLiteral("毛巾"), QStringLiteral("条"), 1, 1);
        addGift(QStringLiteral("毛巾"), QStringLiteral("盒"), 1, 1);
        w.stockIn->giftNameBox->setEditText(QStringLiteral("新礼品"));
        // Refilling keeps the typed text and lists each stored name once.
        w.stockIn->giftNameBox->refill();
        QCOMPARE(w.stockIn->giftNameBox->count(), 2);
        // Names are ordered by pinyin, so 毛巾 comes before 雨伞.
        QCOMPARE(w.stockIn->giftNameBox->itemText(0), QStringLiteral("毛巾"));  // pinyin order
        QCOMPARE(w.stockIn->giftNameBox->currentText(), QStringLiteral("新礼品"));
        w.stockIn->unitBox->refill();
        // Three distinct units come from the three stock rows.
        QCOMPARE(w.stockIn->unitBox->count(), 3);
    }

    void quickSearchByNameOrUnit()
    {
        TestProgram program;
        Windows w;
        w.start(program);
        addGift(QStringLiteral("毛巾"), QStringLiteral("条"), 4, 60);
        addGift(QStringLiteral("大毛巾"), QStringLiteral("条"), 1, 90);
        addGift(QStringLiteral("雨伞"), QStringLiteral("把"), 2, 30);
        addGift(QStringLiteral("折扣50%券"), QStringLiteral("张"), 2, 30);
        mainWindow->click(QStringLiteral("giftStockItem"));
        QCOMPARE(w.list->giftsGrid->rowCount(), 4);
        const auto rows = [&](const QString &text) {
            w.list->searchEdit->setText(text);
            return w.list->giftsGrid->rowCount();
        };
        // The search matches part of a name or a unit; both names contain 毛巾.
        QCOMPARE(rows(QStringLiteral("毛巾")), 2);
        QCOMPARE(rows(QStringLiteral("把")), 1);
        // "%" is matched literally, so only the coupon row is found, and a quote finds nothing
        // without an error.
        QCOMPARE(rows(QStringLiteral("%")), 1);
        QCOMPARE(rows(QStringLiteral("'")), 0);
        QCOMPARE(rows(QString()), 4);
        w.list->searchEdit->setText(QStringLiteral("毛"));
        // Show-all lists every gift but leaves the search text as typed.
        w.list->showAllButton->click();  // every gift, the box untouched
        QCOMPARE(w.list->giftsGrid->rowCount(), 4);
        QCOMPARE(w.list->searchEdit->text(), QStringLiteral("毛"));
        // Each showing empties the box and lists every gift again.
        w.list->searchEdit->setText(QStringLiteral("毛"));
        w.list->hide();
        w.list->show();
        QCOMPARE(w.list->searchEdit->text(), QString());
        QCOMPARE(w.list->giftsGrid->rowCount(), 4);
    }

    void stockInOfTheChosenGift()
    {
        TestProgram program;
        Windows w;
        w.start(program);
        addGift(QStringLiteral("毛巾"), QStringLiteral("条"), 4, 60.5);
        addGift(QStringLiteral("雨伞"), QStringLiteral("把"), 2, 30);
        mainWindow->click(QStringLiteral("giftStockItem"));
        // The form is filled with stray values first, to show that the chosen gift's stock-in
        // overwrites all of them.
        w.stockIn->dateEdit->setDate(QDate(2026, 1, 1));
        w.fill(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("z"));
        // Row 1 is 雨伞, which comes after 毛巾 in pinyin order.
        w.list->giftsGrid->setCurrentRow(1);
        w.list->stockInAction->trigger();
        QCOMPARE(w.stockInOpened, 1);
        QCOMPARE(w.stockIn->giftNameBox->currentText(), QStringLiteral("雨伞"));
        QCOMPARE(w.stockIn->unitBox->currentText(), QStringLiteral("把"));
        QCOMPARE(w.stockIn->pointsEdit->text(), QStringLiteral("30"));
        QCOMPARE(w.stockIn->quantityEdit->text(), QString());
        QCOMPARE(w.stockIn->remarkBox->currentText(), QString());
        // The date is reset, not kept from the earlier edit.
        QCOMPARE(w.stockIn->dateEdit->date(), QDate(2026, 12, 12));
        w.stockIn->quantityEdit->setText(QStringLiteral("5"));
        w.stockIn->saveButton->click();
        // 2 + 5 = 7 umbrellas, with their points left at 30.
        QCOMPARE(gifts(), (QStringList{QStringLiteral("毛巾|条|4|60.5"), QStringLiteral("雨伞|把|7|30")}));
        // The empty stock-in.
        w.fill(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("z"));
        // The plain button opens an empty stock-in, clearing the values just typed.
        w.list->stockInButton->click();
        QCOMPARE(w.stockInOpened, 2);
        QCOMPARE(w.stockIn->giftNameBox->currentText() + w.stockIn->pointsEdit->text() + w.stockIn->remarkBox->currentText(),
                 QString());
    }

    void withoutTheStockInItemNothingOpens()
    {
        TestProgram program;
        program.openDatabase();
        // An operator whose rights leave the stock-in menu item disabled.
        TestProgram::addOperator(QStringLiteral("k"), QStringLiteral("k"), QString(), {24});
        Windows w;
        w.start(program, QStringLiteral("k"));
        QVERIFY(!mainWindow->action(QStringLiteral("stockInItem"))->isEnabled());
        addGift(QStringLiteral("毛巾"), QStringLiteral("条"), 4, 60);
        mainWindow->click(QStringLiteral("giftStockItem"));
        w.list->stockInButton->click();
        // Neither the button nor the action reaches the opener without that item.
        w.list->stockInAction->trigger();
        QCOMPARE(w.stockInOpened, 0);
    }

    void deletesAreForTheAdministrator_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << false << "只有系统管理员有删除的权限！请用系统管理员身份登陆后进行操作！";
        QTest::newRow("all") << true << "只有系统管理员有删除全部礼品的权限！请用系统管理员身份登陆后进行操作！";
    }
    void deletesAreForTheAdministrator()
    {
        QFETCH(bool, all);
        QFETCH(QString, text);
        TestProgram program;
        program.openDatabase();
        // An operator who is not the administrator; either delete refuses with one error box and
        // keeps the gift.
        TestProgram::addOperator(QStringLiteral("k"), QStringLiteral("k"), QString(), {23, 24});
        Windows w;
        w.start(program, QStringLiteral("k"));
        addGift(QStringLiteral("毛巾"), QStringLiteral("条"), 4, 60);
        mainWindow->click(QStringLiteral("giftStockItem"));
        (all ? w.list->deleteAllButton : w.list->deleteButton)->click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("提示"));
        QCOMPARE(Msg::records()[0].text, text);
        QCOMPARE(Msg::records()[0].icon, Msg::Icon::Error);
        QCOMPARE(count("礼品"), 1);
    }

    void deletesAskThreeTimes_data()
    {
        QTest::addColumn<bool>("all");
        // 1 to 3 give the question answered with Cancel.
        QTest::addColumn<int>("cancelAt");  // 0: every answer OK
        for (int at = 0; at <= 3; ++at) {
            QTest::addRow("one gift, cancel at %d", at) << false << at;
            QTest::addRow("all gifts, cancel at %d", at) << true << at;
        }
    }
    void deletesAskThreeTimes()
    {
        QFETCH(bool, all);
        QFETCH(int, cancelAt);
        TestProgram program;
        Windows w;
        w.start(program);
        addGift(QStringLiteral("毛巾"), QStringLiteral("条"), 4, 60);
        addGift(QStringLiteral("雨伞"), QStringLiteral("把"), 2, 30);
        addGift(QStringLiteral("杯子"), QStringLiteral("个"), 2, 30);
        // One row in each log, to show that deleting gifts leaves the logs alone.
        shopDb->exec(QStringLiteral("insert into 礼品入库记录 (礼品名称, 单位, 数量) values ('毛巾', '条', 4)"));
        shopDb->exec(QStringLiteral("insert into 礼品使用记录 (礼品名称, 单位, 数量) values ('毛巾', '条', 1)"));
        mainWindow->click(QStringLiteral("giftStockItem"));
        // 杯子 sorts first in pinyin, so row 1 is 毛巾.
        w.list->giftsGrid->setCurrentRow(1);  // 毛巾 (杯子 comes first in pinyin order)
        for (int i = 1; i <= 3; ++i)
            Msg::queueAnswer(i == cancelAt ? Msg::Cancel : Msg::Ok);
        if (all)
            w.list->deleteAllButton->click();
        else
            w.list->deleteAction->trigger();

        const QString q = all ? QStringLiteral("确实要删除全部礼品？该操作不可恢复！")
                              : QStringLiteral("确实要删除该礼品库存？该操作不可恢复！");
        const QList<QPair<QString, QString>> questions = {
            {QStringLiteral("提示"), q},
            {QStringLiteral("再次核对"), QStringLiteral("为了防止错误操作，第二次进行核对：") + q},
            {QStringLiteral("第三次核对"), QStringLiteral("为了防止错误操作，第三次进行核对：") + q},
        };
        // Cancelling at question n means n questions were shown and nothing more; three OKs add
        // the success box, making 4.
        const int asked = cancelAt == 0 ? 3 : cancelAt;
        QCOMPARE(Msg::records().size(), cancelAt == 0 ? 4 : asked);
        for (int i = 0; i < asked; ++i) {
            QCOMPARE(Msg::records()[i].caption, questions[i].first);
            QCOMPARE(Msg::records()[i].text, questions[i].second);
            QCOMPARE(Msg::records()[i].icon, Msg::Icon::Question);
            QCOMPARE(Msg::records()[i].buttons, Msg::Ok | Msg::Cancel);
        }
        if (cancelAt != 0) {
            // Any Cancel leaves all three gifts.
            QCOMPARE(count("礼品"), 3);
            return;
        }
        const Msg::Record done = Msg::records().last();
        QCOMPARE(done.text, all ? QStringLiteral("全部礼品删除成功！") : QStringLiteral("礼品库存删除成功！"));
        QCOMPARE(done.icon, Msg::Icon::Information);
        // Unlike the stock-in success box, this one stays until it is closed.
        QVERIFY(!done.autoClose);
        // Deleting one gift leaves 杯子 and 雨伞; deleting all empties the stock.
        QCOMPARE(gifts(), all ? QStringList() : (QStringList{QStringLiteral("杯子|个|2|30"), QStringLiteral("雨伞|把|2|30")}));
        QCOMPARE(w.list->giftsGrid->rowCount(), all ? 0 : 2);
        // The logs keep their rows.
        QCOMPARE(count("礼品入库记录") + count("礼品使用记录"), 2);
    }

    void deletingFromAnEmptyListSaysSo()
    {
        TestProgram program;
        Windows w;
        w.start(program);
        mainWindow->click(QStringLiteral("giftStockItem"));
        // With no rows there is no gift to delete, so the button refuses before asking any
        // question.
        w.list->deleteButton->click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("提示"));
        QCOMPARE(Msg::records()[0].text, QStringLiteral("请先选择要删除的礼品！"));
        QCOMPARE(Msg::records()[0].icon, Msg::Icon::Error);
    }

    void exportOffersItsName()
    {
        TestProgram program;
        Windows w;
        w.start(program);
        addGift(QStringLiteral("毛巾"), QStringLiteral("条"), 4, 60);
        addGift(QStringLiteral("雨伞"), QStringLiteral("把"), -1, 30);
        mainWindow->click(QStringLiteral("giftStockItem"));
        QTemporaryDir dir;
        QString offered;
        GridExport::setSaveDialog([&](QWidget *, const QString &, const QString &name) {
            offered = name;
            // With this choice the file is written as .xls, which readXls then reads back.
            return GridExport::SaveChoice{dir.filePath(name), 5};
        });
        w.list->excelAction->trigger();
        QCOMPARE(offered, QStringLiteral("礼品库存信息"));
        const XlsContents x = readXls(dir.filePath(QStringLiteral("礼品库存信息.xls")));
        QVERIFY2(x.ok, qPrintable(x.error));
        // A header row, two gifts and a footer row.
        QCOMPARE(x.rows.size(), 4);
        QCOMPARE(x.rows.at(0), (QVariantList{QStringLiteral("礼品名称"), QStringLiteral("单位"), QStringLiteral("数量"),
                                             QStringLiteral("兑换需要积分")}));
        QCOMPARE(x.rows.at(3).value(1), QVariant(QStringLiteral("合计数量")));
        // The footer sums the quantities including the negative one: 4 − 1 = 3.
        QCOMPARE(x.rows.at(3).value(2).toDouble(), 3.0);
    }
};

QTEST_MAIN(GiftStockTest)
#include "tst_giftstock.moc"
