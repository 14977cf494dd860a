// Card replacement: the window's checks, the move of a member to a new
// number in one transaction, the photo, and the replacement history with the
// administrator's delete that frees an old number again.
#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "members/cardloss.h"
#include "members/cardreplacementwindow.h"
#include "members/replacementhistorywindow.h"
#include "members/memberinfowindow.h"
#include "members/memberrules.h"
#include "members/photo.h"
#include "platform/gridexport.h"
#include "platform/msgbox.h"
#include "tests/members/windowhelpers.h"
#include "tests/support/fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QtTest>

using namespace TestWindows;

namespace {

// The exact wording the success box must show; both replace and photo compare it, so a change of
// wording in the window must be made here too.
const QString SuccessText = QStringLiteral(
    "会员卡正式挂失、补发新卡成功！旧卡号不可以再次使用，如果确定要再次使用旧卡号，请到“查询报表”→“会员卡正式挂失/换卡历史记录”里，"
    "找到这条换卡记录，把记录删除后就可以再次使用旧卡号。");

// Member 1001 with points, history, gift usage and verbal reports; 1002
// another member; 3001 a number replaced earlier.
void addData()
{
    // Member 1001 starts with 12.5 points, the verbal-report flag set to 1 and phone 139; replace
    // later expects the flag cleared and the phone carried to the new number.
    shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, 积分, 口头挂失标志, 手机) values "
                             "('1001', '普通卡', '张三', 12.5, 1, '139'), ('1002', '普通卡', '李四', 3, 0, '')"));
    // Ledger rows are inserted 1001 first, then 1002, and cardsIn reads by rowid, so the expected
    // lists keep this order even after a card number changes in place.
    shopDb->exec(QStringLiteral("insert into 流水记录 (编号, 会员卡号, 增减积分, 日期) values ('0000000001', '1001', 12.5, '2026-12-01'), "
                             "('0000000002', '1002', 3, '2026-12-01')"));
    shopDb->exec(QStringLiteral("insert into 消费记录 (编号, 会员卡号, 商品) values ('0000000001', '1001', '无商品')"));
    shopDb->exec(QStringLiteral("insert into 礼品使用记录 (单据号, 会员卡号, 礼品名称) values ('0000000003', '1001', '杯子')"));
    // Two verbal reports on 1001: the first was already cancelled on 2026-11-02 by operator 0001,
    // and the second is still open with null cancel fields. Only the open one may be closed by a
    // replacement.
    shopDb->exec(QStringLiteral("insert into 口头挂失记录 (会员卡号, 会员姓名, 口头挂失日期, 取消挂失日期, 取消挂失时间, 取消挂失经手人) values "
                             "('1001', '张三', '2026-11-01', '2026-11-02', '08:00:00', '0001'), "
                             "('1001', '张三', '2026-12-01', null, null, null)"));
    // The only log row before each test: 3001 was replaced by 1002. This makes 3001 count as a
    // replaced number, and refusals expects this single row to remain.
    shopDb->exec(QStringLiteral("insert into 挂失记录 (旧卡号, 新卡号, 会员姓名, 原有积分, 日期, 时间, 经手人) values "
                             "('3001', '1002', '李四', 3, '2026-10-01', '09:00:00', '8888')"));
}

// Returns the card column of the named table in rowid order. An update that changes the number
// keeps its place; after replace, 流水记录 reads 2001, 1002. The name is pasted into the SQL, so it
// must be a literal table name.
QStringList cardsIn(const char *table)
{
    QStringList out;
    for (const QSqlRecord &r : shopDb->rows(QStringLiteral("select 会员卡号 from %1 order by rowid").arg(QString::fromUtf8(table))))
        out << r.value(0).toString();
    return out;
}

// Runs a one-value query with optional bound values and reads the result through toInt, which
// suits count(*) queries.
int count(const QString &sql, const QVariantList &binds = {}) { return shopDb->scalar(sql, binds).toInt(); }

// Imitates a card reader: the number goes into Edit1 and Return starts the window's look-up. The
// box gets focus first, as it would have before a swipe.
void swipe(QDialog *w, const QString &number)
{
    auto *cardBox = w->findChild<QLineEdit *>(QStringLiteral("Edit1"));
    cardBox->setFocus();
    cardBox->setText(number);
    QTest::keyClick(cardBox, Qt::Key_Return);
}

