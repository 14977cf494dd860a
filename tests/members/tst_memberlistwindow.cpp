// The member list window: its list and footer, the quick search, the delete
// with its gate, questions and transaction, and the export of the list.
#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "app/registry.h"
#include "members/memberlistwindow.h"
#include "platform/gridexport.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "tests/platform/tst_grid_support.h"
#include "tests/support/fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Null strings are stored as SQL NULL and not as empty text; the QQ search with empty text relies
// on this.
void addMember(const QString &card, const QString &name, const QString &type, const QString &date,
               const QVariant &points, const QString &mobile = QString(), const QString &note = QString(),
               const QString &qq = QString())
{
    shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 会员姓名, 卡类别, 起用日期, 积分, 手机, 备注, QQ) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?)"),
              {card, name, type, date, points, mobile.isNull() ? QVariant() : mobile,
               note.isNull() ? QVariant() : note, qq.isNull() ? QVariant() : qq});
}

// History of one card in every table that names it.
void addHistory(const QString &card, const QString &serial)
{
    // Each call adds one row to each history table. The 挂失记录 row names the card as the new card,
    // with card + "old" as the old one.
    shopDb->exec(QStringLiteral("insert into 流水记录 (编号, 会员卡号, 增减积分) values (?, ?, 5)"), {serial, card});
    shopDb->exec(QStringLiteral("insert into 消费记录 (编号, 会员卡号, 消费金额) values (?, ?, 50)"), {serial, card});
    shopDb->exec(QStringLiteral("insert into 礼品使用记录 (单据号, 会员卡号, 数量) values (?, ?, 1)"), {serial, card});
    shopDb->exec(QStringLiteral("insert into 口头挂失记录 (会员卡号, 口头挂失日期) values (?, '2026-01-01')"), {card});
    shopDb->exec(QStringLiteral("insert into 挂失记录 (旧卡号, 新卡号) values (?, ?)"), {QString(card + "old"), card});
}

// Rows naming the card: members, ledger, consumption, gifts, verbal loss, replacement.
QList<int> rowsOf(const QString &card)
{
    // The counts come in the order of the comment above; the last one counts 挂失记录 by 新卡号, so a
    // replacement record is still counted after the member is gone.
    QList<int> out;
    for (const char *sql : {"select count(*) from 会员卡信息 where 会员卡号=?", "select count(*) from 流水记录 where 会员卡号=?",
                            "select count(*) from 消费记录 where 会员卡号=?", "select count(*) from 礼品使用记录 where 会员卡号=?",
                            "select count(*) from 口头挂失记录 where 会员卡号=?", "select count(*) from 挂失记录 where 新卡号=?"})
        out.append(shopDb->scalar(QString::fromUtf8(sql), {card}).toInt());
    return out;
}

// Card numbers in column 0, in the grid's current order.
QStringList shownCards(const MemberListWindow &w)
{
    QStringList out;
    for (int r = 0; r < w.membersGrid->rowCount(); ++r)
        out.append(w.membersGrid->model()->text(r, 0));
    return out;
}

// The usual members: out of date order, with texts that look like wildcards.
void addMembers()
{
    // 100 and 1000 share a prefix to test exact card search. The notes 折扣50% and 折扣500 test that %
    // is literal, a_b and axb that _ is literal, and O'Neil tests a quote. The points 100.5 + 20 +
    // 0 + 9.25 add up to the footer's 129.75.
    addMember("1000", "张三", "金卡", "2026-03-01", 100.5, "13800000001", "折扣50%");
    addMember("100", "李四", "银卡", "2026-01-05", 20, "13800000002", "折扣500", "123456");
    addMember("00200", "O'Neil", "普通金卡", "2026-01-05", 0, "0571-8888", "a_b", "99123");
    addMember("300", "王五", "银卡", "2025-12-31", 9.25, QString(), "axb");
}

std::unique_ptr<MemberListWindow> openWindow()
{
    auto w = std::make_unique<MemberListWindow>();
    w->show();
    return w;
}

}  // namespace

class MemberListWindowTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test function, so a save dialog replaced in exportsTheList does not carry
    // over into other tests.
    void cleanup() { GridExport::setSaveDialog({}); }

    void opensWithEveryMemberAndFooter()
    {
        TestProgram program;
        program.startAsAdministrator();
        addMembers();
        // The menu item creates one child window and then only brings it forward.
        mainWindow->click(QStringLiteral("memberListItem"));
        // The second click must not add a window; the count stays 1.
        mainWindow->click(QStringLiteral("memberListItem"));
        QCOMPARE(mainWindow->mdiArea()->subWindowList().size(), 1);
        QVERIFY(qobject_cast<MemberListWindow *>(mainWindow->mdiArea()->subWindowList().at(0)->widget()));
        QCOMPARE(mainWindow->mdiArea()->subWindowList().at(0)->windowTitle(), QStringLiteral("会员档案管理"));
        mainWindow->mdiArea()->closeAllSubWindows();

        auto w = openWindow();
        // The earliest 起用日期 comes first: 300 on 2025-12-31, 1000 on 2026-03-01 last. 00200 and 100
        // share 2026-01-05.
        QCOMPARE(shownCards(*w), (QStringList{"300", "00200", "100", "1000"}));
        QCOMPARE(w->searchFieldBox->count(), 9);
        QCOMPARE(w->searchFieldBox->currentText(), QStringLiteral("会员卡号"));
        QCOMPARE(w->matchLabel->text(), QStringLiteral("="));
        GridModel *m = w->membersGrid->model();
        QCOMPARE(m->columnCount(), 16);
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("会员类型"));
        QCOMPARE(m->headerData(15, Qt::Horizontal).toString(), QStringLiteral("口头挂失"));
        QCOMPARE(m->footerText(0), QStringLiteral("合计会员数"));
        // The member count sits in column 1 and the points total in column 8, with their labels in
        // the column before each.
        QCOMPARE(m->footerText(1), QStringLiteral("4"));
        QCOMPARE(m->footerText(7), QStringLiteral("合计积分"));
        QCOMPARE(m->footerText(8), QStringLiteral("129.75"));
        // setCurrentIndex does not emit activated, which Qt emits only for a user's choice, so the
        // test emits it to change the label from "=" to "包含".
        w->searchFieldBox->setCurrentIndex(3);
        emit w->searchFieldBox->activated(3);
        QCOMPARE(w->matchLabel->text(), QStringLiteral("包含"));
    }

    // fieldAfter is the box's text after the search: choosing 会员类型 leaves 卡类别, the column it
    // searches. Typed names (qq, 起用日期) keep the text as typed.
    void quickSearch_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QString>("fieldAfter");
        QTest::newRow("card number exact") << "会员卡号" << "100" << QStringList{"100"} << "会员卡号";
        QTest::newRow("card number trimmed") << "会员卡号" << " 00200 " << QStringList{"00200"} << "会员卡号";
        QTest::newRow("card number empty") << "会员卡号" << "" << QStringList{} << "会员卡号";
        QTest::newRow("name contains") << "会员姓名" << "四" << QStringList{"100"} << "会员姓名";
        QTest::newRow("type becomes 卡类别") << "会员类型" << "金" << QStringList{"00200", "1000"} << "卡类别";
        // 50% matches only 1000. With % as a wildcard, 100's 折扣500 would match too.
        QTest::newRow("percent literal") << "备注" << "50%" << QStringList{"1000"} << "备注";
        QTest::newRow("underscore literal") << "备注" << "_" << QStringList{"00200"} << "备注";
        QTest::newRow("quote literal") << "会员姓名" << "O'N" << QStringList{"00200"} << "会员姓名";
        // Empty text on QQ lists the members whose QQ is not NULL; 1000 and 300 have none.
        QTest::newRow("empty text: not null") << "QQ" << "" << QStringList{"00200", "100"} << "QQ";
        QTest::newRow("typed field any case") << "qq" << "123" << QStringList{"00200", "100"} << "qq";
        QTest::newRow("typed column off the list") << "起用日期" << "2026-01" << QStringList{"00200", "100"} << "起用日期";
    }
    void quickSearch()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QStringList, cards);
        QFETCH(QString, fieldAfter);
        TestProgram program;
        program.startAsAdministrator();
        addMembers();
        auto w = openWindow();
        // findText gives -1 for a name not in the list, and such a name is typed into the editable
        // box instead.
        const int index = w->searchFieldBox->findText(field);
        if (index >= 0) {
            w->searchFieldBox->setCurrentIndex(index);
            emit w->searchFieldBox->activated(index);
        } else {
            w->searchFieldBox->setEditText(field);
        }
        // Empty text is searched by calling searchMembers directly. Other text is set in the edit,
        // which starts the pause timer. The QTRY_VERIFY below is outside the else and runs after
        // both branches.
        if (text.isEmpty())
            w->searchMembers();
        else
            w->searchEdit->setText(text);
            QTRY_VERIFY(!w->searchPause->isActive());  // the search runs once typing pauses
        QCOMPARE(shownCards(*w), cards);
        QCOMPARE(w->searchFieldBox->currentText(), fieldAfter);
        QVERIFY(Msg::records().isEmpty());
        // The statistics window sees the same rows.
        QCOMPARE(shopDb->memberList()->rowCount(), cards.size());

        w->showAllButton->click();
        QCOMPARE(shownCards(*w).size(), 4);
    }

    // The typed field is not a column name. The search shows no rows and gives one error, though
    // three keys were typed and each restarted the pause.
    void typedFieldOffTheListRefused()
    {
        TestProgram program;
        program.startAsAdministrator();
        addMembers();
        auto w = openWindow();
        w->searchFieldBox->setEditText(QStringLiteral("1=1 or 会员卡号"));
        QTest::keyClicks(w->searchEdit, QStringLiteral("100"));
        QTRY_VERIFY(!w->searchPause->isActive());  // the search runs once typing pauses
        QCOMPARE(w->membersGrid->rowCount(), 0);
        // Said once for the field, not at every key.
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().at(0).caption, QStringLiteral("提示"));
        QCOMPARE(Msg::records().at(0).icon, Msg::Icon::Error);
        QVERIFY(Msg::records().at(0).text.contains(QStringLiteral("1=1 or 会员卡号")));
        // A good field searches again; the bad one typed anew is said again.
        w->searchFieldBox->setEditText(QStringLiteral("会员姓名"));
        // The backspace runs a search with a valid field, and no new message is added.
        QTest::keyClick(w->searchEdit, Qt::Key_Backspace);
        QTRY_VERIFY(!w->searchPause->isActive());
        QCOMPARE(Msg::records().size(), 1);
        w->searchFieldBox->setEditText(QStringLiteral("1=1 or 会员卡号"));
        // Typing the bad field again after a valid one gives a second message.
        QTest::keyClicks(w->searchEdit, QStringLiteral("12"));
        QTRY_VERIFY(!w->searchPause->isActive());
        QCOMPARE(Msg::records().size(), 2);
    }

    void currentRowSharedWithList()
    {
        TestProgram program;
        program.startAsAdministrator();
        addMembers();
        auto w = openWindow();
        SharedQuery *q = shopDb->memberList();
        // Sorting by name puts the Chinese names first in the order 李四, 王五, 张三, then O'Neil last.
        w->membersGrid->titleClicked(2);  // by name: 李四, 王五, 张三 (Latin names after Chinese)
        QCOMPARE(shownCards(*w), (QStringList{"100", "300", "1000", "00200"}));
        w->membersGrid->setCurrentRow(1);
        QCOMPARE(q->text(QStringLiteral("会员卡号")), QStringLiteral("300"));
        // The shared query is in the grid's order, so its row 2 is 1000 and the grid follows that
        // choice.
        q->setCurrentRow(2);  // another window picks 1000 (the list itself is in the grid's order)
        QCOMPARE(w->membersGrid->model()->text(w->membersGrid->currentRow(), 0), QStringLiteral("1000"));
        // Column 8 is 积分; after the sort, 1000 is still current in both the grid and the query.
        w->membersGrid->titleClicked(8);  // sorting keeps the member current
        QCOMPARE(q->text(QStringLiteral("会员卡号")), QStringLiteral("1000"));
        QCOMPARE(w->membersGrid->model()->text(w->membersGrid->currentRow(), 0), QStringLiteral("1000"));
    }

    // The member current before a title sort, changed meanwhile by another
    // till, stays current (found by its card number), with its new values.
    // Deleted meanwhile, it leaves none current: change, delete and the
    // single message act on no other member, and say that none is chosen.
    void sortAfterMemberChangedOrDeletedElsewhere_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("kept");
        QTest::newRow("changed") << QStringLiteral("update 会员卡信息 set 积分=积分+10, 性别='男' where 会员卡号='100'")
                                 << true;
        QTest::newRow("deleted") << QStringLiteral("delete from 会员卡信息 where 会员卡号='100'") << false;
    }
    void sortAfterMemberChangedOrDeletedElsewhere()
    {
        QFETCH(QString, change);
        QFETCH(bool, kept);
        TestProgram program;
        program.startAsAdministrator();
        addMembers();
        addHistory("1000", "1");
        auto w = openWindow();
        SharedQuery *q = shopDb->memberList();
        w->membersGrid->setCurrentRow(2);
        QCOMPARE(q->text(QStringLiteral("会员卡号")), QStringLiteral("100"));
        {
            // A second connection to the same database file makes the change, as another till
            // would.
            QSqlDatabase till = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("otherTill"));
            till.setDatabaseName(program.databasePath());
            QVERIFY(till.open());
            QVERIFY(QSqlQuery(till).exec(change));
        }
        // The inner block destroys the QSqlDatabase copy first, because Qt's removeDatabase
        // expects no copy of the connection to be alive.
        QSqlDatabase::removeDatabase(QStringLiteral("otherTill"));
        w->membersGrid->titleClicked(3);  // 性别
        QString edited = QStringLiteral("none");
        // The opener is replaced so that opening the edit window only records the card that is
        // current then. "none" means it never ran.
        Registry::setOpener(QStringLiteral("EditMemberWindow"),
                            [&edited] { edited = shopDb->memberList()->text(QStringLiteral("会员卡号")); });
        if (kept) {
            QCOMPARE(w->membersGrid->model()->text(w->membersGrid->currentRow(), 0), QStringLiteral("100"));
            QCOMPARE(q->text(QStringLiteral("会员卡号")), QStringLiteral("100"));
            // 20 points + 10 = 30, so the kept row shows the values changed elsewhere and not the
            // old ones.
            QCOMPARE(q->text(QStringLiteral("积分")), QStringLiteral("30"));
            w->editMemberButton->click();
            QCOMPARE(edited, QStringLiteral("100"));
            QVERIFY(Msg::records().isEmpty());
            return;
        }
        QCOMPARE(w->membersGrid->currentRow(), -1);
        QCOMPARE(q->currentRow(), -1);
        w->editMemberButton->click();
        QCOMPARE(edited, QStringLiteral("none"));
        w->deleteMemberButton->click();
        // With none current, edit and delete each give a single error and ask no delete question.
        QCOMPARE(Msg::records().size(), 2);
        QCOMPARE(Msg::records().at(0).caption, QStringLiteral("提示"));
        QCOMPARE(Msg::records().at(0).text, QStringLiteral("请先选择要修改的会员！"));
        QCOMPARE(Msg::records().at(0).icon, Msg::Icon::Error);
        QCOMPARE(Msg::records().at(1).text, QStringLiteral("请先选择要删除的会员！"));
        // 1000's history is untouched and three members remain, so nothing was deleted in place of
        // the missing member.
        QCOMPARE(rowsOf("1000"), (QList<int>{1, 1, 1, 1, 1, 1}));
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 会员卡信息")).toInt(), 3);
        // Choosing a row makes it current again.
        w->membersGrid->setCurrentRow(0);
        QCOMPARE(q->text(QStringLiteral("会员卡号")), w->membersGrid->model()->text(0, 0));
    }

    // Add, change (button, pop-up item, double click) and import open their
    // windows by key; the change window finds the chosen member current.
    void opensOtherWindowsByKey()
    {
        TestProgram program;
        program.startAsAdministrator();
        addMembers();
        QStringList opened;
        // Each key's opener records the key and the card that is current when it opens.
        for (const char *key : {"NewMemberWindow", "EditMemberWindow", "MemberImportWindow"}) {
            const QString k = QString::fromLatin1(key);
            Registry::setOpener(k, [&opened, k] {
                opened.append(k + QLatin1Char(':') + shopDb->memberList()->text(QStringLiteral("会员卡号")));
            });
        }
        auto w = openWindow();
        // Nothing is chosen yet, so the add window finds row 0, 300, current.
        w->newMemberButton->click();
        w->membersGrid->setCurrentRow(1);
        w->editMemberButton->setFocus();  // as a click with the mouse leaves it
        w->editMemberButton->click();
        // Back in the list, where an Enter meant for the change window's
        // success box opens nothing.
        QCOMPARE(w->window()->focusWidget(), w->membersGrid->view());
        w->membersGrid->setCurrentRow(2);
        w->editMemberAction->trigger();
        QTableView *view = w->membersGrid->view();
        // In the default order, row 3 is 1000. The single click makes it current and the double
        // click opens the edit window.
        const QRect cell = view->visualRect(view->model()->index(3, 2));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        w->importButton->click();
        QCOMPARE(opened, (QStringList{"NewMemberWindow:300", "EditMemberWindow:00200", "EditMemberWindow:100",
                                      "EditMemberWindow:1000", "MemberImportWindow:1000"}));
    }

    // Operator 0001 is not the administrator, so the delete is refused with one error before any
    // question, and nothing is deleted.
    void deleteRefusedForOtherOperators()
    {
        TestProgram program;
        program.openDatabase();
        TestProgram::addOperator(QStringLiteral("0001"), QStringLiteral("收银员"), QString(), {});
        program.startAs(QStringLiteral("0001"));
        addMembers();
        addHistory("100", "1");
        auto w = openWindow();
        w->deleteMemberButton->click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().at(0).text,
                 QStringLiteral("只有系统管理员有删除会员的权限！请用系统管理员重新登录进行删除会员操作！"));
        QCOMPARE(Msg::records().at(0).icon, Msg::Icon::Error);
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 会员卡信息")).toInt(), 4);
        QCOMPARE(rowsOf("100"), (QList<int>{1, 1, 1, 1, 1, 1}));
    }

    void deleteCancelled_data()
    {
        QTest::addColumn<int>("cancelAt");
        QTest::newRow("first question") << 1;
        QTest::newRow("second question") << 2;
        QTest::newRow("third question") << 3;
    }
    void deleteCancelled()
    {
        QFETCH(int, cancelAt);
        TestProgram program;
        program.startAsAdministrator();
        addMembers();
        addHistory("100", "1");
        auto w = openWindow();
        // Each question before cancelAt is answered Ok, then the next one Cancel. For example,
        // cancelAt 2 queues Ok, Cancel and gives two boxes, with no later question and no success
        // box.
        for (int i = 1; i < cancelAt; ++i)
            Msg::queueAnswer(Msg::Ok);
        Msg::queueAnswer(Msg::Cancel);
        w->deleteMemberButton->click();
        QCOMPARE(Msg::records().size(), cancelAt);
        // endsWith is used because the second and third questions add a prefix to the same
        // sentence.
        QCOMPARE(Msg::records().last().text.endsWith(QStringLiteral("确实删除该会员？该操作不可恢复！请谨慎操作！")), true);
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 会员卡信息")).toInt(), 4);
        QCOMPARE(rowsOf("100"), (QList<int>{1, 1, 1, 1, 1, 1}));
    }

    void deleteRemovesMemberAndHistory()
    {
        TestProgram program;
        program.startAsAdministrator();
        addMembers();
        addHistory("100", "1");
        addHistory("1000", "2");
        auto w = openWindow();
        w->membersGrid->setCurrentRow(2);  // 100
        // The pop-up action deletes the current member just as the button does.
        w->deleteMemberAction->trigger();
        const QList<Msg::Record> boxes = Msg::records();
        // Three questions, each with Ok and Cancel, then the success box.
        QCOMPARE(boxes.size(), 4);
        QCOMPARE(boxes.at(0).text, QStringLiteral("确实删除该会员？该操作不可恢复！请谨慎操作！"));
        QCOMPARE(boxes.at(1).text, QStringLiteral("再次核对：确实删除该会员？该操作不可恢复！请谨慎操作！"));
        QCOMPARE(boxes.at(2).text, QStringLiteral("第三次核对：确实删除该会员？该操作不可恢复！请谨慎操作！"));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(boxes.at(i).caption, QStringLiteral("提示"));
            QCOMPARE(boxes.at(i).icon, Msg::Icon::Question);
            QCOMPARE(boxes.at(i).buttons, Msg::Ok | Msg::Cancel);
        }
        QCOMPARE(boxes.at(3).text, QStringLiteral("会员删除成功！该卡号的历史记录也已经删除！"));
        QCOMPARE(boxes.at(3).icon, Msg::Icon::Information);
        // The success box stays until it is closed.
        QVERIFY(!boxes.at(3).autoClose);
        // Verbal loss reports and replacement records of the card stay.
        QCOMPARE(rowsOf("100"), (QList<int>{0, 0, 0, 0, 1, 1}));
        QCOMPARE(rowsOf("1000"), (QList<int>{1, 1, 1, 1, 1, 1}));
        QCOMPARE(shownCards(*w), (QStringList{"300", "00200", "1000"}));
        // After the delete, the list drops 100, and the member after it, 1000, becomes current.
        QCOMPARE(shopDb->memberList()->text(QStringLiteral("会员卡号")), QStringLiteral("1000"));
    }

    void deleteFailureLeavesEverything()
    {
        TestProgram program;
        program.startAsAdministrator();
        addMembers();
        addHistory("100", "1");
        // The temporary trigger aborts any delete from 会员卡信息 with its own message text.
        shopDb->exec(QStringLiteral("create temp trigger 拦截 before delete on 会员卡信息 "
                                 "begin select raise(abort, '删除被拦截'); end"));
        auto w = openWindow();
        w->membersGrid->setCurrentRow(2);
        w->deleteMemberButton->click();
        QCOMPARE(Msg::records().size(), 4);
        QCOMPARE(Msg::records().last().icon, Msg::Icon::Error);
        QVERIFY(Msg::records().last().text.contains(QStringLiteral("删除被拦截")));
        // Every history row of 100 is still there, whichever order the tables are deleted in, so
        // the failed member delete takes the history deletes back with it.
        QCOMPARE(rowsOf("100"), (QList<int>{1, 1, 1, 1, 1, 1}));
        QCOMPARE(shownCards(*w).size(), 4);
    }

    void deleteOnEmptyListRunsNothing()
    {
        TestProgram program;
        program.startAsAdministrator();
        addMembers();
        // A ledger row with an empty card number, which a delete run with no member chosen could
        // match.
        shopDb->exec(QStringLiteral("insert into 流水记录 (编号, 会员卡号) values ('9', '')"));
        auto w = openWindow();
        w->searchEdit->setText(QStringLiteral("没有"));
        QTRY_VERIFY(!w->searchPause->isActive());  // the search runs once typing pauses
        QCOMPARE(w->membersGrid->rowCount(), 0);
        // With no rows listed, the delete gives one error, and the ledger row is still there
        // afterwards.
        w->deleteMemberButton->click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().at(0).icon, Msg::Icon::Error);
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 流水记录")).toInt(), 1);
    }

    void exportsTheList()
    {
        TestProgram program;
        program.startAsAdministrator();
        addMembers();
        auto w = openWindow();
        QTemporaryDir dir;
        QString offered;
        // The save dialog is replaced: it records the suggested name and returns a path in the
        // temporary folder together with 5.
        GridExport::setSaveDialog([&](QWidget *, const QString &, const QString &name) {
            offered = name;
            return GridExport::SaveChoice{dir.filePath(name), 5};
        });
        w->exportButton->click();
        QCOMPARE(offered, QStringLiteral("会员档案"));
        const XlsContents x = readXls(dir.filePath(QStringLiteral("会员档案.xls")));
        QVERIFY2(x.ok, qPrintable(x.error));
        // One header row, four members and the footer row.
        QCOMPARE(x.rows.size(), 6);
        QCOMPARE(x.rows.at(0).value(0), QVariant(QStringLiteral("会员卡号")));
        QCOMPARE(x.rows.at(0).value(15), QVariant(QStringLiteral("口头挂失")));
        // 00200: card number and telephone stay text, points a number.
        const QVariantList &r = x.rows.at(2);
        QCOMPARE(r.value(0), QVariant(QStringLiteral("00200")));
        QCOMPARE(r.value(2), QVariant(QStringLiteral("O'Neil")));
        QCOMPARE(r.value(5), QVariant(QStringLiteral("0571-8888")));
        QCOMPARE(r.value(6), QVariant(QStringLiteral("99123")));
        QCOMPARE(r.value(8), QVariant(0.0));
        QCOMPARE(r.value(15), QVariant(QStringLiteral("否")));
        const QVariantList &footer = x.rows.at(5);
        QCOMPARE(footer.value(0), QVariant(QStringLiteral("合计会员数")));
        // The footer's member count is written as the number 4 and not as text.
        QCOMPARE(footer.value(1), QVariant(4.0));
        QCOMPARE(footer.value(7), QVariant(QStringLiteral("合计积分")));
        QCOMPARE(footer.value(8), QVariant(129.75));
        QCOMPARE(Msg::records().last().text, QStringLiteral("导出数据成功！"));
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(MemberListWindowTest)
#include "tst_memberlistwindow.moc"
