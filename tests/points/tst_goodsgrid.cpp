// The goods lines of the sale and return windows, driven through the real
// grid, its cell editor and the goods picker.
#include "data/shopdatabase.h"
#include "platform/msgbox.h"
#include "points/goodsgrid.h"
#include "tests/support/fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

namespace {

// A host window as the sale window embeds the panel: its amount box follows
// the panel's amount.
struct Host
{
    // The host owns every widget below through Qt parenting, so the raw pointers stay valid for as
    // long as the Host lives.
    QWidget window;
    QLineEdit *amountEdit = nullptr;
    GoodsLinesPanel *panel = nullptr;
    QTableWidget *grid = nullptr;
    QLineEdit *remarkEdit = nullptr;  // the box after the grid

    // The amount box, panel and remark box are created in this order. That creation order is Qt's
    // default tab order, which is why Shift+Tab out of the grid lands in amountEdit and Tab lands
    // in remarkEdit.
    Host()
    {
        auto *layout = new QVBoxLayout(&window);
        amountEdit = new QLineEdit(&window);
        amountEdit->setObjectName(QStringLiteral("amountEdit"));
        panel = new GoodsLinesPanel(&window);
        remarkEdit = new QLineEdit(&window);
        remarkEdit->setObjectName(QStringLiteral("remarkEdit"));
        layout->addWidget(amountEdit);
        layout->addWidget(panel);
        layout->addWidget(remarkEdit);
        // Tests read the panel's amount only through this box, so every amountChanged signal must
        // reach it for the amount checks to mean anything.
        QObject::connect(panel, &GoodsLinesPanel::amountChanged, amountEdit, &QLineEdit::setText);
        // Found by object name, so renaming the grid inside the panel leaves this pointer null and
        // every helper below dereferences it.
        grid = panel->findChild<QTableWidget *>(QStringLiteral("goodsGrid"));
        window.resize(1000, 640);
        window.show();
        window.activateWindow();
        // Key clicks and focus checks need the window active. A failed wait makes QVERIFY return
        // from the constructor early and fails the test.
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    // Lines count from 1 and columns from 0, so cell(1, 0) is row 0's line number. The item must
    // exist, since it is dereferenced without a check.
    QString cell(int line, int column) const { return grid->item(line - 1, column)->text(); }
    // "name|unit|spec|price|quantity|total" of a line (1 = the first).
    QString lineText(int line) const
    {
        QStringList cells;
        // Column 0 holds the line number and is skipped, so an untouched line reads as five
        // separators, "|||||".
        for (int c = 1; c <= 6; ++c)
            cells << cell(line, c);
        return cells.join(QLatin1Char('|'));
    }

    // The open cell editor, else the grid: where the next key goes.
    QWidget *keyTarget() const
    {
        // Only a cell editor is a visible line edit inside the viewport. Once Enter or a focus
        // change closes it, the grid itself gets the keys again.
        for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return grid;
    }

    // Types keys into a cell as an operator does. \n is Enter, \b Backspace,
    // \x02 F2 (edit without replacing), \x05 End, \x16 Ctrl+V.
    void type(int line, int column, const QString &keys)
    {
        // The grid is focused first so that keys reach the current cell and not whichever widget
        // held focus.
        grid->setFocus();
        grid->setCurrentCell(line - 1, column);
        typeHere(keys);
    }
    void typeHere(const QString &keys)
    {
        for (QChar c : keys) {
            // The target is looked up again for every key, because one printable key opens an
            // editor and an Enter closes it.
            QWidget *to = keyTarget();
            switch (c.unicode()) {
            case '\n': QTest::keyClick(to, Qt::Key_Return); break;
            case '\b': QTest::keyClick(to, Qt::Key_Backspace); break;
            case 0x02: QTest::keyClick(to, Qt::Key_F2); break;
            case 0x05: QTest::keyClick(to, Qt::Key_End); break;
            case 0x16: QTest::keyClick(to, Qt::Key_V, Qt::ControlModifier); break;
            // The character goes as event text with Key_unknown, so Chinese and other non-Latin
            // text reaches the editor as typed.
            default: QTest::sendKeyEvent(QTest::KeyAction::Click, to, Qt::Key_unknown, QString(c), {});
            }
        }
    }

    // Looked up on each call, so the picker view need not exist before the pick button is first
    // clicked.
    QTableView *picker() const { return panel->findChild<QTableView *>(QStringLiteral("pickerGrid")); }
    QStringList pickerNames() const
    {
        QStringList names;
        const QAbstractItemModel *m = picker()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            names << m->index(r, 1).data().toString();
        return names;
    }
    // Opens the picker and double-clicks the goods of this name.
    void pick(const QString &name)
    {
        // Clicking the button opens the picker with the full catalogue, so indexOf finds any goods
        // that was added.
        panel->findChild<QToolButton *>(QStringLiteral("pickGoodsButton"))->click();
        const int row = pickerNames().indexOf(name);
        // An unknown name gives -1. QVERIFY2 then fails the test, names the goods, and returns
        // before any click.
        QVERIFY2(row >= 0, qPrintable(name));
        QTableView *view = picker();
        const QRect r = view->visualRect(view->model()->index(row, 1));
        // The single click makes the row current; the double click then chooses it into the grid.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
    }
    void deleteLine(int line)
    {
        // Column 1 is used because the number column can never become current.
        grid->setCurrentCell(line - 1, 1);
        panel->findChild<QToolButton *>(QStringLiteral("deleteLineButton"))->click();
    }
    // One step of a table: "line,column:keys" typed into a cell, "pick:name"
    // picks goods from the catalogue, "del:line" deletes a line.
    void run(const QString &step)
    {
        // Pick and del steps are tested first, so a goods name containing a colon, such as in
        // "pick:100%果汁", never reaches the cell parser.
        if (step.startsWith(QLatin1String("pick:"))) {
            pick(step.mid(5));
        } else if (step.startsWith(QLatin1String("del:"))) {
            deleteLine(step.mid(4).toInt());
        } else {
            // For "1,4:2.5" the colon is at 3, at becomes ["1","4"] and the keys are "2.5". "1,4:"
            // gives no keys and only makes the cell current.
            const int colon = step.indexOf(QLatin1Char(':'));
            const QStringList at = step.left(colon).split(QLatin1Char(','));
            type(at.at(0).toInt(), at.at(1).toInt(), step.mid(colon + 1));
        }
    }
};

// Types text into a widget key by key (QTest::keyClicks takes Latin-1 only).
void typeText(QWidget *w, const QString &text)
{
    // Each character is sent as event text, so the picker search can be typed in Chinese.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::KeyAction::Click, w, Qt::Key_unknown, QString(c), {});
}

void addGoods(const QString &pinyin, const QString &name, const QString &unit, const QString &spec,
              const QVariant &price)
{
    // Values bind to the placeholders in order. A null QVariant stores no price, which the picker
    // and the lines show as empty.
    shopDb->exec(QStringLiteral("insert into 商品管理 (拼音, 商品名称, 单位, 规格, 售价) values (?,?,?,?,?)"),
              {pinyin, name, unit, spec, price});
}

void addCatalogue()
{
    // Pinyin order puts "100%GZ" first, then KKKL, KQS and XB; the picker tests depend on that
    // order.
    addGoods(QStringLiteral("KKKL"), QStringLiteral("可口可乐"), QStringLiteral("瓶"), QStringLiteral("500ml"), 3.0);
    addGoods(QStringLiteral("KQS"), QStringLiteral("矿泉水"), QStringLiteral("瓶"), QStringLiteral("550ml"), 1.5);
    addGoods(QStringLiteral("XB"), QStringLiteral("雪碧"), QStringLiteral("听"), QStringLiteral(""), 0.1);
    // The goods without a price, used to show that a picked line gets no total and adds nothing to
    // the amount.
    addGoods(QStringLiteral("100%GZ"), QStringLiteral("100%果汁"), QStringLiteral("盒"), QStringLiteral("1L"), QVariant());
}

}  // namespace

class GoodsGridTest : public QObject
{
    Q_OBJECT
private slots:
    void layout()
    {
        // Each test makes its own program and database, so no catalogue or lines carry over from
        // another test.
        TestProgram program;
        program.openDatabase();
        Host h;
        // The grid starts with a fixed 1000 lines, all numbered, rather than growing as lines are
        // added.
        QCOMPARE(h.grid->rowCount(), 1000);
        QCOMPARE(h.grid->columnCount(), 7);
        const QStringList titles{"序号", "商品名称", "包装单位", "规格", "单价", "数量", "总价"};
        const int widths[] = {35, 235, 80, 120, 100, 100, 100};
        for (int c = 0; c < 7; ++c) {
            QCOMPARE(h.grid->horizontalHeaderItem(c)->text(), titles.at(c));
            // The name takes what width is left, so 总价 stays in view; the
            // line numbers are as wide as their title needs.
            if (c == GoodsLinesPanel::NumberColumn)
                QVERIFY(h.grid->columnWidth(c) >= h.grid->horizontalHeader()->sectionSizeHint(c));
            else if (c != GoodsLinesPanel::NameColumn)
                QCOMPARE(h.grid->columnWidth(c), widths[c]);
        }
        // The column widths add up to exactly the visible width, so the grid needs no horizontal
        // scrolling.
        QCOMPARE(h.grid->horizontalHeader()->length(), h.grid->viewport()->width());
        QCOMPARE(h.grid->rowHeight(0), 23);
        QCOMPARE(h.grid->rowHeight(999), 23);
        QCOMPARE(h.cell(1, 0), QStringLiteral("1"));
        QCOMPARE(h.cell(1000, 0), QStringLiteral("1000"));
        // Row 5, column 3 is a spec cell away from the first line, so the centring holds for lines
        // that were never touched.
        QCOMPARE(h.grid->item(5, 3)->textAlignment(), int(Qt::AlignCenter));
        // The picker group box stays hidden until the pick button is clicked.
        QVERIFY(!h.panel->findChild<QGroupBox *>(QStringLiteral("pickerBox"))->isVisible());
        for (const char *name : {"pickGoodsButton", "deleteLineButton", "closePickerButton"})
            QVERIFY(h.panel->findChild<QToolButton *>(QLatin1String(name)));
        QVERIFY(h.panel->findChild<QMenu *>(QStringLiteral("lineMenu")));
        QCOMPARE(h.panel->findChild<QAction *>(QStringLiteral("deleteLineAction"))->text(), QStringLiteral("删除该行商品"));
        QVERIFY(h.panel->findChild<QLineEdit *>(QStringLiteral("pickerSearchEdit")));
        // The line numbers never become the current cell.
        h.grid->setCurrentCell(3, 0);
        // Asking for column 0 ends on column 1 of the same row.
        QCOMPARE(h.grid->currentColumn(), 1);
    }

