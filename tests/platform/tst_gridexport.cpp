// Grid export: file names, the bytes of every writer, the .xls read back
// with FreeXL, and the export's dialog, questions and boxes.
#include "platform/gridexport.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "platform/xlswriter.h"
#include "tests/platform/tst_grid_support.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QStandardItemModel>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Three columns whose cells hold double quotes, a semicolon, a tab and a null, plus a footer
// mixing a text with numbers, so each writer's quoting, separators and empty-cell handling all
// show in its output.
GridTable smallTable()
{
    GridTable t;
    t.titles = {QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("积分")};
    t.rows = {{QStringLiteral("007"), QStringLiteral("张\"三\""), 12.5},
              {QStringLiteral("A02"), QStringLiteral("李四;\t王"), QVariant()}};
    t.footer = {QStringLiteral("合计会员数"), 2.0, 12.5};
    return t;
}

// Returns an empty array when the file cannot be opened, so a missing file fails any comparison
// against expected non-empty content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A grid over a plain model: card numbers as text, points as numbers.
struct SmallGrid
{
    // Declared before grid on purpose: members are destroyed in reverse order, so the grid goes
    // before the model it was given as source.
    QStandardItemModel model;
    ResultGrid grid;
    SmallGrid()
    {
        model.setHorizontalHeaderLabels({QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("积分")});
        const QList<QVariantList> rows = {{QStringLiteral("0012"), QStringLiteral("张三"), 10.0},
                                          {QStringLiteral("0003"), QStringLiteral("阿明"), 2.5},
                                          {QStringLiteral("0101"), QStringLiteral("李四"), 7.0}};
        for (const QVariantList &r : rows)
            addRow(model, r);
        using F = GridColumn::Footer;
        // First column footer is the fixed text, the second counts rows, the third sums; with the
        // three rows here the footer reads 合计会员数, 3 and 19.5 (10 + 2.5 + 7). Kind::Text keeps the
        // card numbers' leading zeros.
        grid.setColumns({{QStringLiteral("会员卡号"), {}, F::Text, QStringLiteral("合计会员数"), GridColumn::Kind::Text},
                         {QStringLiteral("会员姓名"), {}, F::Count, {}, GridColumn::Kind::Auto},
                         {QStringLiteral("积分"), {}, F::Sum, {}, GridColumn::Kind::Number}});
        grid.setSourceModel(&model);
    }
};

}  // namespace

