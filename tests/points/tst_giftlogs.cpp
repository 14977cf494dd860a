// The gift stock alert with its two settings, and the two gift logs with
// their date and gift conditions, pick lists and exports.
#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "app/registry.h"
#include "platform/gridexport.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "points/giftstock.h"
#include "points/stockalertwindow.h"
#include "points/giftusehistorywindow.h"
#include "points/stockinhistorywindow.h"
#include "tests/members/windowhelpers.h"
#include "tests/support/fixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using TestWindows::runWindow;

namespace {

// Every gift gets the unit 个 and 10 points; the alert looks only at quantity.
void addGift(const QString &name, double quantity)
{
    shopDb->exec(QStringLiteral("insert into 礼品 (礼品名称, 单位, 数量, 需要积分) values (?, '个', ?, 10)"), {name, quantity});
}

// Reads the shown text of column c for every row, in the grid's order.
QStringList column(const ResultGrid *grid, int c)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->model()->text(r, c);
    return out;
}

// The same rows in either log: gift, unit, quantity, date.
void addLogRows(const QString &table)
{
    // Five rows, three of them 毛巾 in two units, inserted out of date order; their quantities sum
    // to 12.
    const QList<QStringList> rows = {
        {"毛巾", "条", "2", "2026-12-10"}, {"毛巾", "盒", "1", "2026-12-01"}, {"雨伞", "把", "3", "2026-11-30"},
        {"毛巾", "条", "5", "2026-12-12"}, {"O'Neil杯", "个", "1", "2026-12-11"},
    };
    // The table name is pasted into the SQL, so only the two literal log tables are passed.
    for (const QStringList &r : rows)
        shopDb->exec(QStringLiteral("insert into %1 (礼品名称, 单位, 数量, 日期) values (?, ?, ?, ?)").arg(table),
                  {r[0], r[1], r[2].toDouble(), r[3]});
}

}  // namespace

class GiftLogsTest : public QObject
{
    Q_OBJECT
private slots:
    // Clears the save-dialog hook after every test, so an export in a later test cannot write into
    // a temporary directory that has already been removed.
    void cleanup() { GridExport::setSaveDialog({}); }

    void alertListsStockAtOrBelowThreshold()
    {
        TestProgram program;
        program.startAsAdministrator();
        // Quantities around the threshold of 10: 10 itself, 9.9, 3, 0 and −2 are expected to be
        // listed, and 10.5 and 11 are not.
        for (const auto &[name, quantity] : QList<QPair<QString, double>>{
                 {"十", 10}, {"三", 3}, {"零", 0}, {"负", -2}, {"十一", 11}, {"十点五", 10.5}, {"九点九", 9.9}})
            addGift(name, quantity);
        auto *w = runWindow<StockAlertWindow>("stockAlertWindow");
        QVERIFY(w);
        w->show();
        // First run: the defaults.
        QCOMPARE(w->thresholdEdit->text(), QStringLiteral("10"));
        QVERIFY(w->showAtStartBox->isChecked());
        QStringList listed = column(w->giftsGrid, 0);
        listed.sort();
        QStringList expected = {"十", "三", "零", "负", "九点九"};
        expected.sort();
        QCOMPARE(listed, expected);
        QCOMPARE(w->giftsGrid->model()->footerText(1), QStringLiteral("合计数量"));
        // The footer sums the listed quantities: 10 + 9.9 + 3 + 0 − 2 = 20.9.
        QCOMPARE(w->giftsGrid->model()->footerValue(2).toDouble(), 20.9);
        QCOMPARE(w->giftsGrid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("库存数量"));
        QVERIFY(Msg::records().isEmpty());

        // A new threshold and the switch are kept on closing and used at the
        // next opening; editing does not refresh the open list.
        w->thresholdEdit->setText(QStringLiteral("0"));
        w->showAtStartBox->setChecked(false);
        // Still 5 rows after the edit: the list is refreshed only when the window opens.
        QCOMPARE(w->giftsGrid->rowCount(), 5);
        w->exitButton->click();
        // Closing saves the threshold under 警戒 and the switch under 提醒1, with "0" for off.
        QCOMPARE(Settings::read(QStringLiteral("警戒"), {}), QStringLiteral("0"));
        QCOMPARE(Settings::read(QStringLiteral("提醒1"), {}), QStringLiteral("0"));
        w->show();
        // Reopening reads both values back and lists only the gifts at or below 0.
        QCOMPARE(w->thresholdEdit->text(), QStringLiteral("0"));
        QVERIFY(!w->showAtStartBox->isChecked());
        listed = column(w->giftsGrid, 0);
        listed.sort();
        QCOMPARE(listed, (QStringList{"负", "零"}));
        w->close();
        // The switch is read by the main window at its next start.
        mainWindow->applySettings();
        QVERIFY(!mainWindow->startupStockReminder);
    }

