// The goods catalogue: quick search, the add and change windows, the guarded
// deletes, the export, and the import of goods from .xls workbooks.
#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "platform/gridexport.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "platform/shellopen.h"
#include "platform/xlswriter.h"
#include "points/goodsimportwindow.h"
#include "points/goodscatalogue.h"
#include "points/goodscataloguewindow.h"
#include "points/newgoodswindow.h"
#include "points/editgoodswindow.h"
#include "tests/members/windowhelpers.h"
#include "tests/platform/tst_grid_support.h"
#include "tests/support/fixture.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// Inserts a goods row straight into the table, past every check the windows make, so a test can
// set up rows the windows would refuse. Examples are two rows with the same name, unit and spec,
// initials that differ from the computed ones, or texts with blanks around them.
void addGoods(const QString &name, const QString &pinyin, const QString &unit, const QString &spec,
              const QVariant &price)
{
    // The five values bind in order to the five placeholders and nothing is trimmed here, so " 牛奶
    // " is stored with its blanks.
    shopDb->exec(QStringLiteral("insert into 商品管理 (商品名称, 拼音, 单位, 规格, 售价) values (?,?,?,?,?)"),
              {name, pinyin, unit, spec, price});
}

// Every goods row as "name|pinyin|unit|spec|price", in insertion order.
QStringList goodsRows()
{
    QStringList out;
    for (const QSqlRecord &r : shopDb->rows(QStringLiteral("select 商品名称, 拼音, 单位, 规格, 售价 from 商品管理 order by rowid"))) {
        QStringList cells;
        // The first four columns are read as text, so an empty unit or spec shows as nothing
        // between two bars.
        for (int i = 0; i < 4; ++i)
            cells << r.value(i).toString();
        // The price goes through QString::number on a double, so 3 prints as "3" and 3.5 as "3.5".
        // A null price prints as "NULL", which keeps an unset price apart from a stored 0.
        cells << (r.value(4).isNull() ? QStringLiteral("NULL") : QString::number(r.value(4).toDouble()));
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Reads column 0 of each grid row, so the result is the names in the order the grid shows them.
QStringList shownNames(const ResultGrid *grid)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->model()->text(r, 0);
    return out;
}

// Returns an empty path when the file cannot be opened for writing. The caller then passes that
// empty path on to the import.
QString writeXls(const QTemporaryDir &dir, const QString &name, const Xls::Sheet &sheet)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // The workbook bytes are written in one call; the QFile closes when it goes out of scope at
    // the return.
    f.write(Xls::workbook(sheet));
    return path;
}

// The sheet name set here is what the importer's sheet lookup is matched against.
Xls::Sheet sheetOf(const QString &name, const QList<QVariantList> &rows)
{
    Xls::Sheet s;
    s.name = name;
    s.rows = rows;
    return s;
}

// Returns an empty string when no box was recorded, so a comparison fails plainly instead of
// calling last() on an empty list.
QString lastBoxText() { return Msg::records().isEmpty() ? QString() : Msg::records().last().text; }

// Members are built in declaration order, so the three child windows exist before the list window
// takes their addresses, and the list window is destroyed first.
struct Windows
{
    NewGoodsWindow add;
    EditGoodsWindow change;
    GoodsImportWindow import;
    GoodsCatalogueWindow list{&add, &change, &import};
};

}  // namespace

class TestGoodsCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void searchFindsAnyOfFourColumnsOrderedByName_data();
    void searchFindsAnyOfFourColumnsOrderedByName();
    void catalogueGridShowsCountAndExports();
    void addWindowRefusesExistingTripleAndStoresZeroPrice();
    void addWindowRefusesBadInputWithoutWriting();
    void addWindowRollsBackAndKeepsFields();
    void changeAndDeleteAreForAdministratorOnly();
    void changeShowsComputedInitialsAndRefusesAnotherItemsTriple();
    void deleteAsksThreeTimes_data();
    void deleteAsksThreeTimes();
    void deleteOneRemovesOnlyTheCurrentRow();
    void importReadsColumnsByHeader();
    void importRefusesWholeSheet_data();
    void importRefusesWholeSheet();
    void importIsOneTransaction();
    void importChoosesTheSheet();
    void importWindowFlow();
    void shippedTemplateImports();
    void menuItemOpensTheCatalogue();
};

