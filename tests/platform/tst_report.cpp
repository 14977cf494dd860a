// The report engine: expressions, hide-zero, growing boxes, rolls that end
// with their content, and the fonts the layouts name.
#include "platform/report.h"
#include "platform/reportpainter.h"

#include <QApplication>
#include <QFontInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QSqlField>
#include <QtTest>

using namespace Report;

namespace {

// Builds a record whose fields keep the given order and take their type from each value's meta
// type. A null QVariant therefore gives a null field, which is how row 2 of "M" gets an empty "t".
QSqlRecord row(const QList<QPair<QString, QVariant>> &fields)
{
    QSqlRecord r;
    for (const auto &[name, value] : fields) {
        QSqlField f(name, value.metaType());
        f.setValue(value);
        r.append(f);
    }
    return r;
}

// One band of one box over a master dataset "M" of two rows.
Document buildOne(const QString &text, Format format = Format::Plain, bool hideZero = false,
                  BandKind kind = BandKind::ReportSummary)
{
    // Paper 58 wide with height 0 is the roll case that growingRow checks: there the built paper
    // height follows the content instead.
    Layout l;
    l.paper = QSizeF(58, 0);
    l.masterDataset = QStringLiteral("M");
    // One band of the given kind, 4 high, holding box "B" 40×4. Only the text, format and hideZero
    // vary between callers.
    l.bands = {Band{kind, 4, {Box{.name = "B", .w = 40, .h = 4, .text = text, .hideZero = hideZero, .format = format}}}};
    Data d;
    // A fixed clock, so "[_RM_DateTime]" can be compared with the exact "2026-3-5 09:07:03".
    d.now = QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3));
    d.values.insert(QStringLiteral("shopName"), QStringLiteral("小店"));
    // Row 1 stores "d" zero-padded and row 2 does not, yet Date format prints both as "2026-3-5"
    // and "2026-3-6". Row 2's null "t" must print empty under Time format.
    d.datasets.insert("M", {row({{"n", 0.1}, {"s", "甲"}, {"d", "2026-03-05"}, {"t", "09:07:03"}, {"z", 0.0}}),
                            row({{"n", 0.2}, {"s", "乙"}, {"d", "2026-3-6"}, {"t", QVariant()}, {"z", 0.0}})});
    // "x" is the text "0.00", so hide-zero is checked on text that reads as zero, not only on
    // numbers.
    d.datasets.insert("One", {row({{"k", qlonglong(42)}, {"x", "0.00"}})});
    // 10000 rows of 0.1 must sum to the text "1000", so adding up many doubles must not leave
    // float noise in the printed result.
    d.datasets.insert("Many", QList<QSqlRecord>(10000, row({{"n", 0.1}})));
    return build(l, d);
}

}  // namespace

class ReportTest : public QObject
{
    Q_OBJECT
private slots:
    void expressions_data()
    {
        QTest::addColumn<QString>("text");
        // Format travels as an int in the data table and is cast back to Format in expressions().
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("hideZero");
        QTest::addColumn<QString>("expected");
        const int plain = int(Format::Plain);
        QTest::newRow("literal") << "会员卡号：" << plain << false << "会员卡号：";
        // The box sits in a ReportSummary band, so a master field there reads the last row (乙)
        // once all rows have been run.
        QTest::newRow("master field, last row after the rows") << "[M.\"s\"]" << plain << false << "乙";
        QTest::newRow("other dataset, first row") << "[One.\"k\"]" << plain << false << "42";
        QTest::newRow("missing dataset") << "[None.\"k\"]" << plain << false << "";
        QTest::newRow("missing column") << "[One.\"nope\"]" << plain << false << "";
        // 0.1 + 0.2 in doubles is not exactly 0.3, yet the printed sum must be "0.3".
        QTest::newRow("sum has no float noise") << "[Sum([M.\"n\"])]" << plain << false << "0.3";
        QTest::newRow("sum of many rows keeps the decimals") << "[Sum([Many.\"n\"])]" << plain << false << "1000";
        QTest::newRow("mixed text") << "合计：[Sum([M.\"n\"])]元" << plain << false << "合计：0.3元";
        QTest::newRow("value set by the window") << "[shopName]" << plain << false << "小店";
        QTest::newRow("unknown value") << "[noSuchValue]" << plain << false << "";
        // Month and day lose their leading zeros, while the time keeps "09:07:03" padded.
        QTest::newRow("date and time") << "[_RM_DateTime]" << plain << false << "2026-3-5 09:07:03";
        QTest::newRow("line outside the master band") << "[_RM_Line]" << plain << false << "";
        QTest::newRow("page of pages") << "[_RM_Page]/[_RM_TotalPages]" << plain << false << "1/1";
        // A "[" with no closing "]" is printed as literal text.
        QTest::newRow("unclosed bracket") << "a[b" << plain << false << "a[b";
        QTest::newRow("date format") << "[M.\"d\"]" << int(Format::Date) << false << "2026-3-6";
        QTest::newRow("time format, null") << "[M.\"t\"]" << int(Format::Time) << false << "";
        // Rows 77–81 show that hideZero blanks a numeric 0 and the text "0.00", while a non-zero
        // sum and plain text still print.
        QTest::newRow("hide zero number") << "[M.\"z\"]" << plain << true << "";
        QTest::newRow("hide zero text 0.00") << "[One.\"x\"]" << plain << true << "";
        QTest::newRow("zero shown") << "[M.\"z\"]" << plain << false << "0";
        QTest::newRow("hide zero keeps others") << "[Sum([M.\"n\"])]" << plain << true << "0.3";
        QTest::newRow("hide zero keeps text") << "[M.\"s\"]" << plain << true << "乙";
    }
    void expressions()
    {
        QFETCH(QString, text);
        QFETCH(int, format);
        QFETCH(bool, hideZero);
        QFETCH(QString, expected);
        // Each row builds one document and reads the first box on the first page.
        QCOMPARE(buildOne(text, Format(format), hideZero).pages.first().boxes.first().text(), expected);
    }

