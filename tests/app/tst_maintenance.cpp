// Data maintenance: the initialisation, the history deletion and clearing
// the points of one card or of all cards, each behind the administrator
// test and its questions.
#include "data/database.h"
#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "app/maintenance.h"
#include "app/deletehistorywindow.h"
#include "platform/msgbox.h"
#include "tests/support/fixture.h"

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

// The where text is appended verbatim after the quoted table name; an empty one counts every row.
int count(const QString &table, const QString &where = QString())
{
    return shopDb->scalar(QStringLiteral("select count(*) from \"%1\" %2").arg(table, where)).toInt();
}

// Every row of every table, as text, in a fixed order.
QStringList contents()
{
    QStringList out;
    // Tables come in Database::tableNames order and rows are sorted by their first column, each
    // written as table:field=value,…. Two snapshots are equal only when every table holds the same
    // rows with the same values.
    for (const QString &table : Database::tableNames())
        for (const QSqlRecord &r : shopDb->rows(QStringLiteral("select * from \"%1\" order by 1").arg(table))) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i)
                cells << r.fieldName(i) + u'=' + r.value(i).toString();
            out << table + u':' + cells.join(u',');
        }
    return out;
}

// A row in each of the six dated tables for every day given, and two members.
void fillHistory(const QStringList &days)
{
    // Member A holds 12.5 points and member B'1, written with the doubled quote SQL needs, holds
    // 3. Their 15.5 total is checked after history deletion.
    shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 积分) values ('A', 12.5), ('B''1', 3)"));
    for (const QString &d : days) {
        shopDb->exec(QStringLiteral("insert into 礼品入库记录 (礼品名称, 日期) values ('g', ?)"), {d});
        shopDb->exec(QStringLiteral("insert into 礼品使用记录 (会员卡号, 日期) values ('A', ?)"), {d});
        shopDb->exec(QStringLiteral("insert into 挂失记录 (旧卡号, 日期) values ('A', ?)"), {d});
        shopDb->exec(QStringLiteral("insert into 口头挂失记录 (会员卡号, 口头挂失日期) values ('A', ?)"), {d});
        // The day is bound twice, as 编号 and as 日期.
        shopDb->exec(QStringLiteral("insert into 流水记录 (编号, 会员卡号, 日期) values (?, 'A', ?)"), {d, d});
        shopDb->exec(QStringLiteral("insert into 消费记录 (会员卡号, 日期) values ('A', ?)"), {d});
    }
}

// The six tables fillHistory dates, in the order historyCounts lists them.
const QStringList DatedTables = {QStringLiteral("礼品入库记录"), QStringLiteral("礼品使用记录"),
                                 QStringLiteral("挂失记录"), QStringLiteral("口头挂失记录"),
                                 QStringLiteral("流水记录"), QStringLiteral("消费记录")};

// Rows of the dated tables, table by table.
QList<int> historyCounts()
{
    QList<int> n;
    for (const QString &t : DatedTables)
        n << count(t);
    return n;
}

DeleteHistoryWindow *historyWindow()
{
    // The first top-level DeleteHistoryWindow found, or nullptr when none has been made.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *history = qobject_cast<DeleteHistoryWindow *>(w))
            return history;
    return nullptr;
}

void answerOk(int times)
{
    // Queues one Ok per question to come, taken in order.
    for (int i = 0; i < times; ++i)
        Msg::queueAnswer(Msg::Ok);
}

// Makes every delete from table fail, to show that nothing is half done.
void failDeletesOf(const QString &table)
{
    // The temp trigger aborts every delete on that table with "forced failure", which the error
    // box then includes.
    shopDb->exec(QStringLiteral("create temp trigger fail before delete on main.\"%1\" begin "
                             "select raise(abort, 'forced failure'); end")
                  .arg(table));
}

// An input box that answers with the given text (or cancels).
struct InputScript
{
    // nullopt makes the box answer as cancelled.
    std::optional<QString> answer;
    // Each question asked, as caption|prompt.
    QStringList asked;
    InputScript()
    {
        // The hook captures this, so it must be removed before the object dies.
        Maintenance::setInputBox([this](const QString &caption, const QString &prompt) {
            asked << caption + u'|' + prompt;
            return answer;
        });
    }
    // An empty function is installed again, so no hook is left pointing at the destroyed object.
    ~InputScript() { Maintenance::setInputBox({}); }
};

}  // namespace

