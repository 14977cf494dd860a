// The points history window: its query panel, the hand-over of one card's
// rows from other windows, the footer, and the export and print buttons.
#include "data/database.h"
#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "app/registry.h"
#include "platform/gridexport.h"
#include "platform/historyfilter.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"
#include "points/bonus.h"
#include "points/ledgerhistorywindow.h"
#include "tests/points/tst_history_support.h"
#include "tests/support/fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QSqlQuery>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace HistoryData;

namespace {

// Five ledger rows out of date order; in date and card order they are
// 2, 4, 1, 3, 5.
void addLedger()
{
    member("1001", "张三", 100);
    member("1002", "O'Neil", 50);
    member("0900", "李四", 80);
    ledger("0000000001", "1001", "张三", 12.5, "会员消费-增加积分", "2026-12-01", 125);
    ledger("0000000002", "1002", "O'Neil", 5, "会员消费-增加积分", "2026-11-30", 50);
    ledger("0000000003", "1001", "张三", -5, "退/货减少积分", "2026-12-05");
    ledger("0000000004", "0900", "李四", -20, "兑换积分", "2026-12-01");
    ledger("0000000005", "1002", "O'Neil", 3, "赠送积分", "2026-12-12", 0, "0001");
}

// The bill numbers of the rows the shared ledger query holds, in its order.
QStringList serials()
{
    SharedQuery *q = shopDb->ledgerHistory();
    QStringList out;
    for (int r = 0; r < q->rowCount(); ++r)
        out << q->text(QStringLiteral("编号"), r).right(1);
    return out;
}


}  // namespace