// Writes an 8×8 red JPEG under memberphoto, creating the folder if needed. The name is used
// exactly as given, so tests can mix .JPG and .jpg files for one number.
void writePhoto(const TestProgram &program, const QString &name)
{
    QDir().mkpath(program.path(QStringLiteral("memberphoto")));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(program.path(QStringLiteral("memberphoto/") + name), "JPG"));
}

// Replaces a number through the window: look-up, new number, "确定".
void replaceThroughWindow(CardReplacementWindow *w, const QString &oldCard, const QString &newCard)
{
    // The look-up is expected to move focus to the new-number box, and Return there to move it on
    // to 确定.
    swipe(w, oldCard);
    QCOMPARE(QApplication::focusWidget(), w->newCardEdit);
    QTest::keyClicks(w->newCardEdit, newCard);
    QTest::keyClick(w->newCardEdit, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->okButton);
    // Boxes from the look-up are dropped, so records()[0] in the callers is the first box of the
    // replacement itself.
    Msg::clearRecords();
    QTest::keyClick(w->okButton, Qt::Key_Return);
}

}  // namespace

// Each slot starts its own TestProgram and loads addData itself, so no slot relies on rows or
// files left by another.
class ReplacementTest : public QObject
{
    Q_OBJECT
private slots:
    void replace();
    void refusals_data();
    void refusals();
    void failedReplacementWritesNothing();
    void photo_data();
    void photo();
    void historyHandOver();
    void deleteRecord_data();
    void deleteRecord();
    void freedNumberServesANewMember();
};

// 1001 becomes " 2001 " (trimmed): the member, ledger and consumption rows
// move; gift usage and verbal reports keep 1001; the open report is closed;
// the log row carries the points of the moment.
void ReplacementTest::replace()
{
    TestProgram program;
    program.startAsAdministrator();
    addData();
    CardReplacementWindow *w = cardReplacementWindow;
    QVERIFY(showActive(w));
    QCOMPARE(w->windowTitle(), QStringLiteral("会员卡正式挂失/换卡"));
    swipe(w, QStringLiteral("1001"));
    // Another copy of the program adds points after the look-up.
    shopDb->exec(QStringLiteral("update 会员卡信息 set 积分=积分+1 where 会员卡号='1001'"));
    // The spaces test trimming; the member must land on 2001, not " 2001 ".
    w->newCardEdit->setText(QStringLiteral(" 2001 "));
    // A mouse click rather than Return, so this path is also covered without the focus chain of
    // replaceThroughWindow.
    QTest::mouseClick(w->okButton, Qt::LeftButton);

    QCOMPARE(Msg::records().size(), 1);
    QCOMPARE(Msg::records()[0].text, SuccessText);
    QCOMPARE(Msg::records()[0].icon, Msg::Icon::Information);
    QVERIFY(!Msg::records()[0].autoClose);
    const QSqlRecord member = shopDb->firstRow(QStringLiteral("select * from 会员卡信息 where 会员卡号='2001'"));
    // 13.5 = 12.5 from addData + 1 added after the look-up, so the points are read when the
    // replacement is written, not when the card was looked up.
    QCOMPARE(member.value(QStringLiteral("积分")).toDouble(), 13.5);
    QCOMPARE(member.value(QStringLiteral("口头挂失标志")).toInt(), 0);
    QCOMPARE(member.value(QStringLiteral("手机")).toString(), QStringLiteral("139"));
    QCOMPARE(count(QStringLiteral("select count(*) from 会员卡信息 where 会员卡号='1001'")), 0);
    QCOMPARE(cardsIn("流水记录"), (QStringList{QStringLiteral("2001"), QStringLiteral("1002")}));
    QCOMPARE(cardsIn("消费记录"), QStringList{QStringLiteral("2001")});
    QCOMPARE(cardsIn("礼品使用记录"), QStringList{QStringLiteral("1001")});
    // Both verbal reports keep number 1001; the replacement only closes the open one.
    QCOMPARE(cardsIn("口头挂失记录"), (QStringList{QStringLiteral("1001"), QStringLiteral("1001")}));
    QCOMPARE(count(QStringLiteral("select count(*) from 口头挂失记录 where 取消挂失日期='2026-11-02' and 取消挂失经手人='0001'")), 1);
    // The open report gets the date, time and operator that also appear in the log row below
    // (2026-12-12, 10:00:00, 8888).
    QCOMPARE(count(QStringLiteral("select count(*) from 口头挂失记录 where 取消挂失日期='2026-12-12' and 取消挂失时间='10:00:00' "
                                  "and 取消挂失经手人='8888'")),
             1);
    // The log row's columns are joined in table order. The 13.5 points match the member row, not
    // the 12.5 shown at look-up.
    const QSqlRecord log = shopDb->firstRow(QStringLiteral("select * from 挂失记录 where 旧卡号='1001'"));
    QStringList cells;
    for (int i = 0; i < log.count(); ++i)
        cells << log.value(i).toString();
    QCOMPARE(cells.join(u'|'), QStringLiteral("1001|2001|张三|13.5|2026-12-12|10:00:00|8888"));

    // The panel is empty for the next card, and the old number is refused.
    QVERIFY(w->panel()->cardBox()->text().isEmpty());
    QVERIFY(w->newCardEdit->text().isEmpty());
    QVERIFY(w->findChild<QLineEdit *>(QStringLiteral("Edit3"))->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), w->panel()->cardBox());
    // The old number now counts as replaced, so it cannot be looked up or reused.
    QVERIFY(MemberRules::isReplacedCard(QStringLiteral("1001")));
    w->close();
}