// Each test starts a TestProgram, usually as the administrator, fills tables with fillHistory,
// queues answers and clicks a maintenance item on mainWindow. The database is then compared
// through count, historyCounts or whole snapshots from contents.
class MaintenanceTest : public QObject
{
    Q_OBJECT
private slots:
    // Rows: each item and its own refusal text.
    void onlyTheAdministrator_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("restoreItem") << "restoreItem" << "只有系统管理员有数据恢复的权限！请用系统管理员重新登录进行数据恢复！";
        QTest::newRow("initialiseItem") << "initialiseItem" << "只有系统管理员有数据初始化的权限！请用系统管理员重新登录进行数据初始化！";
        QTest::newRow("deleteHistoryItem") << "deleteHistoryItem" << "只有系统管理员有历史数据删除的权限！请用系统管理员重新登录进行历史数据删除！";
        QTest::newRow("clearAllPointsItem") << "clearAllPointsItem" << "只有系统管理员有此权限！请重新用系统管理员登录后进行清零操作！";
        QTest::newRow("clearMemberPointsItem") << "clearMemberPointsItem" << "只有系统管理员有此权限！请用系统管理员重新登录后进行清零操作！";
    }
    void onlyTheAdministrator()
    {
        QFETCH(QString, item);
        QFETCH(QString, refusal);
        TestProgram program;
        program.openDatabase();
        // 0001 gets permissions 1 to 30, so only the administrator test can refuse.
        QList<int> all;
        for (int i = 1; i <= 30; ++i)
            all << i;
        TestProgram::addOperator(QStringLiteral("0001"), QStringLiteral("店员"), QString(), all);
        program.startAs(QStringLiteral("0001"));
        fillHistory({QStringLiteral("2020-01-01")});
        const QStringList before = contents();
        mainWindow->show();
        mainWindow->click(item);
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("提示"));
        QCOMPARE(Msg::records()[0].text, refusal);
        QCOMPARE(Msg::records()[0].icon, Msg::Icon::Error);
        QCOMPARE(Msg::records()[0].buttons, int(Msg::Ok));
        // The refusal leaves every table as it was.
        QCOMPARE(contents(), before);
        QVERIFY(mainWindow->isVisible());
    }

    // The three questions of each item; a Cancel on the third stops it with
    // nothing changed.
    void threeQuestions_data()
    {
        // Rows: the item, and the captions and texts of its three questions in order.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("texts");
        const QString init = QStringLiteral("确实进行数据初始化？该操作将清空数据库的全部内容，该操作不可恢复！请谨慎操作！");
        const QString hist = QStringLiteral("历史数据删除将要删除数据库中一部分数据，继续吗？");
        QTest::newRow("initialiseItem") << "initialiseItem" << QStringList(3, QStringLiteral("数据初始化"))
                            << QStringList{init, "再次核对：" + init, "第三次核对：" + init};
        QTest::newRow("deleteHistoryItem") << "deleteHistoryItem" << QStringList(3, QStringLiteral("数据删除询问"))
                            << QStringList{hist, "再次核对：" + hist, "第三次核对：" + hist};
        QTest::newRow("clearAllPointsItem") << "clearAllPointsItem" << QStringList{"清零询问", "清零询问", "清零提示"}
                            << QStringList{"确实进行全部会员卡内积分清零？", "再次核对：确实进行全部会员卡内积分清零？",
                                           "第三次核对：确实进行全部会员卡内积分清零？该操作将使全部会员的积分变为0，"
                                           "该操作不可恢复！请谨慎操作！"};
        QTest::newRow("clearMemberPointsItem") << "clearMemberPointsItem" << QStringList(3, QStringLiteral("清零询问"))
                             << QStringList{"确实进行单个会员积分清零？", "再次核对：确实进行单个会员积分清零？",
                                            "第三次核对：确实进行单个会员积分清零？该操作将使该会员的积分变为0，"
                                            "该操作不可恢复！请谨慎操作！"};
    }
    // Two Ok answers and then a Cancel stop each item at its third question.
    void threeQuestions()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, texts);
        TestProgram program;
        program.startAsAdministrator();
        fillHistory({QStringLiteral("2020-01-01")});
        const QStringList before = contents();
        InputScript input;
        // An input answer is ready, yet none may be asked, because clearMemberPointsItem asks for
        // the card only after the three questions.
        input.answer = QStringLiteral("A");
        answerOk(2);
        Msg::queueAnswer(Msg::Cancel);
        mainWindow->show();
        mainWindow->click(item);
        QStringList seenCaptions, seenTexts;
        for (const Msg::Record &r : Msg::records()) {
            seenCaptions << r.caption;
            seenTexts << r.text;
            QCOMPARE(r.icon, Msg::Icon::Question);
            QCOMPARE(r.buttons, Msg::Ok | Msg::Cancel);
        }
        QCOMPARE(seenCaptions, captions);
        QCOMPARE(seenTexts, texts);
        QVERIFY(input.asked.isEmpty());
        // The history window exists after the cancelled questions but is not shown.
        QVERIFY(historyWindow() && !historyWindow()->isVisible());
        QCOMPARE(contents(), before);
        QVERIFY(mainWindow->isVisible());
    }

    // A snapshot of the database as first opened; initialisation after many changes must return to
    // it exactly.
    void initialisationGivesADeliveredDatabase()
    {
        TestProgram program;
        program.openDatabase();
        const QStringList delivered = contents();
        program.startAsAdministrator();
        TestProgram::addOperator(QStringLiteral("0001"), QStringLiteral("店员"), QStringLiteral("pw"), {1, 2});
        // The administrator's own row is changed too, so the reset must restore it, with an empty
        // password.
        shopDb->exec(QStringLiteral("update 操作员 set 密码='x', \"7\"=0 where 操作员=?"), {Database::AdministratorCode});
        fillHistory({QStringLiteral("2020-01-01"), QStringLiteral("2026-12-12")});
        shopDb->exec(QStringLiteral("insert into 卡类别 (卡类别, 积分比例) values ('金卡', 1)"));
        shopDb->exec(QStringLiteral("insert into 礼品 (礼品名称) values ('杯子')"));
        shopDb->exec(QStringLiteral("insert into 商品管理 (商品名称) values ('茶')"));
        shopDb->exec(QStringLiteral("insert into 生日短信记录 (日期) values ('2026-12-11')"));
        shopDb->exec(QStringLiteral("update 票尾 set 票尾='欢迎再来'"));
        shopDb->exec(QStringLiteral("update 自动变卡 set 自动变卡='是', 方式=2"));
        shopDb->exec(QStringLiteral("update 短信设置 set 签名='店', 用户密码='secret', 消费发=1, 短信3='好'"));
        // Makes sure the test cannot pass merely because nothing was changed.
        QVERIFY(contents() != delivered);

        mainWindow->show();
        answerOk(3);
        mainWindow->click(QStringLiteral("initialiseItem"));
        QCOMPARE(contents(), delivered);
        const QSqlRecord admin = shopDb->firstRow(QStringLiteral("select * from 操作员"));
        QCOMPARE(admin.value(QStringLiteral("操作员")).toString(), Database::AdministratorCode);
        QCOMPARE(admin.value(QStringLiteral("密码")).toString(), QString());
        QCOMPARE(Msg::records().last().caption, QStringLiteral("提示"));
        QCOMPARE(Msg::records().last().text, QStringLiteral("初始化成功！请重新启动软件！"));
        QCOMPARE(Msg::records().last().icon, Msg::Icon::Information);
        // Three questions and the success box; the main window then closes without asking to exit.
        QCOMPARE(Msg::records().size(), 4);  // no exit question
        QVERIFY(!mainWindow->isVisible());
    }

    void initialisationIsAllOrNothing()
    {
        TestProgram program;
        program.startAsAdministrator();
        fillHistory({QStringLiteral("2020-01-01")});
        shopDb->exec(QStringLiteral("insert into 生日短信记录 (日期) values ('2026-12-11')"));
        const QStringList before = contents();
        failDeletesOf(QStringLiteral("会员卡信息"));  // after several tables were emptied
        mainWindow->show();
        answerOk(3);
        mainWindow->click(QStringLiteral("initialiseItem"));
        // One failed delete undoes every earlier one, so the snapshot is unchanged.
        QCOMPARE(contents(), before);
        // Three questions and then the error box captioned 错误.
        QCOMPARE(Msg::records().size(), 4);
        QCOMPARE(Msg::records().last().caption, QStringLiteral("错误"));
        QVERIFY(Msg::records().last().text.contains(QStringLiteral("forced failure")));
        QCOMPARE(Msg::records().last().icon, Msg::Icon::Error);
        QVERIFY(mainWindow->isVisible());
    }

    // The history window: everything dated before the picked day goes in all
    // six tables, that day's rows and the members stay.
    void historyDeletion_data()
    {
        // Rows: the day picked and the rows left in each dated table. With days 2026-09-30, 12-11
        // and 12-12, picking 12-12 leaves 1 and picking 12-11 removes only 09-30, leaving 2.
        // 2027-01-01 removes all three.
        QTest::addColumn<QDate>("picked");
        QTest::addColumn<int>("left");  // rows left in each dated table
        QTest::newRow("today") << QDate(2026, 12, 12) << 1;
        QTest::newRow("the day before") << QDate(2026, 12, 11) << 2;
        QTest::newRow("next year") << QDate(2027, 1, 1) << 0;
    }
    void historyDeletion()
    {
        QFETCH(QDate, picked);
        QFETCH(int, left);
        TestProgram program;
        program.startAsAdministrator();
        // 2026-09-30 would sort after 2026-12-1x were dates not zero-padded.
        fillHistory({QStringLiteral("2026-09-30"), QStringLiteral("2026-12-11"), QStringLiteral("2026-12-12")});
        QString shownDate;
        bool focused = false, visible = false;
        QWidget *focusAfterSuccess = nullptr;
        qsizetype boxesAfterStrayEnter = 0;
        // The timer fires while the click on deleteHistoryItem holds the history window open, and
        // drives the window from there.
        QTimer::singleShot(0, [&] {
            DeleteHistoryWindow *history = historyWindow();
            // Read before any change: the window opens on 2026-12-12, the day the row names call
            // today, with the focus on beforeDate.
            shownDate = history->beforeDate->date().toString(Qt::ISODate);
            focused = history->focusWidget() == history->beforeDate;
            history->beforeDate->setDate(picked);
            // The first 确定 gets Cancel at its own question and deletes nothing.
            Msg::queueAnswer(Msg::Cancel);
            history->okButton->click();  // the question cancelled: nothing
            // 确定 pressed by Enter, as a cashier does.
            Msg::queueAnswer(Msg::Ok);
            history->activateWindow();
            // Enter is sent only once the window is active, so it reaches okButton.
            if (QTest::qWaitForWindowActive(history)) {
                history->okButton->setFocus();
                QTest::keyClick(history->okButton, Qt::Key_Return);
            }
            visible = history->isVisible();  // stays open until 退出
            // An Enter meant for the success box after it has gone starts nothing.
            focusAfterSuccess = history->focusWidget();
            QTest::keyClick(focusAfterSuccess, Qt::Key_Return);
            // By then there are six boxes: three from the menu item, the cancelled and the
            // accepted question in the window, and the success box. The stray Enter must add none.
            boxesAfterStrayEnter = Msg::records().size();
            // Closing through exitButton ends the window, so the click on deleteHistoryItem
            // returns.
            history->exitButton->click();
        });
        mainWindow->show();
        answerOk(3);
        mainWindow->click(QStringLiteral("deleteHistoryItem"));
        QCOMPARE(shownDate, QStringLiteral("2026-12-12"));
        QVERIFY(focused);
        QVERIFY(visible);
        QCOMPARE(focusAfterSuccess, historyWindow()->beforeDate);
        QCOMPARE(boxesAfterStrayEnter, 6);
        QCOMPARE(historyCounts(), QList<int>(6, left));
        QCOMPARE(count(QStringLiteral("会员卡信息")), 2);
        // 12.5 + 3: the members and their points are untouched.
        QCOMPARE(shopDb->scalar(QStringLiteral("select sum(积分) from 会员卡信息")).toDouble(), 15.5);
        const QList<Msg::Record> &r = Msg::records();
        QCOMPARE(r.size(), 6);
        // Boxes 3 and 4 are the window's own question, asked once for the cancelled click and once
        // for the Enter.
        for (int i : {3, 4}) {
            QCOMPARE(r[i].caption, QStringLiteral("删除历史记录"));
            QCOMPARE(r[i].text, QStringLiteral("确实删除历史记录？该操作不可恢复！"));
        }
        QCOMPARE(r[5].caption, QStringLiteral("提示"));
        QCOMPARE(r[5].text, QStringLiteral("历史数据删除成功！"));
        QCOMPARE(r[5].icon, Msg::Icon::Information);
        // The success box closes by itself, and the focus then returns to beforeDate.
        QVERIFY(r[5].autoClose);
    }

    // A failing delete on the last dated table leaves the one row in each of the six. Its error
    // box does not close by itself.
    void historyDeletionIsAllOrNothing()
    {
        TestProgram program;
        program.startAsAdministrator();
        fillHistory({QStringLiteral("2020-01-01")});
        failDeletesOf(QStringLiteral("消费记录"));  // the last of the six
        QTimer::singleShot(0, [] {
            DeleteHistoryWindow *history = historyWindow();
            Msg::queueAnswer(Msg::Ok);
            history->okButton->click();
            history->exitButton->click();
        });
        answerOk(3);
        mainWindow->click(QStringLiteral("deleteHistoryItem"));
        QCOMPARE(historyCounts(), QList<int>(6, 1));
        QCOMPARE(Msg::records().last().caption, QStringLiteral("错误"));
        QCOMPARE(Msg::records().last().icon, Msg::Icon::Error);
        QVERIFY(!Msg::records().last().autoClose);
    }

    // Every card is set to zero points. The single 流水记录 row from fillHistory's one day is still
    // the only one.
    void allPointsToZero()
    {
        TestProgram program;
        program.startAsAdministrator();
        fillHistory({QStringLiteral("2026-12-12")});
        answerOk(3);
        mainWindow->click(QStringLiteral("clearAllPointsItem"));
        QCOMPARE(count(QStringLiteral("会员卡信息"), QStringLiteral("where 积分<>0")), 0);
        QCOMPARE(count(QStringLiteral("流水记录")), 1);  // no ledger row
        QCOMPARE(Msg::records().last().caption, QStringLiteral("提示"));
        QCOMPARE(Msg::records().last().text, QStringLiteral("全部会员卡内积分清零成功！"));
        QCOMPARE(Msg::records().last().icon, Msg::Icon::Information);
    }

    // One card: the number as typed (a quote is just text); a number no card
    // has is said and changes nothing; empty or cancelled does nothing.
    void onePointsToZero_data()
    {
        // Rows: the input box answer, nullopt for cancel, the points of A and of B'1 afterwards,
        // and the last box after the questions.
        QTest::addColumn<std::optional<QString>>("typed");
        QTest::addColumn<double>("pointsA");
        QTest::addColumn<double>("pointsB");
        QTest::addColumn<QString>("box");  // the last box, empty: none after the questions
        const QString done = QStringLiteral("单个会员积分清零成功！");
        const QString none = QStringLiteral("该会员卡号不存在！");
        QTest::newRow("A") << std::optional<QString>(QStringLiteral("A")) << 0.0 << 3.0 << done;
        // "a" clears card A, so card numbers match whatever the case of their letters.
        QTest::newRow("other letter case") << std::optional<QString>(QStringLiteral("a")) << 0.0 << 3.0 << done;
        QTest::newRow("quote") << std::optional<QString>(QStringLiteral("B'1")) << 12.5 << 0.0 << done;
        QTest::newRow("no such card") << std::optional<QString>(QStringLiteral("Z9")) << 12.5 << 3.0 << none;
        // A leading blank is kept, so " A" matches no card.
        QTest::newRow("blank around") << std::optional<QString>(QStringLiteral(" A")) << 12.5 << 3.0 << none;
        QTest::newRow("empty") << std::optional<QString>(QString()) << 12.5 << 3.0 << QString();
        QTest::newRow("cancelled") << std::optional<QString>() << 12.5 << 3.0 << QString();
    }
    void onePointsToZero()
    {
        QFETCH(std::optional<QString>, typed);
        QFETCH(double, pointsA);
        QFETCH(double, pointsB);
        QFETCH(QString, box);
        TestProgram program;
        program.startAsAdministrator();
        // An empty list adds only the two members.
        fillHistory({});
        InputScript input;
        input.answer = typed;
        answerOk(3);
        mainWindow->click(QStringLiteral("clearMemberPointsItem"));
        // The input box is asked once, after the three questions, with this caption and prompt,
        // trailing blanks included.
        QCOMPARE(input.asked, QStringList{QStringLiteral("请输入|请输入要清零的会员卡号          ")});
        const auto points = [](const char *card) {
            return shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号=?"), {QString::fromUtf8(card)})
                .toDouble();
        };
        QCOMPARE(points("A"), pointsA);
        QCOMPARE(points("B'1"), pointsB);
        // Three questions, plus one box only when a card number was given.
        QCOMPARE(Msg::records().size(), box.isEmpty() ? 3 : 4);
        if (!box.isEmpty()) {
            QCOMPARE(Msg::records().last().text, box);
            QCOMPARE(Msg::records().last().caption, QStringLiteral("提示"));
            // An unknown card gets an error icon; a cleared card gets an information icon.
            QCOMPARE(Msg::records().last().icon,
                     box == QStringLiteral("该会员卡号不存在！") ? Msg::Icon::Error : Msg::Icon::Information);
        }
    }
};

// QTEST_MAIN makes the application and runs every private slot in turn, each one once per row of
// its _data slot.
QTEST_MAIN(MaintenanceTest)
#include "tst_maintenance.moc"
