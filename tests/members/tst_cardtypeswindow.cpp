// Card types: the checks of an add or a change, and the two windows driven
// through their widgets.
#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "members/cardtypes.h"
#include "members/cardtypeeditwindow.h"
#include "members/cardtypeswindow.h"
#include "platform/msgbox.h"
#include "tests/members/windowhelpers.h"
#include "tests/support/fixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {
// Adding and changing refuse overlapping ranges with different texts, and the data rows compare
// the exact text.
const QString Overlap = QStringLiteral("请正确分配积分下限和上限，确定全部会员类型的积分下限和上限不重叠！");
const QString OverlapEdit = QStringLiteral("请正确分配积分下限和上限，确定全部卡类别的积分下限和上限不重叠！");
const QString UpperAbove = QStringLiteral("积分上限必须大于下限！");
const QString RatioAbove = QStringLiteral("积分比例必须大于零！");
const QString Exists = QStringLiteral("该会员类型名称已经存在！请重新设定一个新的会员类型名称！");

void setUpgrading(bool on)
{
    // The update has no where clause, so it sets the flag on every row of 自动变卡. The bound checks
    // and the window's bounds group follow this flag.
    shopDb->exec(QStringLiteral("update 自动变卡 set 自动变卡=?"), {on ? QStringLiteral("是") : QStringLiteral("否")});
}

// "名称:下限-上限" rows of 卡类别.
void addTypes(const QStringList &types)
{
    // For example, "甲:0-99" splits into the name 甲 and the bounds "0" and "99", which are stored
    // as 0.0 and 99.0.
    for (const QString &t : types) {
        const QStringList nameRange = t.split(u':');
        const QStringList bounds = nameRange.at(1).split(u'-');
        // The three middle values are all 1. changeThroughTheWindow later zeroes one of them
        // separately to see it kept.
        shopDb->exec(QStringLiteral("insert into 卡类别 values (?,1,1,1,?,?)"),
                  {nameRange.at(0), bounds.at(0).toDouble(), bounds.at(1).toDouble()});
    }
}

}  // namespace

using namespace TestWindows;