// The checks of "确定" in their order; each leaves the database as it was.
void ReplacementTest::refusals_data()
{
    // newAfter is what the new-number box holds after the refusal. It is cleared for a blank,
    // in-use or same number, and kept otherwise.
    QTest::addColumn<QString>("oldCard");
    QTest::addColumn<QString>("newCard");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("newAfter");

    // An empty old number is refused first, even though the new number would be acceptable.
    QTest::newRow("no old number") << "" << "2001" << "请将旧卡号填写完整后回车！" << "Edit1" << "2001";
    QTest::newRow("no new number") << "1001" << "  " << "请输入新卡号！" << "newCardEdit" << "";
    // 3001 has no member, yet it is refused because it appears as an old number in the log.
    QTest::newRow("new number replaced earlier") << "1001" << "3001" << "此新卡号已经被挂失，不能使用！" << "newCardEdit" << "3001";
    QTest::newRow("new number in use") << "1001" << "1002" << "此新卡号已经存在！请选择其他空闲卡号！" << "newCardEdit" << "";
    // The old number is still a member at this point, so it fails the same "exists" check as any
    // number in use.
    QTest::newRow("new number is the old one") << "1001" << "1001" << "此新卡号已经存在！请选择其他空闲卡号！" << "newCardEdit" << "";
    // 3001 as the old number is refused with its own text, and focus goes back to the old-number
    // box.
    QTest::newRow("old number replaced") << "3001" << "2001" << "此卡已经挂失/换卡，不能使用！" << "Edit1" << "2001";
    QTest::newRow("old number without a member") << "9999" << "2001" << "此会员卡号不存在！" << "Edit1" << "2001";
}

