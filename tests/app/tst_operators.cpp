// Operators: the list without the administrator, adding, changing and
// deleting operators through the real windows, and what the permission
// boxes say.
#include "app/operatorswindow.h"
#include "data/database.h"
#include "data/shopdatabase.h"
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/operators.h"
#include "app/password.h"
#include "app/permissions.h"
#include "app/newoperatorwindow.h"
#include "app/editoperatorwindow.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "tests/members/windowhelpers.h"
#include "tests/support/fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace TestWindows;

namespace {
// The refusal text that both the add rows and the change rows expect when the two password fields
// disagree.
const QString Mismatch = QStringLiteral("两次密码不一致！");

// Reads the whole 操作员 row for one code, passing the code as a bound value so that codes with
// quotes such as o'1 are looked up as plain text.
QSqlRecord operatorRow(const QString &code)
{
    return shopDb->firstRow(QStringLiteral("select * from 操作员 where 操作员=?"), {code});
}

// Turns a stored operator row into the ascending list of permission columns that are on. Columns
// named "1" to "30" are read by number, and each one that isTrue accepts is listed, so a row with
// columns 1 and 5 set gives {1, 5}.
QList<int> setFlags(const QString &code)
{
    QList<int> out;
    const QSqlRecord r = operatorRow(code);
    for (int k = 1; k <= 30; ++k)
        if (isTrue(r.value(QString::number(k))))
            out << k;
    return out;
}

// Uses the same numbering for a row of check boxes: the box at index i counts as flag i + 1, so
// the result compares directly with setFlags. For example, boxes 0 and 4 checked give {1, 5}.
QList<int> checkedBoxes(const QList<QCheckBox *> &boxes)
{
    QList<int> out;
    for (int i = 0; i < boxes.size(); ++i)
        if (boxes.at(i)->isChecked())
            out << i + 1;
    return out;
}

// Fills code, name, password and repeat in that order. Read-only fields are skipped, so in the
// change window the fixed code stays as loaded while the other fields still get their texts.
void fill(OperatorEditForm *w, const QStringList &texts)
{
    QLineEdit *edits[] = {w->codeEdit, w->nameEdit, w->passwordEdit, w->repeatPasswordEdit};
    for (int i = 0; i < texts.size(); ++i) {
        if (edits[i]->isReadOnly())
            continue;
        // Cleared first, so the typed text replaces what the field held instead of being added to
        // it.
        edits[i]->clear();
        type(edits[i], texts.at(i));
    }
}

// Adds a trigger that aborts every insert or update on the operator table, whichever event is
// given, with the message 写入失败. The save path then meets a database error whose text the test can
// find in the error box.
void failWrites(const char *event)
{
    shopDb->exec(QStringLiteral("create trigger fail before %1 on 操作员 begin select raise(abort, '写入失败'); end")
                  .arg(QLatin1String(event)));
}
}  // namespace

// Each slot starts its own TestProgram and logs in before it opens any window, so rows added by
// one slot are set up again by the next slot that needs them.
class OperatorsTest : public QObject
{
    Q_OBJECT
private slots:
    // Each box says what its column enables at log-in, in all three windows.
    void boxCaptionsNameWhatTheColumnEnables()
    {
        TestProgram program;
        program.startAsAdministrator();
        // Maps each permission column to the text of the main-window menu action it controls, as
        // listed in Permissions::table(). The expected captions therefore come from the menu and
        // not from fixed strings.
        QHash<int, QString> enables;
        for (const PermissionEntry &e : Permissions::table())
            enables.insert(e.column, mainWindow->action(e.menuItem)->text());
        // The same checks run over the box rows of the list window, the add window and the change
        // window.
        const QList<QList<QCheckBox *>> windows = {
            runWindow<OperatorsWindow>("operatorsWindow")->rightBoxes,
            runWindow<NewOperatorWindow>("newOperatorWindow")->rightBoxes,
            runWindow<EditOperatorWindow>("editOperatorWindow")->rightBoxes,
        };
        for (const QList<QCheckBox *> &boxes : windows) {
            // A box for every column the log-in reads.
            QCOMPARE(boxes.size(), Permissions::table().size());
            // Box k - 1 must carry the caption of column k, which is the one-based numbering that
            // checkedBoxes and setFlags also use.
            for (int k = 1; k <= Operators::FlagCount; ++k)
                QCOMPARE(boxes.at(k - 1)->text(), enables.value(k));
        }
        // The object names follow the one-based numbering too: the eighth box, at index 7, is
        // rightBox8 in both the first and the last window.
        QCOMPARE(windows.first().at(7)->objectName(), QStringLiteral("rightBox8"));
        QCOMPARE(windows.last().at(7)->objectName(), QStringLiteral("rightBox8"));
    }