// QtTest runs the private slots in declaration order, each between init() and cleanup(); the _data
// slots feed their namesakes row by row.
class GridExportTest : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Message boxes are recorded rather than waited on, and the list is emptied so every size
        // check counts only the current test's boxes.
        Msg::setTestMode(true);
        Msg::clearRecords();
    }
    // An empty hook brings back the real dialog; without this reset realSaveDialog would still get
    // the lambda left by fileNameCompletion.
    void cleanup() { GridExport::setSaveDialog({}); }

    // filter is the 1-based position in the filter string below: 1 text, 2 CSV, 3 HTML, 4 RTF, 5
    // Excel. The extension is appended only when the name does not already end with it, case
    // ignored: "名单csv" ends in csv and is kept, while "名单.html" does not end in htm and becomes
    // "名单.html.htm".
    void fileNameCompletion_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("default name, Excel") << "会员档案" << 5 << "会员档案.xls";
        QTest::newRow("capital XLS kept") << "名单.XLS" << 5 << "名单.XLS";
        QTest::newRow("txt name, Excel type") << "名单.txt" << 5 << "名单.txt.xls";
        QTest::newRow("csv without dot") << "名单csv" << 2 << "名单csv";
        QTest::newRow("csv with dot") << "名单.csv" << 2 << "名单.csv";
        QTest::newRow("text") << "名单" << 1 << "名单.txt";
        QTest::newRow("html is htm") << "名单.html" << 3 << "名单.html.htm";
        QTest::newRow("rtf mixed case") << "名单.Rtf" << 4 << "名单.Rtf";
    }
    void fileNameCompletion()
    {
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QFETCH(QString, written);
        QTemporaryDir dir;
        QString offeredName, offeredFilter;
        // Stands in for the dialog: it keeps what the export offered and answers with the typed
        // path and chosen filter index.
        GridExport::setSaveDialog([&](QWidget *, const QString &f, const QString &name) {
            offeredFilter = f;
            offeredName = name;
            return GridExport::SaveChoice{dir.filePath(typed), filter};
        });
        SmallGrid g;
        // The return value is the path actually written, after the extension has been completed.
        QCOMPARE(ExportGridToFile(nullptr, &g.grid, QStringLiteral("会员档案")), dir.filePath(written));
        QCOMPARE(offeredName, QStringLiteral("会员档案"));
        QCOMPARE(offeredFilter, QStringLiteral("文本|*.TXT|CSV|*.CSV|HTML|*.HTM|RTF|*.RTF|EXCEL表格|*.XLS"));
        // Only the completed name exists, so nothing was written under the typed one first.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().at(0).caption, QStringLiteral("提示"));
        QCOMPARE(Msg::records().at(0).text, QStringLiteral("导出数据成功！"));
        QCOMPARE(Msg::records().at(0).icon, Msg::Icon::Information);
        QVERIFY(Msg::records().at(0).autoClose);
        // Only the Excel output is parsed back, to prove the completed .xls is a readable
        // workbook.
        if (filter == 5)
            QVERIFY(readXls(dir.filePath(written)).ok);
    }

    // The real dialog: the window's filter with Excel preselected and the
    // default file name proposed.
    void realSaveDialog()
    {
        QTemporaryDir dir;
        QStringList filters;
        QString selectedFilter, proposed;
        // A zero timer fires from the event loop the modal dialog runs, so the lambda sees the
        // open dialog; if none is active the captured values stay empty and the comparisons below
        // fail.
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!d)
                return;
            filters = d->nameFilters();
            selectedFilter = d->selectedNameFilter();
            // The name field of Qt's widget-based file dialog carries this object name; when it is
            // not found, proposed stays empty.
            if (auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                proposed = name->text();
            d->setDirectory(dir.path());
            // Index 1 is the CSV filter; together with a name typed without extension the export
            // must write 名单.csv.
            d->selectNameFilter(filters.value(1));
            d->selectFile(dir.filePath(QStringLiteral("名单")));
            // accept() is protected in QFileDialog, so it is called through QDialog's public
            // declaration; the virtual call still runs the file dialog's own accept, which takes
            // the selected file.
            static_cast<QDialog *>(d)->accept();
        });
        SmallGrid g;
        const QString written = ExportGridToFile(nullptr, &g.grid, QStringLiteral("会员档案"));
        // The window's "name|*.EXT" pairs reach the dialog as Qt's "name (*.EXT)" filters, in the
        // same order.
        QCOMPARE(filters, (QStringList{"文本 (*.TXT)", "CSV (*.CSV)", "HTML (*.HTM)", "RTF (*.RTF)", "EXCEL表格 (*.XLS)"}));
        QCOMPARE(selectedFilter, QStringLiteral("EXCEL表格 (*.XLS)"));
        QCOMPARE(proposed, QStringLiteral("会员档案"));
        QCOMPARE(written, dir.filePath(QStringLiteral("名单.csv")));
        QVERIFY(QFile::exists(written));
    }

    void textAndCsvBytes()
    {
        const GridTable t = smallTable();
        // The expected arrays are the writers' exact bytes, so any change in encoding, separator,
        // quoting or line end fails here.
        QCOMPARE(GridExport::toText(t),
                 QByteArray("\xbb\xe1\xd4\xb1\xbf\xa8\xba\xc5\x09\xbb\xe1\xd4\xb1\xd0\xd5\xc3\xfb\x09\xbb\xfd\xb7\xd6\x0d\x0a"
                            "007\x09\xd5\xc5\x22\xc8\xfd\x22\x09"
                            "12.5\x0d\x0a"
                            "A02\x09\xc0\xee\xcb\xc4; \xcd\xf5\x09\x0d\x0a\xba\xcf\xbc\xc6\xbb\xe1\xd4\xb1\xca\xfd\x09"
                            "2\x09"
                            "12.5"));
        QCOMPARE(GridExport::toCsv(t),
                 QByteArray("\x22\xbb\xe1\xd4\xb1\xbf\xa8\xba\xc5\x22;\x22\xbb\xe1\xd4\xb1\xd0\xd5\xc3\xfb\x22;\x22\xbb\xfd\xb7\xd6\x22\x0d\x0a\x22"
                            "007\x22;\x22\xd5\xc5\x22\x22\xc8\xfd\x22\x22\x22;\x22"
                            "12.5\x22\x0d\x0a\x22"
                            "A02\x22;\x22\xc0\xee\xcb\xc4;\x09\xcd\xf5\x22;\x22\x22\x0d\x0a\x22\xba\xcf\xbc\xc6\xbb\xe1\xd4\xb1\xca\xfd\x22;\x22"
                            "2\x22;\x22"
                            "12.5\x22"));
    }

    void htmlAndRtfEscapeText()
    {
        // Markup characters, RTF's braces and backslash, and an embedded newline, each needing its
        // own escaping per format.
        GridTable t;
        t.titles = {QStringLiteral("备注"), QStringLiteral("积分")};
        t.rows = {{QStringLiteral("<b>甲&乙</b> {x}\\y"), 3.0}, {QStringLiteral("一\n二"), 1.0}};
        t.footer = {QStringLiteral("合计"), 3.0};
        const QString html = QString::fromUtf8(GridExport::toHtml(t, QStringLiteral("会员档案")));
        QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        QVERIFY(html.contains(QStringLiteral("<th>备注</th><th>积分</th>")));
        // Markup is escaped while the number cell gets class n; braces and backslash are left
        // alone in HTML.
        QVERIFY(html.contains(QStringLiteral("&lt;b&gt;甲&amp;乙&lt;/b&gt; {x}\\y</td><td class=\"n\">3</td>")));
        QVERIFY(html.contains(QStringLiteral("<td class=\"t\">一<br>二</td>")));
        QVERIFY(html.contains(QStringLiteral("<tfoot>\n<tr><td class=\"t\">合计</td>")));
        QVERIFY(!html.contains(QStringLiteral("<b>")));

        const QByteArray rtf = GridExport::toRtf(t);
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi"));
        // 甲 U+7532, 乙 U+4E59; braces and backslash escaped.
        QVERIFY(rtf.contains("<b>\\u30002?&\\u20057?</b> \\{x\\}\\\\y}\\cell"));
        // 一 U+4E00, 二 U+4E8C, the line break as an RTF word.
        QVERIFY(rtf.contains("{\\u19968?\\line \\u20108?}\\cell"));
        // One \row for each of the title line, the two data rows and the footer.
        QCOMPARE(rtf.count("\\row"), 4);
        // Unescaped braces balance, so the document's groups nest correctly.
        QCOMPARE(rtf.count('{') - rtf.count("\\{"), rtf.count('}') - rtf.count("\\}"));
    }

    void xlsCellByCell()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.xls"));
        QString error;
        QVERIFY(GridExport::writeFile(path, GridExport::toXls(smallTable(), QStringLiteral("会员档案"), &error)));
        QVERIFY(error.isEmpty());
        const XlsContents x = readXls(path);
        QVERIFY2(x.ok, qPrintable(x.error));
        QCOMPARE(x.sheetName, QStringLiteral("会员档案"));
        const QList<QVariantList> expected = {
            {QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("积分")},
            {QStringLiteral("007"), QStringLiteral("张\"三\""), 12.5},
            {QStringLiteral("A02"), QStringLiteral("李四;\t王"), QVariant()},
            {QStringLiteral("合计会员数"), 2.0, 12.5},
        };
        // Numbers read back as doubles, "007" stays text and the null cell stays a null QVariant.
        QCOMPARE(x.rows, expected);
    }

    // Many strings, and one longer than a record, spread the string table
    // over continuation records; every cell still reads back. A text met
    // again, also after the table of texts has grown, is stored once.
    void xlsStringTableAcrossRecords()
    {
        Xls::Sheet sheet;
        // 5001 characters, longer than one record can carry.
        const QString longText = QString(5000, QChar(u'长')) + QStringLiteral("尾");
        const QStringList kinds = {QStringLiteral("普通卡"), QStringLiteral("银卡"), QStringLiteral("金卡")};
        for (int r = 0; r < 3000; ++r)
            sheet.rows.append({QStringLiteral("%1").arg(r, 6, 10, QLatin1Char('0')), QStringLiteral("会员%1号").arg(r),
                               r == 1500 ? QVariant(longText) : QVariant(r * 0.5), kinds.at(r % 3)});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.xls"));
        QVERIFY(GridExport::writeFile(path, Xls::workbook(sheet)));
        const XlsContents x = readXls(path);
        QVERIFY2(x.ok, qPrintable(x.error));
        QCOMPARE(x.rows, sheet.rows);
        // 3000 distinct card numbers plus 3000 distinct names, one long text and the three card
        // kinds: 6004 strings, because each kind repeated a thousand times is stored once.
        QCOMPARE(x.stringCount, 3000u * 2 + 1 + 3);
    }

    // Over 109 FAT sectors the container needs its extension sectors.
    void xlsLargerThanHeaderFat()
    {
        Xls::Sheet sheet;
        for (int r = 0; r < 30000; ++r)
            sheet.rows.append({QStringLiteral("%1-").arg(r) + QString(130, QChar(u'a' + r % 26))});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("huge.xls"));
        QVERIFY(GridExport::writeFile(path, Xls::workbook(sheet)));
        const XlsContents x = readXls(path);
        QVERIFY2(x.ok, qPrintable(x.error));
        // fatCount comes from the reader, confirming the file really went past the header's sector
        // list.
        QVERIFY(x.fatCount > 109);
        QCOMPARE(x.rows.size(), 30000);
        QCOMPARE(x.rows.at(29999), sheet.rows.at(29999));
        QCOMPARE(x.rows.at(12345), sheet.rows.at(12345));
    }

    void xlsRowLimitRefused()
    {
        Xls::Sheet sheet;
        // One row more than the limit is refused with no bytes and an error naming 65536.
        sheet.rows.fill({1.0}, Xls::MaxRows + 1);
        QString error;
        QVERIFY(Xls::workbook(sheet, &error).isEmpty());
        QVERIFY(error.contains(QStringLiteral("65536")));
        sheet.rows.removeLast();
        // Exactly MaxRows rows are accepted, so the limit is inclusive.
        QVERIFY(!Xls::workbook(sheet, &error).isEmpty());
    }

    // Past one worksheet's rows the workbook goes on in further worksheets,
    // each with the title line, the footer on the last; rows handed over one
    // at a time, as a grid over a big table does.
    void xlsBeyondOneSheet()
    {
        // Every worksheet spends its first row on the titles, so two sheets hold 2 × (MaxRows − 1)
        // data rows and the last 10 spill onto a third.
        const int rows = 2 * (Xls::MaxRows - 1) + 10;
        GridTable t;
        t.titles = {QStringLiteral("会员卡号"), QStringLiteral("积分")};
        t.streamedRows = rows;
        // Rows are only handed over through the visitor, which stops the walk by returning false;
        // streamedRows gives the count ahead of time.
        t.readRows = [rows](const GridTable::RowVisitor &visit) {
            for (int r = 0; r < rows; ++r)
                if (!visit({QStringLiteral("%1").arg(r, 6, 10, QLatin1Char('0')), double(r)}))
                    break;
            return true;
        };
        t.footer = {QStringLiteral("合计"), 1.5};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("many.xls"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        qint64 lastProgress = 0;
        QString error;
        QVERIFY(GridExport::writeTo(&f, t, GridExport::Format::Excel, QStringLiteral("会员档案"), &error,
                                    [&lastProgress](qint64 done) {
                                        lastProgress = done;
                                        return true;
                                    }));
        f.close();
        // Progress reports the rows done, though not necessarily after every row.
        QVERIFY(lastProgress > rows - 1000);
        const QVariantList titles = {QStringLiteral("会员卡号"), QStringLiteral("积分")};
        int next = 0;
        for (unsigned short s = 0; s < 3; ++s) {
            const XlsContents x = readXls(path, s);
            QVERIFY2(x.ok, qPrintable(x.error));
            QCOMPARE(x.sheetCount, 3u);
            QCOMPARE(x.sheetName, s == 0 ? QStringLiteral("会员档案") : QStringLiteral("会员档案(%1)").arg(s + 1));
            QCOMPARE(x.rows.first(), titles);
            // Title row removed, plus the footer on the last sheet.
            const int data = int(x.rows.size()) - 1 - (s == 2 ? 1 : 0);
            QCOMPARE(data, s < 2 ? Xls::MaxRows - 1 : 10);
            // Each sheet starts with the row right after the previous sheet's last one.
            QCOMPARE(x.rows.at(1).at(1).toDouble(), double(next));
            next += data;
            if (s == 2)
                QCOMPARE(x.rows.last(), (QVariantList{QStringLiteral("合计"), 1.5}));
        }
        QCOMPARE(next, rows);

        // Stopped from the progress: the writer fails without an error text.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // Set beforehand so the check below proves the writer clears it when stopped.
        error = QStringLiteral("x");
        QVERIFY(!GridExport::writeTo(&buffer, t, GridExport::Format::Text, QString(), &error,
                                     [](qint64 done) { return done < 1000; }));
        QVERIFY(error.isEmpty());
    }

    void sortedGridExportsInShownOrder()
    {
        QTemporaryDir dir;
        GridExport::setSaveDialog([&](QWidget *, const QString &, const QString &) {
            // Filter 1 with name "a" means the text writer and file a.txt.
            return GridExport::SaveChoice{dir.filePath(QStringLiteral("a")), 1};
        });
        SmallGrid g;
        g.grid.titleClicked(1);  // 会员姓名, pinyin order: 阿 李 张
        QVERIFY(!ExportGridToFile(nullptr, &g.grid, QStringLiteral("x")).isEmpty());
        QStringEncoder enc("GB18030");
        // Tab-separated cells, CRLF between lines, none after the footer, numbers without trailing
        // zeros, and the rows in the grid's shown order rather than the model's.
        const QByteArray expected = enc.encode(QStringLiteral("会员卡号\t会员姓名\t积分\r\n0003\t阿明\t2.5\r\n0101\t李四\t7\r\n"
                                                              "0012\t张三\t10\r\n合计会员数\t3\t19.5"));
        QCOMPARE(readAll(dir.filePath(QStringLiteral("a.txt"))), expected);
    }

    void cancelWritesNothing()
    {
        QTemporaryDir dir;
        // An empty choice is a cancelled dialog: no path, no file and no message box.
        GridExport::setSaveDialog([](QWidget *, const QString &, const QString &) { return std::nullopt; });
        SmallGrid g;
        QVERIFY(ExportGridToFile(nullptr, &g.grid, QStringLiteral("x")).isEmpty());
        QVERIFY(Msg::records().isEmpty());
    }

    void completedNameExistingAsksFirst()
    {
        QTemporaryDir dir;
        // "名单.txt" saved as Excel completes to this name, and a file by that name already exists.
        const QString target = dir.filePath(QStringLiteral("名单.txt.xls"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        GridExport::setSaveDialog([&](QWidget *, const QString &, const QString &) {
            return GridExport::SaveChoice{dir.filePath(QStringLiteral("名单.txt")), 5};
        });
        SmallGrid g;
        // The question is answered with Cancel, so the old bytes must stay.
        Msg::queueAnswer(Msg::Cancel);
        QVERIFY(ExportGridToFile(nullptr, &g.grid, QStringLiteral("x")).isEmpty());
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().at(0).icon, Msg::Icon::Question);
        QVERIFY(Msg::records().at(0).text.contains(QStringLiteral("名单.txt.xls")));
        QCOMPARE(readAll(target), QByteArray("old"));

        Msg::clearRecords();
        // This time the answer is Ok: the file is overwritten, and the success box follows the
        // question.
        Msg::queueAnswer(Msg::Ok);
        QCOMPARE(ExportGridToFile(nullptr, &g.grid, QStringLiteral("x")), target);
        QVERIFY(readXls(target).ok);
        QCOMPARE(Msg::records().size(), 2);
        QCOMPARE(Msg::records().at(1).text, QStringLiteral("导出数据成功！"));
    }

    void unwritableFileShowsErrorOnly()
    {
        QTemporaryDir dir;
        GridExport::setSaveDialog([&](QWidget *, const QString &, const QString &) {
            // The folder does not exist, so opening the file fails; filter 2 completes the name to
            // 名单.csv, which the error text shows.
            return GridExport::SaveChoice{dir.filePath(QStringLiteral("没有的文件夹/名单")), 2};
        });
        SmallGrid g;
        QVERIFY(ExportGridToFile(nullptr, &g.grid, QStringLiteral("x")).isEmpty());
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().at(0).icon, Msg::Icon::Error);
        QVERIFY(Msg::records().at(0).text.contains(QStringLiteral("名单.csv")));
        // Nothing is created, not even the missing folder.
        QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
};

// With widgets linked, QTEST_MAIN creates a QApplication, which the dialogs and grids need;
// because the Q_OBJECT class lives in this .cpp, the moc output is included after it.
QTEST_MAIN(GridExportTest)
#include "tst_gridexport.moc"