// The four goods rows set up by the test are searched with each text below. The expected order of
// the full list follows the pinyin column: BG, KL, XB, ZK50%.
void TestGoodsCatalogue::searchFindsAnyOfFourColumnsOrderedByName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("empty lists all by pinyin") << "" << QStringList{"饼干", "可乐", "雪碧", "折扣50%"};
    QTest::newRow("blanks only") << "  " << QStringList{"饼干", "可乐", "雪碧", "折扣50%"};
    // Lower-case "kl" finds the stored "KL", so the pinyin match ignores letter case.
    QTest::newRow("pinyin") << "kl" << QStringList{"可乐"};
    QTest::newRow("name part") << "碧" << QStringList{"雪碧"};
    QTest::newRow("unit") << "箱" << QStringList{"饼干", "雪碧"};
    // "500" matches the spec "500ml" of 可乐 and the spec "5000" of 折扣50%; neither name contains it.
    QTest::newRow("spec") << "500" << QStringList{"可乐", "折扣50%"};
    // Only the name 折扣50% contains "0%". If % were read as a wildcard, "500ml" would match as
    // well.
    QTest::newRow("percent is text") << "0%" << QStringList{"折扣50%"};
    // An underscore read as a one-character wildcard would match every row; the expected empty
    // list shows it is searched as a literal character.
    QTest::newRow("underscore is text") << "_" << QStringList{};
    // A lone quote must give an empty result, not a broken query.
    QTest::newRow("quote is text") << "'" << QStringList{};
}

void TestGoodsCatalogue::searchFindsAnyOfFourColumnsOrderedByName()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    TestProgram program;
    program.openDatabase();
    addGoods("雪碧", "XB", "箱", "24瓶", 60);
    addGoods("可乐", "KL", "瓶", "500ml", 3);
    addGoods("折扣50%", "ZK50%", "件", "5000", 1);
    addGoods("饼干", "BG", "箱", "", 20);
    // The search filters this query in place; the rows are then read back from it by the 商品名称
    // column.
    SharedQuery *q = Goods::catalogue();
    Goods::search(q, text);
    QStringList shown;
    for (int r = 0; r < q->rowCount(); ++r)
        shown << q->text(QStringLiteral("商品名称"), r);
    QCOMPARE(shown, names);
}

void TestGoodsCatalogue::catalogueGridShowsCountAndExports()
{
    TestProgram program;
    program.startAsAdministrator();
    addGoods("可乐", "KL", "瓶", "500ml", 3.5);
    addGoods("雪碧", "XB", "箱", "24瓶", 60);
    Windows w;
    w.list.show();
    QCOMPARE(shownNames(w.list.goodsGrid), (QStringList{"可乐", "雪碧"}));
    // The footer carries the label in column 2 and the row count in column 3: two goods give "2".
    QCOMPARE(w.list.goodsGrid->model()->footerText(2), QStringLiteral("合计数量"));
    QCOMPARE(w.list.goodsGrid->model()->footerText(3), QStringLiteral("2"));

    // Typing into the search edit refilters the grid as the keys arrive, with no button press.
    QTest::keyClicks(w.list.searchEdit, QStringLiteral("xb"));
    QCOMPARE(shownNames(w.list.goodsGrid), (QStringList{"雪碧"}));
    // Showing the window again lists everything.
    w.list.hide();
    // Showing the window again clears the search edit and lists every row.
    w.list.show();
    QVERIFY(w.list.searchEdit->text().isEmpty());
    QCOMPARE(w.list.goodsGrid->rowCount(), 2);

    QTemporaryDir dir;
    QString defaultName;
    // Stands in for the save dialog. It records the default file name offered and returns a path
    // without an extension; the export then writes "out.xls".
    GridExport::setSaveDialog([&](QWidget *, const QString &, const QString &name) {
        defaultName = name;
        return std::optional<GridExport::SaveChoice>({dir.filePath("out"), 5});
    });
    w.list.excelAction->trigger();
    // Removes the stub, whose captures refer to locals of this function, so it cannot outlive
    // them.
    GridExport::setSaveDialog({});
    QCOMPARE(defaultName, QStringLiteral("商品档案"));
    const XlsContents x = readXls(dir.filePath("out.xls"));
    QVERIFY2(x.ok, qPrintable(x.error));
    QCOMPARE(x.rows.value(0), (QVariantList{"商品名称", "拼音", "单位", "规格", "售价"}));
    QCOMPARE(x.rows.value(1), (QVariantList{"可乐", "KL", "瓶", "500ml", 3.5}));
    // The export has the header in row 0, the two goods in rows 1 and 2, and the footer in row 3
    // with its label in column 2.
    QCOMPARE(x.rows.value(3).value(2), QVariant(QStringLiteral("合计数量")));
}

