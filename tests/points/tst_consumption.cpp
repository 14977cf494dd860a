// The consumption history: its list, the totals per member in their own
// window, the renaming of one line's goods, export and print.
#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "platform/gridexport.h"
#include "platform/historyfilter.h"
#include "platform/msgbox.h"
#include "points/spendingsummarywindow.h"
#include "points/consumptionhistorywindow.h"
#include "tests/points/tst_history_support.h"
#include "tests/support/fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace HistoryData;

namespace {

// Goods lines of four bills; card 1001 appears under two names, and a return
// line has a negative amount.
void addLines()
{
    // Amounts are line totals. The five lines sum to 20+5+30−10+15 = 60, and their quantities to
    // 2+1+1−1+1 = 4.
    line("0000000001", "1001", "张三", "牙膏", 2, 20, "2026-12-01");
    line("0000000001", "1001", "张三", "香皂", 1, 5, "2026-12-01");
    line("0000000002", "1002", "李四", "毛巾", 1, 30, "2026-11-30");
    line("0000000003", "1001", "张三", "牙膏", -1, -10, "2026-12-05", "退/货减少积分");
    line("0000000004", "1001", "张三丰", "洗衣粉", 1, 15, "2026-12-12");
    // This is one ledger row, so the rename can be checked to leave the ledger's text alone.
    ledger("0000000001", "1001", "张三", 2.5, "会员消费-增加积分", "2026-12-01", 25);
    // Every ledger row gets the same goods summary, which the rename test expects to find
    // unchanged.
    shopDb->exec(QStringLiteral("update 流水记录 set 商品='牙膏,香皂'"));
}


// Runs action on the next modal window once it shows, then closes it.
void onNextModal(std::function<void(QWidget *)> action, bool *ran)
{
    // A zero-delay timer fires only once the event loop runs, which is the modal's own loop after
    // it opens. If no modal is active by then, ran stays false and the caller's check fails.
    QTimer::singleShot(0, [action, ran] {
        QWidget *m = QApplication::activeModalWidget();
        if (!m)
            return;
        action(m);
        *ran = true;
        // The window is closed only when the action left it open; accept and reject already hide
        // it.
        if (m->isVisible())
            m->close();
    });
}

// Answers the input box of the rename: a text and OK, or Cancel (null).
void answerInput(const QString &text, bool *ran)
{
    onNextModal(
        [text](QWidget *m) {
            auto *d = qobject_cast<QInputDialog *>(m);
            QVERIFY(d);
            // The label's trailing spaces are part of the text the box must show.
            QCOMPARE(d->windowTitle(), QStringLiteral("请输入"));
            QCOMPARE(d->labelText(), QStringLiteral("请输入新商品名          "));
            QVERIFY(d->textValue().isEmpty());
            // A null text stands for Cancel, while an empty non-null text is accepted as typed.
            // This lets "cancel" and "nothing typed" be tested apart.
            if (text.isNull()) {
                d->reject();
                return;
            }
            d->setTextValue(text);
            d->accept();
        },
        ran);
}

// The goods of every line in the order they were written.
QStringList goods()
{
    QStringList out;
    // Rowid order is insertion order, which matches the "before" lists of rename_data.
    for (const QSqlRecord &r : shopDb->rows(QStringLiteral("select 商品 from 消费记录 order by rowid")))
        out << r.value(0).toString();
    return out;
}

}  // namespace

