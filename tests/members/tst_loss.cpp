// Verbal loss reports: the window's checks, report and cancellation, their
// atomicity, and the verbal-loss history with its hand-over protocol.
#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "members/cardloss.h"
#include "members/verballosswindow.h"
#include "members/verballosshistorywindow.h"
#include "platform/gridexport.h"
#include "platform/msgbox.h"
#include "tests/members/windowhelpers.h"
#include "tests/support/fixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QtTest>

using namespace TestWindows;
// Exercises the verbal-loss window and its history window: the refusals of 确定 in their order, a
// report and its cancellation with their log rows, rollback when a trigger makes a write fail, the
// history's opening states, its date and text filters, and export. Every test starts its own
// TestProgram and seeds members and report rows through small helpers. Other helpers read back the
// flag and each card's reports as text. The windows come from the program's globals and are shown
// with showActive. cleanup restores the default save dialog that historyExport replaces.
Q_DECLARE_METATYPE(Msg::Icon)

namespace {

// Every member gets the ordinary card type and 10 points, and flagged sets the verbal-loss flag
// that the window checks.
void addMember(const QString &card, const QString &name, bool flagged = false)
{
    shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, 积分, 口头挂失标志) values (?, '普通卡', ?, 10, ?)"),
              {card, name, flagged ? 1 : 0});
}

// A null cancelled leaves the cancel date, time and operator all null, which marks the report as
// open. Any date fills all three, with the time and operator fixed.
void addReport(const QString &card, const QString &date, const QVariant &cancelled = QVariant())
{
    shopDb->exec(QStringLiteral("insert into 口头挂失记录 (会员卡号, 会员姓名, 口头挂失日期, 口头挂失时间, 挂失经手人, 取消挂失日期, "
                             "取消挂失时间, 取消挂失经手人) values (?, '某人', ?, '09:00:00', '0001', ?, ?, ?)"),
              {card, date, cancelled, cancelled.isNull() ? QVariant() : QVariant(QStringLiteral("08:00:00")),
               cancelled.isNull() ? QVariant() : QVariant(QStringLiteral("0001"))});
}

int flagOf(const QString &card)
{
    return shopDb->scalar(QStringLiteral("select 口头挂失标志 from 会员卡信息 where 会员卡号=?"), {card}).toInt();
}

// Each report of a card as "date time operator|cancel date time operator".
QStringList reportsOf(const QString &card)
{
    QStringList out;
    // Ordered by rowid, so reports appear in insertion order. Each line starts with the name, and
    // a null column prints as "-", so an open report ends in three dashes.
    for (const QSqlRecord &r : shopDb->rows(QStringLiteral("select * from 口头挂失记录 where 会员卡号=? order by rowid"), {card})) {
        QStringList cells;
        for (const char *c : {"会员姓名", "口头挂失日期", "口头挂失时间", "挂失经手人", "取消挂失日期", "取消挂失时间", "取消挂失经手人"})
            cells << (r.isNull(QString::fromUtf8(c)) ? QStringLiteral("-") : r.value(QString::fromUtf8(c)).toString());
        out << cells.join(u' ');
    }
    return out;
}

// Returns null when the global window is missing or cannot be shown active, so tests QVERIFY the
// result.
VerbalLossWindow *openVerbalLoss()
{
    VerbalLossWindow *w = verbalLossWindow;
    if (!w || !showActive(w))
        return nullptr;
    return w;
}

// Acts as a card reader does: it puts the text in the window's card box and presses Enter.
void swipe(QDialog *w, const QString &number)
{
    auto *cardBox = w->findChild<QLineEdit *>(QStringLiteral("cardNumberEdit"));
    cardBox->setFocus();
    cardBox->setText(number);
    QTest::keyClick(cardBox, Qt::Key_Return);
}

// Collects the display text of one column for every row of the history grid, in the order shown.
QStringList shownColumn(LossHistoryWindow *w, int column)
{
    QStringList out;
    for (int row = 0; row < w->historyGrid->rowCount(); ++row)
        out << w->historyGrid->model()->text(row, column);
    return out;
}

}  // namespace

class LossTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test, so the save dialog replaced in historyExport does not carry over.
    void cleanup() { GridExport::setSaveDialog({}); }
    void refusals_data();
    void refusals();
    void reportAndCancel();
    void failedSaveWritesNothing();
    void historyOpening();
    void historyQueries();
    void historyExport();
};