void TestGoodsCatalogue::addWindowRefusesExistingTripleAndStoresZeroPrice()
{
    TestProgram program;
    program.startAsAdministrator();
    Windows w;
    w.list.show();
    QVERIFY(TestWindows::showActive(&w.add));
    QCOMPARE(QApplication::focusWidget(), w.add.nameEdit);
    // Enter walks name → unit → spec → price → save.
    TestWindows::typeEnter(QStringLiteral("可乐"));
    QCOMPARE(w.add.pinyinEdit->text(), QStringLiteral("KL"));
    // The unit is typed with blanks around it but stored as "瓶", so it is trimmed before saving.
    TestWindows::typeEnter(QStringLiteral(" 瓶 "));
    TestWindows::typeEnter(QStringLiteral("500ml"));
    // An empty price moves the focus on to Save and is later stored as 0.
    TestWindows::typeEnter(QString());
    QCOMPARE(QApplication::focusWidget(), w.add.saveButton);
    QVERIFY(goodsRows().isEmpty());  // Enter only moved the focus
    w.add.saveButton->click();
    QCOMPARE(goodsRows(), (QStringList{"可乐|KL|瓶|500ml|0"}));
    // A successful save shows no box. The window stays open with its fields emptied for the next
    // item.
    QVERIFY(Msg::records().isEmpty());
    QVERIFY(w.add.isVisible());
    QVERIFY(w.add.nameEdit->text().isEmpty() && w.add.unitBox->currentText().isEmpty());
    QCOMPARE(shownNames(w.list.goodsGrid), (QStringList{"可乐"}));  // the list behind is current

    // The same triple again is refused; the price stays, the rest is emptied.
    w.add.nameEdit->setText(QStringLiteral("可乐"));
    w.add.unitBox->setEditText(QStringLiteral("瓶"));
    // "500ML" differs only in letter case from the stored "500ml", yet the triple is refused, so
    // the clash check ignores case.
    w.add.specBox->setEditText(QStringLiteral("500ML"));
    w.add.priceEdit->setText(QStringLiteral("3"));
    w.add.saveButton->click();
    QCOMPARE(Msg::records().size(), 1);
    QCOMPARE(Msg::records().at(0).caption, QStringLiteral("提示"));
    QCOMPARE(Msg::records().at(0).text, QStringLiteral("该商品档案已经存在！"));
    QCOMPARE(Msg::records().at(0).icon, Msg::Icon::Error);
    QVERIFY(w.add.nameEdit->text().isEmpty() && w.add.pinyinEdit->text().isEmpty() && w.add.specBox->currentText().isEmpty());
    QCOMPARE(w.add.priceEdit->text(), QStringLiteral("3"));
    QCOMPARE(goodsRows().size(), 1);

    // Another unit is a new item; the unit list offers the units in use.
    w.add.nameEdit->setText(QStringLiteral("可乐"));
    w.add.unitBox->setEditText(QStringLiteral("箱"));
    w.add.specBox->setEditText(QStringLiteral("500ml"));
    w.add.saveButton->click();
    // The price was not typed again: the "3" kept after the refusal is what gets stored.
    QCOMPARE(goodsRows().last(), QStringLiteral("可乐|KL|箱|500ml|3"));
    // After refilling, the unit list holds the two distinct units now in use, 瓶 and 箱.
    w.add.refillUnits();
    QCOMPARE(w.add.unitBox->count(), 2);
    QCOMPARE(w.add.unitBox->itemText(0), QStringLiteral("瓶"));
}

void TestGoodsCatalogue::addWindowRefusesBadInputWithoutWriting()
{
    TestProgram program;
    program.startAsAdministrator();
    NewGoodsWindow add;
    add.show();
    // A name of blanks only counts as no name.
    add.nameEdit->setText(QStringLiteral("   "));
    add.saveButton->click();
    QCOMPARE(lastBoxText(), QStringLiteral("请填写商品名称！"));
    QCOMPARE(Msg::records().last().caption, QStringLiteral("提示"));

    // Each bad price is refused with a box and left in the edit as typed, and no row is written.
    for (const QString &price : {QStringLiteral("-"), QStringLiteral("1.2.3"), QStringLiteral("1-")}) {
        add.nameEdit->setText(QStringLiteral("饼干"));
        add.priceEdit->setText(price);
        add.saveButton->click();
        QVERIFY2(lastBoxText().contains(QStringLiteral("不是正确的数字")), qPrintable(price));
        QCOMPARE(add.priceEdit->text(), price);
    }
    QVERIFY(goodsRows().isEmpty());

    // A quote is just text; a negative price is a number.
    add.nameEdit->setText(QStringLiteral("O'Neil 饼干"));
    add.priceEdit->setText(QStringLiteral("-1.5"));
    add.saveButton->click();
    // Latin letters pass through the initials unchanged while 饼干 becomes BG. The empty unit and
    // spec are stored empty, and the negative price is stored as given.
    QCOMPARE(goodsRows(), (QStringList{"O'Neil 饼干|O'Neil BG|||-1.5"}));
}

void TestGoodsCatalogue::addWindowRollsBackAndKeepsFields()
{
    TestProgram program;
    program.startAsAdministrator();
    // The trigger aborts every insert into the goods table, forcing the save to fail inside the
    // database.
    shopDb->exec(QStringLiteral("create trigger fail before insert on 商品管理 begin select raise(abort, '写入失败'); end"));
    NewGoodsWindow add;
    add.show();
    add.nameEdit->setText(QStringLiteral("可乐"));
    add.priceEdit->setText(QStringLiteral("3"));
    add.saveButton->click();
    QCOMPARE(Msg::records().size(), 1);
    QCOMPARE(Msg::records().at(0).caption, QStringLiteral("错误"));
    QVERIFY(lastBoxText().contains(QStringLiteral("写入失败")));
    QCOMPARE(add.nameEdit->text(), QStringLiteral("可乐"));
    QCOMPARE(add.priceEdit->text(), QStringLiteral("3"));
    QVERIFY(goodsRows().isEmpty());
    // After the failure no transaction is left open, and the typed fields are kept for another
    // try.
    QVERIFY(!shopDb->inTransaction());
}

