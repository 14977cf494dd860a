// The line grids of the sale, return and exchange windows after a refusal,
// with real message boxes, keys and clicks through the window system, as a
// cashier meets them: however the refused cell was left, the focus is back
// in it with its text selected, the next keys land there, and no second box
// or question follows; the line has no total while its number is refused.
#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "points/exchangewindow.h"
#include "points/goodsgrid.h"
#include "points/returnwindow.h"
#include "points/salewindow.h"
#include "tests/support/fixture.h"
#include "tests/support/realboxes.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {
enum Way { Enter, Tab, ShiftTab, ClickCell, ClickSave, ClickDelete, EnterOnSave };

void seed()
{
    shopDb->exec(QStringLiteral("insert into 卡类别 (卡类别, 积分比例, 自动变卡下限, 自动变卡上限) values ('普通卡', 1, 0, 99999)"));
    shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, 手机, 积分, 起用日期) values "
                                "('A001', '普通卡', '李四', '', 300, '2025-01-02'), "
                                "('B002', '普通卡', '王五', '', 70, '2025-01-02')"));
    shopDb->exec(QStringLiteral("insert into 礼品 (礼品名称, 单位, 数量, 需要积分) values ('茶杯', '个', 10, 50), ('雨伞', '把', 1, 100)"));
}

QWidget *openWindow(const QString &kind)
{
    mainWindow->resize(1024, 768);  // the whole window on the screen, buttons and all
    mainWindow->show();
    mainWindow->activateWindow();
    if (!QTest::qWaitForWindowActive(mainWindow))
        qFatal("main window not active");
    mainWindow->click(kind + QStringLiteral("Item"));
    QWidget *w = nullptr;
    if (kind == QStringLiteral("exchange"))
        w = mainWindow->mdiArea()->findChild<ExchangeWindow *>();
    else
        w = mainWindow->mdiArea()->findChild<SaleOrReturnWindow *>();
    if (!w)
        qFatal("window did not open");
    auto *card = w->findChild<QLineEdit *>(QStringLiteral("cardNumberEdit"));
    card->setFocus();
    RealBoxes::type(card, QStringLiteral("A001\n"));
    return w;
}

// Types keys into a cell, from the cell on, through the window.
void typeFrom(QTableWidget *grid, int row, int column, const QString &keys)
{
    grid->setFocus();
    grid->setCurrentCell(row, column);
    RealBoxes::type(grid, keys);
}

QString line(QTableWidget *grid, int row)
{
    QStringList cells;
    for (int c = 1; c < grid->columnCount(); ++c)
        cells << grid->item(row, c)->text();
    return cells.join(QLatin1Char('|'));
}

int ledgerRows() { return shopDb->scalar(QStringLiteral("select count(*) from 流水记录")).toInt(); }
}  // namespace