// The checks of "确定" in their order; nothing is written after any of them.
void LossTest::refusals_data()
{
    // choice is the window's item index: 0 reports a loss and 1 cancels one, as the cancelRadio
    // click later yields index 1.
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("swiped");  // looked up first
    QTest::addColumn<QString>("typed");   // then left in the box
    QTest::addColumn<QString>("text");

    // Cancel checks the loaded card's flag before the number, so an empty box gets the
    // not-reported box rather than the fill-in-the-number one.
    QTest::newRow("cancel, empty box: flag test first") << 1 << "" << "" << "此卡号还没有口头挂失！";
    QTest::newRow("report, empty box") << 0 << "" << "" << "请将卡号填写完整后回车！";
    QTest::newRow("report, blanks only") << 0 << "" << "   " << "请将卡号填写完整后回车！";
    QTest::newRow("report a reported card") << 0 << "1003" << "" << "此卡号已经口头挂失！";
    QTest::newRow("cancel a card not reported") << 1 << "1001" << "" << "此卡号还没有口头挂失！";
    // A typed number that was never looked up is still checked against the members.
    QTest::newRow("report a number no member holds") << 0 << "" << "9999" << "此会员卡号不存在！";
}

void LossTest::refusals()
{
    QFETCH(int, choice);
    QFETCH(QString, swiped);
    QFETCH(QString, typed);
    QFETCH(QString, text);

    TestProgram program;
    program.startAsAdministrator();
    addMember(QStringLiteral("1001"), QStringLiteral("张三"));
    addMember(QStringLiteral("1003"), QStringLiteral("王五"), true);
    addReport(QStringLiteral("1003"), QStringLiteral("2026-12-01"));
    VerbalLossWindow *w = openVerbalLoss();
    QVERIFY(w);
    w->setItemIndex(choice);
    if (!swiped.isEmpty())
        swipe(w, swiped);
    if (!typed.isEmpty())
        w->panel()->cardBox()->setText(typed);
    // Drops the boxes raised by the swipe, so that only the box from apply is counted.
    Msg::clearRecords();

    // After any refusal there is exactly one error box and focus is in the card box, while both
    // flags and the single open report stay unchanged.
    w->apply();
    QCOMPARE(Msg::records().size(), 1);
    QCOMPARE(Msg::records()[0].caption, QStringLiteral("提示"));
    QCOMPARE(Msg::records()[0].text, text);
    QCOMPARE(Msg::records()[0].icon, Msg::Icon::Error);
    QCOMPARE(QApplication::focusWidget(), w->panel()->cardBox());
    QCOMPARE(flagOf(QStringLiteral("1001")), 0);
    QCOMPARE(flagOf(QStringLiteral("1003")), 1);
    QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 口头挂失记录")).toInt(), 1);
    QVERIFY(shopDb->scalar(QStringLiteral("select count(*) from 口头挂失记录 where 取消挂失日期 is not null")).toInt() == 0);
    w->close();
}

// Report through the window, then cancel: the flag, the open and closed log
// rows with one date, time and operator, the self-closing boxes and the
// cleared panel. One cancellation closes every open report of the card.
void LossTest::reportAndCancel()
{
    TestProgram program;
    program.startAsAdministrator();
    // Quotes in the number and the name check that both reach the database as bound values.
    addMember(QStringLiteral("10'01"), QStringLiteral("张'三"));
    // An earlier closed report that the new report and the cancellation must both leave untouched.
    addReport(QStringLiteral("10'01"), QStringLiteral("2026-01-02"), QStringLiteral("2026-01-03"));
    VerbalLossWindow *w = openVerbalLoss();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("会员卡口头挂失/取消口头挂失"));

    // Blanks around the number are trimmed, and after the look-up in this mode focus goes to the
    // OK button.
    swipe(w, QStringLiteral(" 10'01 "));
    QCOMPARE(QApplication::focusWidget(), w->okButton);
    QTest::mouseClick(w->okButton, Qt::LeftButton);
    QCOMPARE(boxTexts(), QStringList{QStringLiteral("会员卡口头挂失成功！")});
    QVERIFY(Msg::records()[0].autoClose);
    QCOMPARE(Msg::records()[0].icon, Msg::Icon::Information);
    QCOMPARE(flagOf(QStringLiteral("10'01")), 1);
    // The new report takes the member's name and the program's current date, time and operator,
    // and stays open until cancelled.
    const QString closed = QStringLiteral("某人 2026-01-02 09:00:00 0001 2026-01-03 08:00:00 0001");
    QCOMPARE(reportsOf(QStringLiteral("10'01")),
             (QStringList{closed, QStringLiteral("张'三 2026-12-12 10:00:00 8888 - - -")}));
    // After success the panel is cleared, the flag box unticked and the photo hidden.
    QVERIFY(w->panel()->cardBox()->text().isEmpty());
    QVERIFY(w->findChild<QLineEdit *>(QStringLiteral("memberNameEdit"))->text().isEmpty());
    QVERIFY(!w->findChild<QCheckBox *>(QStringLiteral("verbalLossFlag"))->isChecked());
    QVERIFY(w->findChild<QLabel *>(QStringLiteral("memberPhoto"))->isHidden());
    QCOMPARE(QApplication::focusWidget(), w->panel()->cardBox());
    // An Enter meant for the success box after it has gone stays in the empty
    // card box, so the card number typed next lands there.
    QTest::keyClick(w->panel()->cardBox(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->panel()->cardBox());
    QCOMPARE(Msg::records().size(), 1);

    // A second open report left by earlier data.
    addReport(QStringLiteral("10'01"), QStringLiteral("2026-12-10"));
    Msg::clearRecords();
    // With two open reports on the card, one cancellation closes both with the same date, time and
    // operator and clears the flag.
    w->findChild<QRadioButton *>(QStringLiteral("cancelRadio"))->click();
    swipe(w, QStringLiteral("10'01"));
    QVERIFY(w->findChild<QCheckBox *>(QStringLiteral("verbalLossFlag"))->isChecked());
    QTest::mouseClick(w->okButton, Qt::LeftButton);
    QCOMPARE(boxTexts(), QStringList{QStringLiteral("会员卡取消口头挂失成功！")});
    QCOMPARE(flagOf(QStringLiteral("10'01")), 0);
    QCOMPARE(reportsOf(QStringLiteral("10'01")),
             (QStringList{closed, QStringLiteral("张'三 2026-12-12 10:00:00 8888 2026-12-12 10:00:00 8888"),
                          QStringLiteral("某人 2026-12-10 09:00:00 0001 2026-12-12 10:00:00 8888")}));

    // The choice stays when the window opens again.
    w->close();
    QVERIFY(showActive(w));
    // Index 1 is the cancel choice left from before.
    QCOMPARE(w->itemIndex(), 1);
    w->close();
}