void TestGoodsCatalogue::changeAndDeleteAreForAdministratorOnly()
{
    TestProgram program;
    program.openDatabase();
    TestProgram::addOperator("0001", "店员", "", {});
    program.startAs("0001");
    addGoods("可乐", "KL", "瓶", "500ml", 3);
    Windows w;
    w.list.show();
    w.list.goodsGrid->setCurrentRow(0);
    // The operator is not the administrator, so change, delete and delete-all each show one
    // refusal box. Nothing is opened and nothing is removed.
    w.list.changeButton->click();
    w.list.deleteAction->trigger();
    w.list.deleteAllButton->click();
    QCOMPARE(TestWindows::boxTexts(),
             (QStringList{"只有系统管理员有修改的权限！请用系统管理员身份登陆后进行操作！",
                          "只有系统管理员有删除的权限！请用系统管理员身份登陆后进行操作！",
                          "只有系统管理员有删除全部商品档案的权限！请用系统管理员身份登陆后进行操作！"}));
    for (const Msg::Record &r : Msg::records()) {
        QCOMPARE(r.caption, QStringLiteral("提示"));
        QCOMPARE(r.icon, Msg::Icon::Error);
        QCOMPARE(r.buttons, int(Msg::Ok));
    }
    QVERIFY(!w.change.isVisible());
    QCOMPARE(goodsRows().size(), 1);

    // Adding and importing stay open to every operator.
    w.add.nameEdit->setText(QStringLiteral("雪碧"));
    // Saving from the add window still works for this operator.
    w.add.saveButton->click();
    QCOMPARE(goodsRows().size(), 2);
}