    void masterRowsAndLineNumbers()
    {
        // A MasterData band repeats once per row of "M", with _RM_Line counting from 1. The Date
        // format applies to the date field inside mixed text.
        const Document doc = buildOne("[_RM_Line]:[M.\"s\"]:[M.\"d\"]", Format::Date, false, BandKind::MasterData);
        QCOMPARE(doc.texts(), QStringList({"1:甲:2026-3-5", "2:乙:2026-3-6"}));
    }

    // A cell that wraps makes its whole table row taller; the next row and
    // the summary move down.
    void growingRow()
    {
        Layout l;
        l.paper = QSizeF(58, 0);
        l.margins = QMarginsF(4, 5, 5.5, 15);
        l.masterDataset = "M";
        Band master{BandKind::MasterData, 4, {}};
        master.boxes << Box{.name = "A", .x = 0, .w = 10, .h = 4, .text = "[_RM_Line]", .frame = true, .grow = true};
        master.boxes << Box{.name = "B", .x = 10, .w = 15, .h = 4, .text = "[M.\"s\"]", .frame = true, .wrap = true,
                            .grow = true};
        Band summary{BandKind::ReportSummary, 4, {Box{.name = "S", .w = 20, .h = 4, .text = "完"}}};
        l.bands = {master, summary};
        Data d;
        const QString longText = QStringLiteral("一二三四五六七八九十一二三四五六七八九十");
        d.datasets.insert("M", {row({{"s", longText}}), row({{"s", "短"}})});
        const Document doc = build(l, d);
        // The boxes come in layout order: [0],[1] are row 1's A and B, [2],[3] are row 2's, and
        // [4] is the summary.
        const QList<Placed> &b = doc.pages.first().boxes;
        QCOMPARE(b.size(), 5);
        // B is 15 wide, so the 20-character text wraps into at least 3 lines while text() still
        // joins them back to the whole string.
        QVERIFY(b[1].lines.size() >= 3);
        QCOMPARE(b[1].text(), longText);
        QCOMPARE(b[0].rect.height(), b[1].rect.height());  // the row keeps one height
        // The grown height must fit every wrapped line at the line height of 宋体 12, non-bold.
        QVERIFY(b[1].rect.height() >= b[1].lines.size() * lineHeight("宋体", 12, false));
        QCOMPARE(b[2].rect.top(), b[1].rect.bottom());  // row 2 right below
        // Row 2's short text "短" does not wrap, so its row keeps the band height of 4.
        QCOMPARE(b[3].rect.height(), 4.0);
        QCOMPARE(b[4].rect.top(), b[3].rect.bottom());
        // The roll's height is the summary's top, plus its band height 4, plus the bottom margin
        // 15.
        QCOMPARE(doc.paper.height(), b[4].rect.top() + 4 + 15);  // a roll ends with its content
        // QMarginsF is (left, top, right, bottom), so the first box starts at x 4, y 5.
        QCOMPARE(b[0].rect.left(), 4.0);
        QCOMPARE(b[0].rect.top(), 5.0);
    }

    // The real preview: a modal print preview with the report's title, which
    // paints the pages and returns when closed.
    void previewDialog()
    {
        Layout l;
        l.title = QStringLiteral("会员消费-增加积分");
        l.paper = QSizeF(58, 0);
        l.bands = {Band{BandKind::ReportTitle, 5, {Box{.name = "T", .w = 40, .h = 5, .text = "好又多超市"}}}};
        const Document doc = build(l, Data());
        QString seen;
        // Starts at -1 so that a preview widget that is never found shows up as a mismatch, not as
        // 1.
        int pages = -1;
        // The zero-delay timer fires once preview() has opened its modal dialog and is running its
        // event loop. It reads the title and page count, then closes the dialog so preview()
        // returns.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            seen = dialog->windowTitle();
            if (auto *widget = dialog->findChild<QPrintPreviewWidget *>())
                pages = widget->pageCount();
            dialog->close();
        });
        PrinterOutput().preview(doc, nullptr);
        QCOMPARE(seen, l.title);
        QCOMPARE(pages, 1);
    }

    // The layouts' fonts resolve to an installed font that has Chinese.
    void fontSubstitution()
    {
        // Must run before the QFont lookups below for the substitutes to take part in resolving
        // the names.
        installFontSubstitutes();
        for (const QString &family : {QStringLiteral("宋体"), QStringLiteral("黑体")}) {
            const QString resolved = QFontInfo(QFont(family)).family();
            // The resolved family is printed on failure, so an unexpected font name is visible.
            QVERIFY2(resolved.contains("WenQuanYi") || resolved.contains("CJK") || resolved.contains("Droid"),
                     qPrintable(resolved));
        }
    }
};

// Runs each private slot in turn. The preview test needs the application object this creates,
// because it looks up the active modal widget.
QTEST_MAIN(ReportTest)
#include "tst_report.moc"
