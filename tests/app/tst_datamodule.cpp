// The shop database's one-statement reads (scalar, firstRow, exists, rows):
// their statements are kept for the next run of the same text, and must
// still give fresh rows, report errors, leave the file free for other
// copies of the program, and follow the database when it is reopened.
// Every write stops the lists' counts for its length.
#include "data/database.h"
#include "data/shopdatabase.h"
#include "app/operators.h"
#include "points/giftstock.h"
#include "points/salesave.h"
#include "tests/support/fixture.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QtTest>
#include <sqlite3.h>

namespace {
const QString Ratio = QStringLiteral("select 积分比例 from 卡类别 where 卡类别 = ?");

void addCardType(const QString &name, double ratio)
{
    shopDb->exec(QStringLiteral("insert into 卡类别 (卡类别, 积分比例) values (?, ?)"), {name, ratio});
}

// A second connection to the file, as another copy of the program has;
// it does not wait for a lock.
class OtherCopy
{
public:
    explicit OtherCopy(const QString &file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        db.open();
    }
    ~OtherCopy()
    {
        QSqlDatabase::database(QStringLiteral("other"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }
    // Runs one write; the error text, empty when it was done.
    QString write(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("other"), false));
        return q.exec(sql) ? QString() : q.lastError().text();
    }
};
}  // namespace

class DataModuleTest : public QObject
{
    Q_OBJECT
private slots:
    void keptStatementsGiveFreshRows()
    {
        TestProgram program;
        program.openDatabase();
        addCardType(QStringLiteral("银卡"), 2);
        addCardType(QStringLiteral("金卡"), 3);
        QCOMPARE(shopDb->scalar(Ratio, {QStringLiteral("银卡")}).toDouble(), 2.0);
        QCOMPARE(shopDb->scalar(Ratio, {QStringLiteral("金卡")}).toDouble(), 3.0);
        QVERIFY(shopDb->scalar(Ratio, {QStringLiteral("铜卡")}).isNull());
        shopDb->exec(QStringLiteral("update 卡类别 set 积分比例 = 5 where 卡类别 = '金卡'"));
        QCOMPARE(shopDb->firstRow(QStringLiteral("select * from 卡类别 where 卡类别 = ?"), {QStringLiteral("金卡")})
                     .value(QStringLiteral("积分比例"))
                     .toDouble(),
                 5.0);
        QCOMPARE(shopDb->scalar(Ratio, {QStringLiteral("金卡")}).toDouble(), 5.0);
        QVERIFY(shopDb->exists(Ratio, {QStringLiteral("银卡")}));
        QVERIFY(!shopDb->exists(Ratio, {QStringLiteral("铜卡")}));

        // A statement that fails says so every time, and leaves the others working.
        const QString bad = QStringLiteral("select abs(-9223372036854775807 - (length(卡类别) - 1)) from 卡类别 where 卡类别 = ?");
        for (int i = 0; i < 2; ++i)
            QVERIFY_THROWS_EXCEPTION(DbError, shopDb->scalar(bad, {QStringLiteral("银卡")}));
        QCOMPARE(shopDb->scalar(Ratio, {QStringLiteral("银卡")}).toDouble(), 2.0);
    }

