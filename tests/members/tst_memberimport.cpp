// Member import from a worksheet: defaults, refusals, all or nothing, birthday keys.
#include "data/shopdatabase.h"
#include "members/spreadsheetimportwindow.h"
#include "app/registry.h"
#include "members/memberimportwindow.h"
#include "members/memberimport.h"
#include "platform/msgbox.h"
#include "platform/xlswriter.h"
#include "tests/support/fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// A fixed day is passed to every import, so the start date given to members without one
// (2026-12-12 for A2) does not depend on the clock.
const QDate Today(2026, 12, 12);

// A worksheet with the header row and the given rows (cells in header order).
Xls::Worksheet sheet(const QList<QStringList> &rows)
{
    // The first row is the header built from MemberImport::columns(), so the cells of each row
    // line up with the columns the importer reads.
    Xls::Worksheet s;
    s.name = QStringLiteral("sheet1");
    QVariantList header;
    for (const QString &c : MemberImport::columns())
        header << c;
    s.rows << header;
    for (const QStringList &r : rows) {
        QVariantList row;
        // Empty cells become a null QVariant rather than an empty string. A cell of spaces stays a
        // string, and the importer is expected to trim it.
        for (const QString &cell : r)
            row << (cell.isEmpty() ? QVariant() : QVariant(cell));
        s.rows << row;
    }
    return s;
}

// 会员卡号 生日类型 会员类型 会员姓名 性别 身份证号 生日 积分 地址 固定电话 起用日期 手机 qq 微信 备注
QStringList member(const QString &card, const QString &birthday = QString(), const QString &points = QString(),
                   const QString &issued = QString())
{
    // Cell 1 is the birthday type, 2 the card type, 6 the birthday, 7 the points and 10 the start
    // date. The name holds a quote, which must be stored as written.
    return {card, QStringLiteral("公历"), QStringLiteral("普通卡"), QStringLiteral("张'三"), QStringLiteral("男"), QString(),
            birthday, points, QStringLiteral("地址"), QString(), issued, QStringLiteral("13800000000"), QStringLiteral("123"),
            QString(), QString()};
}

// The same row with one cell changed (cells in header order).
QStringList with(QStringList row, int cell, const QString &value)
{
    // The row is taken by value, so nesting with() calls changes several cells of one copy and
    // leaves the caller's row alone.
    row[cell] = value;
    return row;
}

// Counts every member row, imported or not.
int members() { return shopDb->scalar(QStringLiteral("select count(*) from 会员卡信息")).toInt(); }

// A database with the card types the sheets name.
void openWithCardTypes(TestProgram &program)
{
    // Both card types are added because a row whose 会员类型 is not in 卡类别 is refused; "unknown card
    // type" shows this.
    program.openDatabase();
    shopDb->exec(QStringLiteral("insert into 卡类别 (卡类别) values ('普通卡'), ('VIP')"));
}

