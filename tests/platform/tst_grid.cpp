// The result grid: title-click sorting in pinyin order, footer values over
// every row, find, and the current row as a row of the source model.
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "tests/platform/tst_grid_support.h"

#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {

// Display texts of column c in the order the grid shows its rows, so after a sort they come out
// sorted.
QStringList column(const ResultGrid &g, int c)
{
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r)
        out.append(g.model()->text(r, c));
    return out;
}

}  // namespace

// Each test gets a fresh grid over the same four members, built in init and deleted in cleanup.
class GridTest : public QObject
{
    Q_OBJECT

    QStandardItemModel m_model;
    ResultGrid *m_grid = nullptr;

private slots:
    void init()
    {
        // Message boxes are recorded instead of shown, and the record list is emptied so each test
        // sees only its own messages.
        Msg::setTestMode(true);
        Msg::clearRecords();
        m_model.clear();
        // Source columns in another order than the grid's, plus one not shown.
        m_model.setHorizontalHeaderLabels({QStringLiteral("积分"), QStringLiteral("隐藏"), QStringLiteral("会员姓名"),
                                           QStringLiteral("卡类别"), QStringLiteral("口头挂失标志")});
        addRow(m_model, {10.0, 1, QStringLiteral("张三"), QStringLiteral("金卡"), 0});
        addRow(m_model, {2.5, 1, QStringLiteral("阿明"), QStringLiteral("银卡"), 1});
        // 李四 has no points; the sum, sort and table tests rely on this empty cell.
        addRow(m_model, {QVariant(), 1, QStringLiteral("李四"), QStringLiteral("金卡"), 0});
        addRow(m_model, {100.0, 1, QStringLiteral("王五"), QStringLiteral("银卡"), 0});
        using F = GridColumn::Footer;
        using K = GridColumn::Kind;
        m_grid = new ResultGrid;
        // Each column gives a field, a title, a footer kind, a footer text and a kind, with an
        // optional value converter. An empty title falls back to the field name, as the table
        // titles show. 隐藏 is not listed, so it is not shown.
        m_grid->setColumns({{QStringLiteral("会员姓名"), {}, F::Text, QStringLiteral("合计会员数"), K::Auto},
                            {QStringLiteral("卡类别"), QStringLiteral("会员类型"), F::Count, {}, K::Auto},
                            {QStringLiteral("积分"), {}, F::Sum, {}, K::Number},
                            {QStringLiteral("口头挂失标志"), QStringLiteral("口头挂失"), F::None, {}, K::Text,
                             [](const QVariant &v) { return QVariant(v.toInt() ? "是" : "否"); }}});
        m_grid->setSourceModel(&m_model);
    }
    void cleanup() { delete m_grid; }

    void showsChosenColumnsAndFooter()
    {
        QCOMPARE(m_grid->model()->columnCount(), 4);
        QCOMPARE(m_grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("会员类型"));
        QCOMPARE(column(*m_grid, 0), (QStringList{"张三", "阿明", "李四", "王五"}));
        // Numbers show without trailing zeros, and the null shows as empty text.
        QCOMPARE(column(*m_grid, 2), (QStringList{"10", "2.5", "", "100"}));
        QCOMPARE(column(*m_grid, 3), (QStringList{"否", "是", "否", "否"}));
        QCOMPARE(m_grid->model()->footerText(0), QStringLiteral("合计会员数"));
        // Count counts rows (4). Sum adds 10 + 2.5 + 100 = 112.5, with the null adding nothing.
        // None gives no value.
        QCOMPARE(m_grid->model()->footerValue(1), QVariant(4.0));
        QCOMPARE(m_grid->model()->footerValue(2), QVariant(112.5));
        QVERIFY(m_grid->model()->footerValue(3).isNull());
        QCOMPARE(m_grid->view()->horizontalHeader()->toolTip(), QStringLiteral("单击列头可实现排序"));
    }

    // A thousand amounts of 0.10 add up to 100, not to 99.9999999999986.
    void footerSumKeepsTheDecimals()
    {
        QStandardItemModel amounts;
        amounts.setHorizontalHeaderLabels({QStringLiteral("金额")});
        for (int i = 0; i < 1000; ++i)
            addRow(amounts, {0.1});
        ResultGrid grid;
        grid.setColumns({{QStringLiteral("金额"), {}, GridColumn::Footer::Sum, {}, GridColumn::Kind::Number}});
        grid.setSourceModel(&amounts);
        // Plain repeated double addition drifts below 100, but the footer text must read exactly
        // 100.
        QCOMPARE(grid.model()->footerText(0), QStringLiteral("100"));
    }