void ReplacementTest::refusals()
{
    QFETCH(QString, oldCard);
    QFETCH(QString, newCard);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    QFETCH(QString, newAfter);

    TestProgram program;
    program.startAsAdministrator();
    addData();
    CardReplacementWindow *w = cardReplacementWindow;
    QVERIFY(showActive(w));
    w->panel()->cardBox()->setText(oldCard);
    w->newCardEdit->setText(newCard);
    // Called directly without a look-up, so the panel text set just above is all the check has to
    // work with.
    w->replaceCard();

    QCOMPARE(boxTexts(), QStringList{text});
    QCOMPARE(Msg::records()[0].caption, QStringLiteral("提示"));
    QCOMPARE(Msg::records()[0].icon, Msg::Icon::Error);
    // Focus is compared by object name, so the new-number box must carry the object name
    // newCardEdit.
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(w->newCardEdit->text(), newAfter);
    // Whichever check refuses, the log, ledger and member rows are exactly as addData left them.
    QCOMPARE(count(QStringLiteral("select count(*) from 挂失记录")), 1);
    QCOMPARE(cardsIn("流水记录"), (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
    QCOMPARE(count(QStringLiteral("select count(*) from 会员卡信息 where 会员卡号 in ('1001', '1002')")), 2);
    w->close();
}

// A failure at the last statement rolls every table back; no success box,
// the panel keeps what it showed and the photo stays with the old number.
void ReplacementTest::failedReplacementWritesNothing()
{
    TestProgram program;
    program.startAsAdministrator();
    addData();
    writePhoto(program, QStringLiteral("1001.JPG"));
    // The trigger aborts any update of 口头挂失记录, which the replacement does when it closes the open
    // report. The earlier member, ledger and consumption updates must then be rolled back.
    shopDb->exec(QStringLiteral("create trigger fail before update on 口头挂失记录 begin select raise(abort, '写入失败'); end"));
    CardReplacementWindow *w = cardReplacementWindow;
    QVERIFY(showActive(w));
    replaceThroughWindow(w, QStringLiteral("1001"), QStringLiteral("2001"));

    QCOMPARE(Msg::records().size(), 1);
    QCOMPARE(Msg::records()[0].caption, QStringLiteral("错误"));
    QVERIFY(Msg::records()[0].text.contains(QStringLiteral("写入失败")));
    QCOMPARE(count(QStringLiteral("select count(*) from 会员卡信息 where 会员卡号='1001' and 口头挂失标志=1")), 1);
    QCOMPARE(cardsIn("流水记录"), (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
    QCOMPARE(cardsIn("消费记录"), QStringList{QStringLiteral("1001")});
    QCOMPARE(count(QStringLiteral("select count(*) from 挂失记录")), 1);
    // The photo is moved only after a commit, so after the failure it still sits under 1001.
    QCOMPARE(MemberPhoto::find(QStringLiteral("1001")), program.path(QStringLiteral("memberphoto/1001.JPG")));
    QVERIFY(MemberPhoto::find(QStringLiteral("2001")).isEmpty());
    QCOMPARE(w->panel()->cardBox()->text(), QStringLiteral("1001"));
    QCOMPARE(w->newCardEdit->text(), QStringLiteral("2001"));
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("Edit3"))->text(), QStringLiteral("张三"));
    w->close();
}

// The photo follows the member after the commit; a photo that cannot move
// leaves the data moved and says so.
void ReplacementTest::photo_data()
{
    QTest::addColumn<QStringList>("before");  // files in memberphoto
    QTest::addColumn<QString>("newCard");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("warned");

    // A lower-case .jpg is still found, and it arrives as 2001.JPG.
    QTest::newRow("old photo moves") << QStringList{"1001.jpg"} << "2001" << QStringList{"2001.JPG"} << false;
    // Every old-number variant and any stale 2001 photo collapse into a single 2001.JPG.
    QTest::newRow("old photo replaces a stale one") << QStringList{"1001.JPG", "1001.jpg", "2001.jpg"} << "2001"
                                                    << QStringList{"2001.JPG"} << false;
    // Stale photos of the new number are removed even when the old number has none to bring.
    QTest::newRow("no old photo, stale ones removed") << QStringList{"2001.JPG", "2001.jpg"} << "2001" << QStringList{} << false;
    QTest::newRow("no photo at all") << QStringList{} << "2001" << QStringList{} << false;
    // "20/01" cannot be a file name: the data still moves, a warning box follows the success box,
    // and the old photo stays where it was.
    QTest::newRow("new number no file can carry") << QStringList{"1001.JPG"} << "20/01" << QStringList{"1001.JPG"} << true;
}

void ReplacementTest::photo()
{
    QFETCH(QStringList, before);
    QFETCH(QString, newCard);
    QFETCH(QStringList, after);
    QFETCH(bool, warned);

    TestProgram program;
    program.startAsAdministrator();
    addData();
    // The folder is created even when no photo is written, so entryList has a folder to read in
    // the "no photo at all" row.
    QDir().mkpath(program.path(QStringLiteral("memberphoto")));
    for (const QString &name : before)
        writePhoto(program, name);
    CardReplacementWindow *w = cardReplacementWindow;
    QVERIFY(showActive(w));
    replaceThroughWindow(w, QStringLiteral("1001"), newCard);

    QCOMPARE(count(QStringLiteral("select count(*) from 会员卡信息 where 会员卡号=?"), {newCard}), 1);
    // entryList is sorted by name, so the expected list must be given in name order.
    QCOMPARE(QDir(program.path(QStringLiteral("memberphoto"))).entryList(QDir::Files, QDir::Name), after);
    QCOMPARE(Msg::records()[0].text, SuccessText);
    QCOMPARE(Msg::records().size(), warned ? 2 : 1);
    if (warned)
        QCOMPARE(Msg::records()[1].icon, Msg::Icon::Warning);
    w->close();
}

// A look-up of a replaced number answered with OK shows exactly that
// number's records; the next opening from the menu lists every record.
void ReplacementTest::historyHandOver()
{
    TestProgram program;
    program.startAsAdministrator();
    addData();
    // A second replaced number, so opening the history from the menu has more than one row to
    // list.
    shopDb->exec(QStringLiteral("insert into 挂失记录 (旧卡号, 新卡号, 日期) values ('3002', '1003', '2026-10-02')"));

    QStringList shown;
    // Registers a handler for the next modal window. The handler closes it, requires it to be a
    // ReplacementHistoryWindow, and records column 0 of every grid row into shown.
    auto opened = [&] {
        onNextModal([&](QWidget *m) {
            m->close();
            auto *w = qobject_cast<ReplacementHistoryWindow *>(m);
            QVERIFY(w);
            shown.clear();
            for (int row = 0; row < w->historyGrid->rowCount(); ++row)
                shown << w->historyGrid->model()->text(row, 0);
        });
    };
    MemberInfoWindow *inquiry = memberInfoWindow;
    QVERIFY(showActive(inquiry));
    opened();
    // Answers the box the inquiry raises for a replaced number; with OK the history is opened for
    // that number.
    Msg::queueAnswer(Msg::Ok);
    swipe(inquiry, QStringLiteral("3002"));
    QCOMPARE(shown, QStringList{QStringLiteral("3002")});
    // The main window's HistoryAutoQuery is expected to be set after this handover.
    QVERIFY(mainWindow->HistoryAutoQuery);
    inquiry->close();

    opened();
    // Opening from the menu is not limited by the earlier look-up: both 3001 and 3002 are listed.
    mainWindow->click(QStringLiteral("replacementHistoryItem"));
    QCOMPARE(shown, (QStringList{QStringLiteral("3001"), QStringLiteral("3002")}));
}

// Only the administrator deletes, after three questions; the current row
// goes (one of two identical rows), and the old number is free again.
void ReplacementTest::deleteRecord_data()
{
    QTest::addColumn<bool>("administrator");
    // cancelAt counts from 1; a value of 0 means every question is answered OK.
    QTest::addColumn<int>("cancelAt");  // question answered Cancel, 0: none
    QTest::addColumn<bool>("viaLabel");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("left");

    const QString q1 = QStringLiteral("确实删除该条换卡记录以便重新启用旧卡号？");
    // The three confirmations share one sentence, with a prefix added on the second and third.
    const QStringList all = {q1, QStringLiteral("再次核对：") + q1, QStringLiteral("第三次核对：") + q1};
    // A non-administrator gets only the refusal box, and all 3 rows stay: 1 from addData and 2
    // added in the test.
    QTest::newRow("other operator") << false << 0 << false
                                    << QStringList{QStringLiteral("只有系统管理员有此权限！请用系统管理员重新登录进行操作！")} << 3;
    QTest::newRow("cancel at the third question") << true << 3 << false << all << 3;
    // Cancelling the first question stops the chain, so only one question is shown.
    QTest::newRow("cancel at the first question") << true << 1 << true << all.mid(0, 1) << 3;
    QTest::newRow("deleted through the menu") << true << 0 << false << (all + QStringList{QStringLiteral("删除成功！旧卡号可以再次使用！")}) << 2;
    QTest::newRow("deleted through the label") << true << 0 << true << (all + QStringList{QStringLiteral("删除成功！旧卡号可以再次使用！")}) << 2;
}

void ReplacementTest::deleteRecord()
{
    QFETCH(bool, administrator);
    QFETCH(int, cancelAt);
    QFETCH(bool, viaLabel);
    QFETCH(QStringList, texts);
    QFETCH(int, left);

    TestProgram program;
    program.openDatabase();
    // Operator 0002 must exist before the program starts as that operator.
    TestProgram::addOperator(QStringLiteral("0002"), QStringLiteral("收银员"), QString(), {18});
    if (administrator)
        program.startAsAdministrator();
    else
        program.startAs(QStringLiteral("0002"));
    addData();
    // Two identical rows: one delete removes one of them.
    for (int i = 0; i < 2; ++i)
        shopDb->exec(QStringLiteral("insert into 挂失记录 (旧卡号, 新卡号, 会员姓名, 原有积分, 日期, 时间, 经手人) values "
                                 "('4001', '1002', '李四', 0.1, '2026-11-01', null, '8888')"));
    ReplacementHistoryWindow *w = replacementHistoryWindow;
    QVERIFY(showActive(w));
    // Row 1 is one of the two identical 4001 rows, as the next check confirms.
    w->historyGrid->setCurrentRow(1);
    QCOMPARE(w->query()->text(QStringLiteral("旧卡号")), QStringLiteral("4001"));
    // One answer is queued per possible question. The question numbered cancelAt gets Cancel, and
    // all others get OK.
    for (int i = 1; i <= 3; ++i)
        Msg::queueAnswer(i == cancelAt ? Msg::Cancel : Msg::Ok);
    if (viaLabel)
        QTest::mouseClick(w->deleteLink, Qt::LeftButton);
    else
        w->deleteAction->trigger();

    QCOMPARE(boxTexts(), texts);
    QCOMPARE(count(QStringLiteral("select count(*) from 挂失记录")), left);
    QCOMPARE(w->historyGrid->rowCount(), left);
    // This holds in every row: at least one 4001 row always remains, whether one was deleted or
    // none.
    QVERIFY(MemberRules::isReplacedCard(QStringLiteral("4001")));  // one of the two rows stays
    w->close();
}

// After the last record of 1001 → 2001 is deleted, 1001 can be given to a new
// member and a look-up finds that member; the member keeps 2001.
void ReplacementTest::freedNumberServesANewMember()
{
    TestProgram program;
    program.startAsAdministrator();
    addData();
    QString error;
    // Replaces the card without the window; error is printed if the call fails.
    QVERIFY2(CardLoss::replaceCard(QStringLiteral("1001"), QStringLiteral("2001"), QStringLiteral("张三"), &error), qPrintable(error));
    SharedQuery *q = shopDb->replacementLog();
    // Filtering the replacement log by 2001 finds exactly the 1001 → 2001 row.
    CardLoss::queryByFilter(q, CardLoss::Log::Replacement, QStringLiteral("2001"));
    QCOMPARE(q->rowCount(), 1);
    q->setCurrentRow(0);
    // Deletes the current row, which is row 0, leaving the filtered query empty.
    QVERIFY(CardLoss::deleteReplacement(q, &error));
    QCOMPARE(q->rowCount(), 0);
    // With nothing left the delete is refused.
    QVERIFY(!CardLoss::deleteReplacement(q, &error));
    // With nothing left to choose, the refusal carries the error text noRecordChosen.
    QCOMPARE(error, CardLoss::noRecordChosen());

    // With its only log row gone, 1001 is free again.
    QVERIFY(!MemberRules::isReplacedCard(QStringLiteral("1001")));
    MemberRules::Member m;
    m.card = QStringLiteral("1001");
    m.cardType = QStringLiteral("普通卡");
    m.name = QStringLiteral("新会员");
    m.birthday = QDate(1990, 1, 1);
    m.issueDate = QDate(2026, 12, 12);
    // Inserting a new member on 1001 is allowed now that the number is no longer replaced.
    QVERIFY2(MemberRules::insert(m, &error), qPrintable(error));
    MemberInfoWindow *inquiry = memberInfoWindow;
    QVERIFY(showActive(inquiry));
    swipe(inquiry, QStringLiteral("1001"));
    // The look-up finds the new member, not the one who moved to 2001.
    QCOMPARE(inquiry->findChild<QLineEdit *>(QStringLiteral("Edit3"))->text(), QStringLiteral("新会员"));
    QCOMPARE(count(QStringLiteral("select count(*) from 会员卡信息 where 会员卡号='2001' and 会员姓名='张三'")), 1);
    inquiry->close();
}

// Generates main, which runs every private slot; each _data slot feeds rows to the test slot of
// the same name.
QTEST_MAIN(ReplacementTest)
#include "tst_replacement.moc"