// A failure inside the transaction rolls the flag back, shows the error and
// no success box, and leaves the panel as it was.
void LossTest::failedSaveWritesNothing()
{
    TestProgram program;
    program.startAsAdministrator();
    addMember(QStringLiteral("1001"), QStringLiteral("张三"));
    // The trigger aborts every insert into the log, so the report's log write fails and the flag
    // change in the same transaction must roll back.
    shopDb->exec(QStringLiteral("create trigger fail before insert on 口头挂失记录 begin select raise(abort, '写入失败'); end"));
    VerbalLossWindow *w = openVerbalLoss();
    QVERIFY(w);
    swipe(w, QStringLiteral("1001"));
    QTest::mouseClick(w->okButton, Qt::LeftButton);
    QCOMPARE(Msg::records().size(), 1);
    QCOMPARE(Msg::records()[0].caption, QStringLiteral("错误"));
    QVERIFY(Msg::records()[0].text.contains(QStringLiteral("写入失败")));
    QCOMPARE(flagOf(QStringLiteral("1001")), 0);
    // The panel keeps the number and the name, so the operator can retry.
    QCOMPARE(w->panel()->cardBox()->text(), QStringLiteral("1001"));
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("memberNameEdit"))->text(), QStringLiteral("张三"));

    // The cancellation too: the flag stays set when closing the rows fails.
    shopDb->exec(QStringLiteral("drop trigger fail"));
    // The flag is set directly so that the cancellation gets past its flag check.
    shopDb->exec(QStringLiteral("update 会员卡信息 set 口头挂失标志=1"));
    shopDb->exec(QStringLiteral("create trigger fail before update on 口头挂失记录 begin select raise(abort, '写入失败'); end"));
    addReport(QStringLiteral("1001"), QStringLiteral("2026-12-01"));
    QString error;
    // Called directly, cancelVerbalLoss returns false and passes the trigger's message back
    // through error.
    QVERIFY(!CardLoss::cancelVerbalLoss(QStringLiteral("1001"), &error));
    QVERIFY(error.contains(QStringLiteral("写入失败")));
    QCOMPARE(flagOf(QStringLiteral("1001")), 1);
    w->close();
}

