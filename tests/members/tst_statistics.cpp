// Member statistics: the three conditions, the refusals, the shared member list.
#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "members/memberstatisticswindow.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "tests/support/fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QtTest>

namespace {
// Two card types and five members. The points 99.5, 100, 150.5, 200 and 200.5 put one member just
// outside each end of a 100 to 200 range, and only B and C were issued on 2026-03-05.
void seed()
{
    shopDb->exec(QStringLiteral("insert into 卡类别 (卡类别, 积分比例) values ('普通卡', 1), ('金卡', 1)"));
    const struct { const char *card, *type; double points; const char *issued; } rows[] = {
        {"A", "普通卡", 99.5, "2026-01-01"}, {"B", "普通卡", 100, "2026-03-05"}, {"C", "金卡", 150.5, "2026-03-05"},
        {"D", "金卡", 200, "2026-06-01"},    {"E", "普通卡", 200.5, "2026-12-12"}};
    for (const auto &r : rows)
        shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 卡类别, 积分, 起用日期) values (?,?,?,?)"),
                  {QString::fromLatin1(r.card), QString::fromUtf8(r.type), r.points, QString::fromLatin1(r.issued)});
}

// Card numbers of the rows the shared member list holds right now, sorted so that the query's own
// row order cannot affect comparisons.
QStringList shown()
{
    SharedQuery *q = shopDb->memberList();
    QStringList out;
    for (int r = 0; r < q->rowCount(); ++r)
        out << q->text(QStringLiteral("会员卡号"), r);
    out.sort();
    return out;
}
}  // namespace

class StatisticsTest : public QObject
{
    Q_OBJECT
private slots:
    void conditions_data()
    {
        QTest::addColumn<bool>("allDates");
        QTest::addColumn<bool>("allPoints");
        QTest::addColumn<bool>("allTypes");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("found");
        // Each row gives the three "all" boxes, the point bounds, the typed card type and the card
        // numbers expected after the query.
        QTest::newRow("everything") << true << true << true << "" << "" << "" << QStringList{"A", "B", "C", "D", "E"};
        // 100 to 200 keeps B (100) and D (200) at the ends, but drops A (99.5) and E (200.5).
        QTest::newRow("points, ends included") << true << false << true << "100" << "200" << "" << QStringList{"B", "C", "D"};
        // A lower bound above the upper finds nobody, and it is not refused with a message.
        QTest::newRow("points reversed") << true << false << true << "200" << "100" << "" << QStringList{};
        QTest::newRow("card type") << true << true << false << "" << "" << "金卡" << QStringList{"C", "D"};
        // 普通卡 with 0 to 150 keeps A and B. C at 150.5 is a 金卡 anyway, and E at 200.5 exceeds 150.
        QTest::newRow("type and points") << true << false << false << "0" << "150" << "普通卡" << QStringList{"A", "B"};
        // conditions() sets both dates to 2026-03-05, so only B and C match.
        QTest::newRow("one issue day") << false << true << true << "" << "" << "" << QStringList{"B", "C"};
        // A quote inside the typed card type finds no member and raises no message.
        QTest::newRow("quote in type") << true << true << false << "" << "" << "x'y" << QStringList{};
    }
    void conditions()
    {
        QFETCH(bool, allDates);
        QFETCH(bool, allPoints);
        QFETCH(bool, allTypes);
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        QFETCH(QString, type);
        QFETCH(QStringList, found);
        TestProgram program;
        program.startAsAdministrator();
        seed();
        MemberStatisticsWindow w;
        // A freshly opened window has already filled the shared list with all five members.
        QCOMPARE(shown().size(), 5);
        w.allDatesBox->setChecked(allDates);
        w.allPointsBox->setChecked(allPoints);
        w.allTypesBox->setChecked(allTypes);
        // Both dates are set in every row, but they only narrow the result when allDates is off.
        w.fromDate->setDate(QDate(2026, 3, 5));
        w.toDate->setDate(QDate(2026, 3, 5));
        w.lowerPointsEdit->setText(lower);
        w.upperPointsEdit->setText(upper);
        w.cardTypeBox->setEditText(type);
        w.queryButton->click();
        // A valid query shows no message box, even when it finds nobody.
        QVERIFY(Msg::records().isEmpty());
        QCOMPARE(shown(), found);
    }

    void refusals()
    {
        TestProgram program;
        program.startAsAdministrator();
        seed();
        MemberStatisticsWindow w;
        w.show();
        w.allDatesBox->setChecked(false);
        w.allPointsBox->setChecked(false);
        w.allTypesBox->setChecked(false);
        w.lowerPointsEdit->setText(QStringLiteral("100"));
        w.cardTypeBox->setEditText(QString());
        // Points are wanted but only the lower bound is given, so the query is refused and the
        // list stays as it was.
        w.queryButton->click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].text, QStringLiteral("请填写积分条件！"));
        QCOMPARE(shown().size(), 5);  // unchanged
        // With both bounds given the points pass, and the empty card type is refused next.
        w.upperPointsEdit->setText(QStringLiteral("300"));
        w.queryButton->click();
        QCOMPARE(Msg::records().last().text, QStringLiteral("请选择会员类型！"));
        // "." is refused as not a number; with all types now checked, this is the only refusal
        // left.
        w.upperPointsEdit->setText(QStringLiteral("."));
        w.allTypesBox->setChecked(true);
        w.queryButton->click();
        QCOMPARE(Msg::records().last().text, QStringLiteral("积分条件必须是数字！"));
        QCOMPARE(shown().size(), 5);
    }

    void sharesTheMemberList()
    {
        TestProgram program;
        program.startAsAdministrator();
        seed();
        mainWindow->show();
        // The member list and the statistics window are both opened through the main window,
        // inside its MDI area.
        mainWindow->click(QStringLiteral("memberListItem"));
        mainWindow->click(QStringLiteral("memberStatisticsItem"));
        auto *stats = mainWindow->mdiArea()->findChild<MemberStatisticsWindow *>();
        QVERIFY(stats);
        stats->allTypesBox->setChecked(false);
        stats->cardTypeBox->setCurrentText(QStringLiteral("金卡"));
        stats->queryButton->click();
        QCOMPARE(shown(), (QStringList{"C", "D"}));
        QCOMPARE(stats->membersGrid->rowCount(), 2);
        // Every grid in the MDI area, the member list's included, shows the two 金卡 members after
        // the one query.
        const auto grids = mainWindow->mdiArea()->findChildren<ResultGrid *>();
        for (ResultGrid *g : grids)
            QCOMPARE(g->rowCount(), 2);
    }
};

QTEST_MAIN(StatisticsTest)
#include "tst_statistics.moc"