void TestGoodsCatalogue::changeShowsComputedInitialsAndRefusesAnotherItemsTriple()
{
    TestProgram program;
    program.startAsAdministrator();
    // The first two rows share name, unit and spec; they differ only in stored initials and price.
    addGoods("可乐", "XX", "瓶", "500ml", 3);
    addGoods("可乐", "KL", "瓶", "500ml", 4);
    addGoods("雪碧", "XB", "罐", "330ml", 2.5);
    Windows w;
    w.list.show();
    // Row 0 is the 可乐 row stored with XX and price 3, as the price check in the modal callback
    // shows.
    w.list.goodsGrid->setCurrentRow(0);

    // The double click opens the filled window; Exit closes it unsaved.
    QString shownPinyin;
    // Runs while the change window is modal. It records what the window shows and leaves by Exit,
    // so the signal emit below returns.
    TestWindows::onNextModal([&](QWidget *m) {
        shownPinyin = w.change.pinyinEdit->text();
        QCOMPARE(m, &w.change);
        QCOMPARE(w.change.priceEdit->text(), QStringLiteral("3"));
        QCOMPARE(w.change.oldUnitEdit->text(), QStringLiteral("瓶"));
        w.change.exitButton->click();
    });
    emit w.list.goodsGrid->rowDoubleClicked();
    QCOMPARE(shownPinyin, QStringLiteral("KL"));  // computed, not the stored XX

    // The same name again: the name did not change, so the stored initials stay.
    w.change.fill(Goods::catalogue()->record(0));
    QCOMPARE(w.change.pinyinEdit->text(), QStringLiteral("XX"));

    // The name, unit and spec of another item, or no name, are refused as
    // the add window refuses them; the window keeps what was typed.
    w.change.show();
    // " 雪碧 " is trimmed and "330ML" differs from 雪碧's spec only in case, so together with 罐 they
    // name the 雪碧 row and clash.
    w.change.nameEdit->setText(QStringLiteral(" 雪碧 "));
    w.change.unitBox->setEditText(QStringLiteral("罐"));
    w.change.specBox->setEditText(QStringLiteral("330ML"));
    w.change.priceEdit->clear();
    w.change.saveButton->click();
    w.change.nameEdit->setText(QStringLiteral("  "));
    w.change.saveButton->click();
    // Both saves are refused in order: first the clash, then the blank name. Nothing is written.
    QCOMPARE(TestWindows::boxTexts(), (QStringList{"该商品档案已经存在！", "请填写商品名称！"}));
    for (const Msg::Record &r : Msg::records()) {
        QCOMPARE(r.caption, QStringLiteral("提示"));
        QCOMPARE(r.icon, Msg::Icon::Error);
    }
    QVERIFY(w.change.isVisible());
    QCOMPARE(w.change.specBox->currentText(), QStringLiteral("330ML"));
    // After a refusal the focus is back on the name edit.
    QCOMPARE(QApplication::focusWidget(), w.change.nameEdit);
    QCOMPARE(goodsRows(), (QStringList{"可乐|XX|瓶|500ml|3", "可乐|KL|瓶|500ml|4", "雪碧|XB|罐|330ml|2.5"}));

    // Its own name, unit and spec (in another letter case) are no clash; two
    // rows that already share them (as an import may leave them) change together.
    Msg::clearRecords();
    w.change.nameEdit->setText(QStringLiteral("可乐"));
    w.change.unitBox->setEditText(QStringLiteral("瓶"));
    w.change.specBox->setEditText(QStringLiteral("500ML"));
    w.change.priceEdit->clear();
    // The row is found by its old name, unit and spec. Both 可乐 rows share them, so both take the
    // new values.
    w.change.saveButton->click();
    QVERIFY(Msg::records().isEmpty());
    QVERIFY(!w.change.isVisible());
    // The spec is stored as typed, "500ML". The cleared price is stored as 0, the initials become
    // KL, and the grid is reread.
    QCOMPARE(goodsRows(), (QStringList{"可乐|KL|瓶|500ML|0", "可乐|KL|瓶|500ML|0", "雪碧|XB|罐|330ml|2.5"}));
    QCOMPARE(shownNames(w.list.goodsGrid), (QStringList{"可乐", "可乐", "雪碧"}));

    // Goods that differ only in unit or only in spec are other items: a
    // change of one leaves the others as they were.
    shopDb->exec(QStringLiteral("delete from 商品管理"));
    addGoods("可乐", "KL", "瓶", "500ml", 3);
    addGoods("可乐", "KL", "箱", "500ml", 40);
    addGoods("可乐", "KL", "瓶", "1L", 5);
    // The table was changed behind the shared query, so it is reopened before its first record is
    // read.
    Goods::catalogue()->reopen();
    w.change.fill(Goods::catalogue()->record(0));
    QCOMPARE(w.change.oldSpecEdit->text(), QStringLiteral("500ml"));
    QCOMPARE(w.change.oldUnitEdit->text(), QStringLiteral("瓶"));
    // Only the 瓶/500ml row gets 3.5; the rows with 箱 or with 1L keep their prices.
    w.change.priceEdit->setText(QStringLiteral("3.5"));
    w.change.saveButton->click();
    QCOMPARE(goodsRows(), (QStringList{"可乐|KL|瓶|500ml|3.5", "可乐|KL|箱|500ml|40", "可乐|KL|瓶|1L|5"}));

    // A row stored with blanks around its texts (imported as the sheet gave
    // them) is found by its trimmed texts.
    shopDb->exec(QStringLiteral("delete from 商品管理"));
    // Stored with blanks around the name and unit and with empty initials.
    addGoods(" 牛奶 ", "", "盒 ", "", 5);
    Goods::catalogue()->reopen();
    w.change.fill(Goods::catalogue()->record(0));
    w.change.priceEdit->setText(QStringLiteral("6"));
    w.change.saveButton->click();
    // Saving writes the trimmed texts and computes the initials NN for 牛奶.
    QCOMPARE(goodsRows(), QStringList{"牛奶|NN|盒||6"});
}

void TestGoodsCatalogue::deleteAsksThreeTimes_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<int>("okAnswers");  // 3: every question answered OK
    // Eight cases: one row or all rows, each with zero to three OK answers.
    for (int ok = 0; ok <= 3; ++ok) {
        QTest::addRow("one, %d OK", ok) << false << ok;
        QTest::addRow("all, %d OK", ok) << true << ok;
    }
}

void TestGoodsCatalogue::deleteAsksThreeTimes()
{
    QFETCH(bool, all);
    QFETCH(int, okAnswers);
    TestProgram program;
    program.startAsAdministrator();
    addGoods("可乐", "KL", "瓶", "500ml", 3);
    addGoods("雪碧", "XB", "罐", "330ml", 2.5);
    Windows w;
    w.list.show();
    w.list.goodsGrid->setCurrentRow(0);
    for (int i = 0; i < okAnswers; ++i)
        Msg::queueAnswer(Msg::Ok);
    // A Cancel follows the OKs when fewer than three are queued. For example, one OK then Cancel
    // shows two questions and deletes nothing.
    if (okAnswers < 3)
        Msg::queueAnswer(Msg::Cancel);
    (all ? w.list.deleteAllButton : w.list.deleteButton)->click();

    const QString q = all ? QStringLiteral("确实要删除全部商品档案？该操作不可恢复！")
                          : QStringLiteral("确实要删除该商品档案？该操作不可恢复！");
    const QList<QPair<QString, QString>> questions{{"提示", q},
                                                   {"再次核对", "为了防止错误操作，第二次进行核对：" + q},
                                                   {"第三次核对", "为了防止错误操作，第三次进行核对：" + q}};
    // With no OKs one question is asked; each OK adds one, up to three. Three OKs give three
    // questions plus the success box, four records in all.
    const int asked = qMin(okAnswers + 1, 3);
    QCOMPARE(Msg::records().size(), asked + (okAnswers == 3 ? 1 : 0));
    for (int i = 0; i < asked; ++i) {
        QCOMPARE(Msg::records().at(i).caption, questions.at(i).first);
        QCOMPARE(Msg::records().at(i).text, questions.at(i).second);
        QCOMPARE(Msg::records().at(i).icon, Msg::Icon::Question);
    }
    if (okAnswers < 3) {
        QCOMPARE(goodsRows().size(), 2);
        return;
    }
    const Msg::Record done = Msg::records().last();
    QCOMPARE(done.text, all ? QStringLiteral("全部商品档案删除成功！") : QStringLiteral("商品档案删除成功！"));
    QCOMPARE(done.caption, QStringLiteral("提示"));
    QCOMPARE(done.icon, Msg::Icon::Information);
    // Unlike the import's success box, this one does not close by itself.
    QVERIFY(!done.autoClose);
    QCOMPARE(goodsRows(), all ? QStringList{} : QStringList{"雪碧|XB|罐|330ml|2.5"});
    QCOMPARE(w.list.goodsGrid->rowCount(), all ? 0 : 1);
}

