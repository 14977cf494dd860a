// The member list at a till's width: the rows in view show their names,
// telephones and birthdays whole while the grid has room, whichever rows a
// sort or a scroll brings into view, and a sort leaves the columns as wide
// as they were.
#include "data/shopdatabase.h"
#include "members/memberlistwindow.h"
#include "platform/resultgrid.h"
#include "tests/support/fixture.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>
#include <memory>

namespace {

enum Column { CardColumn = 0, NameColumn = 2, MobileColumn = 5, PointsColumn = 8, BirthdayColumn = 12 };

// 300 members in card order. The 100 with the fewest points (cards 0001 to
// 0100) have a short name and neither telephone nor birthday; the others
// have long names, and the more points the lower their card number.
void addMembers()
{
    shopDb->exec(QStringLiteral("begin"));
    for (int i = 1; i <= 300; ++i) {
        const bool full = i > 100;
        const QString card = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 会员姓名, 卡类别, 起用日期, 积分, 手机, 生日) "
                                    "values (?, ?, '普通卡', '2026-01-05', ?, ?, ?)"),
                     {card, full ? QStringLiteral("会员%1号欧阳明").arg(card) : QStringLiteral("李四"),
                      full ? 1000 + (301 - i) : i, full ? QVariant(QStringLiteral("1390000") + card) : QVariant(),
                      full ? QVariant(QStringLiteral("1990-10-25")) : QVariant()});
    }
    shopDb->exec(QStringLiteral("commit"));
}

std::unique_ptr<MemberListWindow> openWindow()
{
    auto w = std::make_unique<MemberListWindow>();
    w->resize(1000, 700);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qFatal("member list not shown");
    return w;
}

// The texts of these columns that the rows in view show cut.
QStringList cutInView(const ResultGrid &grid, const QList<int> &columns)
{
    QTableView *view = grid.view();
    const int first = view->rowAt(0);
    int last = view->rowAt(view->viewport()->height() - 1);
    if (last < 0)
        last = view->model()->rowCount() - 1;
    QStringList cut;
    for (int r = first; r >= 0 && r <= last; ++r)
        for (int c : columns) {
            const QModelIndex i = view->model()->index(r, c);
            if (view->sizeHintForIndex(i).width() + (view->showGrid() ? 1 : 0) > view->columnWidth(c))
                cut << i.data().toString();
        }
    return cut;
}

QList<int> widths(const ResultGrid &grid)
{
    QList<int> out;
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        out << grid.view()->columnWidth(c);
    return out;
}

QString currentCard(const ResultGrid &grid) { return grid.model()->text(grid.currentRow(), CardColumn); }

const QList<int> Shown{NameColumn, MobileColumn, BirthdayColumn};
}  // namespace

class MemberListWidthsTest : public QObject
{
    Q_OBJECT
private slots:
    // Member 0150 current, then a sort by 积分 (its title clicked): the rows
    // around it in view, the first rows short.
    void sortShowsTheKeptRowsNeighboursWhole()
    {
        TestProgram program;
        program.startAsAdministrator();
        addMembers();
        auto w = openWindow();
        ResultGrid *grid = w->membersGrid;
        grid->setCurrentRow(149);
        QCOMPARE(currentCard(*grid), QStringLiteral("0150"));
        QCOMPARE(cutInView(*grid, Shown), QStringList());

        grid->titleClicked(PointsColumn);
        QCOMPARE(currentCard(*grid), QStringLiteral("0150"));
        QCOMPARE(grid->currentRow(), 250);
        QCOMPARE(grid->model()->text(0, MobileColumn), QString());  // the first rows are short
        QVERIFY(grid->view()->rowAt(0) > 64);
        QCOMPARE(cutInView(*grid, Shown), QStringList());
    }

    // A scroll to rows wider than the first ones; a sort back to short rows
    // in view leaves the columns as they were.
    void scrollShowsLongRowsWholeAndSortKeepsWidths()
    {
        TestProgram program;
        program.startAsAdministrator();
        addMembers();
        auto w = openWindow();
        ResultGrid *grid = w->membersGrid;
        QCOMPARE(grid->currentRow(), 0);
        QScrollBar *bar = grid->view()->verticalScrollBar();
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(grid->view()->rowAt(0) > 64, true);
        QCOMPARE(cutInView(*grid, Shown), QStringList());

        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        const QList<int> before = widths(*grid);
        grid->titleClicked(PointsColumn);
        QCOMPARE(currentCard(*grid), QStringLiteral("0001"));
        QCOMPARE(grid->view()->rowAt(0), 0);
        // The sorted column's title gains its arrow; no column gets narrower.
        const QList<int> after = widths(*grid);
        for (int c = 0; c < before.size(); ++c)
            QVERIFY2(after.at(c) >= before.at(c), qPrintable(QString::number(c)));
    }
};

QTEST_MAIN(MemberListWidthsTest)
#include "tst_memberlistwidths.moc"