class CardTypesWindowTest : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the stored types, the name of the type being edited (empty for an add), the
    // four typed fields, and the expected refusal.
    void checks_data()
    {
        QTest::addColumn<bool>("upgrading");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("editing");
        QTest::addColumn<QStringList>("typed");  // name, ratio, lower, upper
        QTest::addColumn<QString>("refusal");    // empty: accepted

        const QStringList none;
        auto row = [](const char *tag, bool up, QStringList stored, QString editing, QStringList typed, QString refusal) {
            QTest::newRow(tag) << up << stored << editing << typed << refusal;
        };
        row("off: bounds ignored, both 0", false, {"甲:0-0"}, {}, {"乙", "1", "", ""}, {});
        row("off: upper below lower is fine", false, {}, {}, {"乙", "1", "50", "10"}, {});
        // A range shared only at 100 is refused, while 0-99 followed by 100-199 is accepted. Both
        // ends of a range are therefore inclusive.
        row("on: shared end value", true, {"甲:0-100"}, {}, {"乙", "1", "100", "199"}, Overlap);
        row("on: next range", true, {"甲:0-99"}, {}, {"乙", "1", "100", "199"}, {});
        row("on: upper touches a lower end", true, {"甲:200-300"}, {}, {"乙", "1", "100", "200"}, Overlap);
        row("on: inside a stored range", true, {"甲:0-1000"}, {}, {"乙", "1", "50", "60"}, Overlap);
        row("on: around a stored range", true, {"甲:50-60"}, {}, {"乙", "1", "0", "1000"}, Overlap);
        // The upper bound must be strictly above the lower. Empty bounds read as 0 and 0, so with
        // upgrading on they fail the same way.
        row("on: upper equal to lower", true, {}, {}, {"乙", "1", "100", "100"}, UpperAbove);
        row("on: empty bounds are 0 and 0", true, {}, {}, {"乙", "1", "", ""}, UpperAbove);
        row("on: zero-ranges of types made while off", true, {"甲:0-0", "丙:0-0"}, {}, {"乙", "1", "1", "99"}, {});
        // A ratio of 0 or 0.0 is refused, 0.5 passes, and an empty ratio is saved as 1.
        row("ratio 0", false, {}, {}, {"乙", "0", "", ""}, RatioAbove);
        row("ratio 0.0", false, {}, {}, {"乙", "0.0", "", ""}, RatioAbove);
        row("ratio 0.5", false, {}, {}, {"乙", "0.5", "", ""}, {});
        row("ratio empty becomes 1", false, {}, {}, {"乙", "", "", ""}, {});
        // "1.2.3" and a lone point are not numbers. The upper-bound row runs with upgrading off,
        // so the bounds are parsed as numbers even then.
        row("ratio not a number", false, {}, {}, {"乙", "1.2.3", "", ""}, QStringLiteral("积分比例必须是一个数字！"));
        row("ratio a lone point", false, {}, {}, {"乙", ".", "", ""}, QStringLiteral("积分比例必须是一个数字！"));
        row("lower not a number", true, {}, {}, {"乙", "1", "1..2", "5"}, QStringLiteral("积分下限必须是一个数字！"));
        row("upper not a number", false, {}, {}, {"乙", "1", "0", "."}, QStringLiteral("积分上限必须是一个数字！"));
        row("empty name", false, {}, {}, {"", "1", "", ""}, QStringLiteral("会员类型名称必须输入！"));
        // Names are compared without regard to case, so "vip" clashes with the stored "VIP".
        row("name differs only in case", false, {"VIP:0-0"}, {}, {"vip", "1", "", ""}, Exists);
        // On a change, the type's own stored range is left out of the overlap check, even when the
        // name is typed in another case. Other types whose bounds equal the old ones still count:
        // 乙 at 0-0 lies inside 甲's new 0-99.
        row("edit: own range left out", true, {"甲:0-99", "乙:100-199"}, "甲", {"甲", "1", "0", "99"}, {});
        row("edit: own range, other case", true, {"VIP:0-99"}, "vip", {"vip", "1", "0", "150"}, {});
        row("edit: grows into the next", true, {"甲:0-99", "乙:100-199"}, "甲", {"甲", "1", "0", "100"}, OverlapEdit);
        row("edit: others sharing the old bounds count", true, {"甲:0-0", "乙:0-0"}, "甲", {"甲", "1", "0", "99"}, OverlapEdit);
        // On a change the name is not checked against existing names, so keeping 甲 is accepted.
        row("edit: name is not checked", false, {"甲:0-0"}, "甲", {"甲", "2", "", ""}, {});
    }

    void checks()
    {
        QFETCH(bool, upgrading);
        QFETCH(QStringList, stored);
        QFETCH(QString, editing);
        QFETCH(QStringList, typed);
        QFETCH(QString, refusal);
        TestProgram program;
        program.openDatabase();
        addTypes(stored);
        // The fields go in as raw text, in the order name, ratio, lower bound, upper bound.
        CardTypes::Input in{typed[0], typed[1], typed[2], typed[3]};
        const CardTypes::Checked c = CardTypes::check(in, upgrading, editing);
        QCOMPARE(c.refusal, refusal);
        // Only an accepted input is saved: by add when no name is being edited, otherwise by
        // change. The stored row is then read back.
        if (c.ok()) {
            QString error;
            const bool saved = editing.isEmpty() ? CardTypes::add(in, c, &error) : CardTypes::change(in, c, &error);
            QVERIFY2(saved, qPrintable(error));
            const QSqlRecord r = shopDb->firstRow(QStringLiteral("select * from 卡类别 where 卡类别=?"), {in.name});
            QCOMPARE(r.value(QStringLiteral("积分比例")).toDouble(), typed[1].isEmpty() ? 1.0 : typed[1].toDouble());
            QCOMPARE(r.value(QStringLiteral("自动变卡下限")).toDouble(), typed[2].toDouble());
            QCOMPARE(r.value(QStringLiteral("自动变卡上限")).toDouble(), typed[3].toDouble());
        }
    }

    void addThroughTheWindow()
    {
        TestProgram program;
        program.startAsAdministrator();
        setUpgrading(true);
        auto *w = runWindow<CardTypesWindow>("cardTypesWindow");
        QVERIFY(w);
        QVERIFY(showActive(w));
        // The window opens with focus in the name field and the ratio already set to 1.
        QCOMPARE(QApplication::focusWidget(), w->fields.nameEdit);
        QCOMPARE(w->fields.ratioEdit->text(), QStringLiteral("1"));
        // The spaces around the name are dropped, since the row read back holds 金卡.
        type(w->fields.nameEdit, QStringLiteral("  金卡 "));
        pressEnter();
        QCOMPARE(QApplication::focusWidget(), w->fields.ratioEdit);
        w->fields.ratioEdit->clear();
        // The field refuses the letter, leaving 2.5, which the stored ratio confirms below.
        type(w->fields.ratioEdit, QStringLiteral("a2.5"));  // the letter is refused
        pressEnter();
        QCOMPARE(QApplication::focusWidget(), w->fields.lowerEdit);
        type(w->fields.lowerEdit, QStringLiteral("100"));
        pressEnter();
        type(w->fields.upperEdit, QStringLiteral("199"));
        pressEnter();
        // Enter moves focus field by field to the save button, and Enter there saves.
        QCOMPARE(QApplication::focusWidget(), w->saveButton);
        pressEnter();
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("新增会员类型成功！")});
        // The success box closes on its own, unlike the delete success box in deleteAsksOnce.
        QVERIFY(Msg::records().first().autoClose);
        const QSqlRecord r = shopDb->firstRow(QStringLiteral("select * from 卡类别"));
        QCOMPARE(r.value(QStringLiteral("卡类别")).toString(), QStringLiteral("金卡"));
        QCOMPARE(r.value(QStringLiteral("积分比例")).toDouble(), 2.5);
        QCOMPARE(r.value(QStringLiteral("允许兑换礼品")).toInt(), 1);
        QCOMPARE(r.value(QStringLiteral("允许返现金")).toInt(), 1);
        QCOMPARE(r.value(QStringLiteral("自动变卡上限")).toDouble(), 199.0);
        // Ready for the next type, and the shared list shows the new one.
        QCOMPARE(w->fields.nameEdit->text(), QString());
        QCOMPARE(w->fields.ratioEdit->text(), QStringLiteral("1"));
        QCOMPARE(QApplication::focusWidget(), w->fields.nameEdit);
        // An Enter meant for the success box after it has gone stays there.
        pressEnter();
        QCOMPARE(QApplication::focusWidget(), w->fields.nameEdit);
        // The shared card-type model already holds the new row, and the grid's second column shows
        // the ratio as 2.5.
        QCOMPARE(shopDb->cardTypes()->rowCount(), 1);
        QCOMPARE(w->typesGrid->model()->data(w->typesGrid->model()->index(0, 1)).toString(), QStringLiteral("2.5"));

        // Leaving the name field with a name that exists (other case) empties it.
        Msg::clearRecords();
        type(w->fields.nameEdit, QStringLiteral("金卡"));
        // Enter leaving the name field runs the name check before anything is saved.
        pressEnter();
        QCOMPARE(boxTexts(), QStringList{Exists});
        QCOMPARE(w->fields.nameEdit->text(), QString());
        QCOMPARE(QApplication::focusWidget(), w->fields.nameEdit);
        w->close();
    }

    void upgradingOffSkipsTheBounds()
    {
        TestProgram program;
        program.startAsAdministrator();
        auto *w = runWindow<CardTypesWindow>("cardTypesWindow");
        QVERIFY(showActive(w));
        // This test does not call setUpgrading(true), and the bounds group starts disabled.
        QVERIFY(!w->fields.boundsGroup->isEnabled());
        type(w->fields.nameEdit, QStringLiteral("普通卡"));
        pressEnter();
        pressEnter();  // from the ratio straight to 保存
        QCOMPARE(QApplication::focusWidget(), w->saveButton);
        w->saveButton->click();
        // With the bounds skipped, both are stored as 0, and SQLite concatenates the two reals as
        // 0.0/0.0.
        QCOMPARE(shopDb->scalar(QStringLiteral("select 自动变卡下限 || '/' || 自动变卡上限 from 卡类别")).toString(),
                 QStringLiteral("0.0/0.0"));
        w->close();
    }

    void failedSaveKeepsWhatWasTyped()
    {
        TestProgram program;
        program.startAsAdministrator();
        // The temporary trigger aborts any insert with its own text, so the add fails. The error
        // box carries that database message, and the fields keep their text for another try.
        shopDb->exec(QStringLiteral("create temp trigger fail before insert on 卡类别 begin select raise(abort, '写入失败'); end"));
        auto *w = runWindow<CardTypesWindow>("cardTypesWindow");
        QVERIFY(showActive(w));
        w->fields.nameEdit->setText(QStringLiteral("金卡"));
        w->fields.ratioEdit->setText(QStringLiteral("2"));
        w->saveButton->click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().first().caption, QStringLiteral("错误"));
        QVERIFY(Msg::records().first().text.contains(QStringLiteral("写入失败")));
        QCOMPARE(w->fields.nameEdit->text(), QStringLiteral("金卡"));
        QCOMPARE(w->fields.ratioEdit->text(), QStringLiteral("2"));
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 卡类别")).toInt(), 0);
        w->close();
    }

    void changeThroughTheWindow()
    {
        TestProgram program;
        program.startAsAdministrator();
        setUpgrading(true);
        addTypes({"甲:0-99", "乙:100-199"});
        // 乙's 允许返现金 is set to 0 here so the change can be seen writing back the value it read
        // rather than 1.
        shopDb->exec(QStringLiteral("update 卡类别 set 允许返现金=0 where 卡类别='乙'"));
        auto *w = runWindow<CardTypesWindow>("cardTypesWindow");
        QVERIFY(showActive(w));
        w->typesGrid->selectRow(1);
        // Selecting the grid's second row moves the shared model's current row to 乙.
        QCOMPARE(shopDb->cardTypes()->text(QStringLiteral("卡类别")), QStringLiteral("乙"));
        QString opened;
        // The edit window runs modally, so the whole edit happens in this handler while the click
        // below waits for the window to close.
        onNextModal([&](QWidget *m) {
            auto *edit = qobject_cast<CardTypeEditWindow *>(m);
            QVERIFY(edit);
            // The name and the old bounds are captured as one string and compared after the modal
            // returns.
            opened = edit->fields.nameEdit->text() + u'|' + edit->oldLowerBound + u'-' + edit->oldUpperBound;
            QVERIFY(edit->fields.nameEdit->isReadOnly());
            QVERIFY(edit->fields.boundsGroup->isEnabled());
            edit->fields.lowerEdit->setText(QStringLiteral("99"));  // touches 甲
            edit->saveButton->click();
            // A refused save leaves the edit window open. The second try, at 150-199, is clear of
            // 甲's 0-99 and closes it.
            QVERIFY(edit->isVisible());
            edit->fields.lowerEdit->setText(QStringLiteral("150"));
            edit->fields.ratioEdit->setText(QStringLiteral("0.5"));
            edit->saveButton->click();
            QVERIFY(!edit->isVisible());
        });
        w->editButton->setFocus();  // as a click with the mouse leaves it
        w->editButton->click();
        QCOMPARE(opened, QStringLiteral("乙|100-199"));
        // Back in the list, where an Enter meant for the success box opens nothing.
        QCOMPARE(w->window()->focusWidget(), w->typesGrid);
        // The boxes come in order: the overlap refusal from the first save, then the success of
        // the second.
        QCOMPARE(boxTexts(), (QStringList{OverlapEdit, QStringLiteral("修改会员类型成功！")}));
        const QSqlRecord r = shopDb->firstRow(QStringLiteral("select * from 卡类别 where 卡类别='乙'"));
        QCOMPARE(r.value(QStringLiteral("自动变卡下限")).toDouble(), 150.0);
        QCOMPARE(r.value(QStringLiteral("积分比例")).toDouble(), 0.5);
        QCOMPARE(r.value(QStringLiteral("允许返现金")).toInt(), 0);  // written back as read
        w->close();
    }

    void deleteAsksOnce()
    {
        TestProgram program;
        program.startAsAdministrator();
        auto *w = runWindow<CardTypesWindow>("cardTypesWindow");
        QVERIFY(showActive(w));
        // An empty list: nothing to delete, nothing asked.
        w->deleteButton->click();
        QVERIFY(Msg::records().isEmpty());

        addTypes({"甲:0-0"});
        shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 卡类别) values ('001', '甲')"));
        // reset reloads the list so the new type and the member card that uses it are seen.
        w->reset();
        // The queued Cancel answers the next question. The menu action asks once, then deletes
        // nothing.
        Msg::queueAnswer(Msg::Cancel);
        w->deleteAction->trigger();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 卡类别")).toInt(), 1);
        // No answer is queued this time, and the records show the question followed by the success
        // box. The type is deleted.
        w->deleteButton->click();
        QCOMPARE(Msg::records().size(), 3);
        const Msg::Record &ask = Msg::records().at(1);
        QCOMPARE(ask.caption, QStringLiteral("删除提示"));
        QCOMPARE(ask.text, QStringLiteral("确实删除当前会员类型？该操作不可恢复！"));
        QCOMPARE(ask.icon, Msg::Icon::Question);
        QCOMPARE(Msg::records().last().text, QStringLiteral("删除当前会员类型成功！"));
        QVERIFY(!Msg::records().last().autoClose);
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 卡类别")).toInt(), 0);
        QCOMPARE(shopDb->cardTypes()->rowCount(), 0);
        // The member card that named the deleted type keeps that name.
        QCOMPARE(shopDb->scalar(QStringLiteral("select 卡类别 from 会员卡信息")).toString(), QStringLiteral("甲"));
        w->close();
    }

    void menuItemOpensTheList()
    {
        TestProgram program;
        program.startAsAdministrator();
        QString shown;
        // The menu item opens the list modally, and the handler closes it so the click returns.
        onNextModal([&](QWidget *m) {
            shown = m->objectName();
            m->close();
        });
        mainWindow->click(QStringLiteral("cardTypesItem"));
        QCOMPARE(shown, QStringLiteral("cardTypesWindow"));
    }
};

QTEST_MAIN(CardTypesWindowTest)
#include "tst_cardtypeswindow.moc"