    void titleClickSorts()
    {
        // Pinyin order is a (阿明), li (李四), wang (王五), zhang (张三); a second click on the same title
        // reverses it.
        m_grid->titleClicked(0);
        QCOMPARE(column(*m_grid, 0), (QStringList{"阿明", "李四", "王五", "张三"}));
        QVERIFY(m_grid->model()->headerData(0, Qt::Horizontal).toString().endsWith(QStringLiteral("▲")));
        m_grid->titleClicked(0);
        QCOMPARE(column(*m_grid, 0), (QStringList{"张三", "王五", "李四", "阿明"}));
        // Numbers by value, the empty cell first.
        m_grid->titleClicked(2);
        QCOMPARE(column(*m_grid, 2), (QStringList{"", "2.5", "10", "100"}));
        // Several columns: type, then points descending.
        m_grid->titleClicked(1);
        // Passing true adds a key instead of replacing the sort, and a second such click turns
        // that key descending. 金卡 sorts before 银卡, then points run high to low with the null last:
        // 张三 10, 李四, 王五 100, 阿明 2.5.
        m_grid->titleClicked(2, true);
        m_grid->titleClicked(2, true);
        QCOMPARE(column(*m_grid, 0), (QStringList{"张三", "李四", "王五", "阿明"}));
        // Reloading the source drops the sort.
        addRow(m_model, {1.0, 1, QStringLiteral("赵六"), QStringLiteral("金卡"), 0});
        QCOMPARE(column(*m_grid, 0), (QStringList{"张三", "阿明", "李四", "王五", "赵六"}));
        QVERIFY(m_grid->model()->sortKeys().isEmpty());
        QCOMPARE(m_grid->model()->footerValue(1), QVariant(5.0));
    }

