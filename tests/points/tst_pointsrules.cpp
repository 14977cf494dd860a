// Points of an amount under both rules, the rules and ratio a sale reads,
// and the automatic card-type upgrade inside a sale's transaction.
#include "data/shopdatabase.h"
#include "platform/textutil.h"
#include "points/pointsrules.h"
#include "tests/support/fixture.h"

#include <QtTest>
#include <limits>

using namespace Points;

// Most tests open a fresh database through TestProgram and fill in only the card types and members
// they need.
class PointsRulesTest : public QObject
{
    Q_OBJECT
private:
    // A null QVariant stores NULL. The tests use this for a type without a ratio (no points) and
    // for a type without a lower bound (counted as 0).
    static void addType(const QString &name, const QVariant &ratio, const QVariant &lower,
                        const QVariant &upper = QVariant())
    {
        shopDb->exec(QStringLiteral("insert into 卡类别 (卡类别, 积分比例, 自动变卡下限, 自动变卡上限) values (?, ?, ?, ?)"),
                  {name, ratio, lower, upper});
    }
    // Every member is named 张三. Only the card number, the type and the points differ.
    static void addMember(const QString &card, const QString &type, double points)
    {
        shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, 积分) values (?, ?, ?, ?)"),
                  {card, type, QStringLiteral("张三"), points});
    }
    static QString typeOf(const QString &card)
    {
        return shopDb->scalar(QStringLiteral("select 卡类别 from 会员卡信息 where 会员卡号=?"), {card}).toString();
    }

