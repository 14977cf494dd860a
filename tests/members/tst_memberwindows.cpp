// The add and change member windows and the duplicate-prompt switch, driven
// through their widgets.
#include "data/shopdatabase.h"
#include "app/registry.h"
#include "members/duplicatecheckwindow.h"
#include "members/photo.h"
#include "members/newmemberwindow.h"
#include "members/editmemberwindow.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "tests/members/windowhelpers.h"
#include "tests/support/fixture.h"

#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace TestWindows;

namespace {
// The refusal shown when a card number appears as an old card in the loss/replacement records. The
// card-number field is cleared after it.
const QString Replaced = QStringLiteral(
    "此会员卡号已经挂失/换卡，不能使用！如果要重新使用该会员卡号，请点“查询报表”→“会员卡正式挂失/换卡历史记录”里找到换卡记录，删除即可重新使用本卡号！");

// Two members with distinct details; 002 shares nothing with 001.
void addMembers()
{
    // Two card types are needed because saving refuses any card type that is not stored.
    shopDb->exec(QStringLiteral("insert into 卡类别 values ('金卡',1,1,1,0,0), ('银卡',2,1,1,0,0)"));
    const char *sql = "insert into 会员卡信息 (会员卡号,卡类别,会员姓名,性别,身份证号,生日,会员生日,生日类型,地址,固定电话,手机,QQ,微信,备注,积分,起用日期) "
                      "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    // 001 and 002 differ in every detail column that the duplicate prompts compare, so a match
    // found later can only come from the value typed.
    shopDb->exec(QString::fromUtf8(sql), {"001", "金卡", "张三", "女", "110101198001010012", "1980-01-01", "1-1", "公历", "一路",
                                       "0101", "13800000001", "1001", "wx1", "老客", 50.5, "2020-03-04"});
    shopDb->exec(QString::fromUtf8(sql), {"002", "银卡", "李四", "男", "110101199002020012", "1990-02-02", "2-2", "农历", "二路",
                                       "0202", "13800000002", "1002", "wx2", "", 7, "2021-05-06"});
}

// Opens the shared member list in card-number order and moves to a row. The change window loads
// that row when shown. Row -1 leaves no current member.
SharedQuery *memberList(int currentRow)
{
    SharedQuery *q = shopDb->memberList();
    q->open(QStringLiteral("select * from 会员卡信息 order by 会员卡号"));
    q->setCurrentRow(currentRow);
    return q;
}

// Maps a detail column to its field. Any name other than the first five falls back to the WeChat
// field, so only the six names used in duplicatePrompts_data give the right field.
QLineEdit *detailField(MemberForm *w, const QString &detail)
{
    if (detail == QStringLiteral("会员姓名")) return w->nameEdit;
    if (detail == QStringLiteral("身份证号")) return w->idNumberEdit;
    if (detail == QStringLiteral("固定电话")) return w->phoneEdit;
    if (detail == QStringLiteral("手机")) return w->mobileEdit;
    if (detail == QStringLiteral("QQ")) return w->qqEdit;
    return w->weChatEdit;
}

// Flattens a member's row into "column=value|…" with NULL spelled out. One compare then checks
// every column, including that empty fields were not stored as NULL.
QString memberRow(const QString &card)
{
    QStringList values;
    const QSqlRecord r = shopDb->firstRow(QStringLiteral("select * from 会员卡信息 where 会员卡号=?"), {card});
    for (int i = 0; i < r.count(); ++i)
        values << r.fieldName(i) + u'=' + (r.isNull(i) ? QStringLiteral("NULL") : r.value(i).toString());
    return values.join(u'|');
}

// Writes an 8×8 picture in one colour. If the save fails, QVERIFY returns only from this helper,
// and the calling test goes on.
void writePicture(const QString &file, Qt::GlobalColor colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(file, "JPG"));
}
}  // namespace