    // A new result is laid out at its new widths before it is first painted,
    // and painted once: the grid repaints at every key of a quick search.
    void newResultPaintedOnceAtItsWidths()
    {
        struct PaintCounter : QObject
        {
            int paints = 0;
            // Counts paints on the viewport without swallowing any event.
            bool eventFilter(QObject *, QEvent *e) override
            {
                paints += e->type() == QEvent::Paint;
                return false;
            }
        } counter;
        m_grid->resize(400, 300);
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid));
        // Lets the first paints after showing finish before counting starts.
        QTest::qWait(100);
        const int narrow = m_grid->view()->columnWidth(0);
        m_grid->view()->viewport()->installEventFilter(&counter);
        // A 30-character name forces column 0 wider; the 200 ms wait covers any delayed relayout.
        addRow(m_model, {1.0, 1, QString(30, u'长'), QStringLiteral("金卡"), 0});
        QTest::qWait(200);
        QCOMPARE(counter.paints, 1);
        QVERIFY(m_grid->view()->columnWidth(0) > narrow);
        QCOMPARE(m_grid->view()->columnWidth(0), m_grid->view()->horizontalHeader()->sectionSize(0));
    }

    // A sort that leaves the current row in view scrolls nowhere, yet other
    // rows come into view, past the first ones and wider than any shown
    // before: they show whole too, while the grid has room.
    void sortInPlaceShowsTheNewRowsWhole()
    {
        // Rows 0 to 149 short, 150 on long. The sort keeps row 105 where it
        // is and brings the long rows round it.
        QStandardItemModel rows;
        rows.setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("名称")});
        // Sorted ascending, keys 0 to 99 come first, then rows 150 to 154 (100.5 to 104.5). That
        // places row 105, with key 105, at position 105 again, followed by the long rows 155 to
        // 199 (105.5 upward). Rows 100 to 110 and 111 to 149 move to the end.
        for (int i = 0; i < 200; ++i) {
            double key = i;
            if (i >= 100 && i <= 110 && i != 105)
                key = 1000 + i;
            else if (i >= 150)
                key = 100 + (i - 150) + 0.5;
            else if (i > 110)
                key = 2000 + i;
            addRow(rows, {key, i >= 150 ? QString(15, u'长') : QStringLiteral("短")});
        }
        ResultGrid grid;
        grid.setColumns({{QStringLiteral("编号")}, {QStringLiteral("名称")}});
        grid.setSourceModel(&rows);
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTableView *view = grid.view();
        grid.setCurrentRow(105);
        const int top = view->verticalScrollBar()->value();
        // The first 65 rows are scrolled out of view, so the long rows appear only past them.
        QVERIFY(view->rowAt(0) > 64);

        grid.titleClicked(0);
        QCOMPARE(grid.currentSourceRow(), 105);
        QCOMPARE(view->verticalScrollBar()->value(), top);
        const int first = view->rowAt(0);
        int last = view->rowAt(view->viewport()->height() - 1);
        // rowAt gives -1 when the viewport reaches below the last row.
        if (last < 0)
            last = grid.model()->rowCount() - 1;
        int wide = 0;
        for (int r = first; r <= last; ++r) {
            const QModelIndex i = view->model()->index(r, 1);
            wide += i.data().toString().size() == 15;
            // Each visible name cell must fit its column with a pixel to spare; a failure prints
            // the row number.
            QVERIFY2(view->sizeHintForIndex(i).width() + 1 <= view->columnWidth(1), qPrintable(QString::number(r)));
        }
        QVERIFY(wide > 0);
    }

    void currentRowFollowsSourceRows()
    {
        QSignalSpy spy(m_grid, &ResultGrid::currentSourceRowChanged);
        // 王五 is source row 3 and, before any sort, grid row 3 too.
        m_grid->setCurrentSourceRow(3);  // 王五
        QCOMPARE(m_grid->currentRow(), 3);
        QCOMPARE(spy.takeLast().at(0).toInt(), 3);
        m_grid->titleClicked(0);  // 王五 is third in pinyin order
        QCOMPARE(m_grid->currentRow(), 2);
        QCOMPARE(m_grid->currentSourceRow(), 3);
        QVERIFY(spy.isEmpty());  // sorting does not move the current member
        m_grid->setCurrentRow(0);  // 阿明
        // After the sort, grid row 0 is 阿明, which is source row 1, and the signal carries the
        // source row.
        QCOMPARE(spy.takeLast().at(0).toInt(), 1);
    }

    void findNextWrapsAndShowsMiss()
    {
        // Sorted by name, the rows are 阿明 (银卡), 李四, 王五 (银卡), 张三. With column -1 the search reaches
        // column 1. From row 0 the next hit is row 2, and from row 2 the search wraps back to row
        // 0.
        m_grid->titleClicked(0);
        QCOMPARE(m_grid->find(QStringLiteral("银"), -1, -1, true, false), 0);
        QCOMPARE(m_grid->find(QStringLiteral("银"), -1, 0, true, false), 2);
        QCOMPARE(m_grid->find(QStringLiteral("银"), -1, 2, true, false), 0);
        // With the fourth argument false the whole cell must match, so 银 misses and 银卡 hits row 2.
        QCOMPARE(m_grid->find(QStringLiteral("银"), 1, 0, false, false), -1);
        QCOMPARE(m_grid->find(QStringLiteral("银卡"), 1, 0, false, false), 2);
        // Column 0 holds only names, so 银 is not found there.
        QCOMPARE(m_grid->find(QStringLiteral("银"), 0, -1, true, false), -1);

        m_grid->showFindDialog();
        auto *d = m_grid->findChild<QDialog *>(QStringLiteral("FindDialog"));
        QVERIFY(d);
        // A hit moves the current row to it; a miss leaves one recorded message quoting the
        // searched text.
        d->findChild<QLineEdit *>(QStringLiteral("FindText"))->setText(QStringLiteral("李"));
        d->findChild<QPushButton *>(QStringLiteral("FindNext"))->click();
        QCOMPARE(m_grid->model()->text(m_grid->currentRow(), 0), QStringLiteral("李四"));
        d->findChild<QLineEdit *>(QStringLiteral("FindText"))->setText(QStringLiteral("钱"));
        d->findChild<QPushButton *>(QStringLiteral("FindNext"))->click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().at(0).text, QStringLiteral("没有找到“钱”！"));
    }

    void tableHoldsShownOrderAndFooter()
    {
        // Sorted by points ascending with the null first: 李四, 阿明, 张三, 王五.
        m_grid->titleClicked(2);
        const GridTable t = m_grid->table();
        QCOMPARE(t.titles, (QStringList{"会员姓名", "会员类型", "积分", "口头挂失"}));
        QList<QVariantList> rows;
        QVERIFY(t.forEachRow([&rows](const QVariantList &r) { rows.append(r); return true; }));
        QCOMPARE(t.rowCount(), 4);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0), (QVariantList{QStringLiteral("李四"), QStringLiteral("金卡"), QVariant(), QStringLiteral("否")}));
        // Rows carry raw values, 100.0 as a number and the empty cell as null, while converted
        // columns give their converted text.
        QCOMPARE(rows.at(3), (QVariantList{QStringLiteral("王五"), QStringLiteral("银卡"), 100.0, QStringLiteral("否")}));
        // Footer values line up with the shown columns: text, count, sum, and null for the column
        // without a footer.
        QCOMPARE(t.footer, (QVariantList{QStringLiteral("合计会员数"), 4.0, 112.5, QVariant()}));
    }
};

QTEST_MAIN(GridTest)
#include "tst_grid.moc"