private slots:
    // Results are compared as shown text through Text::number, so both the value and its
    // formatting count.
    void computePoints_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("points");  // as shown; empty: no points (boxes kept)

        struct Row {
            double amount, ratio;
            const char *rule1, *rule2;
        };
        // Rule 1 rounds half up to two decimals; rule 2 drops the fraction. For example, 12.345
        // gives 12.35 and 12, and 100 / 3 = 33.33… gives 33.33 and 33. Negative amounts round away
        // from zero and truncate toward it: -267.5 / 100 = -2.675 gives -2.68 and -2.
        const Row rows[] = {
            // Every worked value of rule 1 and of truncation.
            {12, 1, "12", "12"},
            {12.5, 1, "12.5", "12"},
            {12.25, 1, "12.25", "12"},
            {12.1, 1, "12.1", "12"},
            {12.344, 1, "12.34", "12"},
            {12.3449, 1, "12.34", "12"},
            {12.345, 1, "12.35", "12"},
            {12.005, 1, "12.01", "12"},
            {12.095, 1, "12.1", "12"},
            {12.195, 1, "12.2", "12"},
            {0.995, 1, "1", "0"},
            {99.999, 1, "100", "99"},
            {2.675, 1, "2.68", "2"},
            {1.005, 1, "1", "1"},
            {12.995, 1, "12.99", "12"},
            {33.3333333333333, 1, "33.33", "33"},
            {66.6666666666667, 1, "66.67", "66"},
            {12.000001, 1, "12", "12"},
            // Amounts and ratios as the sale sees them.
            {100, 3, "33.33", "33"},
            {10, 3, "3.33", "3"},
            {267.5, 100, "2.68", "2"},
            {100.5, 100, "1", "1"},
            {1299.5, 100, "12.99", "12"},
            {0.3, 0.1, "3", "3"},  // quotient 2.9999999999999996, shown as 3
            {0, 10, "0", "0"},
            // Negative amounts mirror the positive ones.
            {-267.5, 100, "-2.68", "-2"},
            {-100.5, 100, "-1", "-1"},
            {-0.3, 0.1, "-3", "-3"},
            {-99.999, 1, "-100", "-99"},
            {-100, 3, "-33.33", "-33"},
            {-0.001, 1, "0", "0"},
            // Beyond 32 bits the carry still reaches the whole part.
            {2147483647.125, 1, "2147483647.13", "2147483647"},
            {4294967295.995, 1, "4294967295.99", "4294967295"},
            {123456789012.345, 1, "123456789012.35", "123456789012"},
            {1e14, 3, "33333333333333.3", "33333333333333"},
            {5e15, 0.5, "10000000000000000", "10000000000000000"},
            // No ratio (unknown card type) or a quotient beyond any number.
            {100, 0, "", ""},
            {1e300, 1e-300, "", ""},
        };
        for (const Row &r : rows) {
            // Each amount and ratio pair gives two rows, named for example "100 / 3 rule 1" and
            // "100 / 3 rule 2".
            const QByteArray name = Text::number(r.amount).toUtf8() + " / " + Text::number(r.ratio).toUtf8();
            QTest::newRow(name + " rule 1") << r.amount << r.ratio << 1 << QString::fromLatin1(r.rule1);
            QTest::newRow(name + " rule 2") << r.amount << r.ratio << 2 << QString::fromLatin1(r.rule2);
        }
        // Every rule other than 1 truncates, an empty table's 0 included.
        QTest::newRow("rule 0 truncates") << 100.0 << 3.0 << 0 << QStringLiteral("33");
        QTest::newRow("rule 7 truncates") << 2.675 << 1.0 << 7 << QStringLiteral("2");
    }
    void computePoints()
    {
        QFETCH(double, amount);
        QFETCH(double, ratio);
        QFETCH(int, rule);
        QFETCH(QString, points);
        // A nullopt result is shown as an empty string, which matches the empty expected points of
        // the no-points rows.
        const std::optional<double> got = ComputePoints(amount, ratio, rule);
        QCOMPARE(got ? Text::number(*got) : QString(), points);
    }

    // Values that never come out of a 15-digit quotient but may be passed in.
    void roundUnroundedValues_data()
    {
        // Inputs just below a cent or a whole number round up to it. 0.0039 is less than half a
        // cent, so it rounds to 0. Whole values beyond 2^53 and infinity come back unchanged.
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("fraction rounds to 1") << 0.99999999999999994 << 1.0;
        QTest::newRow("just below a cent") << 7.0099999999999998 << 7.01;
        QTest::newRow("tiny fraction") << 5.000000000000001 << 5.0;
        QTest::newRow("below 2^-8") << 0.0039 << 0.0;
        QTest::newRow("whole beyond 2^53") << 1e17 << 1e17;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity()
                                  << std::numeric_limits<double>::infinity();
    }
    void roundUnroundedValues()
    {
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(RoundPointsHalfUp2(value), expected);
    }

    void settingsForTheSale()
    {
        TestProgram program;
        program.openDatabase();
        addType(QStringLiteral("金卡"), 100, 0);
        addType(QStringLiteral("银卡"), QVariant(), 0);

        // The type name is given with blanks around it and is still found. The seeded rules row
        // has upgrade off and rule 1. A ratio of 100 turns 267.5 into 2.675, which rule 1 shows as
        // 2.68.
        PointsSettings s = readPointsSettings(QStringLiteral(" 金卡 "));
        QCOMPARE(s.autoUpgrade, false);
        QCOMPARE(s.rule, 1);
        QCOMPARE(s.ratio, 100.0);
        QCOMPARE(pointsForAmount(267.5, QStringLiteral("金卡")), std::optional<double>(2.68));
        // An unknown type and a type whose ratio is NULL both give no points.
        QCOMPARE(pointsForAmount(267.5, QStringLiteral("铜卡")), std::nullopt);
        QCOMPARE(pointsForAmount(267.5, QStringLiteral("银卡")), std::nullopt);

        shopDb->exec(QStringLiteral("update 自动变卡 set 自动变卡='是', 方式=2"));
        s = readPointsSettings(QStringLiteral("金卡"));
        QCOMPARE(s.autoUpgrade, true);
        // With 方式 = 2, the same 2.675 is truncated to 2.
        QCOMPARE(pointsForAmount(267.5, QStringLiteral("金卡")), std::optional<double>(2));

        // Only exactly "是" switches the upgrade on; no row: off, truncating.
        shopDb->exec(QStringLiteral("update 自动变卡 set 自动变卡='是 ', 方式=1"));
        QCOMPARE(readPointsRules().autoUpgrade, false);
        shopDb->exec(QStringLiteral("delete from 自动变卡"));
        QCOMPARE(readPointsRules().autoUpgrade, false);
        // With no rules row at all, the rule reads as 0, which truncates like rule 2.
        QCOMPARE(readPointsRules().rule, 0);
        QCOMPARE(pointsForAmount(267.5, QStringLiteral("金卡")), std::optional<double>(2));
    }

    // Each row sets the switch text, then adds the sale's points to the member's points and
    // compares the sum with the lower bounds of the types. The card ends in the type with the
    // highest lower bound that the sum reaches. For example, 900 + 4200 = 5100 passes B (1000) and
    // C (5000), so the card ends as C.
    void autoUpgrade_data()
    {
        QTest::addColumn<QString>("switchText");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("points");
        QTest::addColumn<double>("salePoints");
        QTest::addColumn<QString>("expected");

        // Types: A 0, B 1000 (upper 2000), C 5000, E without a lower bound.
        const QString on = QStringLiteral("是");
        QTest::newRow("A 900 + 150 reaches B") << on << "A" << 900.0 << 150.0 << "B";
        QTest::newRow("A 900 + 4200 ends as C") << on << "A" << 900.0 << 4200.0 << "C";
        QTest::newRow("C 100 + 50 stays C") << on << "C" << 100.0 << 50.0 << "C";
        QTest::newRow("B 6000 + 10 reaches C") << on << "B" << 6000.0 << 10.0 << "C";
        QTest::newRow("bound is inclusive") << on << "A" << 900.0 << 100.0 << "B";
        QTest::newRow("just below the bound") << on << "A" << 900.0 << 99.99 << "A";
        QTest::newRow("drifted total still reaches") << on << "A" << 899.9999999999999 << 100.0 << "B";
        // A sum of 3000 exceeds B's upper bound of 2000 but stays below C, and the card still
        // becomes B.
        QTest::newRow("upper bound is not read") << on << "A" << 0.0 << 3000.0 << "B";
        QTest::newRow("no bound counts as 0") << on << "E" << 900.0 << 150.0 << "B";
        // A card of type E (no lower bound) or of the unknown type X starts from 0, so 900 + 150 =
        // 1050 reaches B.
        QTest::newRow("unknown type counts as 0") << on << "X" << 900.0 << 150.0 << "B";
        QTest::newRow("switch off") << QStringLiteral("否") << "A" << 900.0 << 4200.0 << "A";
        // Only the exact text 是 switches the upgrade on; with a trailing blank, the card stays A.
        QTest::newRow("switch other text") << QStringLiteral("是 ") << "A" << 900.0 << 4200.0 << "A";
    }
    void autoUpgrade()
    {
        QFETCH(QString, switchText);
        QFETCH(QString, type);
        QFETCH(double, points);
        QFETCH(double, salePoints);
        QFETCH(QString, expected);

        TestProgram program;
        program.openDatabase();
        addType(QStringLiteral("A"), 1, 0);
        addType(QStringLiteral("B"), 1, 1000, 2000);
        addType(QStringLiteral("C"), 1, 5000);
        addType(QStringLiteral("E"), 1, QVariant());
        shopDb->exec(QStringLiteral("update 自动变卡 set 自动变卡=?"), {switchText});
        addMember(QStringLiteral("001"), type, points);
        // A second member of the same type and points shows that only the named card's row is
        // changed.
        addMember(QStringLiteral("002"), type, points);

        QString returned;
        QString error;
        // The call runs inside a transaction, as it does during a sale. A failure message is
        // passed to QVERIFY2.
        QVERIFY2(shopDb->transaction([&] {
            returned = AutoUpgradeCardType(QStringLiteral("001"), type, points, salePoints);
        }, &error), qPrintable(error));
        QCOMPARE(typeOf(QStringLiteral("001")), expected);
        // The function returns the new type, or an empty string when the type does not change.
        QCOMPARE(returned, expected == type ? QString() : expected);
        QCOMPARE(typeOf(QStringLiteral("002")), type);
    }

    // Types sharing a lower bound: the one added last wins, and a card of one
    // of them never moves to the other.
    void equalBounds()
    {
        TestProgram program;
        program.openDatabase();
        addType(QStringLiteral("A"), 1, 0);
        addType(QStringLiteral("B"), 1, 1000);
        addType(QStringLiteral("D"), 1, 1000);
        shopDb->exec(QStringLiteral("update 自动变卡 set 自动变卡='是'"));
        addMember(QStringLiteral("001"), QStringLiteral("A"), 900);
        addMember(QStringLiteral("002"), QStringLiteral("B"), 3000);
        addMember(QStringLiteral("003"), QStringLiteral("D"), 3000);
        QVERIFY(shopDb->transaction([&] {
            AutoUpgradeCardType(QStringLiteral("001"), QStringLiteral("A"), 900, 150);
            AutoUpgradeCardType(QStringLiteral("002"), QStringLiteral("B"), 3000, 10);
            AutoUpgradeCardType(QStringLiteral("003"), QStringLiteral("D"), 3000, 10);
        }));
        // 001 reaches 1050, and of B and D, which share the bound 1000, it gets D, the type added
        // last. 002 and 003 already sit at a type with that bound and do not move to the other
        // one.
        QCOMPARE(typeOf(QStringLiteral("001")), QStringLiteral("D"));
        QCOMPARE(typeOf(QStringLiteral("002")), QStringLiteral("B"));
        QCOMPARE(typeOf(QStringLiteral("003")), QStringLiteral("D"));
    }

    void upgradeRollsBackWithTheSale()
    {
        TestProgram program;
        program.openDatabase();
        addType(QStringLiteral("A"), 1, 0);
        addType(QStringLiteral("B"), 1, 1000);
        shopDb->exec(QStringLiteral("update 自动变卡 set 自动变卡='是'"));
        addMember(QStringLiteral("001"), QStringLiteral("A"), 900);

        QString error;
        // Throwing DbError inside the lambda makes transaction() return false and roll back.
        QVERIFY(!shopDb->transaction([&] {
            // The upgrade did happen inside the transaction: it returned B.
            QCOMPARE(AutoUpgradeCardType(QStringLiteral("001"), QStringLiteral("A"), 900, 200), QStringLiteral("B"));
            throw DbError{QStringLiteral("提交失败")};
        }, &error));
        // After the rollback, the card is A again.
        QCOMPARE(typeOf(QStringLiteral("001")), QStringLiteral("A"));
    }
};

QTEST_MAIN(PointsRulesTest)
#include "tst_pointsrules.moc"
