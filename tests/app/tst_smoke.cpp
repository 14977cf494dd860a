// The fixture's database opens and holds the seed rows.
#include "app/database.h"
#include "app/dm1frm.h"
#include "tests/support/fixture.h"

#include <QtTest>

class SmokeTest : public QObject
{
    Q_OBJECT
private slots:
    // Opens the fixture's database and reads one seed value from each of three tables.
    void seedRows()
    {
        TestProgram program;
        program.openDatabase();
        QCOMPARE(DM1->scalar(QStringLiteral("select 姓名 from 操作员 where 操作员=?"), {Database::AdministratorCode}).toString(),
                 QStringLiteral("系统管理员"));
        QCOMPARE(DM1->scalar(QStringLiteral("select 票尾 from 票尾")).toString(), QStringLiteral("谢谢惠顾"));
        // Joins the two columns into one value, so "否1" checks both at once.
        QCOMPARE(DM1->scalar(QStringLiteral("select 自动变卡 || 方式 from 自动变卡")).toString(), QStringLiteral("否1"));
    }
};

QTEST_MAIN(SmokeTest)
#include "tst_smoke.moc"
