// A grid over a table bigger than the rows it keeps: every row reachable,
// sorting in pinyin order in SQL, footer sums over all rows, find, and the
// rows freed when the grid goes.
#include "platform/lockwait.h"
#include "platform/msgbox.h"
#include "platform/pagedsqlmodel.h"
#include "platform/pinyinorder.h"
#include "platform/sqlfunctions.h"
#include "platform/resultgrid.h"
#include "tests/support/fixture.h"
#include "tests/support/statementtrace.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTableView>
#include <QThread>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

namespace {

const QStringList kNames = {QStringLiteral("张三"), QStringLiteral("阿明"), QStringLiteral("李四"), QStringLiteral("王五"),
                            QStringLiteral("Bob")};

// More rows than the model keeps in its pages.
constexpr int Rows = PagedSqlModel::PageRows * PagedSqlModel::MaxPages + 700;

// Small pages for sorts keeping a row at a page's edge (no smaller than the
// rows a grid measures its columns by); the last row is the first of its page.
// The 积分 of every row of t, as the fixture writes them (every seventh empty).
double allPoints()
{
    double sum = 0;
    for (int i = 0; i < Rows; ++i)
        if (i % 7 != 0)
            sum += i * 0.5;
    return sum;
}

constexpr int EdgePageRows = 64;
constexpr int EdgeRows = 5 * EdgePageRows + 1;

}  // namespace

class PagedGridTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QSqlDatabase m_db;
    LockWait m_wait{5000};

    // Every card of t with its name in a grid, counted (so that only a sort
    // runs beside the window thread), the card number as row key.
    static void showAllCards(PagedSqlModel &m, ResultGrid &grid)
    {
        m.setRowKey({QStringLiteral("卡号")});
        QVERIFY(m.openSql(QStringLiteral("select * from t order by 卡号"), {}));
        grid.setColumns({{QStringLiteral("卡号"), {}, GridColumn::Footer::None, {}, GridColumn::Kind::Text},
                         {QStringLiteral("姓名"), {}, GridColumn::Footer::None, {}, GridColumn::Kind::Auto}});
        grid.setSourceModel(&m);
        QCOMPARE(grid.rowCount(), Rows);
    }

    // 卡号, then 姓名 counted and 积分 summed in the footer.
    static void setFooterColumns(ResultGrid &grid)
    {
        using F = GridColumn::Footer;
        grid.setColumns({{QStringLiteral("卡号"), {}, F::Text, QStringLiteral("合计"), GridColumn::Kind::Text},
                         {QStringLiteral("姓名"), {}, F::Count, {}, GridColumn::Kind::Auto},
                         {QStringLiteral("积分"), {}, F::Sum, {}, GridColumn::Kind::Number}});
    }