void TestGoodsCatalogue::deleteOneRemovesOnlyTheCurrentRow()
{
    TestProgram program;
    program.startAsAdministrator();
    addGoods("可乐", "KL", "瓶", "500ml", 3);
    // Two rows share name, unit and spec and differ only in price, so deleting by those three
    // texts would remove both.
    addGoods("可乐", "KL", "瓶", "500ml", 4);
    Windows w;
    w.list.show();
    w.list.goodsGrid->setCurrentRow(1);
    // Read after selecting grid row 1, so the shared query's current record follows the grid's
    // current row.
    const double price = Goods::catalogue()->field(QStringLiteral("售价")).toDouble();
    w.list.deleteButton->click();
    QCOMPARE(lastBoxText(), QStringLiteral("商品档案删除成功！"));
    QCOMPARE(goodsRows().size(), 1);
    // The one row left must not carry the deleted row's price; only the selected row went.
    QVERIFY(goodsRows().first() != QStringLiteral("可乐|KL|瓶|500ml|%1").arg(price));

    // An empty list: nothing to delete, no question.
    shopDb->exec(QStringLiteral("delete from 商品管理"));
    // With the table emptied and the query reopened, delete and change have no current row and
    // only show a hint.
    Goods::catalogue()->reopen();
    Msg::clearRecords();
    w.list.deleteButton->click();
    QCOMPARE(TestWindows::boxTexts(), QStringList{"请先选择要删除的商品档案！"});
    w.list.changeButton->click();
    QCOMPARE(lastBoxText(), QStringLiteral("请先选择要修改的商品档案！"));
}

void TestGoodsCatalogue::importReadsColumnsByHeader()
{
    TestProgram program;
    program.openDatabase();
    addGoods("可乐", "KL", "瓶", "500ml", 3);
    QTemporaryDir dir;
    // Columns in another order, an extra column, numbers and blanks as the sheet gives them.
    const QString path = writeXls(dir, "goods.xls",
                                  sheetOf("Sheet1", {{"售价", "备注", "规格", "单位", "拼音字头", "商品名称"},
                                                     {3, "x", "500ml", "瓶", "KL", "可乐"},
                                                     {QVariant(), {}, 250, "盒", "", " 牛奶 "},
                                                     {" 2.5 ", {}, {}, {}, {}, {}},
                                                     {"abc", {}, {}, {}, {}, "   "},
                                                     {"12", {}, "1kg", "袋", "XYF", "洗衣粉"}}));
    QString error;
    // The sheet is asked for as "sheet1" but named "Sheet1". The result 3 counts the rows written:
    // 可乐, 牛奶 and 洗衣粉. The two rows with no name are skipped, even the one whose price "abc" is not
    // a number.
    QCOMPARE(Goods::importWorkbook(path, "sheet1", &error), std::optional<int>(3));
    // The 可乐 already stored is imported again as a second row. " 牛奶 " keeps its blanks and its
    // empty initials, the number 250 becomes the spec text "250", and the null price becomes 0.
    QCOMPARE(goodsRows(), (QStringList{"可乐|KL|瓶|500ml|3", "可乐|KL|瓶|500ml|3", " 牛奶 ||盒|250|0",
                                       "洗衣粉|XYF|袋|1kg|12"}));
}