class ConsumptionTest : public QObject
{
    Q_OBJECT
private slots:
    void opensWithEveryLineAndFooter()
    {
        TestProgram program;
        program.startAsAdministrator();
        addLines();
        ConsumptionHistoryWindow *w = openFromMenu<ConsumptionHistoryWindow>("consumptionHistoryItem");
        QVERIFY(w);
        // Choosing the menu item again must not open a second copy.
        mainWindow->click(QStringLiteral("consumptionHistoryItem"));
        QCOMPARE(mainWindow->mdiArea()->subWindowList().size(), 1);
        QCOMPARE(mainWindow->mdiArea()->subWindowList().at(0)->windowTitle(), QStringLiteral("查询会员消费记录"));
        // The rows run by date, earliest first, so card 1002's line, which is the earliest, comes
        // first.
        QCOMPARE(shown(w->historyGrid, 0), QStringList({"1002", "1001", "1001", "1001", "1001"}));
        // Stored dates are shown without leading zeros in month and day.
        QCOMPARE(shown(w->historyGrid, 10),
                 QStringList({"2026-11-30", "2026-12-1", "2026-12-1", "2026-12-5", "2026-12-12"}));
        GridModel *m = w->historyGrid->model();
        QCOMPARE(m->columnCount(), 14);
        QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), QStringLiteral("商品名称"));
        QCOMPARE(m->headerData(4, Qt::Horizontal).toString(), QStringLiteral("包装单位"));
        QCOMPARE(m->headerData(8, Qt::Horizontal).toString(), QStringLiteral("总金额"));
        QCOMPARE(m->footerText(0), QStringLiteral("合计次数"));
        // Each footer cell sums its column: 5 lines, quantity 4 and amount 60, with the return
        // line subtracting.
        QCOMPARE(m->footerText(1), QStringLiteral("5"));
        QCOMPARE(m->footerText(3), QStringLiteral("合计消费"));
        QCOMPARE(m->footerText(7), QStringLiteral("4"));
        QCOMPARE(m->footerText(8), QStringLiteral("60"));

        // The panel works as in the points history: one card over a range.
        w->panel->allDatesBox->setChecked(false);
        w->panel->fromDate->setDate(QDate(2026, 12, 1));
        w->panel->toDate->setDate(QDate(2026, 12, 5));
        w->panel->allOtherBox->setChecked(false);
        // The card typed with blanks is trimmed and written back trimmed. Within the range, card
        // 1001 has three lines, 20+5−10 = 15.
        w->panel->valueEdit->setText(QStringLiteral(" 1001 "));
        w->queryButton->click();
        QCOMPARE(shown(w->historyGrid, 3).size(), 3);
        QCOMPARE(m->footerText(8), QStringLiteral("15"));
        QCOMPARE(w->panel->valueEdit->text(), QStringLiteral("1001"));
        // A successful query shows no box.
        QVERIFY(Msg::records().isEmpty());
    }

    // The totals use only the date half of the panel.
    void totals_data()
    {
        QTest::addColumn<bool>("allDates");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("sum");
        // Totals group by card and name, so card 1001 appears once for each of its two names.
        QTest::newRow("all dates") << true << QStringList{"1001 张三 15", "1001 张三丰 15", "1002 李四 30"} << "60";
        // Within the range only three lines of the first name fall, which sum to 15. Card 1002's
        // line is before the range and the other name's line is after it.
        QTest::newRow("a range") << false << QStringList{"1001 张三 15"} << "15";
    }
    void totals()
    {
        QFETCH(bool, allDates);
        QFETCH(QStringList, rows);
        QFETCH(QString, sum);
        TestProgram program;
        program.startAsAdministrator();
        addLines();
        ConsumptionHistoryWindow *w = openFromMenu<ConsumptionHistoryWindow>("consumptionHistoryItem");
        w->panel->allDatesBox->setChecked(allDates);
        w->panel->fromDate->setDate(QDate(2026, 12, 1));
        w->panel->toDate->setDate(QDate(2026, 12, 5));
        // A card number as the other condition does not narrow the totals.
        w->panel->allOtherBox->setChecked(false);
        // If the card condition narrowed the totals, the all-dates row would list only card 1002.
        w->panel->valueEdit->setText(QStringLiteral("1002"));

        SaveDialogAnswer save(2);
        QStringList shownRows;
        QString footer, caption;
        bool ran = false;
        onNextModal(
            [&](QWidget *m) {
                auto *t = qobject_cast<SpendingSummaryWindow *>(m);
                QVERIFY(t);
                caption = t->windowTitle();
                for (int r = 0; r < t->summaryGrid->rowCount(); ++r)
                    shownRows << QStringList{t->summaryGrid->model()->text(r, 0), t->summaryGrid->model()->text(r, 1),
                                             t->summaryGrid->model()->text(r, 2)}
                                     .join(u' ');
                footer = t->summaryGrid->model()->footerText(0) + "|" + t->summaryGrid->model()->footerText(2);
                // Export from the totals window writes a .csv under the offered name.
                t->excelButton->click();
                t->exitButton->click();
            },
            &ran);
        // The click opens the modal, and the queued action above runs inside its loop.
        w->summaryButton->click();
        QVERIFY(ran);
        QCOMPARE(caption, QStringLiteral("消费金额按会员汇总查询"));
        QCOMPARE(shownRows, rows);
        QCOMPARE(footer, QStringLiteral("合计|") + sum);
        QCOMPARE(save.offered, QStringLiteral("会员消费记录汇总查询"));
        QCOMPARE(save.filter, GridExport::alternateFilter());
        QVERIFY(QFile::exists(save.dir.filePath(QStringLiteral("会员消费记录汇总查询.csv"))));
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("导出数据成功！")});
        // The history's own list is untouched.
        QCOMPARE(w->historyGrid->rowCount(), 5);
    }

    void rename_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("after");
        const QStringList before{"牙膏", "香皂", "毛巾", "牙膏", "洗衣粉"};
        QTest::newRow("cancel") << QString() << before;
        // Confirming an empty answer changes nothing.
        QTest::newRow("nothing typed") << QStringLiteral("") << before;
        // A typed name is stored exactly as typed, blanks included.
        QTest::newRow("typed, kept as typed") << QStringLiteral(" 竹盐牙膏 ")
                                              << QStringList{"牙膏", " 竹盐牙膏 ", "毛巾", "牙膏", "洗衣粉"};
        // A quote ends up in the stored text unchanged.
        QTest::newRow("a quote is text") << QStringLiteral("O'Brien香皂")
                                         << QStringList{"牙膏", "O'Brien香皂", "毛巾", "牙膏", "洗衣粉"};
    }
    void rename()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, after);
        TestProgram program;
        program.startAsAdministrator();
        addLines();
        ConsumptionHistoryWindow *w = openFromMenu<ConsumptionHistoryWindow>("consumptionHistoryItem");
        // The second shown row whose goods are 香皂 (rowid 2).
        int row = shown(w->historyGrid, 3).indexOf(QStringLiteral("香皂"));
        // The row is greater than 0 because card 1002's earlier line is shown first.
        QVERIFY(row > 0);
        w->historyGrid->setCurrentRow(row);
        bool ran = false;
        answerInput(answer, &ran);
        // The answer is queued before the action, because the input box blocks until it is
        // answered.
        w->rowAction->trigger();
        QVERIFY(ran);
        QCOMPARE(goods(), after);
        QVERIFY(Msg::records().isEmpty());
        // Only the line: the ledger's goods summary keeps its text, the
        // renamed row stays current and is shown with its new name.
        QCOMPARE(shopDb->scalar(QStringLiteral("select 商品 from 流水记录")).toString(), QStringLiteral("牙膏,香皂"));
        QCOMPARE(w->historyGrid->currentRow(), row);
        QCOMPARE(w->historyGrid->model()->text(row, 3), after.at(1));
    }

    void renameRefusedOrFailing()
    {
        TestProgram program;
        program.startAsAdministrator();
        addLines();
        ConsumptionHistoryWindow *w = openFromMenu<ConsumptionHistoryWindow>("consumptionHistoryItem");
        // The trigger makes every update fail, so the rename takes its error path with the
        // database's own message.
        shopDb->exec(QStringLiteral("create trigger 测试_拒绝修改 before update on 消费记录 "
                                 "begin select raise(abort, '测试：修改失败'); end"));
        w->historyGrid->setCurrentRow(0);
        bool ran = false;
        answerInput(QStringLiteral("新名"), &ran);
        w->rowAction->trigger();
        QVERIFY(ran);
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().at(0).caption, QStringLiteral("错误"));
        QVERIFY(Msg::records().at(0).text.contains(QStringLiteral("测试：修改失败")));
        // The failed update leaves every line's goods unchanged.
        QCOMPARE(goods(), (QStringList{"牙膏", "香皂", "毛巾", "牙膏", "洗衣粉"}));

        // With an empty list there is nothing to rename: no input box.
        Msg::clearRecords();
        w->panel->allOtherBox->setChecked(false);
        w->panel->valueEdit->setText(QStringLiteral("无此卡"));
        // An unknown card empties the list.
        w->queryButton->click();
        QCOMPARE(w->historyGrid->rowCount(), 0);
        // With no rows there is no current line, so a box asks for one and no input box opens.
        w->rowAction->trigger();
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("请先选择要修改商品名的消费记录！")});
    }

    void exportAndPrint()
    {
        TestProgram program;
        program.startAsAdministrator();
        addLines();
        ConsumptionHistoryWindow *w = openFromMenu<ConsumptionHistoryWindow>("consumptionHistoryItem");
        SaveDialogAnswer save(5);
        w->excelButton->click();
        QCOMPARE(save.offered, QStringLiteral("会员消费记录"));
        QCOMPARE(save.filter, GridExport::alternateFilter());
        // This export writes a .xls file, unlike the .csv from the totals window.
        QVERIFY(QFile::exists(save.dir.filePath(QStringLiteral("会员消费记录.xls"))));
        w->printButton->click();
        // Printing opens exactly one preview through the program's printer.
        QCOMPARE(program.printer().previewed.size(), 1);
        w->exitButton->click();
        // Deferred deletions are flushed so that the closed sub-window has left the area's list.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(mainWindow->mdiArea()->subWindowList().isEmpty());
    }
};

QTEST_MAIN(ConsumptionTest)
#include "tst_consumption.moc"