class RefusedCellTest : public QObject
{
    Q_OBJECT
private slots:
    void focusBackInTheRefusedCell_data()
    {
        QTest::addColumn<QString>("kind");      // sale, return or exchange
        QTest::addColumn<QString>("refusal");   // what was typed, named
        QTest::addColumn<int>("way");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");        // of the refused cell, on line 1
        QTest::addColumn<QString>("refused");   // its text
        QTest::addColumn<QString>("typed");     // what the cashier types next
        QTest::addColumn<QString>("lineAfter"); // line 1 once typed and Enter pressed
        QTest::addColumn<QString>("sumAfter");  // 本次兑换积分 or the amount then

        const QString gifts = QStringLiteral("第1行礼品的兑换数量不是有效的数字，请改正！");
        const struct
        {
            Way way;
            const char *name;
        } giftWays[] = {{Enter, "Enter"},          {Tab, "Tab"},          {ShiftTab, "Shift+Tab"},
                        {ClickCell, "click on line 2"}, {ClickSave, "click on 保存"},
                        {ClickDelete, "click on 删除选中行的礼品"}};
        for (const auto &w : giftWays)
            QTest::addRow("exchange, quantity 2.., %s", w.name)
                << "exchange" << "quantity" << int(w.way) << gifts << int(ExchangeWindow::QuantityColumn) << "2.."
                << "3" << "茶杯|个|3|50|150" << "250";

        for (const char *kind : {"sale", "return"}) {
            const struct
            {
                Way way;
                const char *name;
            } leaving[] = {{Tab, "Tab"}, {ShiftTab, "Shift+Tab"}, {ClickSave, "click on 保存"}};
            for (const auto &w : leaving)
                QTest::addRow("%s, name without unit, %s", kind, w.name)
                    << kind << "unit" << int(w.way) << "请将所购商品表格填写完整！" << int(GoodsLinesPanel::UnitColumn) << ""
                    << "瓶" << "可乐|瓶||||" << "0";
            // The price is refused by the save, reached from the grid by
            // Enter on 保存 or by a click on it.
            const struct
            {
                Way way;
                const char *name;
            } saving[] = {{EnterOnSave, "Enter on 保存"}, {ClickSave, "click on 保存"}};
            for (const auto &w : saving)
                QTest::addRow("%s, price 2.., %s", kind, w.name)
                    << kind << "price" << int(w.way) << "第1行商品的单价、数量或总价不是有效的数字，请改正！"
                    << int(GoodsLinesPanel::PriceColumn) << "2.." << "3" << "可乐|瓶||3|2|6" << "6";
        }
    }
    void focusBackInTheRefusedCell()
    {
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        QFETCH(int, way);
        QFETCH(QString, text);
        QFETCH(int, column);
        QFETCH(QString, refused);
        QFETCH(QString, typed);
        QFETCH(QString, lineAfter);
        QFETCH(QString, sumAfter);
        TestProgram program;
        program.startAsAdministrator();
        seed();
        QWidget *w = openWindow(kind);
        const bool exchange = kind == QStringLiteral("exchange");
        auto *exchangeWindow = qobject_cast<ExchangeWindow *>(w);
        auto *saleWindow = qobject_cast<SaleOrReturnWindow *>(w);
        QTableWidget *grid = exchange ? static_cast<QTableWidget *>(exchangeWindow->giftGrid)
                                      : saleWindow->goodsPanel->goodsGrid;
        QPushButton *save = exchange ? exchangeWindow->saveButton : saleWindow->saveButton;
        QLineEdit *sum = exchange ? exchangeWindow->exchangePointsEdit : saleWindow->amountEdit;
        const int totalColumn = exchange ? int(ExchangeWindow::LinePointsColumn) : int(GoodsLinesPanel::TotalColumn);

        // Line 1 with the refused value in its editor; line 2 filled.
        QString line2;
        if (exchange) {
            typeFrom(grid, 1, 1, QStringLiteral("雨伞\n把\n1\n100\n"));
            typeFrom(grid, 0, 1, QStringLiteral("茶杯\n个\n1\n50\n"));
            typeFrom(grid, 0, ExchangeWindow::QuantityColumn, QStringLiteral("2.."));
            line2 = QStringLiteral("雨伞|把|1|100|100");
        } else if (refusal == QStringLiteral("unit")) {
            typeFrom(grid, 0, 1, QStringLiteral("可乐"));
        } else {
            typeFrom(grid, 0, 1, QStringLiteral("可乐\n瓶\n\n2..\n2"));
        }
        QCOMPARE(grid->item(0, totalColumn)->text(), QString());  // no total of an earlier keystroke
        Msg::clearRecords();
        const int rowsBefore = ledgerRows();

        QStringList shown;
        switch (Way(way)) {
        case Enter: shown = RealBoxes::key(grid, Qt::Key_Return); break;
        case Tab: shown = RealBoxes::key(grid, Qt::Key_Tab); break;
        case ShiftTab: shown = RealBoxes::key(grid, Qt::Key_Tab, Qt::ShiftModifier); break;
        case ClickCell:
            shown = RealBoxes::click(grid->viewport(), grid->visualItemRect(grid->item(1, 1)).center());
            break;
        case ClickSave: shown = RealBoxes::click(save); break;
        case ClickDelete: shown = RealBoxes::click(exchangeWindow->deleteGiftButton); break;
        case EnterOnSave:
            save->setFocus();
            shown = RealBoxes::key(save, Qt::Key_Return);
            break;
        }
        QCOMPARE(shown, QStringList{text});
        QVERIFY(Msg::records().isEmpty());

        // Back in the refused cell, its editor open with the text selected.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY2(editor && grid->viewport()->isAncestorOf(editor),
                 qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()));
        QCOMPARE(grid->currentRow(), 0);
        QCOMPARE(grid->currentColumn(), column);
        QCOMPARE(editor->text(), refused);
        QCOMPARE(editor->selectedText(), refused);
        QCOMPARE(grid->item(0, totalColumn)->text(), QString());

        // What is typed next replaces the refused value; Enter tells nothing more.
        RealBoxes::type(grid, typed);
        QCOMPARE(grid->item(0, column)->text(), typed);
        QCOMPARE(RealBoxes::key(grid, Qt::Key_Return), QStringList());
        QVERIFY(Msg::records().isEmpty());
        QCOMPARE(line(grid, 0), lineAfter);
        QCOMPARE(sum->text(), sumAfter);
        if (!line2.isEmpty())
            QCOMPARE(line(grid, 1), line2);
        QCOMPARE(grid->rowCount(), exchange ? ExchangeWindow::Lines : GoodsLinesPanel::InitialLines);
        QCOMPARE(ledgerRows(), rowsBefore);
        QCOMPARE(shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号='A001'")).toDouble(), 300.0);
    }
};

QTEST_MAIN(RefusedCellTest)
#include "tst_refusedcell.moc"