void TestGoodsCatalogue::importRefusesWholeSheet_data()
{
    QTest::addColumn<QList<QVariantList>>("rows");
    QTest::addColumn<QString>("message");
    // The header names the initials column "拼音字头"; the import stores it in 拼音.
    const QVariantList header{"商品名称", "拼音字头", "单位", "规格", "售价"};
    QTest::newRow("missing column") << QList<QVariantList>{{"商品名称", "拼音字头", "单位", "规格"}, {"可乐"}}
                                    << "工作表“Sheet1”的第一行没有“售价”这一列";
    // A sheet with no rows has no header, so the first column reported missing is 商品名称.
    QTest::newRow("empty sheet") << QList<QVariantList>{} << "第一行没有“商品名称”这一列";
    // Rows are counted with the header as row 1, so the bad price is in row 3. The good 可乐 row
    // before it is not written either.
    QTest::newRow("bad price after good rows")
        << QList<QVariantList>{header, {"可乐", "KL", "瓶", "", 3}, {"雪碧", "XB", "罐", "", "3元"}}
        << "第3行的售价“3元”不是正确的数字";
    QTest::newRow("lone minus") << QList<QVariantList>{header, {"可乐", "KL", "瓶", "", "-"}} << "第2行的售价“-”";
    // A header with no goods below it, or rows with no name, is an error, not a count of 0.
    QTest::newRow("header only") << QList<QVariantList>{header} << "工作表“Sheet1”中没有找到商品档案";
    QTest::newRow("no row with a name") << QList<QVariantList>{header, {"", "KL", "瓶"}} << "没有找到商品档案";
}

