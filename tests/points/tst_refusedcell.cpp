// The line grids of the sale, return and exchange windows after a box, with
// real message boxes, keys and clicks through the window system, as a
// cashier meets them. After a refusal, however the refused cell was left,
// the focus is back in it with its text selected, the next keys land there,
// and no second box or question follows; the line has no total while its
// number is refused. After a question about a line, whatever the answer and
// however it was given, the focus is back in the cell the cashier was in,
// its editor open with the caret where it was if it was open.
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
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QWindow>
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

// The parts of an open window the tests use.
struct Till
{
    bool exchange = false;
    QTableWidget *grid = nullptr;
    QPushButton *save = nullptr;
    QLineEdit *sum = nullptr;  // 本次兑换积分 or the amount
    QWidget *deleteButton = nullptr;
    QMenu *lineMenu = nullptr;
    QLineEdit *card = nullptr;
    int totalColumn = 0;
    int quantityColumn = 0;
};

Till tillOf(QWidget *w)
{
    Till t;
    t.card = w->findChild<QLineEdit *>(QStringLiteral("cardNumberEdit"));
    if (auto *exchange = qobject_cast<ExchangeWindow *>(w)) {
        t.exchange = true;
        t.grid = exchange->giftGrid;
        t.save = exchange->saveButton;
        t.sum = exchange->exchangePointsEdit;
        t.deleteButton = exchange->deleteGiftButton;
        t.lineMenu = exchange->giftMenu;
        t.totalColumn = ExchangeWindow::LinePointsColumn;
        t.quantityColumn = ExchangeWindow::QuantityColumn;
    } else {
        auto *sale = qobject_cast<SaleOrReturnWindow *>(w);
        t.grid = sale->goodsPanel->goodsGrid;
        t.save = sale->saveButton;
        t.sum = sale->amountEdit;
        t.deleteButton = sale->goodsPanel->deleteLineButton;
        t.lineMenu = sale->goodsPanel->lineMenu;
        t.totalColumn = GoodsLinesPanel::TotalColumn;
        t.quantityColumn = GoodsLinesPanel::QuantityColumn;
    }
    return t;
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

// How the cashier comes to the question about line 1, and answers it.
enum Asking { ByButton, ByMenu };
enum Answer { EnterKey, EscKey, ClickOk, ClickCancel, CloseBox };

RealBoxes::Answer answerBy(Answer answer)
{
    const auto click = [](QMessageBox::StandardButton which) {
        return [which](QMessageBox *box) {
            QAbstractButton *b = box->button(which);
            QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {}, b->mapTo(box, b->rect().center()));
        };
    };
    switch (answer) {
    case EnterKey: return [](QMessageBox *box) { QTest::keyClick(box->windowHandle(), Qt::Key_Return); };
    case EscKey: return [](QMessageBox *box) { QTest::keyClick(box->windowHandle(), Qt::Key_Escape); };
    case ClickOk: return click(QMessageBox::Ok);
    case ClickCancel: return click(QMessageBox::Cancel);
    case CloseBox: break;
    }
    // As the window manager's close box does.
    return [](QMessageBox *box) { box->windowHandle()->close(); };
}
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
        const Till till = tillOf(openWindow(kind));
        const bool exchange = till.exchange;
        QTableWidget *grid = till.grid;
        QPushButton *save = till.save;
        QLineEdit *sum = till.sum;
        const int totalColumn = till.totalColumn;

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
        case ClickDelete: shown = RealBoxes::click(till.deleteButton); break;
        case EnterOnSave:
            save->setFocus();
            shown = RealBoxes::key(save, Qt::Key_Return);
            break;
        }
        QCOMPARE(shown, QStringList{text});
        QVERIFY(Msg::records().isEmpty());

        // Back in the refused cell, its editor open with the text selected;
        // the cell is the one selected, also where a click on another cell
        // went on selecting that one after the box.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY2(editor && grid->viewport()->isAncestorOf(editor),
                 qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()));
        QCOMPARE(grid->currentRow(), 0);
        QCOMPARE(grid->currentColumn(), column);
        QCOMPARE(grid->selectedItems(), QList<QTableWidgetItem *>{grid->item(0, column)});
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

    void focusBackAfterAQuestion_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("asking");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("editing");  // the quantity's editor open when the button is clicked
        const struct
        {
            Answer answer;
            const char *name;
        } answers[] = {{EnterKey, "Enter"},           {EscKey, "Esc"},     {ClickOk, "click on 确定"},
                       {ClickCancel, "click on 取消"}, {CloseBox, "close box"}};
        for (const char *kind : {"sale", "exchange"}) {
            for (const auto &a : answers) {
                QTest::addRow("%s, button, %s", kind, a.name) << kind << int(ByButton) << int(a.answer) << true;
                QTest::addRow("%s, pop-up menu, %s", kind, a.name) << kind << int(ByMenu) << int(a.answer) << false;
            }
            QTest::addRow("%s, button, no editor, Esc", kind) << kind << int(ByButton) << int(EscKey) << false;
            QTest::addRow("%s, button, no editor, Enter", kind) << kind << int(ByButton) << int(EnterKey) << false;
        }
        QTest::addRow("return, button, Esc") << "return" << int(ByButton) << int(EscKey) << true;
        QTest::addRow("return, button, click on 确定") << "return" << int(ByButton) << int(ClickOk) << true;
    }
    void focusBackAfterAQuestion()
    {
        QFETCH(QString, kind);
        QFETCH(int, asking);
        QFETCH(int, answer);
        QFETCH(bool, editing);
        TestProgram program;
        program.startAsAdministrator();
        seed();
        const Till till = tillOf(openWindow(kind));
        const bool exchange = till.exchange;
        QTableWidget *grid = till.grid;
        const int quantity = till.quantityColumn;

        // Line 2 filled; line 1 with "13" typed as its quantity, the caret
        // after the "1".
        if (exchange) {
            typeFrom(grid, 1, 1, QStringLiteral("雨伞\n把\n1\n100\n"));
            typeFrom(grid, 0, 1, QStringLiteral("茶杯\n个\n1\n50\n"));
            typeFrom(grid, 0, quantity, QStringLiteral("13"));
        } else {
            typeFrom(grid, 1, 1, QStringLiteral("雪碧\n听\n\n4\n1\n"));
            typeFrom(grid, 0, 1, QStringLiteral("可乐\n瓶\n\n2\n13"));
        }
        RealBoxes::key(grid, Qt::Key_Left);
        if (!editing)
            RealBoxes::key(grid, Qt::Key_Escape);  // the editor closes, the grid keeps the focus
        const QString line1 = line(grid, 0), line2 = line(grid, 1);
        const int rowsBefore = ledgerRows();

        QStringList shown;
        int column = quantity;
        if (asking == ByButton) {
            shown = RealBoxes::click(till.deleteButton, {}, answerBy(Answer(answer)));
        } else {
            // The right button on the line's name: it becomes the current cell.
            column = 1;
            QTest::mouseClick(grid->window()->windowHandle(), Qt::RightButton, {},
                              grid->viewport()->mapTo(grid->window(), grid->visualItemRect(grid->item(0, column)).center()));
            QMenu *menu = till.lineMenu;
            QTRY_VERIFY(menu->isVisible());
            shown = RealBoxes::click(menu, menu->actionGeometry(menu->actions().constFirst()).center(),
                                     answerBy(Answer(answer)));
        }
        QCOMPARE(shown, QStringList{QStringLiteral("确实删除该行？")});
        const bool deleted = answer == EnterKey || answer == ClickOk;
        QCOMPARE(line(grid, 0), deleted ? line2 : line1);
        const QString emptyLine(exchange ? 4 : 5, u'|');
        QCOMPARE(line(grid, 1), deleted ? emptyLine : line2);

        // Back in the same cell: in its editor, the caret where it was on a
        // line still there, the text selected on the line that took the
        // deleted one's place; on the grid when no editor was open.
        QTRY_COMPARE(grid->currentRow(), 0);
        QCOMPARE(grid->currentColumn(), column);
        if (editing) {
            QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget())
                        && grid->viewport()->isAncestorOf(QApplication::focusWidget()));
            auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            QCOMPARE(editor->text(), grid->item(0, column)->text());
            QCOMPARE(editor->selectedText(), deleted ? editor->text() : QString());
            if (!deleted)
                QCOMPARE(editor->cursorPosition(), 1);
        } else {
            QTRY_COMPARE(QApplication::focusWidget(), grid);
            QVERIFY(!grid->indexWidget(grid->currentIndex()));
        }

        // The next digit lands there, and nowhere else.
        RealBoxes::type(grid, QStringLiteral("2"));
        QCOMPARE(grid->item(0, column)->text(), editing && !deleted ? QStringLiteral("123") : QStringLiteral("2"));
        // Nothing else of the line changed but its total (the last column).
        QStringList after = line(grid, 0).split(u'|'), was = (deleted ? line2 : line1).split(u'|');
        after.removeLast();
        was.removeLast();
        after[column - 1] = was.at(column - 1);
        QCOMPARE(after, was);
        QCOMPARE(line(grid, 1), deleted ? emptyLine : line2);
        QCOMPARE(till.card->text(), QStringLiteral("A001"));
        QCOMPARE(ledgerRows(), rowsBefore);
        QCOMPARE(shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号='A001'")).toDouble(), 300.0);
    }
};

QTEST_MAIN(RefusedCellTest)
#include "tst_refusedcell.moc"