    // The widths of the line grids' columns for the room the grid has.
    void columnWidthsForTheRoom_data()
    {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QList<int>>("least");
        QTest::addColumn<int>("room");
        QTest::addColumn<QList<int>>("fitted");
        const QList<int> widths{100, 200, 100}, least{50, 100, 50};
        // widths add up to 400. At 450 the extra 50 all goes to column 1, giving 250.
        QTest::newRow("room over: the stretch column takes it") << widths << least << 450 << QList<int>{100, 250, 100};
        QTest::newRow("room for the widths") << widths << least << 400 << widths;
        // Short by 100: the side columns give 25 each and column 1 gives 50, in proportion to
        // their widths and to their room above the least.
        QTest::newRow("short: each gives its share") << widths << least << 300 << QList<int>{75, 150, 75};
        // Short by 99: the side columns give 24 each, rounded down, and column 1 gives the other
        // 51, ending at 149.
        QTest::newRow("short by an odd amount") << widths << least << 301 << QList<int>{76, 149, 76};
        // At 200 or less, the least widths are all that is left, and the result does not go below
        // them.
        QTest::newRow("room for the least widths") << widths << least << 200 << least;
        QTest::newRow("less: the least widths") << widths << least << 120 << least;
        // A least of 120 above the width of 100 raises column 0 to 120. That fills the room of 420
        // with the other columns at their widths.
        QTest::newRow("a title wider than its width") << widths << QList<int>{120, 100, 50} << 420
                                                      << QList<int>{120, 200, 100};
    }
    void columnWidthsForTheRoom()
    {
        QFETCH(QList<int>, widths);
        QFETCH(QList<int>, least);
        QFETCH(int, room);
        QFETCH(QList<int>, fitted);
        // The second-to-last argument, 1, is the column that takes the surplus in the rows above.
        QCOMPARE(LineCells::fitWidths(widths, least, 1, room), fitted);
    }