void TestGoodsCatalogue::importRefusesWholeSheet()
{
    QFETCH(QList<QVariantList>, rows);
    QFETCH(QString, message);
    TestProgram program;
    program.openDatabase();
    QTemporaryDir dir;
    const QString path = writeXls(dir, "goods.xls", sheetOf("Sheet1", rows));
    QString error;
    QVERIFY(!Goods::importWorkbook(path, "sheet1", &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    // A refused sheet writes no rows.
    QVERIFY(goodsRows().isEmpty());
}

void TestGoodsCatalogue::importIsOneTransaction()
{
    TestProgram program;
    program.openDatabase();
    // The trigger aborts only the insert of the name 坏, the second data row.
    shopDb->exec(QStringLiteral("create trigger fail before insert on 商品管理 when new.商品名称='坏' "
                             "begin select raise(abort, '写入失败'); end"));
    QTemporaryDir dir;
    const QString path = writeXls(dir, "goods.xls",
                                  sheetOf("Sheet1", {{"商品名称", "拼音字头", "单位", "规格", "售价"},
                                                     {"可乐", "KL", "瓶", "", 3},
                                                     {"坏", "H", "个", "", 1},
                                                     {"雪碧", "XB", "罐", "", 2}}));
    QString error;
    QVERIFY(!Goods::importWorkbook(path, "sheet1", &error));
    QVERIFY(error.contains(QStringLiteral("写入失败")));
    // The 可乐 row inserted before the failure is rolled back too, and no transaction is left open.
    QVERIFY(goodsRows().isEmpty());
    QVERIFY(!shopDb->inTransaction());
}

void TestGoodsCatalogue::importChoosesTheSheet()
{
    TestProgram program;
    program.openDatabase();
    QTemporaryDir dir;
    const QList<QVariantList> rows{{"商品名称", "拼音字头", "单位", "规格", "售价"}, {"可乐", "KL", "瓶", "", 3}};
    const QString named = writeXls(dir, "named.xls", sheetOf("商品", rows));
    QString error;
    // The default name reads the first sheet when no sheet carries it;
    // the driver's "name$" form and any letter case find a named sheet.
    QCOMPARE(Goods::importWorkbook(named, "sheet1", &error), std::optional<int>(1));
    QCOMPARE(Goods::importWorkbook(named, "商品$", &error), std::optional<int>(1));
    // A sheet name that is neither present nor the default is refused, and the message lists the
    // sheets the file has.
    QVERIFY(!Goods::importWorkbook(named, "Sheet2", &error));
    QCOMPARE(error, QStringLiteral("EXCEL文件中没有名为“Sheet2”的工作表！文件中的工作表：商品"));

    const QString notXls = dir.filePath("text.xls");
    QFile f(notXls);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("商品名称,售价\n可乐,3\n");
    f.close();
    // A text file with an .xls name and a missing file both fail at reading.
    for (const QString &path : {notXls, dir.filePath("missing.xls")}) {
        QVERIFY(!Goods::importWorkbook(path, "sheet1", &error));
        QVERIFY2(error.startsWith(QStringLiteral("无法读取EXCEL文件")), qPrintable(error));
    }
    // Two rows: one from each successful import above. The refused calls wrote nothing.
    QCOMPARE(goodsRows().size(), 2);
}

void TestGoodsCatalogue::importWindowFlow()
{
    TestProgram program;
    program.startAsAdministrator();
    QTemporaryDir dir;
    const QString path = writeXls(dir, "goods.xls",
                                  sheetOf("Sheet1", {{"商品名称", "拼音字头", "单位", "规格", "售价"},
                                                     {"可乐", "KL", "瓶", "500ml", ""}}));
    Windows w;
    w.list.show();
    QVERIFY(TestWindows::showActive(&w.import));
    // The sheet name starts as "sheet1" and the focus is on the path edit.
    QCOMPARE(w.import.Edit1->text(), QStringLiteral("sheet1"));
    QCOMPARE(QApplication::focusWidget(), w.import.Edit2);

    // Empty path: a warning, nothing read.
    w.import.Edit2->setText(QStringLiteral("  "));
    // A path of blanks only gives the warning and nothing is read.
    w.import.BitBtn1->click();
    QCOMPARE(Msg::records().size(), 1);
    QCOMPARE(Msg::records().at(0).caption, QStringLiteral("警告"));
    QCOMPARE(Msg::records().at(0).text, QStringLiteral("请正确选择相关EXCEL文件的路径！"));
    QCOMPARE(Msg::records().at(0).icon, Msg::Icon::Warning);

    // The file dialog fills the path; Cancel keeps it.
    QString title, filter;
    // Stands in for the open dialog. The first stub returns the workbook's path; the second
    // returns an empty string, as Cancel would.
    GoodsImportWindow::setOpenDialog([&](QWidget *, const QString &t, const QString &f) {
        title = t;
        filter = f;
        return path;
    });
    w.import.SpeedButton1->click();
    GoodsImportWindow::setOpenDialog([](QWidget *, const QString &, const QString &) { return QString(); });
    w.import.SpeedButton1->click();
    // Removes the stub, whose captures refer to locals of this function.
    GoodsImportWindow::setOpenDialog({});
    QCOMPARE(title, QStringLiteral("请选择相应的Excel文件"));
    QCOMPARE(filter, QStringLiteral("Excel表格(*.xls)"));
    QCOMPARE(w.import.Edit2->text(), path);

    // A missing sheet: the error, the window stays.
    w.import.Edit1->setText(QStringLiteral("其他"));
    w.import.BitBtn1->click();
    QCOMPARE(Msg::records().last().caption, QStringLiteral("错误"));
    QVERIFY(w.import.isVisible());
    QVERIFY(goodsRows().isEmpty());

    // An empty sheet name becomes sheet1; success closes the window.
    w.import.Edit1->setText(QStringLiteral(" "));
    // A blank sheet name is written back as "sheet1" before importing.
    w.import.BitBtn1->click();
    QCOMPARE(w.import.Edit1->text(), QStringLiteral("sheet1"));
    const Msg::Record done = Msg::records().last();
    QCOMPARE(done.caption, QStringLiteral("提示"));
    QCOMPARE(done.text, QStringLiteral("从EXCEL批量导入商品档案成功!"));
    // The success box closes by itself and the import window hides.
    QVERIFY(done.autoClose);
    QVERIFY(!w.import.isVisible());
    // The empty price cell is stored as 0, and the list window behind is reread.
    QCOMPARE(goodsRows(), QStringList{"可乐|KL|瓶|500ml|0"});
    QCOMPARE(shownNames(w.list.goodsGrid), QStringList{"可乐"});

    // The folder label opens the program folder.
    static QString opened;
    // A static local can be used in the lambda without a capture, so the lambda stays
    // capture-free.
    Shell::setOpenerForTests([](const QString &p) {
        opened = p;
        return true;
    });
    w.import.Label4Click();
    Shell::setOpenerForTests(nullptr);
    // Compared as QFileInfo rather than as strings, so two spellings of the same folder still
    // match.
    QCOMPARE(QFileInfo(opened), QFileInfo(program.folder()));
}

void TestGoodsCatalogue::shippedTemplateImports()
{
    TestProgram program;
    program.openDatabase();
    // SOURCE_DIR has to be defined when this file is built; it points at the source tree that
    // holds the shipped workbook.
    const QString shipped = QStringLiteral(SOURCE_DIR "/resources/ship/商品档案.xls");
    QFile f(shipped);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The shipped file is exactly what the template function writes.
    QCOMPARE(f.readAll(), Xls::workbook(Goods::templateSheet()));
    QString error;
    // Importing the shipped template as "sheet1" adds exactly its two goods.
    QCOMPARE(Goods::importWorkbook(shipped, "sheet1", &error), std::optional<int>(2));
    QCOMPARE(goodsRows(), (QStringList{"可口可乐|KKKL|瓶|500ml|3.5", "洗衣粉|XYF|袋|1kg|12"}));
}

void TestGoodsCatalogue::menuItemOpensTheCatalogue()
{
    TestProgram program;
    program.startAsAdministrator();
    QString caption;
    // Records the title of the modal window the menu opens and closes it, so the click returns.
    TestWindows::onNextModal([&](QWidget *m) {
        caption = m->windowTitle();
        m->close();
    });
    mainWindow->click(QStringLiteral("goodsCatalogueItem"));
    QCOMPARE(caption, QStringLiteral("商品档案管理"));
}

// QTEST_MAIN builds the application object and runs every private slot. The included moc file is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestGoodsCatalogue)
#include "tst_goodscatalogue.moc"