    void alertWithAThresholdThatIsNoNumber()
    {
        TestProgram program;
        // A settings file whose threshold is present but empty.
        program.writeSettingsFile(QByteArray("[程序参数]\n警戒=\n"));
        program.startAsAdministrator();
        addGift(QStringLiteral("三"), 3);
        auto *w = runWindow<StockAlertWindow>("stockAlertWindow");
        w->show();
        // The threshold is not a number, so no gifts are listed and one error box is shown.
        QCOMPARE(w->giftsGrid->rowCount(), 0);
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("错误"));
        QCOMPARE(Msg::records()[0].icon, Msg::Icon::Error);
        // Closed unchanged: the file stays as it was.
        w->close();
        // The key is still there and empty, since the default "x" is not returned, and 提醒1 was
        // never written.
        QCOMPARE(Settings::read(QStringLiteral("警戒"), QStringLiteral("x")), QString());
        QCOMPARE(Settings::read(QStringLiteral("提醒1"), QStringLiteral("<none>")), QStringLiteral("<none>"));
    }

    // The alert opens at every start: on a full disk, a close that changed
    // nothing writes nothing and shows no box; a change that cannot be
    // written is said.
    void alertOnAFullDiskWritesOnlyAChange()
    {
        TestProgram program;
        const QByteArray before = "[程序参数]\n警戒=5\n";
        program.writeSettingsFile(before);
        program.startAsAdministrator();
        auto *w = runWindow<StockAlertWindow>("stockAlertWindow");
        // While disk is held, writing the settings fails.
        const FullDisk disk(0);
        w->show();
        // Closing with nothing changed attempts no write, so no error box appears.
        w->exitButton->click();
        QVERIFY(Msg::records().isEmpty());
        w->show();
        w->thresholdEdit->setText(QStringLiteral("6"));
        w->exitButton->click();
        // A changed threshold that cannot be written is reported once with Settings::WriteFailed,
        // and the file keeps its bytes.
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("错误"));
        QCOMPARE(Msg::records()[0].text, Settings::WriteFailed);
        QFile f(program.path(QStringLiteral("myini.ini")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void logsFilterByDateAndGift_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("nameColumn");
        QTest::addColumn<int>("quantityColumn");
        // The two log tables hold the gift name and quantity in different grid columns, so each
        // row gives its own indexes.
        QTest::newRow("usage log") << "giftUseHistoryWindow" << "礼品使用记录" << 4 << 6;
        QTest::newRow("stock-in log") << "stockInHistoryWindow" << "礼品入库记录" << 0 << 2;
    }
    void logsFilterByDateAndGift()
    {
        QFETCH(QString, window);
        QFETCH(QString, table);
        QFETCH(int, nameColumn);
        QFETCH(int, quantityColumn);
        TestProgram program;
        program.startAsAdministrator();
        addLogRows(table);
        // Both logs open as GiftLogWindow, so one test drives both through the same panel.
        auto *w = runWindow<GiftLogWindow>(window.toLatin1().constData());
        QVERIFY(w);
        QCOMPARE(w->objectName(), window);
        w->show();
        QCOMPARE(w->fromDate->date(), QDate(2026, 12, 12));
        QVERIFY(w->allDatesBox->isChecked() && w->allGiftsBox->isChecked());
        const auto quantities = [&] { return column(w->logGrid, quantityColumn); };
        // Everything, by date.
        QCOMPARE(quantities(), (QStringList{"3", "1", "2", "1", "5"}));
        QCOMPARE(w->logGrid->model()->footerValue(quantityColumn).toDouble(), 12.0);

        // Only days: both ends included.
        w->allDatesBox->setChecked(false);
        w->fromDate->setDate(QDate(2026, 12, 1));
        w->toDate->setDate(QDate(2026, 12, 11));
        w->queryButton->click();
        // Both end days are included, so the rows of those two days count: 1, 2 and 1.
        QCOMPARE(quantities(), (QStringList{"1", "2", "1"}));

        // Days and gift: name and unit both count; blanks are trimmed.
        w->allGiftsBox->setChecked(false);
        // The padded name is trimmed when querying, and the unit 条 excludes the 盒 row.
        w->giftNameBox->setEditText(QStringLiteral(" 毛巾 "));
        w->unitBox->setEditText(QStringLiteral("条"));
        w->queryButton->click();
        QCOMPARE(w->giftNameBox->currentText(), QStringLiteral("毛巾"));
        QCOMPARE(quantities(), QStringList{"2"});

        // Only the gift.
        w->allDatesBox->setChecked(true);
        w->queryButton->click();
        // With every date allowed, both 毛巾 rows in 条 are listed: 2 and 5.
        QCOMPARE(quantities(), (QStringList{"2", "5"}));
        // An empty unit matches only rows with an empty unit; a quote is text.
        w->unitBox->setEditText(QString());
        w->queryButton->click();
        // An empty unit matches only rows whose unit is empty, and none are.
        QCOMPARE(w->logGrid->rowCount(), 0);
        w->giftNameBox->setEditText(QStringLiteral("O'Neil杯"));
        w->unitBox->setEditText(QStringLiteral("个"));
        w->queryButton->click();
        QCOMPARE(column(w->logGrid, nameColumn), QStringList{"O'Neil杯"});
        QVERIFY(Msg::records().isEmpty());

        // Reopening resets the panel and lists everything again.
        w->close();
        w->show();
        QVERIFY(w->allDatesBox->isChecked() && w->allGiftsBox->isChecked());
        QCOMPARE(w->giftNameBox->currentText(), QString());
        QCOMPARE(w->logGrid->rowCount(), 5);
        // Read-only grid.
        QCOMPARE(w->logGrid->view()->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    void usageLogOffersGiftsNoLongerInStock()
    {
        TestProgram program;
        program.startAsAdministrator();
        addLogRows(QStringLiteral("礼品使用记录"));
        // The stock is emptied, so any names the pick lists offer come from the log's rows.
        shopDb->exec(QStringLiteral("delete from 礼品"));
        auto *w = runWindow<GiftUseHistoryWindow>("giftUseHistoryWindow");
        w->show();
        w->giftNameBox->refill();
        QStringList names;
        for (int i = 0; i < w->giftNameBox->count(); ++i)
            names << w->giftNameBox->itemText(i);
        // The log's five rows hold three distinct names and four distinct units.
        QCOMPARE(names.size(), 3);
        QVERIFY(names.contains(QStringLiteral("雨伞")));
        w->unitBox->refill();
        QCOMPARE(w->unitBox->count(), 4);
        QCOMPARE(w->logGrid->rowCount(), 5);
    }

    void exportsOfferTheirNames_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::newRow("alert") << "stockAlertWindow" << "礼品库存警戒提醒";
        QTest::newRow("usage log") << "giftUseHistoryWindow" << "礼品使用历史记录";
        QTest::newRow("stock-in log") << "stockInHistoryWindow" << "礼品入库历史记录";
    }
    void exportsOfferTheirNames()
    {
        QFETCH(QString, window);
        QFETCH(QString, name);
        TestProgram program;
        program.startAsAdministrator();
        addGift(QStringLiteral("三"), 3);
        addLogRows(QStringLiteral("礼品使用记录"));
        addLogRows(QStringLiteral("礼品入库记录"));
        // Opened as a plain QWidget, and the export button is found by its object name, because
        // the three windows are checked only for that.
        auto *w = runWindow<QWidget>(window.toLatin1().constData());
        w->show();
        QTemporaryDir dir;
        QString offered;
        GridExport::setSaveDialog([&](QWidget *, const QString &, const QString &n) {
            offered = n;
            // The hook records the offered name and returns a path inside the temporary directory;
            // with this choice the file is written with a .csv suffix.
            return GridExport::SaveChoice{dir.filePath(n), 2};
        });
        QPushButton *button = w->findChild<QPushButton *>(QStringLiteral("excelButton"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("EXCEL"));
        button->click();
        QCOMPARE(offered, name);
        QVERIFY(QFile::exists(dir.filePath(name + QStringLiteral(".csv"))));
    }

    // Each of the five menu items must open a modal window with its caption; the hook closes each
    // window so that the next click can run.
    void menuItemsOpenTheWindows()
    {
        TestProgram program;
        program.startAsAdministrator();
        int opened = 0;
        const QList<QPair<QString, QString>> items = {
            {"stockInHistoryItem", "礼品入库历史记录"},
            {"giftUseHistoryItem", "礼品使用历史记录"},
            {"stockAlertItem", "礼品库存警戒提醒"},
            {"giftStockItem", "礼品库存查询"},
            {"stockInItem", "礼品入库"},
        };
        for (const auto &[item, caption] : items) {
            TestWindows::onNextModal([caption, &opened](QWidget *m) {
                ++opened;
                QCOMPARE(m->windowTitle(), caption);
                m->close();
            });
            mainWindow->click(item);
        }
        QCOMPARE(opened, 5);
    }
};

QTEST_MAIN(GiftLogsTest)
#include "tst_giftlogs.moc"