class MemberWindowsTest : public QObject
{
    Q_OBJECT
private slots:
    void addThroughTheWidgets()
    {
        TestProgram program;
        program.startAsAdministrator();
        shopDb->exec(QStringLiteral("insert into 卡类别 values ('金卡',1,1,1,0,0), ('银卡',2,1,1,0,0)"));
        SharedQuery *list = shopDb->memberList();
        list->open(QStringLiteral("select * from 会员卡信息"));
        // runWindow looks the window up by object name. typeEnter below types text and presses
        // Enter, and each Enter moves focus along the form's order.
        auto *w = runWindow<NewMemberWindow>("newMemberWindow");
        QVERIFY(w);
        QVERIFY(showActive(w));
        QCOMPARE(QApplication::focusWidget(), w->cardNumberEdit);
        QCOMPARE(w->cardTypeBox->currentText(), QStringLiteral("金卡"));
        // The picker stays disabled while the birthday type is the first choice, which is stored
        // as "无".
        QVERIFY(!w->birthdayDate->isEnabled());

        // The blanks around the card number are trimmed, so the row is stored under A001.
        typeEnter(QStringLiteral(" A001 "));
        QCOMPARE(QApplication::focusWidget(), w->cardTypeBox);
        pressEnter();
        // Enter order after the card type runs: name, phone, mobile, QQ, WeChat, then ID. The
        // stored row confirms which text went where.
        typeEnter(QStringLiteral("O'Brien \"小明\""));
        typeEnter(QStringLiteral("010-1234"));
        typeEnter(QStringLiteral("13900000000"));
        typeEnter(QStringLiteral("12345"));
        typeEnter(QStringLiteral("wx_a'b"));
        QCOMPARE(QApplication::focusWidget(), w->idNumberEdit);
        // An ID with a valid birthday switches the birthday type to choice 1, which is stored as
        // "公历". It also enables the picker with the date from characters 7 to 14.
        typeEnter(QStringLiteral("11010119800101001X"));
        QCOMPARE(QApplication::focusWidget(), w->addressBox);
        QCOMPARE(w->birthdayTypeChoice->itemIndex(), 1);
        QVERIFY(w->birthdayDate->isEnabled());
        QCOMPARE(w->birthdayDate->date(), QDate(1980, 1, 1));
        typeEnter(QStringLiteral("北京路'1号"));
        QCOMPARE(QApplication::focusWidget(), w->pointsEdit);
        // The field refuses the letter, so "12.5" is what gets stored.
        typeEnter(QStringLiteral("x12.5"));  // the letter is refused
        QCOMPARE(QApplication::focusWidget(), w->issueDate);
        // Enter on the issue date keeps the default and moves to the remark.
        pressEnter();
        typeEnter(QStringLiteral("备注\\ 'x'"));
        QCOMPARE(QApplication::focusWidget(), w->saveButton);
        pressEnter();

        QCOMPARE(boxTexts(), QStringList{QStringLiteral("新增会员成功！")});
        // The success box closes by itself, which is why a later Enter can reach the form.
        QVERIFY(Msg::records().first().autoClose);
        // Sex is stored as "男" without being chosen. The member birthday is the "M-d" form of the
        // date. 卡内金额 is left NULL because the window does not write it.
        QCOMPARE(memberRow(QStringLiteral("A001")),
                 QStringLiteral("会员卡号=A001|卡类别=金卡|会员姓名=O'Brien \"小明\"|性别=男|身份证号=11010119800101001X|"
                                "生日=1980-01-01|会员生日=1-1|生日类型=公历|地址=北京路'1号|固定电话=010-1234|手机=13900000000|"
                                "QQ=12345|微信=wx_a'b|备注=备注\\ 'x'|积分=12.5|起用日期=2026-12-12|口头挂失标志=0|卡内金额=NULL"));
        // Ready for the next member; the choices stay.
        QCOMPARE(QApplication::focusWidget(), w->cardNumberEdit);
        // Every text field is emptied after a save, while the card type and the birthday type keep
        // their choices.
        for (QLineEdit *e : {w->cardNumberEdit, w->nameEdit, w->idNumberEdit, w->pointsEdit, w->phoneEdit, w->mobileEdit, w->qqEdit, w->weChatEdit})
            QCOMPARE(e->text(), QString());
        QCOMPARE(w->addressBox->currentText(), QString());
        QCOMPARE(w->cardTypeBox->currentText(), QStringLiteral("金卡"));
        QCOMPARE(w->birthdayTypeChoice->itemIndex(), 1);
        QVERIFY(w->birthdayDate->isEnabled());
        // The shared list already holds the new member, so adding refreshes it.
        QCOMPARE(list->rowCount(), 1);
        // An Enter meant for the success box after it has gone stays in the
        // empty card box, so the card number typed next lands there.
        pressEnter();
        QCOMPARE(QApplication::focusWidget(), w->cardNumberEdit);
        QCOMPARE(w->cardTypeBox->currentText(), QStringLiteral("金卡"));
        // Still only the success box: the stray Enter raised nothing new.
        QVERIFY(Msg::records().size() == 1);

        // The same card number again: refused on leaving the field (other case too).
        Msg::clearRecords();
        // "a001" matches A001 despite the case. Leaving the field with Enter raises the refusal,
        // clears the field and keeps focus there.
        typeEnter(QStringLiteral("a001"));
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("此会员卡号已经存在！")});
        QCOMPARE(w->cardNumberEdit->text(), QString());
        QCOMPARE(QApplication::focusWidget(), w->cardNumberEdit);
        w->close();

        // The texts with quotes read back unchanged in the change window.
        list->setCurrentRow(0);
        auto *c = runWindow<EditMemberWindow>("editMemberWindow");
        QVERIFY(showActive(c));
        // Quotes and the backslash survived the insert unchanged.
        QCOMPARE(c->nameEdit->text(), QStringLiteral("O'Brien \"小明\""));
        QCOMPARE(c->addressBox->currentText(), QStringLiteral("北京路'1号"));
        QCOMPARE(c->remarkBox->currentText(), QStringLiteral("备注\\ 'x'"));
        c->close();
    }

    void cardChecksOnLeavingAndOnSaving()
    {
        TestProgram program;
        program.startAsAdministrator();
        addMembers();
        // OLD1 is recorded as a card replaced by 001, so it may not be issued again.
        shopDb->exec(QStringLiteral("insert into 挂失记录 (旧卡号, 新卡号) values ('OLD1', '001')"));
        auto *w = runWindow<NewMemberWindow>("newMemberWindow");
        QVERIFY(showActive(w));
        // The lower-case "old1" still matches the stored "OLD1".
        typeEnter(QStringLiteral("old1"));
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().first().caption, QStringLiteral("系统提示"));
        QCOMPARE(Msg::records().first().text, Replaced);
        QCOMPARE(w->cardNumberEdit->text(), QString());
        QCOMPARE(QApplication::focusWidget(), w->cardNumberEdit);

        // On saving, without leaving the field first.
        const struct { const char *card; QString refusal; } cases[] = {
            {"", QStringLiteral("必须输入一个会员卡号！")},
            {"OLD1", Replaced},
            {"002", QStringLiteral("此会员卡号已经存在！")},
        };
        // Each refusal empties the card field, so every pass starts from the text it sets. The
        // cases are empty, replaced and already taken.
        for (const auto &c : cases) {
            Msg::clearRecords();
            w->cardNumberEdit->setText(QString::fromUtf8(c.card));
            w->saveButton->click();
            QCOMPARE(boxTexts(), QStringList{c.refusal});
            QCOMPARE(w->cardNumberEdit->text(), QString());
        }
        // A card type that is not stored.
        Msg::clearRecords();
        w->cardNumberEdit->setText(QStringLiteral("003"));
        // "铜卡" is not in the card types. The save is refused and the member count stays at 2.
        w->cardTypeBox->setEditText(QStringLiteral("铜卡"));
        w->saveButton->click();
        QVERIFY(boxTexts().first().startsWith(QStringLiteral("必须为会员选择一个正确的会员类型！")));
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 会员卡信息")).toInt(), 2);
        w->close();
    }

    void pointsAndBirthdayType()
    {
        TestProgram program;
        program.startAsAdministrator();
        addMembers();
        auto *w = runWindow<NewMemberWindow>("newMemberWindow");
        QVERIFY(showActive(w));
        w->cardNumberEdit->setText(QStringLiteral("003"));
        // Two decimal points make the points invalid. The save stops with focus on the points
        // field, and no member is written.
        w->pointsEdit->setText(QStringLiteral("1.2.3"));
        w->saveButton->click();
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("现有积分必须是一个数字！")});
        QCOMPARE(QApplication::focusWidget(), w->pointsEdit);
        QVERIFY(!MemberRules::memberExists(QStringLiteral("003")));

        // Empty points are 0; "不管理生日" still stores the picker's date.
        Msg::clearRecords();
        // Empty points are stored as 0. The birthday type stays at the new window's first choice,
        // "无", yet the picker's date is still stored.
        w->pointsEdit->clear();
        w->birthdayDate->setDate(QDate(1999, 9, 9));
        w->saveButton->click();
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("新增会员成功！")});
        const QSqlRecord r = shopDb->firstRow(QStringLiteral("select 积分, 生日类型, 生日, 会员生日, typeof(会员姓名) from 会员卡信息 where 会员卡号='003'"));
        QCOMPARE(r.value(0).toDouble(), 0.0);
        QCOMPARE(r.value(1).toString(), QStringLiteral("无"));
        QCOMPARE(r.value(2).toString(), QStringLiteral("1999-09-09"));
        QCOMPARE(r.value(3).toString(), QStringLiteral("9-9"));
        QCOMPARE(r.value(4).toString(), QStringLiteral("text"));  // empty fields are empty text, not NULL
        w->close();
    }

    void failedCommitKeepsTheForm()
    {
        TestProgram program;
        program.startAsAdministrator();
        addMembers();
        // The temporary trigger aborts every insert with its own message. The error box must carry
        // that message.
        shopDb->exec(QStringLiteral("create temp trigger fail before insert on 会员卡信息 begin select raise(abort, '写入失败'); end"));
        auto *w = runWindow<NewMemberWindow>("newMemberWindow");
        QVERIFY(showActive(w));
        w->cardNumberEdit->setText(QStringLiteral("003"));
        w->nameEdit->setText(QStringLiteral("王五"));
        w->saveButton->click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().first().caption, QStringLiteral("错误"));
        QVERIFY(Msg::records().first().text.contains(QStringLiteral("写入失败")));
        // The failed save leaves everything typed in the form. The empty points field now shows
        // "0".
        QCOMPARE(w->cardNumberEdit->text(), QStringLiteral("003"));
        QCOMPARE(w->nameEdit->text(), QStringLiteral("王五"));
        QCOMPARE(w->pointsEdit->text(), QStringLiteral("0"));
        w->close();
    }

    void duplicatePrompts_data()
    {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("changing");   // change window on 001, else add of 003
        QTest::addColumn<QString>("value");   // "new", "unchanged" (001's own) or "shared" (002's)
        QTest::addColumn<bool>("prompts");

        // Each of the six detail columns is tried in the add window for 003 and in the change
        // window on 001. Each is tried with a new value, 001's own value and 002's value.
        const QStringList details{"会员姓名", "身份证号", "固定电话", "手机", "QQ", "微信"};
        for (const QString &d : details) {
            QTest::newRow(qPrintable(d + " add new")) << d << false << "new" << false;
            QTest::newRow(qPrintable(d + " add shared")) << d << false << "shared" << true;
            QTest::newRow(qPrintable(d + " change new")) << d << true << "new" << false;
            QTest::newRow(qPrintable(d + " change unchanged")) << d << true << "unchanged" << false;
            QTest::newRow(qPrintable(d + " change shared")) << d << true << "shared" << true;
        }
        // 002 is given 001's name first. Keeping one's own value still raises no prompt, even
        // though another member holds it.
        QTest::newRow("unchanged and also held by another member") << "会员姓名" << true << "unchanged-shared" << false;
        // With the switch set to "否", 002's mobile is taken without a question.
        QTest::newRow("switch off: shared, no prompt") << "手机" << false << "switch-off" << false;
    }

    void duplicatePrompts()
    {
        QFETCH(QString, detail);
        QFETCH(bool, changing);
        QFETCH(QString, value);
        QFETCH(bool, prompts);
        TestProgram program;
        program.startAsAdministrator();
        addMembers();
        Settings::write(QStringLiteral("重复提示"), value == QStringLiteral("switch-off") ? QStringLiteral("否") : QStringLiteral("是"));
        const QString column = detail;
        // The detail name is also the column name, so it is pasted straight into the query.
        const QString own = shopDb->scalar(QStringLiteral("select %1 from 会员卡信息 where 会员卡号='001'").arg(column)).toString();
        const QString other = shopDb->scalar(QStringLiteral("select %1 from 会员卡信息 where 会员卡号='002'").arg(column)).toString();
        if (value == QStringLiteral("unchanged-shared"))
            shopDb->exec(QStringLiteral("update 会员卡信息 set %1=? where 会员卡号='002'").arg(column), {own});
        // The snapshot shows, after a cancelled prompt, that 001 was not written.
        const QString before = memberRow(QStringLiteral("001"));

        MemberForm *w = nullptr;
        if (changing) {
            // In card-number order 001 is row 0.
            memberList(0);
            w = runWindow<EditMemberWindow>("editMemberWindow");
        } else {
            w = runWindow<NewMemberWindow>("newMemberWindow");
        }
        QVERIFY(showActive(w));
        if (!changing)
            w->cardNumberEdit->setText(QStringLiteral("003"));
        QLineEdit *field = detailField(w, detail);
        const QString typed = value == QStringLiteral("new") ? QStringLiteral("99999")
                              : value.startsWith(QStringLiteral("unchanged")) ? own
                                                                              : other;
        field->setText(typed.toLower());  // letter case does not make a value new
        // The queued Cancel answers the duplicate question if one comes. Without a question, the
        // only box is the success message.
        Msg::queueAnswer(Msg::Cancel);
        w->saveButton->click();
        if (!prompts) {
            QCOMPARE(Msg::records().size(), 1);
            QVERIFY(Msg::records().first().text.endsWith(QStringLiteral("成功！")));
            return;
        }
        QCOMPARE(Msg::records().size(), 1);
        const Msg::Record &ask = Msg::records().first();
        // Only the change window calls the mobile "手机号码" in its question. The add window uses the
        // column name.
        const QString word = changing && detail == QStringLiteral("手机") ? QStringLiteral("手机号码") : detail;
        QCOMPARE(ask.caption, QStringLiteral("提示"));
        QCOMPARE(ask.icon, Msg::Icon::Question);
        QCOMPARE(ask.buttons, Msg::Ok | Msg::Cancel);
        // The question names the holder found, card 002 and its member name, and repeats the
        // detail word in every place.
        QCOMPARE(ask.text, QStringLiteral("该%1已存在，使用此%1的会员卡号是：002;会员姓名是：李四！继续用此%1请点“确定”！或者点“取消”后重新输入%1！")
                               .arg(word));
        // After Cancel, focus returns to the field holding the duplicate so it can be retyped.
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(memberRow(QStringLiteral("001")), before);
        QVERIFY(!MemberRules::memberExists(QStringLiteral("003")));
        // OK saves.
        Msg::clearRecords();
        w->saveButton->click();
        // last() is used because the OK question is recorded before the success box.
        QCOMPARE(boxTexts().last(), changing ? QStringLiteral("修改会员信息成功！") : QStringLiteral("新增会员成功！"));
        w->close();
    }

    void changeTheCurrentMember()
    {
        TestProgram program;
        program.startAsAdministrator();
        addMembers();
        // Row 1 in card-number order is 002, the member the window must load.
        SharedQuery *list = memberList(1);
        auto *w = runWindow<EditMemberWindow>("editMemberWindow");
        QVERIFY(showActive(w));
        QCOMPARE(w->cardNumberEdit->text(), QStringLiteral("002"));
        // The card number cannot be edited in the change window.
        QVERIFY(!w->cardNumberEdit->isEnabled());
        QCOMPARE(w->cardTypeBox->currentText(), QStringLiteral("银卡"));
        // 002 is "男" and loads as choice 0. Its birthday type "农历" loads as choice 2.
        QCOMPARE(w->sexChoice->itemIndex(), 0);
        QCOMPARE(w->birthdayTypeChoice->itemIndex(), 2);
        QVERIFY(w->birthdayDate->isEnabled());
        QCOMPARE(w->birthdayDate->date(), QDate(1990, 2, 2));
        QCOMPARE(w->issueDate->date(), QDate(2021, 5, 6));
        QCOMPARE(w->addressBox->currentText(), QStringLiteral("二路"));
        QCOMPARE(QApplication::focusWidget(), w->cardTypeBox);
        // The mobile number is kept as loaded, apart from the field that may be edited.
        QCOMPARE(w->loadedMobile, QStringLiteral("13800000002"));

        // Enter order from the address: the birthday while it can be set.
        w->addressBox->setFocus();
        // With the picker enabled, Enter from the address goes to the birthday date.
        pressEnter();
        QCOMPARE(QApplication::focusWidget(), w->birthdayDate);
        // Choosing "无" disables the picker, which moves focus on to the save button. The next
        // Enter from the address then skips to the issue date.
        w->birthdayTypeChoice->item(0)->click();
        QVERIFY(!w->birthdayDate->isEnabled());
        QCOMPARE(QApplication::focusWidget(), w->saveButton);
        w->addressBox->setFocus();
        pressEnter();
        QCOMPARE(QApplication::focusWidget(), w->issueDate);

        // The blanks around the card type and before the remark are trimmed on saving.
        w->cardTypeBox->setEditText(QStringLiteral(" 金卡 "));
        w->nameEdit->setText(QStringLiteral("李'四"));
        w->sexChoice->setItemIndex(1);
        w->remarkBox->setEditText(QStringLiteral("  新备注\""));
        w->saveButton->click();
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("修改会员信息成功！")});
        // A successful change closes the window.
        QVERIFY(!w->isVisible());
        // The birthday date and the member birthday stay as they were, although the type is now
        // "无".
        QCOMPARE(memberRow(QStringLiteral("002")),
                 QStringLiteral("会员卡号=002|卡类别=金卡|会员姓名=李'四|性别=女|身份证号=110101199002020012|生日=1990-02-02|"
                                "会员生日=2-2|生日类型=无|地址=二路|固定电话=0202|手机=13800000002|QQ=1002|微信=wx2|备注=新备注\"|"
                                "积分=7|起用日期=2021-05-06|口头挂失标志=0|卡内金额=NULL"));
        // The shared list shows the new name in row 1 without being reopened.
        QCOMPARE(list->text(QStringLiteral("会员姓名"), 1), QStringLiteral("李'四"));
    }

    void changeRefusals()
    {
        TestProgram program;
        program.startAsAdministrator();
        // The window exists before the list is opened. Each showActive loads whatever row is
        // current at that moment, which is how the sections below reuse it.
        auto *w = runWindow<EditMemberWindow>("editMemberWindow");
        // An empty member list: empty fields, today's dates, the save refused.
        memberList(-1);
        QVERIFY(showActive(w));
        QCOMPARE(w->cardNumberEdit->text(), QString());
        QCOMPARE(w->issueDate->date(), QDate(2026, 12, 12));
        w->saveButton->click();
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("会员卡号不能为空！")});
        w->close();

        addMembers();
        // 002 is now recorded as an old card replaced by 009, so saving it is refused.
        shopDb->exec(QStringLiteral("insert into 挂失记录 (旧卡号, 新卡号) values ('002', '009')"));
        memberList(1);
        QVERIFY(showActive(w));
        Msg::clearRecords();
        w->saveButton->click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().first().text, QStringLiteral("此卡已经挂失，不能使用!"));
        // The loss refusal uses a question icon with OK as its only button, and it clears the card
        // field.
        QCOMPARE(Msg::records().first().icon, Msg::Icon::Question);
        QCOMPARE(Msg::records().first().buttons, int(Msg::Ok));
        QCOMPARE(w->cardNumberEdit->text(), QString());
        w->close();

        memberList(0);
        QVERIFY(showActive(w));
        Msg::clearRecords();
        w->cardTypeBox->setEditText(QStringLiteral("铜卡"));
        w->saveButton->click();
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("请选择正确的会员卡类型！如果会员卡类别还没有设置，请您设置“卡类别”！")});

        // A failed commit keeps the window open with what was typed.
        Msg::clearRecords();
        // The temporary trigger aborts every update, so this save fails after passing all the
        // checks.
        shopDb->exec(QStringLiteral("create temp trigger fail before update on 会员卡信息 begin select raise(abort, '写入失败'); end"));
        w->cardTypeBox->setEditText(QStringLiteral("银卡"));
        w->nameEdit->setText(QStringLiteral("张三丰"));
        w->saveButton->click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().first().caption, QStringLiteral("错误"));
        QVERIFY(w->isVisible());
        QCOMPARE(w->nameEdit->text(), QStringLiteral("张三丰"));
        QCOMPARE(shopDb->scalar(QStringLiteral("select 会员姓名 from 会员卡信息 where 会员卡号='001'")).toString(), QStringLiteral("张三"));
        w->close();

        // Another member's card number: refused, neither member changes.
        shopDb->exec(QStringLiteral("drop trigger fail"));
        shopDb->exec(QStringLiteral("delete from 挂失记录"));
        const QString first = memberRow(QStringLiteral("001")), second = memberRow(QStringLiteral("002"));
        memberList(1);
        QVERIFY(showActive(w));
        Msg::clearRecords();
        // The card field is locked, so the test sets the text directly to another member's number.
        w->cardNumberEdit->setText(QStringLiteral("001"));
        w->nameEdit->setText(QStringLiteral("王五"));
        w->saveButton->click();
        // The change window words this refusal differently from the add window and uses an error
        // icon.
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("该会员卡号已经存在！")});
        QCOMPARE(Msg::records().first().icon, Msg::Icon::Error);
        QCOMPARE(w->cardNumberEdit->text(), QString());
        QVERIFY(w->isVisible());
        QCOMPARE(memberRow(QStringLiteral("001")), first);
        QCOMPARE(memberRow(QStringLiteral("002")), second);
        w->close();

        // A member deleted while the window was open: refused, nothing comes back.
        memberList(1);
        QVERIFY(showActive(w));
        // 002 is deleted behind the open window. The save must not insert it again.
        shopDb->exec(QStringLiteral("delete from 会员卡信息 where 会员卡号='002'"));
        Msg::clearRecords();
        w->nameEdit->setText(QStringLiteral("王五"));
        w->saveButton->click();
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("该会员已经不存在！")});
        QCOMPARE(Msg::records().first().icon, Msg::Icon::Error);
        QVERIFY(w->isVisible());
        QCOMPARE(shopDb->scalar(QStringLiteral("select group_concat(会员卡号) from 会员卡信息")).toString(), QStringLiteral("001"));
        QCOMPARE(memberRow(QStringLiteral("001")), first);
        w->close();
    }

    void photoFromAFile()
    {
        TestProgram program;
        program.startAsAdministrator();
        addMembers();
        const QString red = program.path(QStringLiteral("red.jpg"));
        const QString blue = program.path(QStringLiteral("blue.jpg"));
        writePicture(red, Qt::red);
        writePicture(blue, Qt::blue);
        auto *w = runWindow<NewMemberWindow>("newMemberWindow");
        QVERIFY(showActive(w));
        int asked = 0;
        QString chosen = red;
        // The file dialog is replaced by a counter that returns the chosen path. An empty path
        // stands for a cancelled dialog.
        w->choosePictureFile = [&] {
            ++asked;
            return chosen;
        };
        // With no card number the refusal comes before the dialog, so asked stays 0.
        w->choosePictureButton->click();
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("请输入卡号！")});
        QCOMPARE(asked, 0);

        Msg::clearRecords();
        // "../x" is refused before the dialog, and nothing is written one level up.
        w->cardNumberEdit->setText(QStringLiteral("../x"));
        w->choosePictureButton->click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(asked, 0);
        QVERIFY(!QFile::exists(program.path(QStringLiteral("x.JPG"))));

        // The blanks are trimmed, so the photo is stored as N9.JPG in a newly made photo folder.
        w->cardNumberEdit->setText(QStringLiteral(" N9 "));
        w->choosePictureButton->click();
        QCOMPARE(asked, 1);
        QVERIFY(QFile::exists(program.path(QStringLiteral("memberphoto/N9.JPG"))));
        QVERIFY(w->photo->isVisible());
        chosen = blue;
        w->choosePictureButton->click();
        // JPEG changes colours slightly, so the blue channel is compared with a threshold, not an
        // exact value.
        QCOMPARE(QImage(program.path(QStringLiteral("memberphoto/N9.JPG"))).pixelColor(4, 4).blue() > 200, true);
        // Cancelled dialog: nothing changes.
        chosen.clear();
        w->choosePictureButton->click();
        QVERIFY(w->photo->isVisible());
        // A photo that cannot be stored says why; the earlier one stays.
        Msg::clearRecords();
        // A source that does not exist cannot be copied. The error box says so, and the blue photo
        // stays.
        chosen = program.path(QStringLiteral("gone.jpg"));
        w->choosePictureButton->click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().at(0).caption, QStringLiteral("错误"));
        QVERIFY2(Msg::records().at(0).text.startsWith(QStringLiteral("照片没有保存！复制图片文件")),
                 qPrintable(Msg::records().at(0).text));
        QVERIFY(w->photo->isVisible());
        QVERIFY(QImage(program.path(QStringLiteral("memberphoto/N9.JPG"))).pixelColor(4, 4).blue() > 200);
        Msg::clearRecords();
        chosen = red;
        // 100 characters of 3 bytes each make 300 bytes, far over the 246 allowed before the
        // extensions.
        w->cardNumberEdit->setText(QString(100, QChar(u'卡')));
        w->choosePictureButton->click();
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("会员卡号太长，不能用作照片文件名，无法保存照片！")});
        // Four dialogs were shown: red, blue, cancelled and the missing file. The long number was
        // refused before a fifth.
        QCOMPARE(asked, 4);  // refused before the dialog
        w->close();

        // The change window shows the member's photo, whatever the name's case.
        writePicture(program.path(QStringLiteral("memberphoto/001.jpg")), Qt::green);
        memberList(0);
        auto *c = runWindow<EditMemberWindow>("editMemberWindow");
        QVERIFY(showActive(c));
        QVERIFY(c->photo->isVisible());
        c->close();
    }

    void handOverWithoutCardTypes()
    {
        TestProgram program;
        program.startAsAdministrator();
        auto *w = runWindow<NewMemberWindow>("newMemberWindow");
        QVERIFY(showActive(w));
        // With no card types stored, the box has no current item.
        QCOMPARE(w->cardTypeBox->currentIndex(), -1);
        QString opened;
        // The handler runs when the next modal window opens. It checks that the add window is
        // still showing underneath.
        onNextModal([&](QWidget *m) {
            opened = m->objectName();
            QVERIFY(w->isVisible());  // the card-type window opens over the add window
            m->close();
        });
        // Leaving the card field with no card types shows the notice and then opens the card-type
        // window. The add window closes after that.
        typeEnter(QStringLiteral("001"));
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("您还没有设置会员类型，请设置会员类型后进行新增会员操作！")});
        QCOMPARE(Msg::records().first().caption, QStringLiteral("系统提示"));
        QCOMPARE(opened, QStringLiteral("cardTypesWindow"));
        QVERIFY(!w->isVisible());
    }

    void duplicateSwitch()
    {
        TestProgram program;
        program.startAsAdministrator();
        auto *w = runWindow<NewMemberWindow>("newMemberWindow");
        QVERIFY(showActive(w));
        onNextModal([](QWidget *m) {
            auto *s = qobject_cast<DuplicateCheckWindow *>(m);
            QVERIFY(s);
            // Choice 1 means off. Clicking choice 0 writes "是" through the window.
            QCOMPARE(s->promptChoice->itemIndex(), 1);  // missing key: off
            s->promptChoice->item(0)->click();
        });
        QTest::mouseClick(w->duplicateCheckLink, Qt::LeftButton);
        QCOMPARE(Settings::read(QStringLiteral("重复提示"), QString()), QStringLiteral("是"));
        w->close();

        auto *s = runWindow<DuplicateCheckWindow>("duplicateCheckWindow");
        QVERIFY(!s->isVisible());
        // Any stored value other than "否" shows as choice 0.
        Settings::write(QStringLiteral("重复提示"), QStringLiteral("其他"));
        QVERIFY(showActive(s));
        QCOMPARE(s->promptChoice->itemIndex(), 0);
        // Clicking a choice saves it and closes the window.
        s->promptChoice->item(1)->click();
        QVERIFY(!s->isVisible());
        QCOMPARE(Settings::read(QStringLiteral("重复提示"), QString()), QStringLiteral("否"));
    }

    // On a full disk the switch says so and shows what still holds.
    void duplicateSwitchOnAFullDisk()
    {
        TestProgram program;
        program.startAsAdministrator();
        auto *s = runWindow<DuplicateCheckWindow>("duplicateCheckWindow");
        QVERIFY(showActive(s));
        {
            // The disk counts as full only while this object exists, so only the click inside the
            // braces fails to write.
            const FullDisk disk(0);
            s->promptChoice->item(0)->click();
        }
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("错误"));
        QCOMPARE(Msg::records()[0].text, Settings::WriteFailed);
        QCOMPARE(Msg::records()[0].icon, Msg::Icon::Error);
        QVERIFY(s->isVisible());
        // The choice returns to what is still stored. The key stays absent, which reads as off.
        QCOMPARE(s->promptChoice->itemIndex(), 1);
        QCOMPARE(Settings::read(QStringLiteral("重复提示"), QStringLiteral("<none>")), QStringLiteral("<none>"));
        s->close();
    }

    void listWindowOpensThem()
    {
        TestProgram program;
        program.startAsAdministrator();
        QStringList opened;
        // Each registry key opens its window modally. The handler records the object name and
        // closes the window so the next open can run.
        for (const char *key : {"NewMemberWindow", "EditMemberWindow", "DuplicateCheckWindow"}) {
            onNextModal([&](QWidget *m) {
                opened << m->objectName();
                m->close();
            });
            QVERIFY(Registry::open(QString::fromLatin1(key)));
        }
        QCOMPARE(opened, (QStringList{"newMemberWindow", "editMemberWindow", "duplicateCheckWindow"}));
    }
};

QTEST_MAIN(MemberWindowsTest)
#include "tst_memberwindows.moc"