    // The reads run on SQLite directly; what they give is what Qt's driver
    // gives for the same statement and values (the windows were written
    // against it): names, values and their types, nulls, and error texts.
    void readsGiveWhatQtsDriverGives_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("binds");
        const QString bound = QStringLiteral("select ? as 值, typeof(?) as 类型");
        auto twice = [](const QVariant &v) { return QVariantList{v, v}; };
        QTest::newRow("text") << bound << twice(QStringLiteral("张三"));
        QTest::newRow("empty text") << bound << twice(QStringLiteral(""));
        QTest::newRow("null text") << bound << twice(QString());
        QTest::newRow("no value") << bound << twice(QVariant());
        QTest::newRow("null number") << bound << twice(QVariant(QMetaType::fromType<int>()));
        QTest::newRow("int") << bound << twice(42);
        QTest::newRow("large") << bound << twice(qlonglong(9007199254740993LL));
        QTest::newRow("double") << bound << twice(267.5);
        QTest::newRow("bool") << bound << twice(true);
        QTest::newRow("date") << bound << twice(QDate(2024, 2, 29));
        QTest::newRow("no date") << bound << twice(QDate());
        QTest::newRow("date and time") << bound << twice(QDateTime(QDate(2024, 2, 29), QTime(8, 5, 3, 7)));
        QTest::newRow("bytes") << bound << twice(QByteArray("\x00\xff", 2));
        QTest::newRow("stored bytes as text") << "select cast(x'e4b8ade69687' as text)" << QVariantList();
        QTest::newRow("literals") << "select 1, 2.5, 'a', x'00ff', null, 1 as \"a\"\"b\", 0.1 + 0.2" << QVariantList();
        QTest::newRow("table row") << "select *, rowid from 卡类别 where 卡类别 = ?" << QVariantList{QStringLiteral("银卡")};
        QTest::newRow("aggregate") << "select count(*), sum(积分比例), max(卡类别) from 卡类别" << QVariantList();
        QTest::newRow("no row") << "select * from 卡类别 where 卡类别 = ?" << QVariantList{QStringLiteral("铜卡")};
        QTest::newRow("syntax error") << "select from 卡类别" << QVariantList();
        QTest::newRow("no such table") << "select * from 无此表" << QVariantList();
        QTest::newRow("too few values") << "select ?, ?" << QVariantList{1};
        QTest::newRow("overflow") << "select abs(-9223372036854775807 - 1)" << QVariantList();
    }
    void readsGiveWhatQtsDriverGives()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, binds);
        TestProgram program;
        program.openDatabase();
        addCardType(QStringLiteral("银卡"), 2.5);
        addCardType(QStringLiteral("金卡"), 3);

        QList<QSqlRecord> qtRows;
        QString qtError;
        {
            QSqlQuery q(shopDb->connection());
            q.setForwardOnly(true);
            bool ok = q.prepare(sql);
            for (const QVariant &b : binds)
                q.addBindValue(b);
            ok = ok && q.exec();
            while (ok && q.next())
                qtRows << q.record();
            if (!ok || q.lastError().isValid())
                qtError = dbErrorText(q.lastError());
        }
        QList<QSqlRecord> rows;
        QString error;
        try {
            rows = shopDb->rows(sql, binds);
        } catch (const DbError &e) {
            error = e.text;
        }
        if (QByteArray(QTest::currentDataTag()) == "too few values")
            QVERIFY(!error.isEmpty() && !qtError.isEmpty());  // worded by each
        else
            QCOMPARE(error, qtError);
        QCOMPARE(rows.size(), qtRows.size());
        for (int r = 0; r < rows.size(); ++r) {
            QCOMPARE(rows.at(r).count(), qtRows.at(r).count());
            for (int c = 0; c < rows.at(r).count(); ++c) {
                const QVariant mine = rows.at(r).value(c), qt = qtRows.at(r).value(c);
                QCOMPARE(rows.at(r).fieldName(c), qtRows.at(r).fieldName(c));
                QCOMPARE(rows.at(r).field(c).metaType(), qtRows.at(r).field(c).metaType());
                QCOMPARE(mine.typeId(), qt.typeId());
                QCOMPARE(mine.isNull(), qt.isNull());
                QCOMPARE(mine, qt);
            }
        }
        if (!rows.isEmpty()) {
            QCOMPARE(shopDb->firstRow(sql, binds), rows.first());
            QCOMPARE(shopDb->scalar(sql, binds), rows.first().value(0));
        }
        if (error.isEmpty())
            QCOMPARE(shopDb->exists(sql, binds), !rows.isEmpty());
    }

    // A read that stopped at its first row must not keep the file locked:
    // another copy of the program could not save in the meantime.
    void readsLeaveTheFileFreeForOtherCopies()
    {
        TestProgram program;
        program.openDatabase();
        for (int i = 0; i < 5; ++i)
            addCardType(QStringLiteral("卡%1").arg(i), i);
        const QString all = QStringLiteral("select 卡类别 from 卡类别 order by 卡类别");
        shopDb->scalar(all);
        shopDb->firstRow(all + QStringLiteral(" desc"));
        shopDb->exists(QStringLiteral("select 1 from 卡类别"));
        shopDb->rows(all);
        OtherCopy other(program.databasePath());
        QCOMPARE(other.write(QStringLiteral("insert into 卡类别 (卡类别) values ('别处')")), QString());
        QCOMPARE(shopDb->rows(all).size(), 6);
    }

    // Reopened on a file changed meanwhile, the same statements read the new rows.
    void reopenedDatabaseIsReadAfresh()
    {
        TestProgram program;
        program.openDatabase();
        addCardType(QStringLiteral("银卡"), 2);
        QCOMPARE(shopDb->scalar(Ratio, {QStringLiteral("银卡")}).toDouble(), 2.0);
        shopDb->close();
        {
            OtherCopy other(program.databasePath());
            QCOMPARE(other.write(QStringLiteral("update 卡类别 set 积分比例 = 7")), QString());
        }
        program.openDatabase();
        QCOMPARE(shopDb->scalar(Ratio, {QStringLiteral("银卡")}).toDouble(), 7.0);
    }

    // A write run through a read runs once, whether it gives rows back or
    // not and however many of them are read.
    void writeThroughAReadRunsOnce()
    {
        TestProgram program;
        program.openDatabase();
        addCardType(QStringLiteral("银卡"), 2);
        addCardType(QStringLiteral("铜卡"), 1);
        const QString raise = QStringLiteral("update 卡类别 set 积分比例 = 积分比例 + 1 where 卡类别 = ?");
        const QVariantList silver = {QStringLiteral("银卡")};
        QVERIFY(shopDb->scalar(raise, silver).isNull());
        QCOMPARE(shopDb->scalar(Ratio, silver).toDouble(), 3.0);
        QVERIFY(!shopDb->exists(raise, silver));
        QCOMPARE(shopDb->scalar(Ratio, silver).toDouble(), 4.0);
        QCOMPARE(shopDb->rows(raise + QStringLiteral(" returning 积分比例"), silver).size(), 1);
        QCOMPARE(shopDb->scalar(Ratio, silver).toDouble(), 5.0);
        QVERIFY(!shopDb->firstRow(raise + QStringLiteral(" returning 积分比例"), {QStringLiteral("无")}).count());
        QCOMPARE(shopDb->scalar(Ratio, silver).toDouble(), 5.0);
        QCOMPARE(shopDb->scalar(Ratio, {QStringLiteral("铜卡")}).toDouble(), 1.0);
    }

    // A write that gives rows back commits at its last step, which can
    // fail (another program's read lock held past the busy timeout): the
    // failure is told as the write's, never as a success, and nothing is
    // written, however few of its rows the caller reads.
    void writeGivingRowsFailsAtItsCommit_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("exec") << "exec";
        QTest::newRow("scalar") << "scalar";
    }
    void writeGivingRowsFailsAtItsCommit()
    {
        QFETCH(QString, how);
        Database::setBusyTimeoutMs(200);
        TestProgram program;
        program.openDatabase();
        Database::setBusyTimeoutMs(10000);
        OtherProgram other(program.databasePath());
        QVERIFY(other.exec(QStringLiteral("BEGIN")));
        QVERIFY(other.exec(QStringLiteral("select count(*) from 卡类别")));  // its read lock stays
        const QString insert = QStringLiteral("insert into 卡类别 (卡类别, 积分比例) values ('金卡', 3) returning 卡类别");
        QString error;
        try {
            if (how == "exec")
                shopDb->exec(insert);
            else
                shopDb->scalar(insert);
        } catch (const DbError &e) {
            error = e.text;
        }
        QVERIFY2(error.startsWith(QStringLiteral("数据库正被其他程序使用，请稍后再试。")), qPrintable(error));
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        QVERIFY(!shopDb->exists(QStringLiteral("select 1 from 卡类别 where 卡类别 = '金卡'")));
        addCardType(QStringLiteral("银卡"), 2);  // the connection writes on
        QCOMPARE(shopDb->scalar(Ratio, {QStringLiteral("银卡")}).toDouble(), 2.0);
    }

    // Each kind of write, made while a list counts its rows on a connection
    // of its own: the count stops for the write and starts again after it.
    // The count ends only once it reads the write (`done` turns true), so
    // only a count started again afterwards ends at all; and with a short
    // wait for locks, a write held up by the count's read lock fails.
    void everyWritePausesTheCounts_data()
    {
        QTest::addColumn<QString>("done");
        QTest::newRow("update") << "exists (select 1 from 卡类别 where 积分比例 = 5)";
        QTest::newRow("insert") << "exists (select 1 from 卡类别 where 卡类别 = '金卡')";
        QTest::newRow("delete") << "not exists (select 1 from 卡类别 where 卡类别 = '银卡')";
        QTest::newRow("insert through a read") << "exists (select 1 from 卡类别 where 卡类别 = '金卡')";
        QTest::newRow("insert returning, rows read after") << "exists (select 1 from 卡类别 where 卡类别 = '金卡')";
        QTest::newRow("100,000 rows") << "coalesce((select max(rowid) from 大批), 0) = 100000";
        QTest::newRow("100,000 rows returning") << "coalesce((select max(rowid) from 大批), 0) = 100000";
        QTest::newRow("100,000 rows in a transaction") << "coalesce((select max(rowid) from 大批), 0) = 100000";
        QTest::newRow("transaction") << "exists (select 1 from 卡类别 where 积分比例 = 5)";
        QTest::newRow("sale") << "exists (select 1 from 消费记录 where 会员卡号 = '90007')";
        QTest::newRow("own password") << "exists (select 1 from 操作员 where 操作员 = '8888' and 密码 <> '')";
        QTest::newRow("gift deleted") << "not exists (select 1 from 礼品)";
        QTest::newRow("index added at opening")
            << "exists (select 1 from sqlite_master where type = 'index' and name = '消费记录_编号')";
    }
    void everyWritePausesTheCounts()
    {
        QFETCH(QString, done);
        Database::setBusyTimeoutMs(200);
        TestProgram program;
        program.openDatabase();
        Database::setBusyTimeoutMs(10000);
        addCardType(QStringLiteral("银卡"), 2);
        addCardType(QStringLiteral("铜卡"), 1);
        shopDb->exec(QStringLiteral("insert into 礼品 (礼品名称, 单位, 数量, 需要积分) values ('杯子', '个', 5, 10)"));
        const QByteArray write = QTest::currentDataTag();
        if (write == "index added at opening")  // an older shop's file
            shopDb->exec(QStringLiteral("drop index 消费记录_编号"));
        shopDb->exec(QStringLiteral("create table 大批 (x)"));
        for (const char *card : {"90007", "90008"})
            shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 会员姓名, 积分) values (?, '会员', 1)"),
                         {QString::fromLatin1(card)});
        SharedQuery list(QStringLiteral("unshown"), shopDb->connection());
        QSignalSpy ready(&list, &PagedSqlModel::countReady);
        list.open(QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n where x < 1000 or not (")
                  + done + QStringLiteral(")) select x from n"));
        QVERIFY(list.countPending());
        OtherProgram other(program.databasePath());
        QTRY_VERIFY(other.fileIsRead());  // the count is reading

        const QString update = QStringLiteral("update 卡类别 set 积分比例 = 5 where 卡类别 = '银卡'");
        const QString insert = QStringLiteral("insert into 卡类别 (卡类别, 积分比例) values ('金卡', 3)");
        // A slow write: long enough for a count started again too early to
        // take its read lock before the commit.
        const QString bulk = QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n "
                                            "where x < 100000) insert into 大批 select x from n where true");
        QString error;
        try {
            if (write == "update")
                shopDb->exec(update);
            else if (write == "insert")
                shopDb->exec(insert);
            else if (write == "delete")
                shopDb->exec(QStringLiteral("delete from 卡类别 where 卡类别 = '银卡'"));
            else if (write == "insert through a read")
                QCOMPARE(shopDb->scalar(insert + QStringLiteral(" returning 卡类别")).toString(), QStringLiteral("金卡"));
            else if (write == "insert returning, rows read after") {
                QSqlQuery inserted = shopDb->exec(insert + QStringLiteral(" returning 卡类别"));
                // Committed before its rows are read: another program sees it.
                QCOMPARE(TestProgram::readColumn(program.databasePath(),
                                                 QStringLiteral("select 卡类别 from 卡类别 where 卡类别 = '金卡'")),
                         QStringList{QStringLiteral("金卡")});
                QVERIFY(inserted.next());
                QCOMPARE(inserted.value(0).toString(), QStringLiteral("金卡"));
                QVERIFY(!inserted.next());
            } else if (write == "100,000 rows")
                QCOMPARE(shopDb->exec(bulk).numRowsAffected(), 100000);
            else if (write == "100,000 rows returning") {
                QSqlQuery inserted = shopDb->exec(bulk + QStringLiteral(" returning x"));
                qint64 sum = 0;
                while (inserted.next())
                    sum += inserted.value(0).toLongLong();
                QCOMPARE(sum, 100000LL * 100001 / 2);
            } else if (write == "100,000 rows in a transaction")
                QVERIFY(shopDb->transaction([&] { shopDb->exec(bulk); }, &error));
            else if (write == "transaction")
                QVERIFY(shopDb->transaction([&] { shopDb->exec(update); }, &error));
            else if (write == "sale") {
                SaleSave::Input sale;
                sale.card = QStringLiteral("90007");
                sale.name = QStringLiteral("会员");
                sale.amount = sale.points = QStringLiteral("10");
                sale.date = QDate(2026, 12, 12);
                sale.time = QTime(10, 0);
                sale.operatorCode = QStringLiteral("8888");
                sale.lines = {{QStringLiteral("牙膏"), QStringLiteral("支"), QStringLiteral("120g"), QStringLiteral("5"),
                               QStringLiteral("2"), QStringLiteral("10")}};
                const SaleSave::Result r = SaleSave::save(sale);
                error = r.error;
            } else if (write == "own password")
                QVERIFY(Operators::setPassword(Database::AdministratorCode, QStringLiteral("abc"), &error));
            else if (write == "gift deleted")
                GiftStock::deleteGift(shopDb->scalar(QStringLiteral("select rowid from 礼品")));
            else if (write == "index added at opening")
                shopDb->finishOpening();
        } catch (const DbError &e) {
            error = e.text;
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(shopDb->exists(QStringLiteral("select 1 where ") + done));
        QCOMPARE(shopDb->scalar(Ratio, {QStringLiteral("铜卡")}).toDouble(), 1.0);
        const QString points = QStringLiteral("select 积分 from 会员卡信息 where 会员卡号 = ?");
        QCOMPARE(shopDb->scalar(points, {QStringLiteral("90007")}).toDouble(), write == "sale" ? 11.0 : 1.0);
        QCOMPARE(shopDb->scalar(points, {QStringLiteral("90008")}).toDouble(), 1.0);
        QVERIFY(list.countPending());
        QTRY_COMPARE(ready.count(), 1);
        QCOMPARE(list.rowCount(), 1000);
    }

    // One reading of SQLite's answers: each result code, primary or
    // extended, gives one kind, which decides the start's finding (and so
    // whether trying again helps) and the first line of the box a failed
    // statement shows.
    void sqliteAnswersAreReadOneWay_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<SqlAnswer>("answer");
        QTest::addColumn<Database::Finding::Kind>("finding");
        QTest::addColumn<QString>("said");
        using F = Database::Finding;
        const QString busy = QStringLiteral("数据库正被其他程序使用，请稍后再试。");
        const QString readOnly = QStringLiteral("数据库文件是只读的，数据无法保存。");
        const QString damaged = QStringLiteral("数据库文件已损坏！请用系统管理员登录，通过“数据恢复”恢复备份。");
        QTest::newRow("busy") << SQLITE_BUSY << SqlAnswer::Locked << F::Busy << busy;
        QTest::newRow("busy, snapshot") << SQLITE_BUSY_SNAPSHOT << SqlAnswer::Locked << F::Busy << busy;
        QTest::newRow("locked") << SQLITE_LOCKED << SqlAnswer::Locked << F::Busy << busy;
        QTest::newRow("locked, shared cache") << SQLITE_LOCKED_SHAREDCACHE << SqlAnswer::Locked << F::Busy << busy;
        QTest::newRow("read-only") << SQLITE_READONLY << SqlAnswer::ReadOnly << F::Unreadable << readOnly;
        QTest::newRow("moved") << SQLITE_READONLY_DBMOVED << SqlAnswer::Moved << F::Unreadable << readOnly;
        QTest::newRow("read error") << SQLITE_IOERR_READ << SqlAnswer::InputOutput << F::Unreadable
                                    << QStringLiteral("读写数据库文件时出错。");
        QTest::newRow("corrupt") << SQLITE_CORRUPT << SqlAnswer::Corrupt << F::Damaged << damaged;
        QTest::newRow("not a database") << SQLITE_NOTADB << SqlAnswer::NotADatabase << F::Damaged << damaged;
        QTest::newRow("full") << SQLITE_FULL << SqlAnswer::Full << F::Unreadable
                              << QStringLiteral("磁盘空间已满，数据无法保存。");
        QTest::newRow("no right") << SQLITE_PERM << SqlAnswer::NoRight << F::Unreadable
                                  << QStringLiteral("没有读写数据库文件的权限。");
        QTest::newRow("cannot open") << SQLITE_CANTOPEN << SqlAnswer::CannotOpen << F::Unreadable
                                     << QStringLiteral("无法打开数据库文件。");
        QTest::newRow("constraint") << SQLITE_CONSTRAINT_UNIQUE << SqlAnswer::Constraint << F::Unreadable
                                    << QStringLiteral("数据不符合数据库的规则，没有保存。");
        QTest::newRow("other") << SQLITE_ERROR << SqlAnswer::Other << F::Unreadable << QStringLiteral("数据库操作失败。");
    }
    void sqliteAnswersAreReadOneWay()
    {
        QFETCH(int, code);
        QFETCH(SqlAnswer, answer);
        QFETCH(Database::Finding::Kind, finding);
        QFETCH(QString, said);
        const QSqlError e(QString(), QStringLiteral("SQLite's own text"), QSqlError::StatementError, QString::number(code));
        QCOMPARE(sqlAnswerOf(code), answer);
        QCOMPARE(sqlAnswerOf(e), answer);
        QCOMPARE(Database::kindOf(code), finding);
        QCOMPARE(dbErrorText(e), said + QStringLiteral("\nSQLite's own text"));
    }
};

QTEST_MAIN(DataModuleTest)
#include "tst_datamodule.moc"