class HistoryTest : public QObject
{
    Q_OBJECT
private slots:
    void menuListsWholeLedgerWithFooter()
    {
        TestProgram program;
        program.startAsAdministrator();
        addLedger();
        LedgerHistoryWindow *w = openFromMenu<LedgerHistoryWindow>("ledgerHistoryItem");
        QVERIFY(w);
        mainWindow->click(QStringLiteral("ledgerHistoryItem"));
        QCOMPARE(mainWindow->mdiArea()->subWindowList().size(), 1);
        QCOMPARE(mainWindow->mdiArea()->subWindowList().at(0)->windowTitle(), QStringLiteral("会员积分增减历史记录"));

        QCOMPARE(serials(), QStringList({"2", "4", "1", "3", "5"}));
        QCOMPARE(shown(w->historyGrid, 0), QStringList({"1002", "0900", "1001", "1001", "1002"}));
        QCOMPARE(w->panel->columnBox->count(), 2);
        QCOMPARE(w->panel->columnBox->currentText(), QStringLiteral("会员卡号"));
        QVERIFY(w->panel->allDatesBox->isChecked() && w->panel->allOtherBox->isChecked());
        QCOMPARE(w->panel->fromDate->date(), QDate(2026, 12, 12));

        GridModel *m = w->historyGrid->model();
        QCOMPARE(m->columnCount(), 13);
        QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), QStringLiteral("购买商品"));
        QCOMPARE(m->headerData(6, Qt::Horizontal).toString(), QStringLiteral("返还现金"));
        QCOMPARE(m->footerText(0), QStringLiteral("合计次数"));
        QCOMPARE(m->footerText(1), QStringLiteral("5"));
        QCOMPARE(m->footerText(3), QStringLiteral("合计"));
        QCOMPARE(m->footerText(4), QStringLiteral("175"));
        QCOMPARE(m->footerText(6), QStringLiteral("0"));
        QCOMPARE(m->footerText(7), QStringLiteral("-4.5"));
        QVERIFY(Msg::records().isEmpty());
    }

    void query_data()
    {
        QTest::addColumn<bool>("allDates");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("allOther");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("expected");
        const QDate d1(2026, 12, 1), d5(2026, 12, 5), n30(2026, 11, 30);
        QTest::newRow("everything") << true << d1 << d1 << true << "会员卡号" << "1001" << QStringList{"2", "4", "1", "3", "5"};
        QTest::newRow("one card") << true << d1 << d1 << false << "会员卡号" << "1001" << QStringList{"1", "3"};
        QTest::newRow("card typed with blanks") << true << d1 << d1 << false << " 会员卡号 " << " 1001 " << QStringList{"1", "3"};
        QTest::newRow("name with a quote") << true << d1 << d1 << false << "会员姓名" << "O'Neil" << QStringList{"2", "5"};
        QTest::newRow("typed column off the list") << true << d1 << d1 << false << "经手人" << "0001" << QStringList{"5"};
        QTest::newRow("one day includes the day") << false << d1 << d1 << true << "" << "" << QStringList{"4", "1"};
        QTest::newRow("start after end") << false << d5 << d1 << true << "" << "" << QStringList{};
        QTest::newRow("both ends included") << false << n30 << d5 << true << "" << "" << QStringList{"2", "4", "1", "3"};
        QTest::newRow("range and card") << false << n30 << d5 << false << "会员卡号" << "1001" << QStringList{"1", "3"};
        QTest::newRow("unknown card") << true << d1 << d1 << false << "会员卡号" << "9" << QStringList{};
    }
    void query()
    {
        QFETCH(bool, allDates);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, allOther);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QStringList, expected);
        TestProgram program;
        program.startAsAdministrator();
        addLedger();
        LedgerHistoryWindow *w = openFromMenu<LedgerHistoryWindow>("ledgerHistoryItem");
        QVERIFY(w);
        w->panel->allDatesBox->setChecked(allDates);
        w->panel->fromDate->setDate(from);
        w->panel->toDate->setDate(to);
        w->panel->allOtherBox->setChecked(allOther);
        w->panel->columnBox->setEditText(column);
        w->panel->valueEdit->setText(value);
        QTest::mouseClick(w->queryButton, Qt::LeftButton);
        QCOMPARE(serials(), expected);
        QCOMPARE(w->historyGrid->rowCount(), expected.size());
        QCOMPARE(w->panel->columnBox->currentText(), column.trimmed());
        QCOMPARE(w->panel->valueEdit->text(), value.trimmed());
        QVERIFY(Msg::records().isEmpty());
    }

    // A column the ledger lacks, or none, is refused with a box and an empty
    // list; nothing of the typed text reaches the statement.
    void badColumn_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown") << "不存在" << "查询条件的字段名“不存在”不存在，请从列表中选择！";
        QTest::newRow("empty") << "" << "请选择查询条件的字段名！";
        QTest::newRow("injection") << "1=1 or 会员卡号" << "查询条件的字段名“1=1 or 会员卡号”不存在，请从列表中选择！";
    }
    void badColumn()
    {
        QFETCH(QString, column);
        QFETCH(QString, message);
        TestProgram program;
        program.startAsAdministrator();
        addLedger();
        LedgerHistoryWindow *w = openFromMenu<LedgerHistoryWindow>("ledgerHistoryItem");
        QCOMPARE(w->historyGrid->rowCount(), 5);
        w->panel->allOtherBox->setChecked(false);
        w->panel->columnBox->setEditText(column);
        w->panel->valueEdit->setText(QStringLiteral("1001"));
        w->queryButton->click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().at(0).caption, QStringLiteral("错误"));
        QCOMPARE(Msg::records().at(0).text, message);
        QCOMPARE(Msg::records().at(0).icon, Msg::Icon::Error);
        QCOMPARE(w->historyGrid->rowCount(), 0);
    }

    // The panel's WHERE part for windows with other conditions (the gift logs
    // compare name and unit): every condition in brackets, values bound.
    void whereOfSeveralConditions()
    {
        const QStringList columns{"礼品名称", "单位", "日期"};
        HistoryConditions c;
        c.allDates = false;
        c.from = QDate(2026, 1, 2);
        c.to = QDate(2026, 12, 31);
        c.allOther = false;
        c.equals = {{"礼品名称", "毛巾'"}, {"单位", ""}};
        QString error;
        std::optional<HistoryFilter::Where> w = HistoryFilter::where(c, "日期", columns, &error);
        QVERIFY(w);
        QCOMPARE(w->sql, QStringLiteral(" where (礼品名称 = ?)and(单位 = ?)and(日期 between ? and ?)"));
        QCOMPARE(w->binds, (QVariantList{"毛巾'", "", "2026-01-02", "2026-12-31"}));
        c.allOther = true;
        QCOMPARE(HistoryFilter::where(c, "日期", columns, &error)->sql, QStringLiteral(" where (日期 between ? and ?)"));
        c.allDates = true;
        QCOMPARE(HistoryFilter::where(c, "日期", columns, &error)->sql, QString());
        QVERIFY(HistoryFilter::dateWhere(c, "日期").binds.isEmpty());
    }

    // The hand-over of one card's rows: while the window is closed it opens
    // on them; while it is open it shows them at once; afterwards an opening
    // from the menu lists the whole ledger again.
    void handOver()
    {
        TestProgram program;
        program.startAsAdministrator();
        addLedger();
        showMain();
        SharedQuery *q = shopDb->ledgerHistory();
        auto handOverCard = [q](const QString &card) {
            q->open(QStringLiteral("select * from 流水记录 where 会员卡号 = ? order by 日期"), {card});
            QVERIFY(mainWindow->handOverPreFiltered(QStringLiteral("ledgerHistoryItem")));
        };

        handOverCard(QStringLiteral("1001"));
        LedgerHistoryWindow *w = openWindow<LedgerHistoryWindow>();
        QVERIFY(w);
        QCOMPARE(shown(w->historyGrid, 0), QStringList({"1001", "1001"}));
        QVERIFY(mainWindow->HistoryAutoQuery);
        QCOMPARE(w->panel->allDatesBox->isChecked(), true);

        // Open: the caller's rows appear in the open grid, the footer follows.
        w->historyGrid->setCurrentRow(1);
        handOverCard(QStringLiteral("1002"));
        QCOMPARE(mainWindow->mdiArea()->subWindowList().size(), 1);
        QCOMPARE(openWindow<LedgerHistoryWindow>(), w);
        QCOMPARE(shown(w->historyGrid, 0), QStringList({"1002", "1002"}));
        QCOMPARE(w->historyGrid->model()->footerText(7), QStringLiteral("8"));
        QCOMPARE(w->historyGrid->currentSourceRow(), 0);
        QVERIFY(mainWindow->HistoryAutoQuery);

        mainWindow->mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!openWindow<LedgerHistoryWindow>());
        w = openFromMenu<LedgerHistoryWindow>("ledgerHistoryItem");
        QCOMPARE(serials(), QStringList({"2", "4", "1", "3", "5"}));
        QVERIFY(Msg::records().isEmpty());
    }

    // The grid's selection is the ledger's current row (the undo acts on it).
    void selectionIsCurrentRow()
    {
        TestProgram program;
        program.startAsAdministrator();
        addLedger();
        LedgerHistoryWindow *w = openFromMenu<LedgerHistoryWindow>("ledgerHistoryItem");
        SharedQuery *q = shopDb->ledgerHistory();
        w->historyGrid->setCurrentRow(3);
        QCOMPARE(q->text(QStringLiteral("编号")), QStringLiteral("0000000003"));
        // Sorted by card number the shown row 0 is bill 4 (card 0900).
        w->historyGrid->titleClicked(0);
        w->historyGrid->setCurrentRow(0);
        QCOMPARE(q->text(QStringLiteral("编号")), QStringLiteral("0000000004"));
    }

    void exportAndPrint()
    {
        TestProgram program;
        program.startAsAdministrator();
        addLedger();
        LedgerHistoryWindow *w = openFromMenu<LedgerHistoryWindow>("ledgerHistoryItem");
        SaveDialogAnswer save(1);
        w->excelButton->click();
        QCOMPARE(save.offered, QStringLiteral("会员积分增减历史记录"));
        QCOMPARE(save.filter, GridExport::standardFilter());
        QFile file(save.dir.filePath(QStringLiteral("会员积分增减历史记录.txt")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.size() > 0);
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().at(0).text, QStringLiteral("导出数据成功！"));

        w->printButton->click();
        QCOMPARE(program.printer().previewed.size(), 1);
        QCOMPARE(program.printer().printed.size(), 0);
    }

    // The whole ledger of a busy shop lists at the first opening without
    // counting its rows on the window thread, and loading them resets the
    // grid once, not once per fetched batch; one card's rows are found
    // through an index and read whole at once. (Their times are rows of the
    // benchmark.)
    void largeLedger()
    {
        TestProgram program;
        program.startAsAdministrator();
        addLedger();
        const int rows = 100000;
        QVERIFY(shopDb->transaction([&] {
            QSqlQuery q(shopDb->connection());
            q.prepare(QStringLiteral("insert into 流水记录 (编号, 会员卡号, 会员姓名, 增减积分, 日期) values (?, ?, '会员', 1, ?)"));
            for (int i = 0; i < rows; ++i) {
                q.addBindValue(QStringLiteral("1%1").arg(i, 9, 10, QLatin1Char('0')));
                q.addBindValue(QStringLiteral("8%1").arg(i % 5000, 5, 10, QLatin1Char('0')));
                q.addBindValue(Text::dbDate(QDate(2025, 1, 1).addDays(i % 700)));
                if (!q.exec())
                    throw DbError{QStringLiteral("insert")};
            }
        }));
        SharedQuery *ledger = shopDb->ledgerHistory();
        LedgerHistoryWindow *w = nullptr;
        std::unique_ptr<QSignalSpy> resets;
        {
            // With the counts held back, an opening that counted on the
            // window thread would know every row.
            PagedSqlModel::CountPause noCountAside(ShopDatabase::databasePath());
            w = openFromMenu<LedgerHistoryWindow>("ledgerHistoryItem");
            QVERIFY(w);
            QVERIFY(ledger->countPending());
            QCOMPARE(ledger->knownRowCount(), ledger->pageRows());
            resets = std::make_unique<QSignalSpy>(ledger, &QAbstractItemModel::modelReset);
        }
        QCOMPARE(w->historyGrid->rowCount(), rows + 5);
        // The count coming in and the rows read page by page down to the
        // last leave the grid as it is.
        for (int row = 0; row < rows + 5; row += PagedSqlModel::PageRows)
            QVERIFY(!w->historyGrid->model()->text(row, 0).isEmpty());
        QVERIFY(!w->historyGrid->model()->text(rows + 4, 0).isEmpty());
        QCOMPARE(resets->size(), 0);

        w->panel->allOtherBox->setChecked(false);
        w->panel->valueEdit->setText(QStringLiteral("800042"));
        w->queryButton->click();
        QVERIFY(!ledger->countPending());
        QCOMPARE(ledger->knownRowCount(), rows / 5000);
        QCOMPARE(w->historyGrid->rowCount(), rows / 5000);
        QStringList plan;
        for (const QSqlRecord &r : shopDb->rows(QStringLiteral("explain query plan ") + ledger->sql(), ledger->binds()))
            plan << r.value(QStringLiteral("detail")).toString();
        QVERIFY2(plan.join(u' ').contains(QLatin1String("SEARCH")) && plan.join(u' ').contains(QLatin1String("INDEX")),
                 qPrintable(plan.join(u' ')));

        // Reopened while the rows are still being counted, a list keeps the
        // first row past its first page current (one no window shows, so
        // that nothing waits for the count).
        SharedQuery list(QStringLiteral("unshown"), shopDb->connection());
        SharedQuery *q = &list;
        q->open(QStringLiteral("select * from 流水记录 order by 编号"));
        QVERIFY(q->countPending());
        q->setCurrentRow(PagedSqlModel::PageRows);
        QCOMPARE(q->currentRow(), PagedSqlModel::PageRows);
        const QString serial = q->text(QStringLiteral("编号"));
        QCOMPARE(serial, QStringLiteral("1%1").arg(PagedSqlModel::PageRows - 5, 9, 10, QLatin1Char('0')));
        q->reopen();  // counted aside again, as at the first opening
        QCOMPARE(q->currentRow(), PagedSqlModel::PageRows);
        QCOMPARE(q->text(QStringLiteral("编号")), serial);
    }

    // A save made while a list's rows are counted on the other connection
    // does not wait for the count (whose read lock would hold its commit
    // back), and the count still ends with the figures of every row.
    // A save made while a list counts its rows on a connection of its own:
    // the count stops for the save (its read lock would hold up the commit)
    // and starts again after it. The count below ends only once it reads the
    // save's ledger row, so only a count started again after the commit ends
    // at all; and with a short wait for locks, a save held up by the count's
    // read lock fails.
    void saveDuringCountPausesTheCount()
    {
        Database::setBusyTimeoutMs(200);
        TestProgram program;
        program.startAsAdministrator();
        Database::setBusyTimeoutMs(10000);
        member(QStringLiteral("90007"), QStringLiteral("会员"), 1);
        member(QStringLiteral("90008"), QStringLiteral("其他"), 1);
        const QString sql = TestProgram::countUntilLedgerRow(QStringLiteral("90007"));
        SharedQuery list(QStringLiteral("unshown"), shopDb->connection());
        QSignalSpy ready(&list, &PagedSqlModel::countReady);
        list.open(sql);
        QVERIFY(list.countPending());
        OtherProgram other(program.databasePath());
        QTRY_VERIFY(other.fileIsRead());  // the count is reading

        Bonus::Single bonus;
        bonus.card = QStringLiteral("90007");
        bonus.name = QStringLiteral("会员");
        bonus.operatorCode = QStringLiteral("8888");
        bonus.points = 10;
        bonus.date = QDate(2026, 12, 12);
        bonus.time = QTime(10, 0);
        QString error;
        QVERIFY2(!Bonus::toOne(bonus, &error).isEmpty(), qPrintable(error));
        QCOMPARE(points(QStringLiteral("90007")), 11.0);
        QCOMPARE(points(QStringLiteral("90008")), 1.0);
        QCOMPARE(count(QStringLiteral("流水记录")), 1);
        // Counted again after the save, on the other connection: every row,
        // and the save's points.
        QVERIFY(list.countPending());
        QTRY_COMPARE(ready.count(), 1);
        QCOMPARE(list.rowCount(), 1000);
        QCOMPARE(list.totals({QStringLiteral("积分")}).value(0).toDouble(), 11000.0);
    }

    void exitClosesWindow()
    {
        TestProgram program;
        program.startAsAdministrator();
        LedgerHistoryWindow *w = openFromMenu<LedgerHistoryWindow>("ledgerHistoryItem");
        QVERIFY(w);
        w->exitButton->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(mainWindow->mdiArea()->subWindowList().isEmpty());
    }
};

QTEST_MAIN(HistoryTest)
#include "tst_history.moc"