    // Each row gives the four texts typed, the refusal text (empty means the operator is saved)
    // and, for refusals, what the four fields hold afterwards. A refused code clears only the code
    // field, while a mismatch clears only the two password fields.
    void add_data()
    {
        QTest::addColumn<QStringList>("typed");  // code, name, password, repeat
        QTest::addColumn<QString>("refusal");    // empty: saved
        QTest::addColumn<QStringList>("after");  // the four fields after a refusal
        QTest::newRow("no name, no password") << QStringList{"01", "", "", ""} << QString() << QStringList();
        QTest::newRow("blanks trimmed") << QStringList{" 01 ", " 张三 ", " ab ", "ab"} << QString() << QStringList();
        QTest::newRow("quotes are text") << QStringList{"o'1", "O'Neil", "p'w", "p'w"} << QString() << QStringList();
        QTest::newRow("no code") << QStringList{"  ", "张三", "a", "a"} << QStringLiteral("必须输入操作人员编号！")
                                 << QStringList{"", "张三", "a", "a"};
        // This row and the next rely on the operator a1 that add() creates first. "A1" is refused
        // too, so the check for a taken code ignores letter case.
        QTest::newRow("code taken") << QStringList{"a1", "张三", "a", "a"}
                                    << QStringLiteral("此操作人员编号已经存在！") << QStringList{"", "张三", "a", "a"};
        QTest::newRow("code taken in other case") << QStringList{"A1", "", "", ""}
                                                  << QStringLiteral("此操作人员编号已经存在！") << QStringList{"", "", "", ""};
        // The administrator's own code counts as taken, even though the list never shows the
        // administrator.
        QTest::newRow("administrator's code") << QStringList{Database::AdministratorCode, "", "", ""}
                                              << QStringLiteral("此操作人员编号已经存在！") << QStringList{"", "", "", ""};
        QTest::newRow("passwords differ") << QStringList{"02", "张三", "ab", "aB"} << Mismatch
                                          << QStringList{"02", "张三", "", ""};
    }
    void add()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, refusal);
        QFETCH(QStringList, after);
        TestProgram program;
        program.startAsAdministrator();
        // Together with the administrator this makes two rows in the table. That is why refusals
        // expect a count of 2, and why the list, which hides the administrator, shows 2 rows after
        // a successful save.
        TestProgram::addOperator(QStringLiteral("a1"), QStringLiteral("已有"), QString(), {});
        auto *list = runWindow<OperatorsWindow>("operatorsWindow");
        // The list is filled before the add window opens, so a later row count of 2 shows that the
        // save itself refreshed it.
        list->loadOperators();
        auto *w = runWindow<NewOperatorWindow>("newOperatorWindow");
        QVERIFY(showActive(w));
        fill(w, typed);
        // Only the third box is ticked, so a saved row must carry flag 3 alone.
        w->rightBoxes.at(2)->setChecked(true);
        w->saveButton->click();

        // A refusal gives exactly one error box captioned 提示, leaves the fields as listed in
        // after, adds no row and keeps the window open.
        if (!refusal.isEmpty()) {
            QCOMPARE(boxTexts(), QStringList{refusal});
            QCOMPARE(Msg::records().first().caption, QStringLiteral("提示"));
            QCOMPARE(Msg::records().first().icon, Msg::Icon::Error);
            QCOMPARE((QStringList{w->codeEdit->text(), w->nameEdit->text(), w->passwordEdit->text(), w->repeatPasswordEdit->text()}), after);
            QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 操作员")).toInt(), 2);
            QVERIFY(w->isVisible());
            return;
        }
        // The saved row is looked up by the trimmed code, since blanks at either end are dropped
        // before storing: " 01 " is stored as "01", and " 张三 " as "张三".
        const QString code = typed.at(0).trimmed();
        const QSqlRecord r = operatorRow(code);
        QCOMPARE(r.value(QStringLiteral("操作员")).toString(), code);
        QCOMPARE(r.value(QStringLiteral("姓名")).toString(), typed.at(1).trimmed());
        const QString stored = r.value(QStringLiteral("密码")).toString();
        const QString password = typed.at(2).trimmed();
        // The password column is never null. An empty password is stored as an empty string, and
        // any other password is stored as something other than the text typed.
        QVERIFY(!r.value(QStringLiteral("密码")).isNull());
        QVERIFY(password.isEmpty() ? stored.isEmpty() : stored != password);
        // Password::matches accepts the upper-cased password but rejects it with an "x" appended.
        // For "ab" the stored value therefore matches "AB" but not "abx": letter case is ignored,
        // extra characters are not.
        QVERIFY(Password::matches(stored, password.toUpper()));
        QVERIFY(!Password::matches(stored, password + QStringLiteral("x")));
        QCOMPARE(setFlags(code), QList<int>{3});
        // Exactly one box, the auto-closing success message, and no other.
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().first().text, QStringLiteral("新增操作人员成功！"));
        QVERIFY(Msg::records().first().autoClose);
        // Ready for the next operator, and the list shows the new one.
        QVERIFY(w->isVisible());
        // After the save the code and password fields are empty and every box is unchecked, so the
        // next operator starts from a clear form.
        QVERIFY(w->codeEdit->text().isEmpty() && w->passwordEdit->text().isEmpty());
        QVERIFY(checkedBoxes(w->rightBoxes).isEmpty());
        QCOMPARE(list->operatorsGrid->rowCount(), 2);
    }

    // Enter walks code → name → password → repeat → the save button; Enter
    // there presses it.
    void enterMovesToTheSaveButton()
    {
        TestProgram program;
        program.startAsAdministrator();
        auto *w = runWindow<NewOperatorWindow>("newOperatorWindow");
        QVERIFY(showActive(w));
        // The add window opens with the focus in the code field.
        QCOMPARE(QApplication::focusWidget(), w->codeEdit);
        // Four texts, each followed by Enter, move the focus one field at a time until it reaches
        // the save button.
        for (const QString &t : {QStringLiteral("05"), QStringLiteral("李四"), QStringLiteral("x"), QStringLiteral("x")})
            typeEnter(t);
        QCOMPARE(QApplication::focusWidget(), w->saveButton);
        // Enter on the focused save button saves operator 05.
        pressEnter();
        QVERIFY(Operators::exists(QStringLiteral("05")));
        // An Enter meant for the success box after it has gone stays in the
        // empty code box, so the next code typed lands there.
        QCOMPARE(QApplication::focusWidget(), w->codeEdit);
        pressEnter();
        QCOMPARE(QApplication::focusWidget(), w->codeEdit);
        // The next code typed then lands in the code field, and Enter moves on to the name, so a
        // second operator can be entered straight away.
        typeEnter(QStringLiteral("06"));
        QCOMPARE(w->codeEdit->text(), QStringLiteral("06"));
        QCOMPARE(QApplication::focusWidget(), w->nameEdit);
    }

    // 全选 then 保存: all 24 flags; the button keeps "全清" while the cleared
    // boxes are unchecked, so the next click only turns it back.
    void selectAllToggle()
    {
        TestProgram program;
        program.startAsAdministrator();
        auto *w = runWindow<NewOperatorWindow>("newOperatorWindow");
        QVERIFY(showActive(w));
        // Only a code is filled in; the add rows showed that a missing name and password are
        // accepted.
        fill(w, {"07", "", "", ""});
        w->selectAllButton->click();
        QCOMPARE(w->selectAllButton->text(), QStringLiteral("全清"));
        w->saveButton->click();
        // The expected flags are columns 1 to 27, one for each box that select-all checks.
        QList<int> all;  // the gift logs and the stock alert (25-27) included
        for (int k = 1; k <= 27; ++k)
            all << k;
        QCOMPARE(setFlags(QStringLiteral("07")), all);
        QCOMPARE(w->selectAllButton->text(), QStringLiteral("全清"));
        QVERIFY(checkedBoxes(w->rightBoxes).isEmpty());
        w->selectAllButton->click();
        QVERIFY(checkedBoxes(w->rightBoxes).isEmpty());
        QCOMPARE(w->selectAllButton->text(), QStringLiteral("全选"));
    }

    // In typed, "-" leaves the field holding the stored-password mark. loginPassword is what
    // Password::matches must accept after the save, or after the refusal when nothing was written.
    void change_data()
    {
        QTest::addColumn<QStringList>("typed");      // name, password, repeat; "-" leaves a field untouched
        QTest::addColumn<QString>("loginPassword");  // what logs in afterwards
        QTest::addColumn<QString>("refusal");
        // "Secret" still matches the stored "secret" because matching ignores letter case; an
        // untouched field keeps the old hash.
        QTest::newRow("untouched keeps the password") << QStringList{"新名", "-", "-"} << "Secret" << QString();
        QTest::newRow("new password in both") << QStringList{"新名", "neu", "neu"} << "NEU" << QString();
        // Text typed into the fields counts as a new password even when it reads like the mark, so
        // for this row the stored hash must change.
        QTest::newRow("the mark itself typed is a password")
            << QStringList{"新名", "********", "********"} << "********" << QString();
        QTest::newRow("both cleared: no password") << QStringList{"新名", "", ""} << "" << QString();
        // Only the first password field is edited, so the save is refused with Mismatch and the
        // old "secret" still logs in.
        QTest::newRow("only one changed") << QStringList{"新名", "neu", "-"} << "secret" << Mismatch;
    }
    void change()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, loginPassword);
        QFETCH(QString, refusal);
        TestProgram program;
        program.startAsAdministrator();
        // b1 starts with the password "secret" and flags 1 and 5. hashBefore keeps the stored
        // value so the test can later tell whether the save rewrote it.
        TestProgram::addOperator(QStringLiteral("b1"), QStringLiteral("旧名"), QStringLiteral("secret"), {1, 5});
        const QString hashBefore = operatorRow(QStringLiteral("b1")).value(QStringLiteral("密码")).toString();
        auto *list = runWindow<OperatorsWindow>("operatorsWindow");
        auto *w = runWindow<EditOperatorWindow>("editOperatorWindow");
        QVERIFY(showActive(list));
        // The change window opened by the edit button is modal, so its checks and the typing run
        // inside onNextModal while that window is up.
        onNextModal([&](QWidget *) {
            QCOMPARE(w->codeEdit->text(), QStringLiteral("b1"));
            QVERIFY(w->codeEdit->isReadOnly());
            QCOMPARE(w->nameEdit->text(), QStringLiteral("旧名"));
            // The stored hash is never put into the fields.
            QCOMPARE(w->passwordEdit->text(), EditOperatorWindow::StoredPasswordMark);
            QCOMPARE(w->repeatPasswordEdit->text(), EditOperatorWindow::StoredPasswordMark);
            QCOMPARE(checkedBoxes(w->rightBoxes), (QList<int>{1, 5}));
            QLineEdit *edits[] = {w->nameEdit, w->passwordEdit, w->repeatPasswordEdit};
            for (int i = 0; i < 3; ++i) {
                if (typed.at(i) == QLatin1String("-"))
                    continue;
                // Select all and Delete empty the field before typing, so the typed text replaces
                // the mark instead of being added to it.
                edits[i]->selectAll();
                QTest::keyClick(edits[i], Qt::Key_Delete);
                type(edits[i], typed.at(i));
            }
            // Unticking box 1 and ticking box 24 turns flags {1, 5} into {5, 24} when the save
            // goes through.
            w->rightBoxes.at(0)->setChecked(false);
            w->rightBoxes.at(23)->setChecked(true);
            w->saveButton->click();
            // After a refusal the window stays open; reject closes it so that the modal call
            // returns and the test can go on.
            if (w->isVisible())
                w->reject();
        });
        list->editButton->setFocus();  // as a click with the mouse leaves it
        list->editButton->click();
        // Back in the list, where an Enter meant for the success box opens nothing.
        QCOMPARE(list->window()->focusWidget(), list->operatorsGrid->view());

        const QSqlRecord r = operatorRow(QStringLiteral("b1"));
        const QString stored = r.value(QStringLiteral("密码")).toString();
        // A refusal keeps both the old hash and the old flags.
        if (!refusal.isEmpty()) {
            QCOMPARE(boxTexts(), QStringList{refusal});
            QCOMPARE(stored, hashBefore);
            QCOMPARE(setFlags(QStringLiteral("b1")), (QList<int>{1, 5}));
            return;
        }
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("修改操作人员成功！请提醒操作人员牢记编号和密码！")});
        QCOMPARE(r.value(QStringLiteral("姓名")).toString(), QStringLiteral("新名"));
        QCOMPARE(setFlags(QStringLiteral("b1")), (QList<int>{5, 24}));
        QVERIFY(Password::matches(stored, loginPassword));
        // The hash changes exactly when the password field was edited: "-" keeps hashBefore, and
        // any typed text rewrites it, including the empty text of "both cleared".
        QCOMPARE(stored == hashBefore, typed.at(1) == QLatin1String("-"));
        // The list shows the change at once (the click on a cell refreshes).
        list->showOperatorRights();
        QCOMPARE(checkedBoxes(list->rightBoxes), (QList<int>{5, 24}));
    }

    // A failing write leaves nothing written, no success box and the window
    // as typed.
    void failedSavesWriteNothing_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("add") << true;
        QTest::newRow("change") << false;
    }
    void failedSavesWriteNothing()
    {
        QFETCH(bool, adding);
        TestProgram program;
        program.startAsAdministrator();
        TestProgram::addOperator(QStringLiteral("c1"), QStringLiteral("旧名"), QString(), {});
        // Inserts fail when adding and updates fail when changing, so each save attempt meets the
        // trigger.
        failWrites(adding ? "insert" : "update");
        // Both windows are driven through their common OperatorEditForm base, so the same fill and
        // click serve either one.
        OperatorEditForm *w = adding ? static_cast<OperatorEditForm *>(runWindow<NewOperatorWindow>("newOperatorWindow"))
                                     : runWindow<EditOperatorWindow>("editOperatorWindow");
        // The change window is told directly which operator it edits, instead of being opened from
        // a row of the list.
        if (!adding)
            static_cast<EditOperatorWindow *>(w)->originalOperator = QStringLiteral("c1");
        QVERIFY(showActive(w));
        fill(w, {"c2", "新名", "pw", "pw"});
        w->saveButton->click();
        // One box captioned 错误 that carries the trigger's message. The table still holds only the
        // administrator and c1, and c1 keeps its old name.
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().first().caption, QStringLiteral("错误"));
        QVERIFY(Msg::records().first().text.contains(QStringLiteral("写入失败")));
        QVERIFY(w->isVisible());
        QCOMPARE(w->nameEdit->text(), QStringLiteral("新名"));
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 操作员")).toInt(), 2);
        QCOMPARE(operatorRow(QStringLiteral("c1")).value(QStringLiteral("姓名")).toString(), QStringLiteral("旧名"));
    }

    // An operator deleted in the meantime (another copy of the program) is
    // not reported as changed.
    void changingAGoneOperator()
    {
        TestProgram program;
        program.startAsAdministrator();
        TestProgram::addOperator(QStringLiteral("g1"), QString(), QString(), {});
        auto *w = runWindow<EditOperatorWindow>("editOperatorWindow");
        w->originalOperator = QStringLiteral("g1");
        QVERIFY(showActive(w));
        // The row is deleted while the change window is open, so the save finds no operator to
        // update. Operators::Gone must be the only box, and the row must not come back.
        shopDb->exec(QStringLiteral("delete from 操作员 where 操作员='g1'"));
        w->saveButton->click();
        QCOMPARE(boxTexts(), QStringList{Operators::Gone});
        QVERIFY(!Operators::exists(QStringLiteral("g1")));
    }

    void deleteAsksThreeTimes_data()
    {
        // A Cancel is always queued after the OK answers, so every row except "all OK" stops at
        // the question that Cancel answers.
        QTest::addColumn<int>("okAnswers");  // OKs before the first Cancel (3: all OK)
        QTest::newRow("cancel first") << 0;
        QTest::newRow("cancel second") << 1;
        QTest::newRow("cancel third") << 2;
        QTest::newRow("all OK") << 3;
    }
    void deleteAsksThreeTimes()
    {
        QFETCH(int, okAnswers);
        TestProgram program;
        program.startAsAdministrator();
        TestProgram::addOperator(QStringLiteral("d1"), QString(), QString(), {});
        TestProgram::addOperator(QStringLiteral("d2"), QString(), QString(), {});
        auto *list = runWindow<OperatorsWindow>("operatorsWindow");
        QVERIFY(showActive(list));
        // Row 1 is the one the assertions expect to disappear (d2), while d1 must stay.
        list->operatorsGrid->setCurrentRow(1);
        for (int i = 0; i < okAnswers; ++i)
            Msg::queueAnswer(Msg::Ok);
        Msg::queueAnswer(Msg::Cancel);
        list->deleteAction->trigger();

        const QString q = QStringLiteral("确实删除该操作人员？该操作不可恢复！请谨慎删除！");
        const QStringList questions{q, QStringLiteral("再次核对：") + q, QStringLiteral("第三次核对：") + q};
        // One question per answer given, up to three. With okAnswers 1 the test expects the first
        // question and the 再次核对 one, the second answer being the Cancel. With 3 the success box
        // follows all three questions.
        QStringList expected = questions.mid(0, qMin(okAnswers + 1, 3));
        if (okAnswers == 3)
            expected << QStringLiteral("删除操作人员成功！");
        QCOMPARE(boxTexts(), expected);
        // Only the question boxes, at most three, are checked for caption and Question icon; the
        // success box is left out.
        for (int i = 0; i < expected.size() && i < 3; ++i) {
            QCOMPARE(Msg::records().at(i).caption, QStringLiteral("删除操作人员"));
            QCOMPARE(Msg::records().at(i).icon, Msg::Icon::Question);
        }
        QCOMPARE(Operators::exists(QStringLiteral("d2")), okAnswers < 3);
        QVERIFY(Operators::exists(QStringLiteral("d1")));
        // The list drops the deleted row at once: 1 row remains after a deletion, 2 otherwise.
        QCOMPARE(list->operatorsGrid->rowCount(), okAnswers < 3 ? 2 : 1);
    }

    // An operator allowed into the window adds and changes, but never deletes.
    void onlyTheAdministratorDeletes()
    {
        TestProgram program;
        // The database is opened without logging in, so m1 and m2 can be added before m1 logs in.
        program.openDatabase();
        // Flag 1 alone on m1 is what the test relies on to enable the operators menu item.
        TestProgram::addOperator(QStringLiteral("m1"), QString(), QString(), {1});
        TestProgram::addOperator(QStringLiteral("m2"), QString(), QString(), {});
        program.startAs(QStringLiteral("m1"));
        QVERIFY(mainWindow->action(QStringLiteral("operatorsItem"))->isEnabled());
        auto *list = runWindow<OperatorsWindow>("operatorsWindow");
        QVERIFY(showActive(list));
        list->deleteButton->click();
        QCOMPARE(boxTexts(), QStringList{QStringLiteral(
                                 "只有系统管理员有删除其他操作人员的权限！请用系统管理员重新登录进行删除其他操作人员！")});
        QCOMPARE(Msg::records().first().icon, Msg::Icon::Error);
        QVERIFY(Operators::exists(QStringLiteral("m1")));
        // The box log is emptied so that the add below starts from no boxes.
        Msg::clearRecords();
        auto *add = runWindow<NewOperatorWindow>("newOperatorWindow");
        QVERIFY(showActive(add));
        // Without the administrator's rights, m1 still adds m3.
        fill(add, {"m3", "", "", ""});
        add->saveButton->click();
        QVERIFY(Operators::exists(QStringLiteral("m3")));
    }

    // The list never shows the administrator; with nobody else the boxes are
    // clear and change and delete do nothing.
    void emptyList()
    {
        TestProgram program;
        program.startAsAdministrator();
        auto *list = runWindow<OperatorsWindow>("operatorsWindow");
        // A box ticked before the window is shown must be clear once the empty list is shown, so
        // no ticks are left over.
        list->rightBoxes.at(0)->setChecked(true);
        QVERIFY(showActive(list));
        QCOMPARE(list->operatorsGrid->rowCount(), 0);
        QVERIFY(checkedBoxes(list->rightBoxes).isEmpty());
        list->editButton->click();  // would block on the modal change window
        list->deleteButton->click();
        // With no operator listed, neither button shows any box, and the hidden administrator row
        // is still in the table.
        QVERIFY(Msg::records().isEmpty());
        QVERIFY(Operators::exists(Database::AdministratorCode));
        // The forgotten-password explanation still shows its single box when the list is empty.
        list->explainForgottenPassword();
        QCOMPARE(Msg::records().size(), 1);
        QVERIFY(Msg::records().first().text.startsWith(QStringLiteral("如果系统管理员密码忘记")));
    }

    // The boxes follow the selection, moved by the keyboard or by a click.
    void boxesFollowTheSelection()
    {
        TestProgram program;
        program.startAsAdministrator();
        TestProgram::addOperator(QStringLiteral("e1"), QString(), QString(), {2});
        TestProgram::addOperator(QStringLiteral("e2"), QString(), QString(), {3, 27});
        auto *list = runWindow<OperatorsWindow>("operatorsWindow");
        QVERIFY(showActive(list));
        // The first row, e1, is current when the list is shown, so its flag 2 is already on the
        // boxes.
        QCOMPARE(checkedBoxes(list->rightBoxes), QList<int>{2});
        QTableView *view = list->operatorsGrid->view();
        view->setFocus();
        // Down moves to e2 and shows its flags 3 and 27; Up brings back e1.
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(list->operatorsGrid->currentRow(), 1);
        QCOMPARE(checkedBoxes(list->rightBoxes), (QList<int>{3, 27}));
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(checkedBoxes(list->rightBoxes), QList<int>{2});
        // A mouse click on the centre of column 1 in row 1 selects e2 again and loads its flags.
        const QRect cell = view->visualRect(view->model()->index(1, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(checkedBoxes(list->rightBoxes), (QList<int>{3, 27}));
        // Clicks on the read-only boxes change nothing.
        QTest::mouseClick(list->rightBoxes.at(0), Qt::LeftButton);
        QVERIFY(!list->rightBoxes.at(0)->isChecked());
    }

    void menuOpensTheWindow()
    {
        TestProgram program;
        program.startAsAdministrator();
        QString opened;
        // The menu item opens the list window modally. The callback records its object name and
        // closes it so that the click returns.
        onNextModal([&](QWidget *m) {
            opened = m->objectName();
            m->close();
        });
        mainWindow->click(QStringLiteral("operatorsItem"));
        QCOMPARE(opened, QStringLiteral("operatorsWindow"));
    }
};

// QTEST_MAIN creates the application object and runs every private slot, feeding each _data slot's
// rows to the slot of the same name without the suffix.
QTEST_MAIN(OperatorsTest)
#include "tst_operators.moc"