private slots:
    void initTestCase()
    {
        Msg::setTestMode(true);
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("paged"));
        m_db.setDatabaseName(m_dir.filePath(QStringLiteral("t.db")));
        QVERIFY(m_db.open());
        QVERIFY(SqlFunctions::install(m_db));
        // As the program's connections: a wait that a page read shortens.
        m_wait.install(SqlFunctions::handleOf(m_db));
        QSqlQuery q(m_db);
        QVERIFY(q.exec(QStringLiteral("create table t (卡号 text, 姓名 text, 积分 real)")));
        m_db.transaction();
        q.prepare(QStringLiteral("insert into t values (?, ?, ?)"));
        for (int i = 0; i < Rows; ++i) {
            q.addBindValue(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
            q.addBindValue(kNames.at(i % kNames.size()));
            q.addBindValue(i % 7 == 0 ? QVariant() : QVariant(i * 0.5));
            QVERIFY(q.exec());
        }
        m_db.commit();
        QVERIFY(q.exec(QStringLiteral("create table ti as select * from t order by 卡号 desc")));
        QVERIFY(q.exec(QStringLiteral("create index ti_name on ti(姓名)")));
        QVERIFY(q.exec(QStringLiteral("create index ti_points on ti(积分)")));
        QVERIFY(q.exec(QStringLiteral("create index ti_card on ti(卡号)")));
        QVERIFY(q.exec(QStringLiteral("analyze")));
    }

    void splitsTrailingOrderBy_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("order");
        QTest::newRow("plain") << "select * from t" << "select * from t" << "";
        QTest::newRow("order") << "select * from t where a=? order by 日期,会员卡号 " << "select * from t where a=?"
                               << "日期,会员卡号";
        QTest::newRow("bracketed") << "select * from (select * from t order by a) where x='order by y'"
                                   << "select * from (select * from t order by a) where x='order by y'" << "";
        QTest::newRow("limit kept whole") << "select * from t order by a limit 3" << "select * from t order by a limit 3"
                                          << "";
    }
    void splitsTrailingOrderBy()
    {
        QFETCH(QString, sql);
        QFETCH(QString, base);
        QFETCH(QString, order);
        const auto [b, o] = PagedSqlModel::splitOrderBy(sql);
        QCOMPARE(b, base);
        QCOMPARE(o, order);
    }

    // Digits-only texts take a short cut past the collator: same order.
    void digitShortCutAgreesWithCollator()
    {
        QRandomGenerator rng(7);
        for (int i = 0; i < 2000; ++i) {
            auto digits = [&rng] {
                QString s;
                const int n = 1 + int(rng.bounded(6));
                for (int k = 0; k < n; ++k)
                    s += QChar(u'0' + rng.bounded(rng.bounded(3) == 0 ? 2 : 10));
                return s;
            };
            const QString a = digits(), b = digits();
            const QByteArray x = a.toUtf8(), y = b.toUtf8();
            const int fast = PinyinOrder::compareUtf8(x.constData(), int(x.size()), y.constData(), int(y.size()));
            QVERIFY2((fast > 0) - (fast < 0) == (PinyinOrder::compare(a, b) > 0) - (PinyinOrder::compare(a, b) < 0),
                     qPrintable(a + QLatin1Char(' ') + b));
        }
    }

    // The sort key's byte order is the collator's order, ties included.
    void sortKeyOrderIsPinyinOrder()
    {
        const QStringList texts = {QStringLiteral("张三"), QStringLiteral("阿明"), QStringLiteral("李四"),
                                   QStringLiteral("Bob"), QStringLiteral("bob"), QStringLiteral("BOB"),
                                   QStringLiteral("a10"), QStringLiteral("a9"), QStringLiteral("007"),
                                   QStringLiteral("7"), QStringLiteral("2024-1-5"), QStringLiteral("2024-01-05"),
                                   QStringLiteral("重庆"), QStringLiteral("长沙"), QStringLiteral("银卡"),
                                   QStringLiteral("金卡"), QString(), QStringLiteral(" "), QStringLiteral("会员 1"),
                                   QStringLiteral("会员1"), QStringLiteral("𠀀")};
        for (const QString &a : texts)
            for (const QString &b : texts) {
                const int byKey = PinyinOrder::sortKey(a).compare(PinyinOrder::sortKey(b));
                const int byCollator = PinyinOrder::compare(a, b);
                QVERIFY2((byKey > 0) - (byKey < 0) == (byCollator > 0) - (byCollator < 0), qPrintable(a + u'|' + b));
            }
    }

    void everyRowReachableWithBoundedPages()
    {
        PagedSqlModel m(m_db);
        QVERIFY(m.openSql(QStringLiteral("select * from t order by 卡号"), {}));
        QCOMPARE(m.rowCount(), Rows);
        // Walk every row: the last, the first again, and one in the middle.
        for (int r = 0; r < Rows; r += 97)
            QCOMPARE(m.value(r, 0).toString(), QStringLiteral("%1").arg(r, 6, 10, QLatin1Char('0')));
        QCOMPARE(m.value(Rows - 1, 0).toString(), QStringLiteral("%1").arg(Rows - 1, 6, 10, QLatin1Char('0')));
        QCOMPARE(m.value(0, 0).toString(), QStringLiteral("000000"));
        QCOMPARE(m.record(5000).value(QStringLiteral("姓名")).toString(), kNames.at(5000 % kNames.size()));
        QVERIFY(!m.value(Rows, 0).isValid());
        // Rows freed and fetched again.
        m.releaseRows();
        QCOMPARE(m.value(Rows - 2, 0).toString(), QStringLiteral("%1").arg(Rows - 2, 6, 10, QLatin1Char('0')));
        // A failing statement leaves the model empty with the error.
        QString error;
        QVERIFY(!m.openSql(QStringLiteral("select * from nowhere"), {}, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(m.rowCount(), 0);
    }

    void gridSortsFindsAndSumsInSql()
    {
        PagedSqlModel m(m_db);
        QVERIFY(m.openSql(QStringLiteral("select * from t where 积分 is null or 积分 >= ? order by 卡号"), {0}));
        ResultGrid grid;
        setFooterColumns(grid);
        grid.setSourceModel(&m);
        const double sum = allPoints();
        QCOMPARE(grid.model()->footerValue(1), QVariant(double(Rows)));
        QCOMPARE(grid.model()->footerValue(2).toDouble(), sum);

        // By name: pinyin order (阿 李 王 张), Latin after Chinese; the
        // current member stays current.
        grid.setCurrentRow(3);
        const QString current = grid.model()->text(3, 0);
        grid.titleClicked(1);
        QCOMPARE(grid.model()->text(0, 1), QStringLiteral("阿明"));
        QCOMPARE(grid.model()->text(Rows / 5, 1), QStringLiteral("李四"));
        QCOMPARE(grid.model()->text(Rows - 1, 1), QStringLiteral("Bob"));
        QCOMPARE(grid.model()->text(grid.currentRow(), 0), current);
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("姓名 ▲"));
        // Descending by points: nulls last.
        grid.titleClicked(2);
        grid.titleClicked(2);
        QCOMPARE(grid.model()->value(0, 2).toDouble(), (Rows - 1) * 0.5 - ((Rows - 1) % 7 == 0 ? 0.5 : 0));
        QVERIFY(grid.model()->value(Rows - 1, 2).isNull());
        QCOMPARE(grid.model()->footerValue(2).toDouble(), sum);

        // Find past the kept pages, wrapping round.
        const int far = grid.find(QStringLiteral("000003"), 0, 0, false, false);
        QVERIFY(far > 0);
        QCOMPARE(grid.model()->text(far, 0), QStringLiteral("000003"));
        QCOMPARE(grid.find(QStringLiteral("000003"), 0, far, false, false), far);
        QCOMPARE(grid.find(QStringLiteral("没有"), -1, 0, true, false), -1);

        // The export reads every row in the shown order.
        const GridTable t = grid.table();
        int n = 0;
        QVariant first;
        QVERIFY(t.forEachRow([&](const QVariantList &row) {
            if (n++ == 0)
                first = row.at(2);
            return true;
        }));
        QCOMPARE(n, Rows);
        QCOMPARE(first, grid.model()->value(0, 2));

        // Opened again on other rows: the count and sums (read along with the
        // count from now on) are those of the new rows, sorted or not.
        const double from = Rows * 0.25;
        QVERIFY(m.openSql(QStringLiteral("select * from t where 积分 is null or 积分 >= ? order by 卡号"), {from}));
        double sumFrom = 0;
        int rowsFrom = 0;
        for (int i = 0; i < Rows; ++i)
            if (i % 7 == 0 || i * 0.5 >= from) {
                ++rowsFrom;
                sumFrom += i % 7 == 0 ? 0 : i * 0.5;
            }
        QCOMPARE(grid.model()->footerValue(1), QVariant(double(rowsFrom)));
        QCOMPARE(grid.model()->footerValue(2).toDouble(), sumFrom);
        grid.titleClicked(1);
        QCOMPARE(grid.model()->footerValue(2).toDouble(), sumFrom);
        // A few rows (read whole), then none.
        QVERIFY(m.openSql(QStringLiteral("select * from t where 卡号 < ?"), {QStringLiteral("000010")}));
        QCOMPARE(grid.model()->footerValue(1), QVariant(10.0));
        QCOMPARE(grid.model()->footerValue(2).toDouble(), 0.5 * (1 + 2 + 3 + 4 + 5 + 6 + 8 + 9));
        QVERIFY(!m.openSql(QStringLiteral("select * from nowhere"), {}));
        QCOMPARE(grid.model()->footerValue(1), QVariant(0.0));
    }

    // Far down a sorted result a page is read by its sort keys, not by
    // skipping rows: every row comes exactly once, in the order one pass
    // through the whole result gives, rows equal in every key (five names,
    // many nulls) included, whichever page is read first.
    void deepPagesKeepTheWholeOrder_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QList<int>>("descending");
        QTest::newRow("name") << "select * from t" << QStringList{QStringLiteral("姓名")} << QList<int>{0};
        QTest::newRow("points down, nulls last") << "select * from t" << QStringList{QStringLiteral("积分")}
                                                 << QList<int>{1};
        QTest::newRow("name down, then points") << "select * from t where 卡号 >= ?"
                                                << QStringList{QStringLiteral("姓名"), QStringLiteral("积分")}
                                                << QList<int>{1, 0};
        // The same rows stored in the other order, with indexes: the rows
        // come in index order here, and the sorted columns have indexes too.
        QTest::newRow("by an index: name") << "select * from ti where 卡号 >= ?" << QStringList{QStringLiteral("姓名")}
                                           << QList<int>{0};
        QTest::newRow("by an index: points down, then name")
            << "select * from ti where 卡号 >= ?" << QStringList{QStringLiteral("积分"), QStringLiteral("姓名")}
            << QList<int>{1, 0};
        QTest::newRow("points down, then name") << "select * from t"
                                                << QStringList{QStringLiteral("积分"), QStringLiteral("姓名")}
                                                << QList<int>{1, 0};
    }
    void deepPagesKeepTheWholeOrder()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, columns);
        QFETCH(QList<int>, descending);
        QList<PagedSqlModel::SortKey> keys;
        for (int i = 0; i < columns.size(); ++i)
            keys.append({columns.at(i), descending.at(i) ? Qt::DescendingOrder : Qt::AscendingOrder});
        const QVariantList binds = !sql.contains(u'?')     ? QVariantList{}
                                   : sql.contains(u"from ti") ? QVariantList{QStringLiteral("004000")}
                                                              : QVariantList{QStringLiteral("000100")};
        if (sql.contains(u"from ti")) {
            QSqlQuery plan(m_db);
            plan.prepare(QStringLiteral("explain query plan ") + sql);
            plan.addBindValue(binds.value(0));
            QVERIFY(plan.exec() && plan.next());
            QVERIFY2(plan.value(3).toString().contains(QStringLiteral("ti_card")), qPrintable(plan.value(3).toString()));
        }
        PagedSqlModel whole(m_db);
        QVERIFY(whole.openSql(sql, binds));
        QVERIFY(whole.sortBy(keys));
        QStringList expected;
        QVERIFY(whole.scan(0, [&](int, const QVariantList &row) {
            expected.append(row.at(0).toString());
            return true;
        }));
        QCOMPARE(expected.size(), whole.rowCount());
        QCOMPARE(QSet<QString>(expected.cbegin(), expected.cend()).size(), expected.size());

        PagedSqlModel paged(m_db);
        QVERIFY(paged.openSql(sql, binds));
        QVERIFY(paged.sortBy(keys));
        const int rows = paged.rowCount();
        QCOMPARE(rows, expected.size());
        QStringList got(rows);
        // The last page first, then from the middle on, then the rest.
        QList<int> order;
        for (int r = rows - 1; r >= rows - 300; --r)
            order.append(r);
        for (int r = rows / 2; r < rows - 300; ++r)
            order.append(r);
        for (int r = 0; r < rows / 2; ++r)
            order.append(r);
        for (int r : order)
            got[r] = paged.value(r, 0).toString();
        for (int r = 0; r < rows; ++r)
            QVERIFY2(got.at(r) == expected.at(r), qPrintable(QStringLiteral("row %1: %2, expected %3")
                                                                  .arg(r)
                                                                  .arg(got.at(r), expected.at(r))));
        QVERIFY(!paged.value(rows, 0).isValid());
    }

    // A title sort keeps the current row current however many rows share
    // the sorted value (here more than eleven thousand share one 性别, a
    // row's place among them far past any page the grid has read), with a
    // declared row key or without one, up and down, with a second key. A row
    // deleted meanwhile leaves no row current, never another one.
    void titleSortKeepsCurrentRowAmongTies_data()
    {
        QTest::addColumn<QStringList>("rowKey");
        QTest::newRow("row key") << QStringList{QStringLiteral("卡号")};
        QTest::newRow("every column") << QStringList{};
        QTest::newRow("row key missing") << QStringList{QStringLiteral("没有")};
    }
    void titleSortKeepsCurrentRowAmongTies()
    {
        QFETCH(QStringList, rowKey);
        constexpr int tied = 11500;
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("drop table if exists same"));  // left by a failed run of the row before
        QVERIFY(q.exec(QStringLiteral("create table same (卡号 text, 性别 text, 积分 real)")));
        m_db.transaction();
        q.prepare(QStringLiteral("insert into same values (?, ?, ?)"));
        // Stored out of card order; every hundredth row 女, the rest 男.
        for (int i = 0; i < tied; ++i) {
            q.addBindValue(QStringLiteral("%1").arg((i * 7919) % tied, 6, 10, QLatin1Char('0')));
            q.addBindValue(i % 100 == 50 ? QStringLiteral("女") : QStringLiteral("男"));
            q.addBindValue(i % 3 == 0 ? QVariant() : QVariant(1.0));
            QVERIFY(q.exec());
        }
        m_db.commit();
        PagedSqlModel m(m_db);
        m.setRowKey(rowKey);
        QVERIFY(m.openSql(QStringLiteral("select * from same"), {}));
        ResultGrid grid;
        using F = GridColumn::Footer;
        grid.setColumns({{QStringLiteral("卡号"), {}, F::None, {}, GridColumn::Kind::Text},
                         {QStringLiteral("性别"), {}, F::None, {}, GridColumn::Kind::Auto},
                         {QStringLiteral("积分"), {}, F::None, {}, GridColumn::Kind::Number}});
        grid.setSourceModel(&m);
        QSignalSpy current(&grid, &ResultGrid::currentSourceRowChanged);
        auto shownCard = [&] { return grid.currentRow() < 0 ? QString() : grid.model()->text(grid.currentRow(), 0); };
        // The last rows stored come last among the ties in any order that
        // keeps the statement's order for them.
        for (const int stored : {tied - 2, tied - 1, 5, 150}) {
            const QString card = QStringLiteral("%1").arg((stored * 7919) % tied, 6, 10, QLatin1Char('0'));
            grid.setCurrentRow(grid.find(card, 0, -1, false, false));
            QCOMPARE(shownCard(), card);
            grid.titleClicked(1);
            QCOMPARE(shownCard(), card);
            grid.titleClicked(1);  // down
            QCOMPARE(shownCard(), card);
            grid.titleClicked(2, true);  // then by points
            QCOMPARE(shownCard(), card);
            QCOMPARE(m.record(grid.currentRow()).value(0).toString(), card);
        }
        // Deleted by another till: none is current afterwards.
        const QString gone = shownCard();
        QSqlQuery(m_db).exec(QStringLiteral("delete from same where 卡号 = '%1'").arg(gone));
        current.clear();
        grid.titleClicked(1);
        QCOMPARE(grid.currentRow(), -1);
        QVERIFY(!grid.view()->selectionModel()->hasSelection());
        QCOMPARE(current.count(), 1);
        QCOMPARE(current.at(0).at(0).toInt(), -1);
        QVERIFY(q.exec(QStringLiteral("drop table same")));
    }

    // A title sort of a big result runs beside the window: what the window
    // does meanwhile (here a timer) sees the old order under a busy cursor,
    // which stays until the new order is painted. Opened again meanwhile,
    // the new rows show in their own order with the first current.
    void titleSortLetsWindowWork()
    {
        Msg::clearRecords();
        PagedSqlModel m(m_db);
        ResultGrid grid;
        showAllCards(m, grid);
        grid.show();
        grid.setCurrentRow(3);
        bool ran = false, busy = false;
        QString shownMeanwhile;
        QTimer::singleShot(0, &grid, [&] {
            ran = true;
            busy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            shownMeanwhile = grid.model()->text(0, 0);
        });
        // Each paint of the sorted rows: whether the cursor was busy then.
        struct PaintWatch : QObject
        {
            const PagedSqlModel *model = nullptr;
            QList<bool> busyWhenSortedPainted;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Paint && !model->sortKeys().isEmpty())
                    busyWhenSortedPainted.append(QApplication::overrideCursor()
                                                 && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
                return false;
            }
        } paints;
        paints.model = &m;
        grid.view()->viewport()->installEventFilter(&paints);
        grid.titleClicked(1);
        grid.view()->viewport()->removeEventFilter(&paints);
        QVERIFY(ran);
        QVERIFY(busy);
        QVERIFY(!paints.busyWhenSortedPainted.isEmpty());
        QVERIFY(paints.busyWhenSortedPainted.constFirst());
        QCOMPARE(shownMeanwhile, QStringLiteral("000000"));
        QCOMPARE(grid.model()->text(0, 1), QStringLiteral("阿明"));
        QCOMPARE(grid.model()->text(grid.currentRow(), 0), QStringLiteral("000003"));
        QVERIFY(!QApplication::overrideCursor());

        QTimer::singleShot(0, &grid, [&] {
            QVERIFY(m.openSql(QStringLiteral("select * from t where 卡号 >= ? order by 卡号"), {QStringLiteral("000100")}));
        });
        grid.titleClicked(0);
        QVERIFY(m.sortKeys().isEmpty());
        QCOMPARE(grid.model()->text(0, 0), QStringLiteral("000100"));
        QCOMPARE(grid.currentRow(), 0);
        QVERIFY(Msg::records().isEmpty());
    }

    // Another program holds the file for its write while a title sort would
    // read it: the sort says so and leaves the order and the current row as
    // they were; once the file is free the same click sorts.
    void titleSortWhileFileHeldKeepsOrder()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("paged-busy"));
        db.setDatabaseName(m_db.databaseName());
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=50"));
        QVERIFY(db.open());
        QVERIFY(SqlFunctions::install(db));
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("paged-holder"));
        holder.setDatabaseName(m_db.databaseName());
        QVERIFY(holder.open());
        {
            PagedSqlModel m(db);
            ResultGrid grid;
            showAllCards(m, grid);
            grid.setCurrentRow(3);
            QSqlQuery hold(holder);
            QVERIFY(hold.exec(QStringLiteral("begin exclusive")));
            // Let go of however this test ends: the tests after it use the file.
            const auto release = qScopeGuard([&hold] { hold.exec(QStringLiteral("rollback")); });
            Msg::clearRecords();
            grid.titleClicked(1);
            QVERIFY(!Msg::records().isEmpty());
            QCOMPARE(Msg::records().constLast().caption, QStringLiteral("错误"));
            QCOMPARE(Msg::records().constLast().icon, Msg::Icon::Error);
            QVERIFY(m.sortKeys().isEmpty());
            QCOMPARE(grid.currentRow(), 3);
            QCOMPARE(grid.model()->text(3, 0), QStringLiteral("000003"));
            QVERIFY(hold.exec(QStringLiteral("rollback")));
            grid.titleClicked(1);
            QCOMPARE(grid.model()->text(0, 1), QStringLiteral("阿明"));
            QCOMPARE(grid.model()->text(grid.currentRow(), 0), QStringLiteral("000003"));
        }
        db = QSqlDatabase();
        holder = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("paged-busy"));
        QSqlDatabase::removeDatabase(QStringLiteral("paged-holder"));
        Msg::clearRecords();
    }

    // Another till changes the rows while this list shows them; a title
    // click then shows what the file holds now: every row in the new order
    // (none missing, no blank one left by a deleted row), the count and the
    // sums of the footer at once, and the current member kept by its card,
    // or none when it was deleted. A big result (tiny pages: sorted beside
    // the window) and one of a single page (sorted on the window's own
    // connection), and a list opened empty.
    void titleSortShowsWhatTheFileHoldsNow_data()
    {
        QTest::addColumn<int>("pageRows");
        QTest::addColumn<QString>("before");  // the other till, before the list opens
        QTest::addColumn<QString>("change");  // the other till, while it shows
        QTest::addColumn<QString>("current");  // the card current before the click
        QTest::addColumn<QString>("kept");  // the card current after it
        const QString deleteOne = QStringLiteral("delete from till where 卡号 = 'k07'");
        const QString addTwo = QStringLiteral("insert into till values ('k90', '阿大', 5), ('k91', '王新', 7.25)");
        const QString sale = QStringLiteral("update till set 积分 = 积分 + 200 where 卡号 = 'k13'");
        const QString renamed = QStringLiteral("update till set 姓名 = '阿二', 积分 = 1 where 卡号 = 'k05'");
        for (int pageRows : {4, PagedSqlModel::PageRows}) {
            const QByteArray size = pageRows == 4 ? "big: " : "one page: ";
            QTest::newRow(size + "one deleted") << pageRows << QString() << deleteOne << "k05" << "k05";
            QTest::newRow(size + "one deleted, two added") << pageRows << QString() << deleteOne + u';' + addTwo << "k05"
                                                           << "k05";
            QTest::newRow(size + "a sale elsewhere") << pageRows << QString() << sale << "k13" << "k13";
            QTest::newRow(size + "current renamed, points changed")
                << pageRows << QString() << renamed + u';' + sale << "k05" << "k05";
            QTest::newRow(size + "current deleted") << pageRows << QString() << deleteOne << "k07" << "";
            QTest::newRow(size + "all deleted") << pageRows << QString() << "delete from till" << "k05" << "";
        }
        // No row was current: the first is, as after any opening.
        QTest::newRow("opened empty, rows added")
            << 4 << "delete from till" << addTwo + u';' + QString(addTwo).replace(u'9', u'8') << "" << "k80";
    }
    void titleSortShowsWhatTheFileHoldsNow()
    {
        QFETCH(int, pageRows);
        QFETCH(QString, before);
        QFETCH(QString, change);
        QFETCH(QString, current);
        QFETCH(QString, kept);
        const QString otherName = QStringLiteral("otherTill");
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), otherName);
            other.setDatabaseName(m_db.databaseName());
            QVERIFY(other.open());
            QVERIFY(SqlFunctions::install(other));
            auto run = [&other](const QString &statements) {
                for (const QString &sql : statements.split(u';', Qt::SkipEmptyParts))
                    if (!QSqlQuery(other).exec(sql))
                        return false;
                return true;
            };
            QVERIFY(run(QStringLiteral("drop table if exists till;"
                                       "create table till (卡号 text primary key, 姓名 text, 积分 real)")));
            QSqlQuery fill(other);
            fill.prepare(QStringLiteral("insert into till values (?, ?, ?)"));
            for (int i = 0; i < 20; ++i) {
                fill.addBindValue(QStringLiteral("k%1").arg(i, 2, 10, QLatin1Char('0')));
                fill.addBindValue(kNames.at(i % kNames.size()) + QString::number(i % 3));
                fill.addBindValue(i % 6 == 0 ? QVariant() : QVariant(i * 10.5));
                QVERIFY(fill.exec());
            }
            QVERIFY(run(before));

            PagedSqlModel m(m_db);
            m.setPageRows(pageRows);
            m.setRowKey({QStringLiteral("卡号")});
            QVERIFY(m.openSql(QStringLiteral("select * from till order by 卡号"), {}));
            ResultGrid grid;
            setFooterColumns(grid);
            grid.setSourceModel(&m);
            QCOMPARE(grid.model()->footerValue(1), QVariant(double(grid.rowCount())));
            grid.model()->footerValue(2);
            if (!current.isEmpty())
                grid.setCurrentRow(grid.find(current, 0, -1, false, false));
            QCOMPARE(grid.currentRow() < 0 ? QString() : grid.model()->text(grid.currentRow(), 0), current);

            QVERIFY(run(change));
            grid.titleClicked(1);

            // The file's rows in the order the list sorts them.
            QStringList expected;
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("select 卡号, 姓名, 积分 from till order by pinyin_key(姓名), 卡号")));
            while (q.next())
                expected.append(q.value(0).toString() + u' ' + q.value(1).toString() + u' ' + q.value(2).toString());
            QVERIFY(q.exec(QStringLiteral("select count(*), total(积分) from till")) && q.next());
            const double count = q.value(0).toDouble(), sum = q.value(1).toDouble();
            QCOMPARE(grid.model()->footerValue(1, false), QVariant(count));
            QCOMPARE(grid.model()->footerValue(2, false).toDouble(), sum);
            QStringList shown;
            for (int r = 0; r < grid.model()->rowCount(); ++r)
                shown.append(grid.model()->text(r, 0) + u' ' + grid.model()->text(r, 1) + u' '
                             + m.value(r, 2).toString());
            QCOMPARE(shown, expected);
            QVERIFY(!m.hasRow(int(expected.size())));
            QCOMPARE(grid.currentRow() < 0 ? QString() : grid.model()->text(grid.currentRow(), 0), kept);
        }
        QSqlDatabase::removeDatabase(otherName);
    }

    // A title click keeping a row reads, on the window's thread, nothing
    // that grows with the result, wherever the row lands (first or last of
    // its page, of the result): the rows the grid shows around it, and its
    // footer, come from the ordered pass beside the window. Decided by the
    // statements the window's connection runs from the click until the grid
    // has painted the new order. Also in a list without a row key whose
    // sorted first column repeats: the row is found by every column.
    void titleSortKeepingRowReadsNothingOnWindowThread_data()
    {
        QTest::addColumn<QStringList>("rowKey");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("order");  // as the list orders it
        QTest::addColumn<int>("place");
        constexpr int P = EdgePageRows, last = EdgeRows - 1;
        const struct
        {
            const char *name;
            int place;
        } places[] = {{"first of the result", 0},      {"last of the first page", P - 1}, {"first of the second page", P},
                      {"first of a page", 2 * P},      {"mid-page", 2 * P + P / 2},       {"last of a page", 3 * P - 1},
                      {"last of the result, first of its page", last}};
        for (const auto &p : places)
            QTest::newRow(QByteArray("row key, ") + p.name)
                << QStringList{QStringLiteral("卡号")} << "select 卡号, 姓名, 等级 from edge order by 卡号"
                << "pinyin_key(姓名), 卡号" << p.place;
        for (const auto &p : places)
            QTest::newRow(QByteArray("no row key, first column repeats, ") + p.name)
                << QStringList{} << "select 等级, 姓名, 卡号 from edge order by 卡号"
                << "pinyin_key(等级), 姓名 collate binary, 卡号 collate binary" << p.place;
    }
    void titleSortKeepingRowReadsNothingOnWindowThread()
    {
        QFETCH(QStringList, rowKey);
        QFETCH(QString, select);
        QFETCH(QString, order);
        QFETCH(int, place);
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("select 1 from edge limit 1"))) {
            QVERIFY(q.exec(QStringLiteral("create table edge (卡号 text, 姓名 text, 等级 text)")));
            q.prepare(QStringLiteral("insert into edge values (?, ?, ?)"));
            for (int i = 0; i < EdgeRows; ++i) {
                q.addBindValue(QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0')));
                q.addBindValue(kNames.at((i * 7) % kNames.size()) + QString::number(i));
                q.addBindValue(QStringList{QStringLiteral("金卡"), QStringLiteral("银卡"), QStringLiteral("普通")}.at(i % 3));
                QVERIFY(q.exec());
            }
        }
        // The card the new order puts at place, and its row in the list's own.
        QVERIFY(q.exec(QStringLiteral("select 卡号 from (%1) order by %2 limit 1 offset %3").arg(select, order).arg(place)));
        QVERIFY(q.next());
        const QString card = q.value(0).toString();
        const int own = card.mid(1).toInt();

        PagedSqlModel m(m_db);
        m.setPageRows(EdgePageRows);
        m.setRowKey(rowKey);
        QVERIFY(m.openSql(select, {}));
        m.completeCount();
        QList<GridColumn> columns;
        for (int c = 0; c < m.record().count(); ++c)
            columns.append({m.record().fieldName(c), {}, c == 1 ? GridColumn::Footer::Count : GridColumn::Footer::None, {},
                            GridColumn::Kind::Text});
        ResultGrid grid;
        grid.setColumns(columns);
        grid.setSourceModel(&m);
        // A few rows show (fewer than half a page).
        grid.resize(500, 170);
        grid.show();
        grid.setCurrentRow(own);
        grid.grab();
        const int cardColumn = int(m.record().indexOf(QStringLiteral("卡号")));
        QCOMPARE(grid.model()->text(grid.currentRow(), cardColumn), card);
        QVERIFY(grid.view()->viewport()->height() < grid.view()->rowHeight(0) * EdgePageRows / 2);

        const StatementTrace trace(m_db);
        const QStringList &windowReads = trace.statements();
        grid.titleClicked(int(m.record().indexOf(select.contains(u"等级, 姓名") ? QStringLiteral("等级")
                                                                                 : QStringLiteral("姓名"))));
        grid.grab();
        QCOMPARE(grid.currentRow(), place);
        QCOMPARE(grid.model()->text(place, cardColumn), card);
        // Every row within half a page of it, and the footer's count.
        for (int r = qMax(0, place - EdgePageRows / 2); r <= qMin(EdgeRows - 1, place + EdgePageRows / 2); ++r)
            QVERIFY(!grid.model()->text(r, cardColumn).isEmpty());
        QCOMPARE(grid.model()->footerValue(1, false), QVariant(double(EdgeRows)));
        QVERIFY2(windowReads.isEmpty(), qPrintable(windowReads.join(u'\n')));
    }

    // While a big result is still being counted the rows past the first page
    // are there: moving to the first of them, reading it and scanning from it.
    void rowAfterFirstPageWhileCounting()
    {
        PagedSqlModel m(m_db);
        QVERIFY(m.openSql(QStringLiteral("select * from t order by 卡号"), {}));
        QVERIFY(m.countPending());
        const QString expected = QStringLiteral("%1").arg(PagedSqlModel::PageRows, 6, 10, QLatin1Char('0'));
        QVERIFY(m.hasRow(PagedSqlModel::PageRows));
        QCOMPARE(m.value(PagedSqlModel::PageRows, 0).toString(), expected);
        QVERIFY(m.openSql(QStringLiteral("select * from t order by 卡号"), {}));
        QVERIFY(m.countPending());
        QStringList scanned;
        QVERIFY(m.scan(PagedSqlModel::PageRows, [&](int row, const QVariantList &values) {
            scanned.append(QString::number(row) + u':' + values.at(0).toString());
            return scanned.size() < 2;
        }));
        QCOMPARE(scanned, (QStringList{QString::number(PagedSqlModel::PageRows) + u':' + expected,
                                        QString::number(PagedSqlModel::PageRows + 1) + u':'
                                            + QStringLiteral("%1").arg(PagedSqlModel::PageRows + 1, 6, 10, QLatin1Char('0'))}));
        // The grid moves there once it knows the row (it asks, and waits).
        QVERIFY(m.openSql(QStringLiteral("select * from t order by 卡号"), {}));
        ResultGrid grid;
        grid.setColumns({{QStringLiteral("卡号"), {}, GridColumn::Footer::None, {}, GridColumn::Kind::Text}});
        grid.setSourceModel(&m);
        QVERIFY(m.countPending());
        const int found = grid.find(expected, 0, -1, false, false);
        QCOMPARE(found, PagedSqlModel::PageRows);
        grid.setCurrentRow(found);
        QCOMPARE(grid.currentRow(), PagedSqlModel::PageRows);
        QCOMPARE(grid.model()->text(grid.currentRow(), 0), expected);
    }

    // A page that another program's write lock keeps from being read: the
    // grid waits a moment only, says once that the database is busy, keeps
    // the rows it had, shows the rows it could not read as unread (never as
    // empty ones) and reads them once the lock is gone.
    void busyPageReadAgainWhenFree()
    {
        PagedSqlModel m(m_db);
        QVERIFY(m.openSql(QStringLiteral("select * from t order by 卡号"), {}));
        m.completeCount();
        ResultGrid grid;
        grid.setColumns({{QStringLiteral("卡号"), {}, GridColumn::Footer::None, {}, GridColumn::Kind::Text}});
        grid.setSourceModel(&m);
        GridModel *g = grid.model();
        QCOMPARE(g->rowCount(), Rows);
        QSignalSpy read(g, &QAbstractItemModel::dataChanged);
        Msg::clearRecords();
        const QString otherName = QStringLiteral("otherProgram");
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), otherName);
            other.setDatabaseName(m_db.databaseName());
            QVERIFY(other.open());
            QSqlQuery lock(other);
            QVERIFY(lock.exec(QStringLiteral("begin exclusive")));
            QElapsedTimer timer;
            timer.start();
            QCOMPARE(g->index(300, 0).data().toString(), QStringLiteral("…"));
            QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
            QCOMPARE(g->index(0, 0).data().toString(), QStringLiteral("000000"));  // read before: kept
            timer.restart();
            QCOMPARE(g->index(600, 0).data().toString(), QStringLiteral("…"));
            QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
            QTest::qWait(800);  // tried again meanwhile: still held
            QCOMPARE(g->index(300, 0).data().toString(), QStringLiteral("…"));
            QCOMPARE(read.count(), 0);
            QCOMPARE(Msg::records().size(), 1);
            QCOMPARE(Msg::records().at(0).caption, QStringLiteral("提示"));
            QVERIFY(!Msg::records().at(0).text.isEmpty());
            QVERIFY(lock.exec(QStringLiteral("rollback")));
        }
        QSqlDatabase::removeDatabase(otherName);
        QTRY_COMPARE(g->index(300, 0).data().toString(), QStringLiteral("000300"));
        QCOMPARE(g->index(600, 0).data().toString(), QStringLiteral("000600"));
        QVERIFY(read.count() >= 1);
        QCOMPARE(Msg::records().size(), 1);
    }

    // A result bigger than one page shows its first page at once; the count
    // and the footer sums come from another thread.
    void countsBigResultAside()
    {
        const double sum = allPoints();
        PagedSqlModel m(m_db);
        QSignalSpy ready(&m, &PagedSqlModel::countReady);
        QVERIFY(m.openSql(QStringLiteral("select * from t order by 卡号"), {}));
        QVERIFY(m.countPending());
        QCOMPARE(m.knownRowCount(), PagedSqlModel::PageRows);
        ResultGrid grid;
        setFooterColumns(grid);
        QSignalSpy footer(grid.model(), &GridModel::footerChanged);
        grid.setSourceModel(&m);
        grid.resize(600, 400);
        grid.show();
        // Nothing waited for: the first page, no count or sum in the footer yet.
        QCOMPARE(grid.model()->rowCount(), PagedSqlModel::PageRows);
        QVERIFY(grid.model()->footerValue(1, false).isNull());
        QVERIFY(grid.model()->footerValue(2, false).isNull());
        QCOMPARE(grid.model()->footerText(0, false), QStringLiteral("合计"));
        QTRY_COMPARE(grid.model()->rowCount(), Rows);
        QCOMPARE(ready.count(), 1);
        QVERIFY(!m.countPending());
        QVERIFY(footer.count() >= 1);
        QCOMPARE(grid.model()->footerValue(1, false), QVariant(double(Rows)));
        QCOMPARE(grid.model()->footerValue(2, false).toDouble(), sum);
        // The last row is reachable from the keyboard.
        grid.setCurrentRow(0);
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(grid.view(), &end);
        QCOMPARE(grid.currentRow(), Rows - 1);
        QCOMPARE(grid.model()->text(Rows - 1, 0), QStringLiteral("%1").arg(Rows - 1, 6, 10, QLatin1Char('0')));

        // Opened again while the count of the first statement is still on its
        // way: that count is dropped, the new one is shown.
        const double from = Rows * 0.25;
        int rowsFrom = 0;
        for (int i = 0; i < Rows; ++i)
            rowsFrom += i % 7 == 0 || i * 0.5 >= from;
        ready.clear();
        QVERIFY(m.openSql(QStringLiteral("select * from t order by 卡号"), {}));
        QThread::msleep(300);  // its count is done and queued, not yet taken
        QVERIFY(m.openSql(QStringLiteral("select * from t where 积分 is null or 积分 >= ? order by 卡号"), {from}));
        QTRY_COMPARE(ready.count(), 1);
        QTest::qWait(100);
        QCOMPARE(m.rowCount(), rowsFrom);
        QCOMPARE(grid.model()->rowCount(), rowsFrom);
        // ... and to a small result, read whole: nothing late changes it.
        QVERIFY(m.openSql(QStringLiteral("select * from t order by 卡号"), {}));
        QThread::msleep(300);
        QVERIFY(m.openSql(QStringLiteral("select * from t where 卡号 < ?"), {QStringLiteral("000010")}));
        QVERIFY(!m.countPending());
        QTest::qWait(200);
        QCOMPARE(m.knownRowCount(), 10);
        QCOMPARE(grid.model()->rowCount(), 10);
        QCOMPARE(grid.model()->footerValue(1, false), QVariant(10.0));

        // Those who need the exact figures at once wait for them.
        QVERIFY(m.openSql(QStringLiteral("select * from t order by 卡号"), {}));
        QVERIFY(m.countPending());
        QCOMPARE(grid.table().streamedRows, qint64(Rows));
        QCOMPARE(grid.model()->rowCount(), Rows);
        QVERIFY(m.openSql(QStringLiteral("select * from t order by 卡号"), {}));
        QCOMPARE(grid.model()->footerValue(2).toDouble(), sum);
        QVERIFY(m.openSql(QStringLiteral("select * from t order by 卡号"), {}));
        QCOMPARE(m.record(Rows - 1).value(0).toString(), QStringLiteral("%1").arg(Rows - 1, 6, 10, QLatin1Char('0')));
        // A model going while its count is worked out waits for it.
        {
            PagedSqlModel gone(m_db);
            QVERIFY(gone.openSql(QStringLiteral("select * from t"), {}));
        }
    }

    // Ten thousand amounts of 0.10 add up to 1000 in the footer, not to
    // 1000.00000000016 as a plain sum of binary fractions gives; the count
    // thread's sums and the window thread's agree.
    void footerSumsAddUpExactly()
    {
        QSqlQuery q(m_db);
        QVERIFY(q.exec(QStringLiteral("create table amounts (卡号 text, 金额 real)")));
        m_db.transaction();
        q.prepare(QStringLiteral("insert into amounts values (?, ?)"));
        for (int i = 0; i < 10000; ++i) {
            q.addBindValue(QString::number(i));
            q.addBindValue(0.1);
            QVERIFY(q.exec());
        }
        m_db.commit();
        using F = GridColumn::Footer;
        for (const bool aside : {true, false}) {
            // In an open transaction the sums are worked out on this thread.
            if (!aside)
                QVERIFY(m_db.transaction());
            PagedSqlModel m(m_db);
            QSignalSpy ready(&m, &PagedSqlModel::countReady);
            QVERIFY(m.openSql(QStringLiteral("select * from amounts"), {}));
            ResultGrid grid;
            grid.setColumns({{QStringLiteral("卡号"), {}, F::Count, {}, GridColumn::Kind::Text},
                             {QStringLiteral("金额"), {}, F::Sum, {}, GridColumn::Kind::Number}});
            grid.setSourceModel(&m);
            if (aside)
                QVERIFY(ready.count() > 0 || ready.wait(10000));
            QCOMPARE(grid.model()->footerText(1, true), QStringLiteral("1000"));
            QCOMPARE(m.totals({QStringLiteral("金额")}).value(0).toDouble(), 1000.0);
            QCOMPARE(m.countPending(), false);
            // Opened again: the sums shown come with the count now, read from
            // their own column, not the count's.
            QVERIFY(m.openSql(QStringLiteral("select * from amounts where 卡号 < ?"), {QStringLiteral("5")}));
            if (aside)
                QVERIFY(!m.countPending() || ready.wait(10000));
            QCOMPARE(grid.model()->footerText(0, true), QStringLiteral("4445"));
            QCOMPARE(grid.model()->footerText(1, true), QStringLiteral("444.5"));
            QCOMPARE(m.totals({QStringLiteral("金额")}).value(0).toDouble(), 444.5);
            if (!aside)
                QVERIFY(m_db.rollback());
        }
        QVERIFY(q.exec(QStringLiteral("drop table amounts")));
    }

    // When the other connection cannot run the statement the count is made
    // here; when that fails too the model ends empty with the error.
    void countFailuresAside()
    {
        QSqlQuery q(m_db);
        // A temporary table exists only for the connection that made it.
        QVERIFY(q.exec(QStringLiteral("create temp table mine as select * from t")));
        PagedSqlModel m(m_db);
        QVERIFY(m.openSql(QStringLiteral("select * from mine"), {}));
        QCOMPARE(m.rowCount(), Rows);
        QVERIFY(q.exec(QStringLiteral("drop table mine")));

        PagedSqlModel::setErrorText([](const QSqlError &e) { return QStringLiteral("出错：") + e.databaseText(); });
        QSignalSpy failed(&m, &PagedSqlModel::countFailed);
        QSignalSpy ready(&m, &PagedSqlModel::countReady);
        // The first page reads good rows; counting them all meets a bad one.
        QVERIFY(m.openSql(QStringLiteral("select * from t where json(case when 卡号 > '000300' then '{' else '1' end) "
                                         "is not null"),
                          {}));
        QCOMPARE(m.knownRowCount(), PagedSqlModel::PageRows);
        QTRY_COMPARE(failed.count(), 1);
        PagedSqlModel::setErrorText(nullptr);
        QVERIFY(failed.at(0).at(0).toString().startsWith(QStringLiteral("出错：")));
        QCOMPARE(ready.count(), 0);
        QCOMPARE(m.rowCount(), 0);
        QVERIFY(!m.isOpen());
        QVERIFY(!m.value(0, 0).isValid());
    }

    // Whoever needs an exact figure at once (the count, a row past those
    // known, the footer's sums, the grid's whole count) has it worked out on
    // the window's connection, never waiting for the count's thread: here
    // that thread cannot even open its connection until the test lets it.
    void exactFiguresNeverWaitForTheCountThread_data()
    {
        QTest::addColumn<QString>("asked");
        for (const char *asked : {"rowCount", "hasRow", "totals", "grid's allRowCount", "footer's count"})
            QTest::newRow(asked) << QString::fromLatin1(asked);
    }
    void exactFiguresNeverWaitForTheCountThread()
    {
        QFETCH(QString, asked);
        static QSemaphore gate;
        static std::atomic_bool opened{false};
        opened = false;
        PagedSqlModel::setOpenAside([](const QString &name, const QString &file, PagedSqlModel::Aside, LockWait &) {
            gate.tryAcquire(1, 20000);
            opened = true;
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            db.open();
            return db;
        });
        // Let go whatever happens, and the count's thread ended before the
        // next test.
        const auto cleanUp = qScopeGuard([] {
            gate.release(1000);
            QTRY_COMPARE(PagedSqlModel::countsRunning(), 0);
            gate.tryAcquire(gate.available());
            PagedSqlModel::setOpenAside(nullptr);
        });
        const double sum = allPoints();
        PagedSqlModel m(m_db);
        QVERIFY(m.openSql(QStringLiteral("select * from t order by 卡号"), {}));
        QVERIFY(m.countPending());
        QTRY_COMPARE(PagedSqlModel::countsRunning(), 1);
        ResultGrid grid;
        setFooterColumns(grid);
        grid.setSourceModel(&m);
        if (asked == u"rowCount") {
            QCOMPARE(m.rowCount(), Rows);
        } else if (asked == u"hasRow") {
            QVERIFY(m.hasRow(Rows - 1));
            QVERIFY(!m.hasRow(Rows));
        } else if (asked == u"totals") {
            // Asked for with the count, which starts again with them.
            QVariantList sums;
            QVERIFY(!m.totalsIfKnown({QStringLiteral("积分")}, &sums));
            QCOMPARE(m.totals({QStringLiteral("积分")}).value(0).toDouble(), sum);
        } else if (asked == u"grid's allRowCount") {
            QCOMPARE(grid.rowCount(), Rows);
            QCOMPARE(grid.model()->rowCount(), Rows);
        } else {
            QCOMPARE(grid.model()->footerValue(1), QVariant(double(Rows)));
        }
        QVERIFY(!opened);
    }

    // A write's pause lets the counts go on only once its answer has been
    // drawn: right after the pause no count has started again, one is about
    // to (readingAside), and it comes in once the event loop gets there. The
    // counts' threads run at the window thread's own priority (whatever the
    // process's nice value), so a write that waits for one to let go of the
    // file waits for work that runs.
    void countsStartAgainAfterTheWritesAnswer()
    {
        auto nices = [] {
            QList<int> all;
            for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile f(QStringLiteral("/proc/self/task/%1/stat").arg(task));
                if (!f.open(QIODevice::ReadOnly))
                    continue;
                // The fields after the name in parentheses; nice is the 19th.
                const QByteArray stat = f.readAll();
                all.append(stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(16).toInt());
            }
            return all;
        };
        QSqlQuery q(m_db);
        QVERIFY(q.exec(QStringLiteral("create table gate (x)")));
        const auto dropGate = qScopeGuard([this] { QSqlQuery(m_db).exec(QStringLiteral("drop table gate")); });
        const QString file = m_db.databaseName();
        PagedSqlModel m(m_db);
        QSignalSpy ready(&m, &PagedSqlModel::countReady);
        QVERIFY(m.openSql(QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n "
                                         "where x < 1000 or not exists (select 1 from gate)) select x from n"),
                          {}));
        QTRY_VERIFY(PagedSqlModel::readingAside(file) && PagedSqlModel::countsRunning() == 1);
        const QList<int> running = nices();
        QVERIFY(running.size() > 1);
        QCOMPARE(running.count(running.first()), running.size());
        {
            const PagedSqlModel::CountPause pause(file);
            QVERIFY(!PagedSqlModel::readingAside(file));
            QVERIFY(q.exec(QStringLiteral("insert into gate values (1)")));
            // The stopped count's thread ends.
            QTRY_COMPARE(PagedSqlModel::countsRunning(), 0);
        }
        QCOMPARE(PagedSqlModel::countsRunning(), 0);
        QVERIFY(m.countPending());
        QVERIFY(PagedSqlModel::readingAside(file));
        QCOMPARE(ready.count(), 0);
        QTRY_COMPARE(ready.count(), 1);
        QCOMPARE(m.knownRowCount(), 1000);
    }

    // A list opened while another program holds the file's write lock waits
    // no longer than a page does: it opens with its columns and no row, says
    // once that the database is busy, shows no figure it does not know, and
    // fills (rows, count, footer) once the file is free.
    void openingWhileAnotherProgramWritesFillsWhenFree()
    {
        const double sum = allPoints();
        PagedSqlModel m(m_db);
        QSignalSpy unreadable(&m, &PagedSqlModel::rowsUnreadable);
        ResultGrid grid;
        setFooterColumns(grid);
        grid.setSourceModel(&m);
        {
            OtherProgram other(m_db.databaseName());
            QVERIFY(other.holdWriteLock());
            const auto release = qScopeGuard([&other] { other.releaseWriteLock(); });
            QVERIFY(m.openSql(QStringLiteral("select * from t order by 卡号"), {}));
            QCOMPARE(m.columnCount(), 3);
            QCOMPARE(m.knownRowCount(), 0);
            QVERIFY(m.countPending());
            QCOMPARE(grid.model()->rowCount(), 0);
            QVERIFY(grid.model()->footerValue(1, false).isNull());
            QVERIFY(grid.model()->footerValue(2, false).isNull());
            QTRY_COMPARE(unreadable.count(), 1);
        }
        QTRY_COMPARE(grid.model()->rowCount(), Rows);
        QCOMPARE(grid.model()->text(0, 0), QStringLiteral("000000"));
        QTRY_COMPARE(grid.model()->footerValue(2, false).toDouble(), sum);
        QCOMPARE(grid.model()->footerValue(1, false), QVariant(double(Rows)));
        QCOMPARE(unreadable.count(), 1);
    }

    // A window that opens its list again as it shows (every list window does)
    // reads one page, the new one: nothing of the list as it stood, which a
    // title sort had left in its order (a sort of every row to read it).
    void reopenedListReadsOnlyItsNewFirstPage()
    {
        PagedSqlModel m(m_db);
        m.setRowKey({QStringLiteral("卡号")});
        QVERIFY(m.openSql(QStringLiteral("select * from t order by 卡号"), {}));
        {
            ResultGrid first;
            setFooterColumns(first);
            first.setSourceModel(&m);
            first.show();
            first.titleClicked(1);
            QVERIFY(first.model()->headerData(1, Qt::Horizontal).toString().endsWith(QStringLiteral("▲")));
        }
        struct Window : QWidget
        {
            PagedSqlModel *model = nullptr;
            ResultGrid *grid = new ResultGrid(this);
            void showEvent(QShowEvent *e) override
            {
                QWidget::showEvent(e);
                model->openSql(QStringLiteral("select * from t order by 卡号"), {});
            }
        } window;
        window.model = &m;
        const StatementTrace trace(m_db);
        const QStringList &reads = trace.statements();
        setFooterColumns(*window.grid);
        window.grid->setSourceModel(&m);
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.grid->grab();
        QCOMPARE(window.grid->model()->text(0, 0), QStringLiteral("000000"));
        QVERIFY(!window.grid->model()->headerData(1, Qt::Horizontal).toString().contains(QStringLiteral("▲")));
        const QStringList pages = reads.filter(QStringLiteral("limit"));
        QVERIFY2(pages.size() == 1 && !pages.first().contains(QStringLiteral("pinyin_key")), qPrintable(reads.join(u'\n')));
    }

    // A write while a count waits for another program's lock: SQLite calls
    // no progress handler during that wait, yet the count gives way at once
    // rather than at the end of its own wait (a long one here), so a write
    // waits at most for its own busy timeout. The count starts again after
    // the write; it ends only once it reads the other program's row.
    void pauseStopsACountWaitingForALock()
    {
        constexpr int CountWaitMs = 20000;
        QSqlQuery q(m_db);
        QVERIFY(q.exec(QStringLiteral("create table gate (x)")));
        auto dropGate = qScopeGuard([this] { QSqlQuery(m_db).exec(QStringLiteral("drop table gate")); });
        const QString name = QStringLiteral("patient");
        {
            QSqlDatabase patient = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            patient.setDatabaseName(m_db.databaseName());
            QVERIFY(patient.open());
            // The count's own connection waits long for a lock.
            PagedSqlModel::setOpenAside([](const QString &name, const QString &file, PagedSqlModel::Aside, LockWait &wait) {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(file);
                if (db.open()) {
                    wait.setMs(CountWaitMs);
                    wait.install(SqlFunctions::handleOf(db));
                }
                return db;
            });
            const auto usual = qScopeGuard([] { PagedSqlModel::setOpenAside(nullptr); });
            PagedSqlModel m(patient);
            QSignalSpy ready(&m, &PagedSqlModel::countReady);
            QVERIFY(m.openSql(QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n "
                                             "where x < 1000 or not exists (select 1 from gate)) select x from n"),
                              {}));
            OtherProgram other(m_db.databaseName());
            {
                // The other program takes its lock while the count is
                // stopped; started again, the count waits for that lock.
                const PagedSqlModel::CountPause pause(m_db.databaseName());
                QVERIFY(m.countPending());
                QVERIFY(other.holdWriteLock());
            }
            QTRY_COMPARE(PagedSqlModel::countsRunning(), 1);
            QTest::qWait(100);  // asleep in that wait
            QElapsedTimer timer;
            timer.start();
            {
                const PagedSqlModel::CountPause pause(m_db.databaseName());
                QVERIFY2(timer.elapsed() < CountWaitMs / 2, qPrintable(QString::number(timer.elapsed())));
                QVERIFY(m.countPending());
                QVERIFY(other.exec(QStringLiteral("insert into gate values (1)")));
                QVERIFY(other.releaseWriteLock());
            }
            QTRY_COMPARE(ready.count(), 1);
            QCOMPARE(m.rowCount(), 1000);
        }
        QSqlDatabase::removeDatabase(name);
        dropGate.dismiss();
        QVERIFY(q.exec(QStringLiteral("drop table gate")));
    }

    // Pauses of one file that end in another order than they began (two
    // writes, or a restore and a save): the counts start again only when
    // the last goes. Neither a count stopped by the first nor one asked for
    // meanwhile (a list opened, sums asked for) reads the file while one is
    // held, and a count stopped earlier by a new opening has let go of the
    // file once a pause is taken. The counts end only once they read the
    // gate's row, so none can have ended and let go by itself.
    void countsStayPausedUntilTheLastPauseEnds()
    {
        QSqlQuery q(m_db);
        QVERIFY(q.exec(QStringLiteral("create table gate (x)")));
        auto dropGate = qScopeGuard([this] { QSqlQuery(m_db).exec(QStringLiteral("drop table gate")); });
        const QString file = m_db.databaseName();
        const QString endless = QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n "
                                               "where x < 1000 or not exists (select 1 from gate)) select x from n");
        {
            PagedSqlModel m(m_db), later(m_db);
            QSignalSpy ready(&m, &PagedSqlModel::countReady), laterReady(&later, &PagedSqlModel::countReady);
            QVERIFY(m.openSql(endless, {}));
            QVERIFY(m.openSql(endless + QStringLiteral(" where x > 0"), {}));  // the first count stopped, maybe not over
            QVERIFY(PagedSqlModel::readingAside(file));
            auto first = std::make_unique<PagedSqlModel::CountPause>(file);
            QVERIFY(!PagedSqlModel::readingAside(file));
            {
                const PagedSqlModel::CountPause second(file);
                first.reset();
                QVERIFY(!PagedSqlModel::readingAside(file));
                QVERIFY(later.openSql(endless, {}));
                QVariantList sums;
                QVERIFY(!m.totalsIfKnown({QStringLiteral("x")}, &sums));
                QVERIFY(m.countPending() && later.countPending());
                QVERIFY(!PagedSqlModel::readingAside(file));
                QVERIFY(q.exec(QStringLiteral("insert into gate values (1)")));
            }
            QVERIFY(PagedSqlModel::readingAside(file) || ready.count() + laterReady.count() > 0);
            QTRY_COMPARE(ready.count(), 1);
            QTRY_COMPARE(laterReady.count(), 1);
            QCOMPARE(m.rowCount(), 1000);
            QCOMPARE(later.rowCount(), 1000);
            QCOMPARE(m.totals({QStringLiteral("x")}).value(0).toDouble(), 500500.0);
        }
        dropGate.dismiss();
        QVERIFY(q.exec(QStringLiteral("drop table gate")));
    }
};

QTEST_MAIN(PagedGridTest)
#include "tst_pagedgrid.moc"