QString writeWorkbook(const QTemporaryDir &dir, const QString &sheetName)
{
    // The template sheet is saved under the given sheet name. sheetFoundByNameOnly expects one
    // member from it, so the template holds one data row.
    Xls::Sheet s = MemberImport::templateSheet();
    s.name = sheetName;
    const QString path = dir.filePath(QStringLiteral("members.xls"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(Xls::workbook(s));
    return path;
}
}  // namespace

class MemberImportTest : public QObject
{
    Q_OBJECT
private slots:
    // OLD is inserted with a stale key '1-1' for a 1980-07-05 birthday. After the import it reads
    // '7-5', so the import recomputes the key of existing members too.
    void rowsAndDefaults()
    {
        TestProgram program;
        openWithCardTypes(program);
        shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 生日, 会员生日) values ('OLD', '1980-07-05', '1-1')"));
        QString error;
        // Four data rows: A1 filled in, a row of spaces, A2 with a lunar birthday type, no
        // birthday and the card type " vip ", and A3 with no birthday type.
        const auto n = MemberImport::importSheet(
            sheet({member(QStringLiteral("A1"), QStringLiteral("1990-3-7"), QStringLiteral("12.5"), QStringLiteral("2016-8-1")),
                   QStringList(15, QStringLiteral(" ")),  // a blank row: skipped
                   with(with(member(QStringLiteral("A2")), 1, QStringLiteral("农历")), 2, QStringLiteral(" vip ")),
                   with(member(QStringLiteral("A3"), QStringLiteral("1985-5-6")), 1, QString())}),
            Today, &error);
        // An empty optional fails the check and shows the importer's error text.
        QVERIFY2(n, qPrintable(error));
        // Three, not four: the row of spaces is not counted.
        QCOMPARE(*n, 3);
        const QSqlRecord a1 = shopDb->firstRow(QStringLiteral("select * from 会员卡信息 where 会员卡号='A1'"));
        // "1990-3-7" is stored zero-padded as 1990-03-07, while the birthday key 会员生日 is month-day
        // without padding, "3-7".
        QCOMPARE(a1.value(QStringLiteral("生日")).toString(), QStringLiteral("1990-03-07"));
        QCOMPARE(a1.value(QStringLiteral("会员生日")).toString(), QStringLiteral("3-7"));
        QCOMPARE(a1.value(QStringLiteral("积分")).toDouble(), 12.5);
        QCOMPARE(a1.value(QStringLiteral("起用日期")).toString(), QStringLiteral("2016-08-01"));
        QCOMPARE(a1.value(QStringLiteral("卡类别")).toString(), QStringLiteral("普通卡"));
        QCOMPARE(a1.value(QStringLiteral("会员姓名")).toString(), QStringLiteral("张'三"));
        QCOMPARE(a1.value(QStringLiteral("QQ")).toString(), QStringLiteral("123"));
        QCOMPARE(a1.value(QStringLiteral("口头挂失标志")).toInt(), 0);
        QCOMPARE(a1.value(QStringLiteral("生日类型")).toString(), QStringLiteral("公历"));
        // No birthday: none stored and no birthday type, so never listed or
        // greeted; the card type as the card-type table spells it.
        const QSqlRecord a2 = shopDb->firstRow(QStringLiteral("select * from 会员卡信息 where 会员卡号='A2'"));
        QCOMPARE(a2.value(QStringLiteral("生日")).toString(), QString());
        QCOMPARE(a2.value(QStringLiteral("会员生日")).toString(), QString());
        // A2 was given 农历 but has no birthday, so its type is stored as 无.
        QCOMPARE(a2.value(QStringLiteral("生日类型")).toString(), QStringLiteral("无"));
        // " vip " matches the stored 'VIP' despite the spaces and letter case, and the table's
        // spelling is what gets stored.
        QCOMPARE(a2.value(QStringLiteral("卡类别")).toString(), QStringLiteral("VIP"));
        // No birthday type: "无", the birthday kept.
        const QSqlRecord a3 = shopDb->firstRow(QStringLiteral("select * from 会员卡信息 where 会员卡号='A3'"));
        QCOMPARE(a3.value(QStringLiteral("生日类型")).toString(), QStringLiteral("无"));
        QCOMPARE(a3.value(QStringLiteral("会员生日")).toString(), QStringLiteral("5-6"));
        // A2 left points and start date empty: points default to 0 and the start date to Today.
        QCOMPARE(a2.value(QStringLiteral("积分")).toDouble(), 0.0);
        QCOMPARE(a2.value(QStringLiteral("起用日期")).toString(), QStringLiteral("2026-12-12"));
        // Every member's key follows its birthday, not only the imported ones.
        QCOMPARE(shopDb->scalar(QStringLiteral("select 会员生日 from 会员卡信息 where 会员卡号='OLD'")).toString(),
                 QStringLiteral("7-5"));
    }

    // Row numbers in the messages count the header as row 1, so the second data row is 第3行. For
    // example, in "bad date" B2 is the second data row.
    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("error");
        QTest::newRow("bad date") << QList<QStringList>{member(QStringLiteral("B1")), member(QStringLiteral("B2"), QStringLiteral("1990/13/1"))}
                                  << "第3行的生日";
        QTest::newRow("bad points") << QList<QStringList>{member(QStringLiteral("B1"), {}, QStringLiteral("1.2.3"))}
                                    << "第2行的积分";
        // B1 and b1 clash, so card numbers within a sheet are compared without letter case.
        QTest::newRow("repeated in sheet") << QList<QStringList>{member(QStringLiteral("B1")), member(QStringLiteral("b1"))}
                                           << "第3行的会员卡号“b1”在表格中重复";
        QTest::newRow("already a member") << QList<QStringList>{member(QStringLiteral("B1")), member(QStringLiteral("EXIST"))}
                                          << "第3行的会员卡号“EXIST”已经存在";
        // GONE exists only as an old card number in 挂失记录, and that alone refuses it.
        QTest::newRow("replaced number") << QList<QStringList>{member(QStringLiteral("GONE"))} << "已经挂失换卡";
        QTest::newRow("data without card number") << QList<QStringList>{member(QStringLiteral("B1")), member(QStringLiteral(" "))}
                                                  << "第3行没有填写会员卡号";
        QTest::newRow("unknown birthday type") << QList<QStringList>{with(member(QStringLiteral("B1")), 1, QStringLiteral("阳历"))}
                                               << "第2行的生日类型“阳历”不正确";
        QTest::newRow("unknown card type") << QList<QStringList>{member(QStringLiteral("B1")),
                                                                 with(member(QStringLiteral("B2")), 2, QStringLiteral("金卡"))}
                                           << "第3行的会员类型“金卡”不存在";
        QTest::newRow("no card type") << QList<QStringList>{with(member(QStringLiteral("B1")), 2, QString())}
                                      << "第2行没有填写会员类型";
        QTest::newRow("header only") << QList<QStringList>{} << "没有找到会员档案";
        QTest::newRow("blank rows only") << QList<QStringList>{QStringList(15, QString())} << "没有找到会员档案";
    }
    // EXIST is the only member beforehand. After each refusal the count is still 1, so valid rows
    // placed before the bad one, such as B1, were not written either.
    void refusalsWriteNothing()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, error);
        TestProgram program;
        openWithCardTypes(program);
        shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号) values ('EXIST')"));
        shopDb->exec(QStringLiteral("insert into 挂失记录 (旧卡号, 新卡号) values ('GONE', 'NEW')"));
        QString text;
        QVERIFY(!MemberImport::importSheet(sheet(rows), Today, &text));
        QVERIFY2(text.contains(error), qPrintable(text));
        QCOMPARE(members(), 1);
    }

    void missingColumn()
    {
        TestProgram program;
        program.openDatabase();
        Xls::Worksheet s = sheet({member(QStringLiteral("C1"))});
        // The header cell is changed after the sheet is built, so the data row still matches the
        // other 14 columns.
        s.rows[0][14] = QStringLiteral("说明");  // 备注 renamed
        QString text;
        QVERIFY(!MemberImport::importSheet(s, Today, &text));
        // The message names the missing column and the file to copy the layout from.
        QCOMPARE(text, QStringLiteral("EXCEL表格中缺少“备注”列，请按照“会员档案.xls”的格式编辑表格！"));
    }

    // The first call finds "SHEET1" when asked for "sheet1". The second passes an empty name,
    // which the message shows is read as "sheet1", and the message lists the sheets the file does
    // have.
    void sheetFoundByNameOnly()
    {
        TestProgram program;
        openWithCardTypes(program);
        QTemporaryDir dir;
        QString text;
        // Any letter case finds the sheet; a workbook without it is refused
        // by the sheet's name, not read from another sheet.
        QCOMPARE(MemberImport::importWorkbook(writeWorkbook(dir, QStringLiteral("SHEET1")), QStringLiteral("sheet1"), Today, &text),
                 std::optional<int>(1));
        // The table is emptied so that a count of 0 afterwards proves the refused import wrote
        // nothing.
        shopDb->exec(QStringLiteral("delete from 会员卡信息"));
        QVERIFY(!MemberImport::importWorkbook(writeWorkbook(dir, QStringLiteral("会员")), QString(), Today, &text));
        QCOMPARE(text, QStringLiteral("EXCEL文件中没有名为“sheet1”的工作表！文件中的工作表：会员"));
        QCOMPARE(members(), 0);
    }

    // The shipped file must equal, byte for byte, what the code writes, so the file and
    // MemberImport::templateSheet() cannot drift apart.
    void windowImportsTheShippedTemplate()
    {
        TestProgram program;
        program.startAsAdministrator();
        shopDb->exec(QStringLiteral("insert into 卡类别 (卡类别) values ('普通卡')"));
        const QString shipped = QStringLiteral(PROGRAM_DIR "/会员档案.xls");
        QFile f(shipped);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), Xls::workbook(MemberImport::templateSheet()));  // the file is what the code writes
        bool reloaded = false;
        connect(shopDb->memberList(), &SharedQuery::reopened, this, [&] { reloaded = true; });
        shopDb->memberList()->open(QStringLiteral("select * from 会员卡信息"));
        // Reset after the list is opened, so only a reopen caused by the import sets it.
        reloaded = false;
        MemberImportWindow w;
        w.show();
        QCOMPARE(w.Edit1->text(), QStringLiteral("sheet1"));
        // Clicking with no path chosen gives a warning and imports nothing.
        w.BitBtn1->click();
        QCOMPARE(Msg::records().last().text, QStringLiteral("请正确选择相关EXCEL文件的路径！"));
        QCOMPARE(Msg::records().last().caption, QStringLiteral("警告"));
        // The open dialog is replaced by a function that returns the shipped file. It is cleared
        // straight after, so later code gets the real dialog again.
        SpreadsheetImportWindow::setOpenDialog([&](QWidget *, const QString &, const QString &) { return shipped; });
        w.SpeedButton1Click();
        SpreadsheetImportWindow::setOpenDialog({});
        w.Edit1->clear();  // an empty sheet name reads "sheet1"
        w.BitBtn1->click();
        // The success message gives the count. The window then closes, and the shared member list
        // has been reopened.
        QCOMPARE(Msg::records().last().text, QStringLiteral("从EXCEL批量导入会员档案成功!共导入1个会员。"));
        QCOMPARE(members(), 1);
        QVERIFY(reloaded);
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(MemberImportTest)
#include "tst_memberimport.moc"