    // Steps as Host::run takes them (deletes answered with OK). The expected
    // lines are read while the last editor is still open, so they show the
    // update of every keystroke.
    void keystrokes_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("amount");
        QTest::newRow("price then quantity")
            << QStringList{"1,4:2.5", "1,5:4"} << QStringList{"|||2.5|4|10"} << "10";
        QTest::newRow("typing replaces the quantity")
            << QStringList{"1,4:2.5", "1,5:4", "1,5:3"} << QStringList{"|||2.5|3|7.5"} << "7.5";
        // The second quantity step replaces "1" with "15", so the total comes from the whole
        // retyped number: 2 × 15 = 30.
        QTest::newRow("every keystroke counts")
            << QStringList{"1,4:2", "1,5:1", "1,5:15"} << QStringList{"|||2|15|30"} << "30";
        QTest::newRow("0.1 x 3") << QStringList{"1,4:0.1", "1,5:3"} << QStringList{"|||0.1|3|0.3"} << "0.3";
        // "1a2 b.c5" keeps only digits and the point, reading 12.5. "x2" reads 2, and the total is
        // 25.
        QTest::newRow("letters and blanks dropped from numbers")
            << QStringList{"1,4:1a2 b.c5", "1,5:x2"} << QStringList{"|||12.5|2|25"} << "25";
        QTest::newRow("minus accepted: negative total")
            << QStringList{"1,4:-5", "1,5:2"} << QStringList{"|||-5|2|-10"} << "-10";
        // A lone "-" does not read as a number, so the total of quantity 2 is cleared rather than
        // kept, and the amount falls to 0.
        QTest::newRow("half-typed number: no total of an earlier keystroke")
            << QStringList{"1,4:3", "1,5:2", "1,5:-"} << QStringList{"|||3|-|"} << "0";
        QTest::newRow("number that does not read: no total")
            << QStringList{"1,4:2", "1,5:3", "2,4:1", "2,5:1", "1,4:2.."} << QStringList{"|||2..|3|", "|||1|1|1"} << "1";
        // F2 opens "12" for editing without replacing it, End moves to the end, and Backspace
        // leaves "1", so 1 × 3 = 3.
        QTest::newRow("edit in place with backspace")
            << QStringList{"1,4:12", "1,5:3", "1,4:\x02\x05\b"} << QStringList{"|||1|3|3"} << "3";
        QTest::newRow("quantity erased: no total until retyped")
            << QStringList{"1,4:5", "1,5:2", "1,5:\x02\x05\b"} << QStringList{"|||5||"} << "0";
        QTest::newRow("price and quantity erased: no total")
            << QStringList{"1,4:5", "1,5:2", "1,4:\x02\x05\b", "1,5:\x02\x05\b"} << QStringList{"|||||"} << "0";
        QTest::newRow("total column cannot be typed into")
            << QStringList{"1,4:2", "1,5:3", "1,6:99"} << QStringList{"|||2|3|6"} << "6";
        QTest::newRow("two lines summed")
            << QStringList{"1,4:2.5", "1,5:4", "2,4:1.5", "2,5:2"}
            << QStringList{"|||2.5|4|10", "|||1.5|2|3"} << "13";
        QTest::newRow("whole line by keyboard, Enter walking")
            << QStringList{"1,1:可乐\n瓶\n500ml\n3\n2\n\n雪碧\n听"}
            << QStringList{"可乐|瓶|500ml|3|2|6", "雪碧|听||||"} << "6";
        // Each pick writes into the first line with no content, even the same goods twice, with
        // quantity 1. That gives 3 + 3 + 1.5 = 7.5.
        QTest::newRow("pick fills the first empty line with quantity 1")
            << QStringList{"pick:可口可乐", "pick:可口可乐", "pick:矿泉水"}
            << QStringList{"可口可乐|瓶|500ml|3|1|3", "可口可乐|瓶|500ml|3|1|3", "矿泉水|瓶|550ml|1.5|1|1.5"}
            << "7.5";
        QTest::newRow("pick after typed lines, then change the quantity")
            << QStringList{"1,1:面包", "1,4:4", "1,5:2", "pick:雪碧", "2,5:3"}
            << QStringList{"面包|||4|2|8", "雪碧|听||0.1|3|0.3"} << "8.3";
        QTest::newRow("pick without price: no total, amount of the rest")
            << QStringList{"pick:雪碧", "pick:100%果汁"}
            << QStringList{"雪碧|听||0.1|1|0.1", "100%果汁|盒|1L||1|"} << "0.1";
        QTest::newRow("deleted line leaves the amount")
            << QStringList{"1,4:2", "1,5:3", "2,4:5", "2,5:1", "3,4:1", "3,5:1", "del:2"}
            << QStringList{"|||2|3|6", "|||1|1|1"} << "7";
        QTest::newRow("pick reuses the line freed by a delete")
            << QStringList{"pick:可口可乐", "pick:矿泉水", "del:1", "pick:雪碧"}
            << QStringList{"矿泉水|瓶|550ml|1.5|1|1.5", "雪碧|听||0.1|1|0.1"} << "1.6";
    }
    void keystrokes()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, lines);
        QFETCH(QString, amount);
        TestProgram program;
        program.openDatabase();
        addCatalogue();
        Host h;
        for (const QString &step : steps)
            h.run(step);
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(h.lineText(i + 1), lines.at(i));
        // The line after the expected ones must be empty, so a step cannot have written one line
        // further than expected.
        QCOMPARE(h.lineText(lines.size() + 1), QStringLiteral("|||||"));
        QCOMPARE(h.amountEdit->text(), amount);
        // lines() has one entry per grid row, empty ones included, even after deletes.
        QCOMPARE(h.panel->lines().size(), h.grid->rowCount());
    }

    void pasteGoesThroughTheFilter()
    {
        TestProgram program;
        program.openDatabase();
        Host h;
        // The clipboard text mixes Chinese with a number, so the same paste shows both the price
        // filter and the unfiltered name.
        QApplication::clipboard()->setText(QStringLiteral("单价12.5元"));
        // F2 then Ctrl+V pastes into the open editor. The price cell keeps only 12.5, and quantity
        // 2 makes 25.
        h.type(1, 4, QStringLiteral("\x02\x16"));
        h.type(1, 5, QStringLiteral("2"));
        QCOMPARE(h.lineText(1), QStringLiteral("|||12.5|2|25"));
        h.type(1, 1, QStringLiteral("\x02\x16"));  // names take anything
        QCOMPARE(h.cell(1, 1), QStringLiteral("单价12.5元"));
        // The amount is still 25 after the name paste: no step left the grid, so no recount over
        // the named lines ran.
        QCOMPARE(h.amountEdit->text(), QStringLiteral("25"));
    }

    void enterAtTheEndOfTheGrid()
    {
        TestProgram program;
        program.openDatabase();
        Host h;
        h.grid->setFocus();
        // Row 999 is the last of 1000, and column 6 is the total.
        h.grid->setCurrentCell(999, 6);
        h.typeHere(QStringLiteral("\n"));
        // With no line below, Enter wraps to the name column of the same last line.
        QCOMPARE(h.grid->currentRow(), 999);
        QCOMPARE(h.grid->currentColumn(), 1);
    }

    // Tab and Shift+Tab leave the grid for the box after or before it, from
    // a cell or from a cell being typed in; what was typed stays in the cell
    // and the leaving runs its check.
    void tabLeavesTheGrid_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("back");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("boxes");
        // With no keys after the colon, the cell is only current, so leaving starts from the grid
        // itself and not from an editor.
        QTest::newRow("Tab from a cell") << "1,4:" << false << "remarkEdit" << "|||||" << "0" << 0;
        QTest::newRow("Shift+Tab from a cell") << "1,4:" << true << "amountEdit" << "|||||" << "0" << 0;
        QTest::newRow("Tab while typing a price") << "1,4:2.5" << false << "remarkEdit" << "|||2.5||" << "0" << 0;
        // Shift+Tab is pressed while quantity 3 is still in the editor. The 3 is kept, the total
        // becomes 6, and the amount follows.
        QTest::newRow("Shift+Tab while typing a quantity")
            << "1,1:水\n瓶\n\n2\n3" << true << "amountEdit" << "水|瓶||2|3|6" << "6" << 0;
        // A name without a unit makes leaving show the fill-in box once; the typed name stays in
        // the cell.
        QTest::newRow("Tab while typing a name: the check runs")
            << "1,1:可乐" << false << "remarkEdit" << "可乐|||||" << "0" << 1;
    }
    void tabLeavesTheGrid()
    {
        QFETCH(QString, step);
        QFETCH(bool, back);
        QFETCH(QString, focus);
        QFETCH(QString, line);
        QFETCH(QString, amount);
        QFETCH(int, boxes);
        TestProgram program;
        program.openDatabase();
        Host h;
        h.run(step);
        // Records are cleared after the steps, so only boxes raised by the Tab keystroke are
        // counted.
        Msg::clearRecords();
        // The key goes to the open editor when there is one, so both leaving from a cell and
        // leaving while typing are covered.
        QTest::keyClick(h.keyTarget(), Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(h.lineText(1), line);
        QCOMPARE(h.amountEdit->text(), amount);
        QCOMPARE(Msg::records().size(), boxes);
        if (boxes)
            QCOMPARE(Msg::records().at(0).text, QStringLiteral("请将所购商品表格填写完整！"));
    }

    void deleteLines()
    {
        TestProgram program;
        program.openDatabase();
        Host h;
        // Line n gets name 货n, unit 瓶, price n and quantity 1, so the amount is 1+2+3+4+5 = 15.
        for (int line = 1; line <= 5; ++line)
            h.type(line, 1, QStringLiteral("货%1\n瓶\n\n%1\n1").arg(line));
        QCOMPARE(h.amountEdit->text(), QStringLiteral("15"));

        Msg::clearRecords();
        // The queued Cancel answers only the next question. The second delete below gets no queued
        // answer and is confirmed with OK.
        Msg::queueAnswer(Msg::Cancel);
        h.deleteLine(3);
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().at(0).caption, QStringLiteral("删除"));
        QCOMPARE(Msg::records().at(0).text, QStringLiteral("确实删除该行？"));
        QCOMPARE(Msg::records().at(0).icon, Msg::Icon::Question);
        QCOMPARE(Msg::records().at(0).buttons, Msg::Ok | Msg::Cancel);
        QCOMPARE(h.grid->rowCount(), 1000);
        QCOMPARE(h.cell(3, 1), QStringLiteral("货3"));

        h.deleteLine(3);  // OK
        // Deleting removes the row instead of blanking it, so the grid shrinks by one.
        QCOMPARE(h.grid->rowCount(), 999);
        QStringList names, numbers;
        for (int line = 1; line <= 5; ++line) {
            names << h.cell(line, 1);
            numbers << h.cell(line, 0);
        }
        QCOMPARE(names, (QStringList{"货1", "货2", "货4", "货5", ""}));
        // The lines are renumbered from 1 after the delete, and the new last row, 999, is numbered
        // and sized like the rest.
        QCOMPARE(numbers, (QStringList{"1", "2", "3", "4", "5"}));
        QCOMPARE(h.cell(999, 0), QStringLiteral("999"));
        QCOMPARE(h.grid->rowHeight(998), 23);
        // Deleting 货3 with total 3 takes the amount from 15 to 12.
        QCOMPARE(h.amountEdit->text(), QStringLiteral("12"));

        // The right button makes the line under the mouse current; the pop-up
        // menu's item deletes it.
        Msg::clearRecords();
        const QRect r = h.grid->visualItemRect(h.grid->item(1, 2));
        // Row 1 is now 货2, and the right click makes it current before the menu acts on it.
        QTest::mouseClick(h.grid->viewport(), Qt::RightButton, {}, r.center());
        QCOMPARE(h.grid->currentRow(), 1);
        auto *menu = h.panel->findChild<QMenu *>(QStringLiteral("lineMenu"));
        QTRY_VERIFY(menu->isVisible());
        // Triggering the action directly asks the same delete question, answered OK here, but does
        // not close the menu, hence the explicit close.
        menu->findChild<QAction *>(QStringLiteral("deleteLineAction"))->trigger();
        menu->close();
        QCOMPARE(h.cell(2, 1), QStringLiteral("货4"));
        QCOMPARE(h.grid->rowCount(), 998);
        QCOMPARE(h.amountEdit->text(), QStringLiteral("10"));
        // Opening the pop-up menu is not leaving the grid.
        QCOMPARE(Msg::records().size(), 1);
    }

    void deleteWhenNoLineIsLeft()
    {
        TestProgram program;
        program.openDatabase();
        addCatalogue();
        Host h;
        auto *button = h.panel->findChild<QToolButton *>(QStringLiteral("deleteLineButton"));
        // Each delete with no queued answer is confirmed with OK, so this loop removes all 1000
        // rows one by one.
        h.grid->setCurrentCell(0, 1);
        while (h.grid->rowCount() > 0) {
            // After a delete the grid can be left without a current row, and the button needs one.
            if (h.grid->currentRow() < 0)
                h.grid->setCurrentCell(0, 1);
            button->click();
        }
        Msg::clearRecords();
        // With no row left, the button asks nothing and does nothing.
        button->click();
        QVERIFY(Msg::records().isEmpty());
        QVERIFY(h.panel->lines().isEmpty());
        h.pick(QStringLiteral("可口可乐"));  // nowhere to go: nothing happens
        QCOMPARE(h.amountEdit->text(), QStringLiteral("0"));
        // Clearing and setting a current line on an empty grid have no checks; the test only
        // requires that they run on zero rows.
        h.panel->clearLines();
        h.panel->setCurrentLine(0);
    }

    // Leaving the grid for another field of the window: name and unit go
    // together, and the amount becomes the sum over the named lines.
    void leavingTheGrid_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("badLine");  // 0: no box
        QTest::addColumn<int>("badColumn");  // the empty one of name and unit
        QTest::addColumn<QString>("amount");
        // The expected column is read from the panel's own constants rather than from fixed
        // numbers.
        const int name = GoodsLinesPanel::NameColumn, unit = GoodsLinesPanel::UnitColumn;
        QTest::newRow("complete lines") << QStringList{"1,1:可乐\n瓶\n\n2\n3"} << 0 << 0 << "6";
        QTest::newRow("name without unit")
            << QStringList{"1,1:可乐\n瓶\n\n2\n3", "2,1:雪碧\n\n\n1\n1"} << 2 << unit << "7";
        QTest::newRow("unit without name") << QStringList{"3,2:瓶"} << 3 << name << "0";
        // A name of one blank is trimmed to empty, so the line counts as a unit without a name.
        QTest::newRow("blank name counts as empty") << QStringList{"1,1: ", "1,2:瓶"} << 1 << name << "0";
        QTest::newRow("unnamed line's total left out")
            << QStringList{"1,1:可乐\n瓶\n\n2\n3", "2,4:4", "2,5:1"} << 0 << 0 << "6";
        QTest::newRow("named line without total") << QStringList{"1,1:可乐\n瓶"} << 0 << 0 << "0";
    }
    void leavingTheGrid()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, badLine);
        QFETCH(int, badColumn);
        QFETCH(QString, amount);
        TestProgram program;
        program.openDatabase();
        Host h;
        for (const QString &step : steps)
            h.run(step);
        // Moving to another cell first shows that moving within the grid runs no check; only the
        // focus change below does.
        h.grid->setCurrentCell(9, 3);
        // Kept so that a refused leave can be shown to leave the amount untouched.
        const QString before = h.amountEdit->text();
        Msg::clearRecords();
        h.amountEdit->setFocus();
        if (badLine) {
            QCOMPARE(Msg::records().size(), 1);
            QCOMPARE(Msg::records().at(0).caption, QStringLiteral("提示"));
            QCOMPARE(Msg::records().at(0).text, QStringLiteral("请将所购商品表格填写完整！"));
            QCOMPARE(Msg::records().at(0).icon, Msg::Icon::Error);
            // Back in the empty cell of the line, typing in it.
            QApplication::processEvents();
            QCOMPARE(h.grid->currentRow(), badLine - 1);
            QCOMPARE(h.grid->currentColumn(), badColumn);
            // Focus is inside the viewport, which means a cell editor is open in the empty cell.
            QVERIFY(h.grid->viewport()->isAncestorOf(QApplication::focusWidget()));
        } else {
            QVERIFY(Msg::records().isEmpty());
        }
        // Only a check that passes rewrites the amount. A refused leave keeps the box's earlier
        // value.
        QCOMPARE(h.amountEdit->text(), badLine ? before : amount);
        Q_UNUSED(amount);
        // Moving inside the grid, or from the grid into its own editor, is not leaving.
        Msg::clearRecords();
        h.type(20, 1, QStringLiteral("x\n"));
        QVERIFY(Msg::records().isEmpty());
    }

    // Another sub-window of the main window is another form: going there is
    // not leaving the grid.
    void otherSubWindowIsNotLeaving()
    {
        TestProgram program;
        program.openDatabase();
        QMdiArea area;
        // The sale form and the other line edit have no parents here; addSubWindow hands them to
        // the area, which owns and deletes them.
        auto *sale = new QWidget;
        auto *amountEdit = new QLineEdit(sale);
        auto *panel = new GoodsLinesPanel(sale);
        auto *layout = new QVBoxLayout(sale);
        layout->addWidget(amountEdit);
        layout->addWidget(panel);
        auto *other = new QLineEdit;
        QMdiSubWindow *saleWindow = area.addSubWindow(sale);
        QMdiSubWindow *otherWindow = area.addSubWindow(other);
        area.resize(1200, 800);
        area.show();
        area.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&area));
        area.setActiveSubWindow(saleWindow);
        auto *grid = panel->findChild<QTableWidget *>(QStringLiteral("goodsGrid"));
        grid->setFocus();
        grid->item(0, 1)->setText(QStringLiteral("可乐"));  // no unit
        Msg::clearRecords();
        QTest::mouseClick(other, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), other);
        QCOMPARE(area.activeSubWindow(), otherWindow);
        QVERIFY(Msg::records().isEmpty());
        area.setActiveSubWindow(saleWindow);
        // Focus returns to the grid first, so the move to amountEdit is a leave from the grid
        // inside the same form, and the check runs.
        grid->setFocus();
        amountEdit->setFocus();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().at(0).text, QStringLiteral("请将所购商品表格填写完整！"));
    }

    void pickerSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("empty lists all, pinyin order")
            << "" << QStringList{"100%果汁", "可口可乐", "矿泉水", "雪碧"};
        // "k" matches the initials KKKL and KQS whatever the case. Names without a k in their
        // pinyin drop out.
        QTest::newRow("initials, any case") << "k" << QStringList{"可口可乐", "矿泉水"};
        // "qs" is found inside KQS, not only at the start of the initials.
        QTest::newRow("inside the initials") << "qs" << QStringList{"矿泉水"};
        QTest::newRow("part of the name") << "可乐" << QStringList{"可口可乐"};
        // Blanks around "xb" are trimmed before the search.
        QTest::newRow("blanks trimmed") << "  xb " << QStringList{"雪碧"};
        // % matches only itself, so it finds the goods whose name and pinyin contain a percent
        // sign. _ and ' match nothing in this catalogue.
        QTest::newRow("percent is a plain character") << "%" << QStringList{"100%果汁"};
        QTest::newRow("underscore is a plain character") << "_" << QStringList{};
        QTest::newRow("quote is a plain character") << "'" << QStringList{};
    }
    void pickerSearch()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        TestProgram program;
        program.openDatabase();
        addCatalogue();
        Host h;
        auto *edit = h.panel->findChild<QLineEdit *>(QStringLiteral("pickerSearchEdit"));
        // Text left in the search box before opening must be cleared when the picker opens, so the
        // list starts unfiltered.
        edit->setText(QStringLiteral("stale"));
        h.panel->findChild<QToolButton *>(QStringLiteral("pickGoodsButton"))->click();
        QVERIFY(h.panel->findChild<QGroupBox *>(QStringLiteral("pickerBox"))->isVisible());
        QCOMPARE(edit->text(), QString());
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(h.pickerNames().size(), 4);
        typeText(edit, search);
        QCOMPARE(h.pickerNames(), names);
        // The database's shared picker model is the one being filtered, so its row count follows
        // the search too.
        QCOMPARE(shopDb->goodsPicker()->rowCount(), names.size());
    }

    void pickerByKeyboard()
    {
        TestProgram program;
        program.openDatabase();
        addCatalogue();
        Host h;
        auto *box = h.panel->findChild<QGroupBox *>(QStringLiteral("pickerBox"));
        auto *edit = h.panel->findChild<QLineEdit *>(QStringLiteral("pickerSearchEdit"));
        h.panel->findChild<QToolButton *>(QStringLiteral("pickGoodsButton"))->click();
        // The catalogue columns as the picker shows them.
        QTableView *view = h.picker();
        const QStringList titles{"商品名称", "包装单位", "规格", "售价"};
        const int widths[] = {150, 70, 120, 100};
        // The pinyin column stays in the model for searching and sorting but is not shown.
        QVERIFY(view->isColumnHidden(0));  // 拼音
        for (int c = 1; c <= 4; ++c) {
            QCOMPARE(view->model()->headerData(c, Qt::Horizontal).toString(), titles.at(c - 1));
            QCOMPARE(view->columnWidth(c), widths[c - 1]);
        }
        // Row 1 in pinyin order is 可口可乐, and its stored 3.0 shows as "3".
        QCOMPARE(view->model()->index(1, 4).data().toString(), QStringLiteral("3"));
        QCOMPARE(view->model()->index(1, 4).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));

        typeText(edit, QStringLiteral("kqs"));
        // Return in the search box moves focus to the list and leaves the picker open.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), h.picker());
        QVERIFY(box->isVisible());
        // Tab and Shift+Tab go on from the list as from any box.
        QTest::keyClick(h.picker(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), edit);
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(h.picker(), Qt::Key_Return);
        QVERIFY(!box->isVisible());
        QCOMPARE(h.lineText(1), QStringLiteral("矿泉水|瓶|550ml|1.5|1|1.5"));
        QCOMPARE(h.amountEdit->text(), QStringLiteral("1.5"));

        // Choosing from an empty list does nothing and leaves the picker open;
        // × closes it.
        h.panel->findChild<QToolButton *>(QStringLiteral("pickGoodsButton"))->click();
        typeText(edit, QStringLiteral("无此商品"));
        // With nothing matching, Return still moves focus to the list, but choosing from it
        // changes no line.
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(h.picker(), Qt::Key_Return);
        QVERIFY(box->isVisible());
        QCOMPARE(h.lineText(2), QStringLiteral("|||||"));
        // The × button is the way to close a picker that is left open.
        h.panel->findChild<QToolButton *>(QStringLiteral("closePickerButton"))->click();
        QVERIFY(!box->isVisible());
    }

    // What the host window uses: the lines for the save, clearing after it,
    // and pointing at the line the save refused.
    void hostInterface()
    {
        TestProgram program;
        program.openDatabase();
        addCatalogue();
        Host h;
        h.pick(QStringLiteral("可口可乐"));
        h.type(2, 1, QStringLiteral("面包\n袋\n\n4\n2"));
        const QList<SaleSave::GoodsLine> lines = h.panel->lines();
        // lines() returns every row, empty ones included, for the save to go through.
        QCOMPARE(lines.size(), 1000);
        QCOMPARE(lines.at(0).name, QStringLiteral("可口可乐"));
        QCOMPARE(lines.at(1).unit, QStringLiteral("袋"));
        QCOMPARE(lines.at(1).total, QStringLiteral("8"));
        QVERIFY(lines.at(2).isEmpty());
        // Each named line gives a space, its name, a slash and its quantity, in line order; the
        // empty lines add nothing.
        QCOMPARE(SaleSave::goodsSummary(lines), QStringLiteral(" 可口可乐/1 面包/2"));

        // setCurrentLine takes a 0-based row, the same index currentRow reports.
        h.panel->setCurrentLine(41);
        QCOMPARE(h.grid->currentRow(), 41);
        h.panel->clearLines();
        QCOMPARE(h.lineText(1), QStringLiteral("|||||"));
        QCOMPARE(h.lineText(2), QStringLiteral("|||||"));
        // Clearing empties the goods cells but keeps the line numbers and all 1000 rows.
        QCOMPARE(h.cell(2, 0), QStringLiteral("2"));
        QCOMPARE(h.grid->rowCount(), 1000);
    }
};

// QTEST_MAIN provides the application and main. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(GoodsGridTest)
#include "tst_goodsgrid.moc"
