// The indexes of the database: an older shop's file gets the ones it lacks
// and loses the ones replaced, and the statements that big shops run often find theirs.
#include "data/database.h"
#include "data/shopdatabase.h"
#include "data/serialnumber.h"
#include "points/salesave.h"
#include "tests/support/fixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {
QStringList indexNames()
{
    QStringList names;
    for (const QSqlRecord &r : shopDb->rows(QStringLiteral("select name from sqlite_master where type='index' "
                                                        "and sql is not null order by name")))
        names << r.value(0).toString();
    return names;
}

// The steps of EXPLAIN QUERY PLAN, joined.
QString plan(const QString &sql, const QVariantList &binds)
{
    QStringList steps;
    for (const QSqlRecord &r : shopDb->rows(QStringLiteral("explain query plan ") + sql, binds))
        steps << r.value(3).toString();
    return steps.join(QStringLiteral("; "));
}
}  // namespace

class IndexesTest : public QObject
{
    Q_OBJECT
private slots:
    void olderDatabaseGetsTheMissingIndexesAndLosesReplacedOnes()
    {
        TestProgram program;
        program.openDatabase();
        const QStringList all = indexNames();
        shopDb->close();
        const QStringList dropped = {QStringLiteral("消费记录_会员卡号_会员姓名"), QStringLiteral("会员卡信息_手机"),
                                     QStringLiteral("流水记录_备注"), QStringLiteral("流水记录_编号_十位数字")};
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
            db.setDatabaseName(program.databasePath());
            QVERIFY(db.open());
            QSqlQuery q(db);
            for (const QString &name : dropped)
                QVERIFY(q.exec(QStringLiteral("drop index ") + name));
            // Indexes of an earlier version that newer ones replace.
            QVERIFY(q.exec(QStringLiteral("drop index 流水记录_会员卡号_原因_积分")));
            QVERIFY(q.exec(QStringLiteral("create index 流水记录_会员卡号 on 流水记录(会员卡号)")));
            QVERIFY(q.exec(QStringLiteral("create index 流水记录_日期 on 流水记录(日期)")));
            QVERIFY(q.exec(QStringLiteral("create index 消费记录_日期_会员卡号 on 消费记录(日期, 会员卡号)")));
            // Rows the new indexes must take in.
            QVERIFY(q.exec(QStringLiteral("insert into 消费记录 (会员卡号, 会员姓名, 日期) values ('A', '甲', '2026-01-05')")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older"));
        program.openDatabase();
        QCOMPARE(indexNames(), all);
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 消费记录 where 会员卡号='a'")).toInt(), 1);
    }

    void hotStatementsUseTheirIndexes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("binds");
        QTest::addColumn<QStringList>("steps");  // steps the plan must hold
        QTest::addColumn<int>("sorts");          // temporary b-trees it may hold
        auto steps = [](std::initializer_list<const char *> list) {
            QStringList out;
            for (const char *step : list)
                out << QString::fromUtf8(step);
            return out;
        };
        // The lapsed list sorts its result.
        QTest::newRow("lapsed customers")
            << "select * from (select max(日期) as 最大日期, 会员卡号, 会员姓名 from 消费记录 group by 会员卡号, 会员姓名) "
               "where 最大日期 < ? order by 最大日期"
            << 1 << steps({"SCAN 消费记录 USING COVERING INDEX 消费记录_会员卡号_会员姓名"}) << 1;
        QTest::newRow("member list order") << "select * from 会员卡信息 order by 起用日期,会员卡号" << 0
                                           << steps({"SCAN 会员卡信息 USING INDEX 会员卡信息_起用日期"}) << 0;
        QTest::newRow("duplicate mobile") << "select 会员卡号, 会员姓名 from 会员卡信息 where 手机=? and 手机<>? order by rowid"
                                          << 2 << steps({"SEARCH 会员卡信息 USING INDEX 会员卡信息_手机 (手机=?)"}) << 0;
        QTest::newRow("duplicate id number") << "select 会员卡号, 会员姓名 from 会员卡信息 where 身份证号=? order by rowid"
                                             << 1 << steps({"SEARCH 会员卡信息 USING INDEX 会员卡信息_身份证号 (身份证号=?)"})
                                             << 0;
        QTest::newRow("remark list")
            << "with recursive remark(text) as (select min(备注) from 流水记录 where 备注 > '' union all "
               "select (select min(备注) from 流水记录 where 备注 > remark.text) from remark where remark.text is not null) "
               "select text from remark where text is not null"
            << 0 << steps({"SEARCH 流水记录 USING COVERING INDEX 流水记录_备注 (备注>?)"}) << 0;
        QTest::newRow("history in order") << "select * from 流水记录 order by 日期,会员卡号" << 0
                                          << steps({"SCAN 流水记录 USING INDEX 流水记录_日期_会员卡号_金额"}) << 0;
        QTest::newRow("consumption of a month")
            << "select rowid, * from 消费记录 where 日期 between ? and ? order by 日期,会员卡号" << 2
            << steps({"SEARCH 消费记录 USING INDEX 消费记录_日期_会员卡号_金额 (日期>? AND 日期<?)"}) << 0;
        // The row count and footer sums of a history, as the grid asks for them.
        QTest::newRow("history count and sums")
            << "select count(*),total(\"消费金额\"),total(\"返现金\"),total(\"增减积分\") from (select * from 流水记录)" << 0
            << steps({"SCAN 流水记录 USING COVERING INDEX 流水记录_日期_会员卡号_金额"}) << 0;
        QTest::newRow("consumption count and sums of a month")
            << "select count(*),total(\"数量\"),total(\"消费金额\") from (select rowid, * from 消费记录 where 日期 between ? and ?)"
            << 2 << steps({"SEARCH 消费记录 USING COVERING INDEX 消费记录_日期_会员卡号_金额 (日期>? AND 日期<?)"}) << 0;
        // Every save of a sale, return, exchange or bonus: the largest
        // serial is the last entry of the index of well-formed serials, one
        // step (SEARCH without a range), never a scan of the ledger.
        QTest::newRow("next serial") << largestSerialStatement() << 0
                                     << steps({"SEARCH 流水记录 USING COVERING INDEX 流水记录_编号_十位数字"}) << 0;
        // The purchase history boxes of the sale window, at every card look-up:
        // the count and points from the card's index entries, the last day's
        // rows from the date index. Only the fallback, when that day holds no
        // sale, sorts the card's rows.
        QTest::newRow("purchase history of a card")
            << SaleSave::historyStatement() << int(SaleSave::historyValues(QString()).size())
            << steps({"SEARCH 流水记录 USING COVERING INDEX 流水记录_会员卡号_原因_积分 (会员卡号=?)",
                      "SEARCH 消费记录 USING INDEX 消费记录_日期_会员卡号_金额 (日期=? AND 会员卡号=?)",
                      "SEARCH 消费记录 USING COVERING INDEX 消费记录_会员卡号_会员姓名 (会员卡号=?)",
                      "SEARCH 消费记录 USING INTEGER PRIMARY KEY (rowid=?)"})
            << 1;
    }

    void hotStatementsUseTheirIndexes()
    {
        QFETCH(QString, sql);
        QFETCH(int, binds);
        QFETCH(QStringList, steps);
        QFETCH(int, sorts);
        TestProgram program;
        program.openDatabase();
        const QString p = plan(sql, QVariantList(binds, QStringLiteral("x")));
        for (const QString &step : steps)
            QVERIFY2(p.contains(step), qPrintable(p));
        // Whatever is read in index order is not sorted again.
        QVERIFY2(!p.contains(QStringLiteral("TEMP B-TREE FOR GROUP BY")), qPrintable(p));
        QVERIFY2(p.count(QStringLiteral("TEMP B-TREE")) == sorts, qPrintable(p));
    }
};

QTEST_MAIN(IndexesTest)
#include "tst_indexes.moc"