// Opened from the menu the history lists every report; after a hand-over it
// keeps the caller's rows once and sets the flag again.
void LossTest::historyOpening()
{
    TestProgram program;
    program.startAsAdministrator();
    addReport(QStringLiteral("1001"), QStringLiteral("2026-11-01"));
    addReport(QStringLiteral("1003"), QStringLiteral("2026-10-01"), QStringLiteral("2026-10-02"));

    QStringList shown;
    bool ticked = false;
    // Arms a handler for the next modal window that closes it at once and records column 0. It
    // also notes whether the all-dates box is ticked, the from date is the expected day and focus
    // is in the filter.
    auto opened = [&] {
        onNextModal([&](QWidget *m) {
            m->close();
            auto *w = qobject_cast<VerbalLossHistoryWindow *>(m);
            QVERIFY(w);
            shown = shownColumn(w, 0);
            ticked = w->allDatesBox->isChecked() && w->fromDate->date() == QDate(2026, 12, 12)
                && w->focusWidget() == w->filterEdit;
        });
    };
    opened();
    mainWindow->click(QStringLiteral("verbalLossHistoryItem"));
    QCOMPARE(shown, (QStringList{QStringLiteral("1003"), QStringLiteral("1001")}));
    QVERIFY(ticked);

    // Prepares the shared log as a caller does before a hand-over, limited to card 1001.
    shopDb->verbalLossLog()
        ->open(QStringLiteral("select * from 口头挂失记录 where 会员卡号 = ? order by 口头挂失日期"), {QStringLiteral("1001")});
    opened();
    // The hand-over shows only the prepared row once and sets HistoryAutoQuery back to true, so
    // the next menu opening lists every report again.
    QVERIFY(mainWindow->handOverPreFiltered(QStringLiteral("verbalLossHistoryItem")));
    QCOMPARE(shown, QStringList{QStringLiteral("1001")});
    QVERIFY(mainWindow->HistoryAutoQuery);

    opened();
    mainWindow->click(QStringLiteral("verbalLossHistoryItem"));
    QCOMPARE(shown.size(), 2);
}

// Date range with both ends included (report date only), the filter over all
// dates, and the footer count.
void LossTest::historyQueries()
{
    TestProgram program;
    program.startAsAdministrator();
    addReport(QStringLiteral("1001"), QStringLiteral("2026-02-28"));
    addReport(QStringLiteral("1002"), QStringLiteral("2026-03-01"), QStringLiteral("2026-04-05"));
    addReport(QStringLiteral("2001"), QStringLiteral("2026-03-31"));
    addReport(QStringLiteral("1_01"), QStringLiteral("2026-04-01"));
    VerbalLossHistoryWindow *w = verbalLossHistoryWindow;
    QVERIFY(showActive(w));
    // With all dates ticked on opening, all four reports are listed.
    QCOMPARE(w->historyGrid->rowCount(), 4);

    w->allDatesBox->setChecked(false);
    w->fromDate->setDate(QDate(2026, 3, 1));
    w->toDate->setDate(QDate(2026, 3, 31));
    QTest::mouseClick(w->queryButton, Qt::LeftButton);
    // The range keeps 1002, reported on its first day, and 2001, reported on its last. The reports
    // before and after fall out, and 1002's later cancel date plays no part.
    QCOMPARE(shownColumn(w, 0), (QStringList{QStringLiteral("1002"), QStringLiteral("2001")}));
    // The footer shows the number of rows shown beside its label.
    QCOMPARE(w->historyGrid->model()->footerText(0), QStringLiteral("合计条数"));
    QCOMPARE(w->historyGrid->model()->footerText(1), QStringLiteral("2"));

    // The filter ignores the dates; "_" is a character, not a wildcard.
    QTest::keyClicks(w->filterEdit, QStringLiteral("_"));
    QCOMPARE(shownColumn(w, 0), QStringList{QStringLiteral("1_01")});
    // Every report carries the same name, so "某" brings back all four rows regardless of the
    // dates.
    w->filterEdit->setText(QStringLiteral("某"));
    QCOMPARE(w->historyGrid->rowCount(), 4);
    // A quote matches nothing and raises no box.
    w->filterEdit->setText(QStringLiteral("'"));
    QCOMPARE(w->historyGrid->rowCount(), 0);
    QVERIFY(Msg::records().isEmpty());
    w->filterEdit->clear();
    QCOMPARE(w->historyGrid->rowCount(), 4);
    w->close();
}

void LossTest::historyExport()
{
    TestProgram program;
    program.startAsAdministrator();
    addReport(QStringLiteral("1001"), QStringLiteral("2026-11-01"));
    QString defaultName;
    const QString file = program.path(QStringLiteral("out.csv"));
    // The replaced dialog captures the default file name and answers at once with a path under the
    // program folder.
    GridExport::setSaveDialog([&](QWidget *, const QString &, const QString &name) {
        defaultName = name;
        return std::optional<GridExport::SaveChoice>(GridExport::SaveChoice{file, 2});
    });
    VerbalLossHistoryWindow *w = verbalLossHistoryWindow;
    QVERIFY(showActive(w));
    QTest::mouseClick(w->exportButton, Qt::LeftButton);
    QCOMPARE(defaultName, QStringLiteral("会员卡口头挂失历史记录"));
    // The file is written and the success box appears.
    QVERIFY(QFile::exists(file));
    QCOMPARE(boxTexts(), QStringList{QStringLiteral("导出数据成功！")});
    w->close();
}

QTEST_MAIN(LossTest)
#include "tst_loss.moc"
