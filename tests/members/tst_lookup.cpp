// The member look-up panel in its six windows, the fuzzy search and the
// member inquiry window.
#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "app/registry.h"
#include "members/memberinfowindow.h"
#include "members/lookuppanel.h"
#include "members/photo.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "tests/support/fixture.h"

#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using Mode = MemberLookupPanel::Mode;
// Drives MemberLookupPanel in each of its six modes inside a bare host window, against a database
// that each test seeds with the same fixed members. The checks cover the message boxes raised, the
// fields filled, focus, the memberLoaded and cleared signals, and the hand-over to the history
// windows through their menu actions. Further tests cover photo matching, the fuzzy search with
// its result grid, the member inquiry window reached from the menu, and an index check over
// 100,000 generated members. Every test creates its own TestProgram before seeding, and the
// data-driven tests carry Mode and Msg::Icon through QFETCH.
Q_DECLARE_METATYPE(MemberLookupPanel::Mode)
Q_DECLARE_METATYPE(Msg::Icon)

namespace {

// Builds one insert with a placeholder for each key of values, so each caller sets only the
// columns it needs. The columns, marks and binds are filled in the same pass over the map, which
// keeps them aligned.
void addMember(const QVariantMap &values)
{
    QStringList columns, marks;
    QVariantList binds;
    for (auto it = values.begin(); it != values.end(); ++it) {
        columns << it.key();
        marks << QStringLiteral("?");
        binds << it.value();
    }
    shopDb->exec(QStringLiteral("insert into 会员卡信息 (%1) values (%2)").arg(columns.join(u','), marks.join(u',')), binds);
}

// The members every test finds in its database.
void addMembers()
{
    // This is the only card type inserted, so member 1004's type has no row here, and sale and
    // return refuse that card as a bad card type.
    shopDb->exec(QStringLiteral("insert into 卡类别 (卡类别, 积分比例) values ('普通卡', 1)"));
    // Member 1001 fills every detail column. The remark has blanks on both sides so fieldsPerMode
    // can tell which windows trim it.
    addMember({{"会员卡号", "1001"}, {"卡类别", "普通卡"}, {"会员姓名", "张三"}, {"性别", "男"},
               {"身份证号", "110101199001011234"}, {"生日", "1990-01-01"}, {"会员生日", "1-1"},
               {"地址", "北京路1号"}, {"固定电话", "010-1234"}, {"手机", "13900001111"}, {"QQ", "12345"},
               {"微信", "zs_wx"}, {"备注", " 老顾客 "}, {"积分", 12.5}, {"起用日期", "2026-01-05"}});
    // 1002 is the old card of a replacement-log row, so the look-up refuses it and offers the
    // replacement history.
    addMember({{"会员卡号", "1002"}, {"卡类别", "普通卡"}, {"会员姓名", "李四"}});
    shopDb->exec(QStringLiteral("insert into 挂失记录 (旧卡号, 新卡号, 会员姓名, 原有积分, 日期) "
                             "values ('1002', '2002', '李四', 0, '2026-11-01')"));
    // 1003 has the verbal-loss flag set and an open verbal-loss record, for the modes that refuse
    // a verbally lost card.
    addMember({{"会员卡号", "1003"}, {"卡类别", "普通卡"}, {"会员姓名", "王五"}, {"口头挂失标志", 1}});
    shopDb->exec(QStringLiteral("insert into 口头挂失记录 (会员卡号, 会员姓名, 口头挂失日期) values ('1003', '王五', '2026-12-01')"));
    addMember({{"会员卡号", "1004"}, {"卡类别", "金卡X"}, {"会员姓名", "赵六"}});
    // A77 has a letter, so case handling and the stored spelling can be checked. Its WeChat
    // "zsxwx1" would match the search text "zs_w" if the underscore acted as a LIKE wildcard.
    addMember({{"会员卡号", "A77"}, {"卡类别", "普通卡"}, {"会员姓名", "钱七"}, {"微信", "zsxwx1"}});
    // search's empty-text row expects five cards, and 1008 is not among them.
    addMember({{"会员卡号", "1008"}, {"卡类别", "普通卡"}});  // no name, telephone, QQ or WeChat
}

// A window carrying the panel in one mode, with the controls of its own that
// the panel reaches for.
struct Host {
    // Parent of every widget built here, including the controls, the mode's extra widgets and the
    // panel, so all of them are destroyed with the Host.
    QWidget window;
    MemberLookupPanel *panel = nullptr;
    QLineEdit *cardBox = nullptr;

    // The mode-specific widgets exist before the panel is built. fieldsPerMode expects focus to
    // land on okButton or newCardEdit after a look-up in those modes.
    explicit Host(Mode mode)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(MemberLookupPanel::createControls(mode, &window));
        auto own = [&](QWidget *w, const char *name) {
            w->setObjectName(QString::fromLatin1(name));
            layout->addWidget(w);
        };
        // Only verbal loss gets an OK button, only replacement a new-card box, and only exchange a
        // points box, which is filled with the member's points (12.5 for 1001).
        if (mode == Mode::VerbalLoss)
            own(new QPushButton(QStringLiteral("确定"), &window), "okButton");
        if (mode == Mode::Replacement)
            own(new QLineEdit(&window), "newCardEdit");
        if (mode == Mode::Exchange)
            own(new QLineEdit(&window), "exchangePointsEdit");
        panel = new MemberLookupPanel(mode, &window);
        cardBox = panel->cardBox();
        // The window is shown and made active before reset so that the focus checks in the tests
        // see a live, focused window.
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        panel->reset();
    }
    // The named QLineEdit must exist in this window; callers pass only names that the mode shows.
    QString text(const char *name) const { return window.findChild<QLineEdit *>(QString::fromLatin1(name))->text(); }
    // Types a number and presses Enter, as a card reader does.
    void swipe(const QString &number)
    {
        // Focus is set first so the Return key press reaches the card box's own handling.
        cardBox->setFocus();
        cardBox->setText(number);
        QTest::keyClick(cardBox, Qt::Key_Return);
    }
};

// Writes a real 8×8 JPEG into memberphoto/ under the program folder. The name is used exactly as
// given, including the case of its extension, so photo can test case variants.
void writePhoto(const TestProgram &program, const QString &name)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(program.path(QStringLiteral("memberphoto/") + name), "JPG"));
}

// Shown by sale, return and exchange for card 1003 and compared word for word.
const QString VerbalLossQuestion = QStringLiteral(
    "此卡已经口头挂失，不能使用,需要打开口头挂失记录吗？如果确定本卡没有问题，请打开”会员管理“→“会员卡口头挂失/取消口头挂失”"
    "把本卡的口头挂失取消即可。");
// Shown by sale and return for card 1004, whose card type has no row in the card type table.
const QString BadTypeText = QStringLiteral(
    "该会员的会员类型设置不正确！无法进行积分！请打开“会员管理”→“会员档案管理”修改该会员的会员类型后再次进行消费增加积分！");

}  // namespace

// QtTest calls each _data slot to build the rows for the test slot with the same name, and runs
// that slot once per row.
class LookupTest : public QObject
{
    Q_OBJECT
private slots:
    void lookUp_data();
    void lookUp();
    void fieldsPerMode_data();
    void fieldsPerMode();
    void handOverNeedsPermission();
    void leaveRunsOncePerLeave();
    void photo_data();
    void photo();
    void photoOfFailedLookUp();
    void search_data();
    void search();
    void pickAndClose();
    void inquiryWindow();
    void cardLookUpOnLargeDatabase();
};

// (card state) × (window): the box shown, what stays in the panel and which
// history the operator is handed over to.
void LookupTest::lookUp_data()
{
    // answer is queued for a question box (0 means none queued). caption, text and icon describe
    // the single box expected. cardBoxText and name are what the card box and name field hold
    // afterwards. handOver is the history action expected to fire, and loaded says whether
    // memberLoaded fires.
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Msg::Icon>("icon");
    QTest::addColumn<QString>("cardBoxText");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("flag");  // -1: the window has no flag box
    QTest::addColumn<QString>("handOver");
    QTest::addColumn<bool>("loaded");

    // An empty caption means that no box at all is expected.
    const QString none;
    const auto E = Msg::Icon::Error, Q = Msg::Icon::Question, N = Msg::Icon::None;
    const QString inquiryReplaced = QStringLiteral("此卡已经挂失/换卡，不能查询，需要打开挂失/换卡记录核对吗？");
    const QString saleReplaced = QStringLiteral("此卡已经挂失，不能使用,需要打开挂失记录吗？");
    const QString tip = QStringLiteral("提示"), sys = QStringLiteral("系统提示");
    const QString unknownText = QStringLiteral("此会员卡号不存在！");

    QTest::newRow("inquiry normal") << Mode::Inquiry << "1001" << 0 << none << none << N << "1001" << "张三" << 0 << none << true;
    QTest::newRow("inquiry blanks around") << Mode::Inquiry << "  1001 " << 0 << none << none << N << "1001" << "张三" << 0 << none << true;
    // Typed in lower case, the card is found and the box then shows the stored spelling "A77".
    QTest::newRow("inquiry stored spelling") << Mode::Inquiry << "a77" << 0 << none << none << N << "A77" << "钱七" << 0 << none << true;
    // Blanks only produce no box and no load. The name field still shows 1001 from the earlier
    // swipe, so the panel was not cleared either.
    QTest::newRow("inquiry only blanks: nothing happens") << Mode::Inquiry << "   " << 0 << none << none << N << "" << "张三" << 0 << none << false;
    QTest::newRow("inquiry unknown") << Mode::Inquiry << "9999" << 0 << tip << unknownText << E << "" << "" << 0 << none << false;
    // A quote in the number gives the same unknown-card box as any other unknown number.
    QTest::newRow("inquiry quote") << Mode::Inquiry << "10'01" << 0 << tip << unknownText << E << "" << "" << 0 << none << false;
    // Ok on the question hands over to the replacement history, and Cancel does not. In both rows
    // the box keeps the refused number while the details are emptied.
    QTest::newRow("inquiry replaced, open") << Mode::Inquiry << "1002" << int(Msg::Ok) << sys << inquiryReplaced << Q << "1002" << "" << 0 << "replacementHistoryItem" << false;
    QTest::newRow("inquiry replaced, cancel") << Mode::Inquiry << "1002" << int(Msg::Cancel) << sys << inquiryReplaced << Q << "1002" << "" << 0 << none << false;
    // Inquiry loads a verbally lost card and ticks its flag box instead of refusing it. Nor does
    // it check the card type, as the next row shows.
    QTest::newRow("inquiry verbally lost") << Mode::Inquiry << "1003" << 0 << none << none << N << "1003" << "王五" << 1 << none << true;
    QTest::newRow("inquiry bad card type") << Mode::Inquiry << "1004" << 0 << none << none << N << "1004" << "赵六" << 0 << none << true;

    // Each mode words its replacement question slightly differently, so every mode gets its own
    // row.
    QTest::newRow("verbal loss replaced") << Mode::VerbalLoss << "1002" << int(Msg::Ok) << sys
                                          << QStringLiteral("此卡已经挂失/换卡，不能使用，需要打开挂失/换卡记录核对吗？") << Q << "1002" << "" << 0 << "replacementHistoryItem" << false;
    QTest::newRow("verbal loss verbally lost") << Mode::VerbalLoss << "1003" << 0 << none << none << N << "1003" << "王五" << 1 << none << true;
    // flag is -1 because the replacement window has no verbalLossFlag box.
    QTest::newRow("replacement replaced") << Mode::Replacement << "1002" << int(Msg::Ok) << sys
                                          << QStringLiteral("此卡已经挂失/换卡，不能使用，需要打开挂失/记录核对吗？") << Q << "1002" << "" << -1 << "replacementHistoryItem" << false;
    QTest::newRow("replacement unknown") << Mode::Replacement << "9999" << 0 << tip << unknownText << E << "" << "" << -1 << none << false;
    QTest::newRow("replacement verbally lost") << Mode::Replacement << "1003" << 0 << none << none << N << "1003" << "王五" << -1 << none << true;

    QTest::newRow("sale normal") << Mode::Sale << "1001" << 0 << none << none << N << "1001" << "张三" << -1 << none << true;
    // Sale keeps an unknown number in the box, whereas inquiry and replacement empty it.
    QTest::newRow("sale unknown") << Mode::Sale << "9999" << 0 << tip << "卡号不正确！" << E << "9999" << "" << -1 << none << false;
    QTest::newRow("sale quote") << Mode::Sale << "10'01" << 0 << tip << "卡号不正确！" << E << "10'01" << "" << -1 << none << false;
    QTest::newRow("sale replaced, open") << Mode::Sale << "1002" << int(Msg::Ok) << sys << saleReplaced << Q << "1002" << "" << -1 << "replacementHistoryItem" << false;
    QTest::newRow("sale verbally lost, open") << Mode::Sale << "1003" << int(Msg::Ok) << sys << VerbalLossQuestion << Q << "1003" << "" << -1 << "verbalLossHistoryItem" << false;
    QTest::newRow("sale verbally lost, cancel") << Mode::Sale << "1003" << int(Msg::Cancel) << sys << VerbalLossQuestion << Q << "1003" << "" << -1 << none << false;
    // A bad card type empties the card box in sale and return, and no history is offered.
    QTest::newRow("sale bad card type") << Mode::Sale << "1004" << 0 << sys << BadTypeText << E << "" << "" << -1 << none << false;
    QTest::newRow("return bad card type") << Mode::Return << "1004" << 0 << sys << BadTypeText << E << "" << "" << -1 << none << false;
    QTest::newRow("return verbally lost") << Mode::Return << "1003" << int(Msg::Ok) << sys << VerbalLossQuestion << Q << "1003" << "" << -1 << "verbalLossHistoryItem" << false;
    QTest::newRow("exchange replaced") << Mode::Exchange << "1002" << int(Msg::Ok) << sys << saleReplaced << Q << "1002" << "" << -1 << "replacementHistoryItem" << false;
    QTest::newRow("exchange verbally lost") << Mode::Exchange << "1003" << int(Msg::Ok) << sys << VerbalLossQuestion << Q << "1003" << "" << -1 << "verbalLossHistoryItem" << false;
    // Exchange loads the member despite the bad card type.
    QTest::newRow("exchange bad card type") << Mode::Exchange << "1004" << 0 << none << none << N << "1004" << "赵六" << -1 << none << true;
}

void LookupTest::lookUp()
{
    QFETCH(Mode, mode);
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(Msg::Icon, icon);
    QFETCH(QString, cardBoxText);
    QFETCH(QString, name);
    QFETCH(int, flag);
    QFETCH(QString, handOver);
    QFETCH(bool, loaded);

    TestProgram program;
    program.startAsAdministrator();
    // The history windows themselves are tested with the loss windows.
    Registry::setOpener(QStringLiteral("verbalLossHistoryItem"), [] {});
    Registry::setOpener(QStringLiteral("replacementHistoryItem"), [] {});
    addMembers();
    Host host(mode);
    // The panel shows an earlier member, so clearing shows.
    host.swipe(QStringLiteral("1001"));
    QCOMPARE(host.text("memberNameEdit"), QStringLiteral("张三"));
    // Forgetting the primed card means that loadedCardNumber afterwards reflects only the look-up
    // under test.
    host.panel->loadedCardNumber.clear();

    // The spies are created after the priming swipe so that its load is not counted.
    QSignalSpy replacementOpened(mainWindow->action(QStringLiteral("replacementHistoryItem")), &QAction::triggered);
    QSignalSpy verbalLossOpened(mainWindow->action(QStringLiteral("verbalLossHistoryItem")), &QAction::triggered);
    QSignalSpy loadedSpy(host.panel, &MemberLookupPanel::memberLoaded);
    // Queued before the swipe because the question box takes its answer from this queue when it
    // appears.
    if (answer)
        Msg::queueAnswer(answer);
    host.swipe(typed);

    if (caption.isEmpty()) {
        QVERIFY(Msg::records().isEmpty());
    } else {
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, caption);
        QCOMPARE(Msg::records()[0].text, text);
        QCOMPARE(Msg::records()[0].icon, icon);
    }
    QCOMPARE(host.cardBox->text(), cardBoxText);
    QCOMPARE(host.text("memberNameEdit"), name);
    // The card type field is filled exactly when the name is, since both come from the same load
    // or clear.
    QCOMPARE(host.text("memberCardTypeEdit").isEmpty(), name.isEmpty());
    QCheckBox *flagBox = host.window.findChild<QCheckBox *>(QStringLiteral("verbalLossFlag"));
    // -1 stands for windows that have no flag box.
    QCOMPARE(flagBox ? int(flagBox->isChecked()) : -1, flag);
    QCOMPARE(replacementOpened.size(), handOver == QLatin1String("replacementHistoryItem") ? 1 : 0);
    QCOMPARE(verbalLossOpened.size(), handOver == QLatin1String("verbalLossHistoryItem") ? 1 : 0);
    // HistoryAutoQuery stays true unless a hand-over happened. With the openers emptied, nothing
    // sets it back afterwards.
    QCOMPARE(mainWindow->HistoryAutoQuery, handOver.isEmpty());
    // On a hand-over the panel leaves the shared log query filtered to the refused card, so it
    // holds one row for the history window.
    if (handOver == QLatin1String("replacementHistoryItem")) {
        SharedQuery *q = shopDb->replacementLog();
        QCOMPARE(q->rowCount(), 1);
        QCOMPARE(q->text(QStringLiteral("新卡号")), QStringLiteral("2002"));
    } else if (handOver == QLatin1String("verbalLossHistoryItem")) {
        SharedQuery *q = shopDb->verbalLossLog();
        QCOMPARE(q->rowCount(), 1);
        QCOMPARE(q->text(QStringLiteral("会员卡号")), QStringLiteral("1003"));
    }
    QCOMPARE(loadedSpy.size(), loaded ? 1 : 0);
    // After a load this holds the card as displayed, and after any refusal it stays empty.
    QCOMPARE(host.panel->loadedCardNumber, loaded ? cardBoxText : QString());
    // After a box about a refused card, focus is back in the card box for the next number.
    if (!loaded && !caption.isEmpty())
        QCOMPARE(QApplication::focusWidget(), host.cardBox);
}

// Where each window shows the member's columns, and how.
void LookupTest::fieldsPerMode_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QStringList>("expected");  // name=text pairs
    QTest::addColumn<QString>("focus");

    // Member 1001's columns as every window shows them. The dates lose their leading zeros and the
    // points show as 12.5.
    const QStringList common = {"memberCardTypeEdit=普通卡", "memberNameEdit=张三", "memberSexEdit=男",
                                "memberIdNumberEdit=110101199001011234", "memberBirthdayEdit=1990-1-1",
                                "memberAddressEdit=北京路1号", "memberPhoneEdit=010-1234", "memberMobileEdit=13900001111",
                                "memberPointsEdit=12.5", "memberIssueDateEdit=2026-1-5", "memberQqEdit=12345",
                                "memberWeChatEdit=zs_wx"};
    const QString remark = QStringLiteral("memberRemarkEdit= 老顾客 ");
    const QString trimmedRemark = QStringLiteral("memberRemarkEdit=老顾客");  // the sale and the return trim
    // focus names the widget that holds focus after the look-up. That is the mode's own control in
    // verbal loss and replacement, and the card type field in the other modes.
    QTest::newRow("inquiry") << Mode::Inquiry << (common + QStringList{remark}) << "memberCardTypeEdit";
    QTest::newRow("verbal loss") << Mode::VerbalLoss << (common + QStringList{remark}) << "okButton";
    QTest::newRow("replacement") << Mode::Replacement << (common + QStringList{remark}) << "newCardEdit";
    QTest::newRow("sale") << Mode::Sale << (common + QStringList{trimmedRemark}) << "memberCardTypeEdit";
    QTest::newRow("return") << Mode::Return << (common + QStringList{trimmedRemark}) << "memberCardTypeEdit";
    QTest::newRow("exchange") << Mode::Exchange << (common + QStringList{remark, "exchangePointsEdit=12.5"}) << "memberCardTypeEdit";
}

void LookupTest::fieldsPerMode()
{
    QFETCH(Mode, mode);
    QFETCH(QStringList, expected);
    QFETCH(QString, focus);

    TestProgram program;
    program.startAsAdministrator();
    addMembers();
    Host host(mode);
    host.swipe(QStringLiteral("1001"));
    for (const QString &pair : expected) {
        const QString name = pair.section(u'=', 0, 0);
        // Prefixing the field name makes a failing comparison show which field differs.
        QCOMPARE(name + u'=' + host.text(name.toLatin1().constData()), pair);
    }
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);

    // Every clearing of the panel empties what the look-up filled.
    QSignalSpy cleared(host.panel, &MemberLookupPanel::cleared);
    // 9999 is unknown in every mode, so this swipe clears the panel exactly once whatever the
    // mode.
    host.swipe(QStringLiteral("9999"));
    QCOMPARE(cleared.size(), 1);
    // Iterates over the panel's own list of detail fields, so every field it names must be empty
    // after the clear.
    for (const QString &name : host.panel->detailFieldNames())
        QVERIFY2(host.text(name.toLatin1().constData()).isEmpty(), qPrintable(name));
}

// An operator who may not open the replacement history is not handed over,
// and the next history window keeps its own default query.
void LookupTest::handOverNeedsPermission()
{
    TestProgram program;
    program.openDatabase();
    // Operator 0002 gets only the permission set {9}, and the next check confirms that this leaves
    // the replacement history action disabled.
    TestProgram::addOperator(QStringLiteral("0002"), QStringLiteral("收银员"), QString(), {9});
    program.startAs(QStringLiteral("0002"));
    addMembers();
    QVERIFY(!mainWindow->action(QStringLiteral("replacementHistoryItem"))->isEnabled());
    Host host(Mode::Sale);
    QSignalSpy replacementOpened(mainWindow->action(QStringLiteral("replacementHistoryItem")), &QAction::triggered);
    // The question still appears and is answered Ok, but the disabled action is neither triggered
    // nor is the flag cleared.
    Msg::queueAnswer(Msg::Ok);
    host.swipe(QStringLiteral("1002"));
    QCOMPARE(Msg::records().size(), 1);
    QCOMPARE(replacementOpened.size(), 0);
    QVERIFY(mainWindow->HistoryAutoQuery);
}

// Leaving the card box runs the look-up once; focus lost to another window
// or a pop-up menu is no leave.
void LookupTest::leaveRunsOncePerLeave()
{
    TestProgram program;
    program.startAsAdministrator();
    addMembers();
    Host host(Mode::Inquiry);
    host.cardBox->setFocus();
    // keyClicks types without pressing Enter, so no look-up has run yet.
    QTest::keyClicks(host.cardBox, QStringLiteral("9999"));

    QDialog other;  // a box or window that takes the focus
    auto *otherField = new QLineEdit(&other);
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Focus moving into another window is not a leave, and coming back restores it to the card box
    // without any box.
    QCOMPARE(QApplication::focusWidget(), otherField);
    other.close();
    QApplication::setActiveWindow(&host.window);
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    QCOMPARE(QApplication::focusWidget(), host.cardBox);

    // A pop-up menu also takes focus, and closing it must not trigger the look-up either.
    QMenu menu;
    menu.addAction(QStringLiteral("x"));
    menu.popup(host.window.geometry().center());
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    menu.close();
    QVERIFY(Msg::records().isEmpty());

    // Tab is a real leave. It produces exactly one unknown-card box, and focus returns to the card
    // box for correction.
    QTest::keyClick(host.cardBox, Qt::Key_Tab);
    QCOMPARE(Msg::records().size(), 1);
    QCOMPARE(Msg::records()[0].text, QStringLiteral("此会员卡号不存在！"));
    QCOMPARE(QApplication::focusWidget(), host.cardBox);
}

void LookupTest::photo_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");  // empty: a real picture
    QTest::addColumn<QString>("card");
    QTest::addColumn<bool>("shown");
    // The file names differ from the swiped card only in case, so photo files are matched
    // regardless of case.
    QTest::newRow("upper case") << "1001.JPG" << QByteArray() << "1001" << true;
    QTest::newRow("camera's lower case") << "1001.jpg" << QByteArray() << "1001" << true;
    QTest::newRow("mixed case") << "1001.jPg" << QByteArray() << "1001" << true;
    QTest::newRow("letters in the number") << "a77.jpg" << QByteArray() << "A77" << true;
    // The only photo belongs to another card, so card 1001 has none.
    QTest::newRow("no photo") << "1002.JPG" << QByteArray() << "1001" << false;
    // A file with the right name but content that is not an image hides the photo and leaves no
    // pixmap.
    QTest::newRow("not a picture") << "1001.JPG" << QByteArray("not a picture") << "1001" << false;
}

void LookupTest::photo()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, card);
    QFETCH(bool, shown);

    TestProgram program;
    program.startAsAdministrator();
    addMembers();
    // Empty content writes a real JPEG; otherwise the raw bytes are written under that name.
    if (content.isEmpty()) {
        writePhoto(program, file);
    } else {
        QFile f(program.path(QStringLiteral("memberphoto/") + file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    Host host(Mode::Inquiry);
    host.swipe(card);
    QCOMPARE(host.text("cardNumberEdit"), card);
    // Visibility and pixmap go together: a shown photo always has a non-null pixmap.
    QCOMPARE(host.panel->photo()->isVisible(), shown);
    QCOMPARE(host.panel->photo()->pixmap().isNull(), !shown);
}

// A refused number hides the photo in the member windows and leaves it in
// the transaction windows; a card number never reaches outside the folder.
void LookupTest::photoOfFailedLookUp()
{
    TestProgram program;
    program.startAsAdministrator();
    addMembers();
    writePhoto(program, QStringLiteral("1001.JPG"));
    // Each mode gets a fresh Host, and in both the photo is shown before the unknown number is
    // swiped.
    for (Mode mode : {Mode::Inquiry, Mode::Sale}) {
        Host host(mode);
        host.swipe(QStringLiteral("1001"));
        QVERIFY(host.panel->photo()->isVisible());
        host.swipe(QStringLiteral("9999"));
        QCOMPARE(host.panel->photo()->isVisible(), mode == Mode::Sale);
    }
    // find takes a card number and resolves it only inside memberphoto. A parent-directory step or
    // a backslash yields an empty result even though x.JPG exists.
    writePhoto(program, QStringLiteral("x.JPG"));
    QVERIFY(!MemberPhoto::find(QStringLiteral("x")).isEmpty());
    QVERIFY(MemberPhoto::find(QStringLiteral("../memberphoto/x")).isEmpty());
    QVERIFY(MemberPhoto::find(QStringLiteral("sub\\x")).isEmpty());
}

// The fuzzy search finds a member by part of each of its five fields; the
// text is taken literally.
void LookupTest::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("cards");
    QTest::newRow("name") << "张" << QStringList{"1001"};
    QTest::newRow("fixed telephone") << "010-12" << QStringList{"1001"};
    QTest::newRow("mobile") << "139000" << QStringList{"1001"};
    QTest::newRow("QQ") << "2345" << QStringList{"1001"};
    // The underscore must match only itself; A77's WeChat would match too if it were a wildcard.
    QTest::newRow("WeChat, underscore literal") << "zs_w" << QStringList{"1001"};
    // No member field contains a percent sign, so a literal "%" finds nothing.
    QTest::newRow("percent literal") << "%" << QStringList{};
    QTest::newRow("blanks trimmed") << "  王 " << QStringList{"1003"};
    // Pinyin order of the surnames gives li, qian, wang, zhang, zhao, which is 1002, A77, 1003,
    // 1001, 1004.
    QTest::newRow("empty: by name in pinyin order") << "" << QStringList{"1002", "A77", "1003", "1001", "1004"};
}

void LookupTest::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, cards);
    TestProgram program;
    program.startAsAdministrator();
    addMembers();
    Host host(Mode::Sale);
    // The find button shows the result group and moves focus into the enabled search box.
    QTest::mouseClick(host.window.findChild<QToolButton *>(QStringLiteral("findMemberButton")), Qt::LeftButton);
    QVERIFY(host.panel->resultGroup()->isVisible());
    QLineEdit *box = host.window.findChild<QLineEdit *>(QStringLiteral("memberSearchEdit"));
    QVERIFY(box->isEnabled());
    QCOMPARE(QApplication::focusWidget(), box);
    // insert changes the text in one step, as a paste does.
    box->insert(text);  // typed or pasted
    // The rows are read from the shared query that the panel fills, and the grid must show the
    // same number.
    SharedQuery *q = shopDb->lookupResults();
    QStringList found;
    for (int r = 0; r < q->rowCount(); ++r)
        found << q->text(QStringLiteral("会员卡号"), r);
    QCOMPARE(found, cards);
    QCOMPARE(host.panel->resultGrid()->model()->rowCount(), cards.size());
}

// A double click or Enter in the result list picks the member; "×" closes
// the list and clears the panel.
void LookupTest::pickAndClose()
{
    TestProgram program;
    program.startAsAdministrator();
    addMembers();
    Host host(Mode::Inquiry);
    auto *searchButton = host.window.findChild<QToolButton *>(QStringLiteral("findMemberButton"));
    ResultGrid *list = host.panel->resultGrid();
    QTableView *grid = list->view();

    // In inquiry, a number typed before opening the search is cleared by the find button.
    host.cardBox->setText(QStringLiteral("1004"));
    QTest::mouseClick(searchButton, Qt::LeftButton);
    QVERIFY(host.cardBox->text().isEmpty());
    // "13900" matches only 1001's mobile, so the grid has one row.
    QTest::keyClicks(host.panel->searchBox(), QStringLiteral("13900"));
    QCOMPARE(grid->model()->rowCount(), 1);
    // A single click on column 1 of the only row selects it, and the double click picks it.
    const QRect cell = grid->visualRect(grid->model()->index(0, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // Picking loads the member, hides the results, disables the search box and records the loaded
    // card.
    QCOMPARE(host.cardBox->text(), QStringLiteral("1001"));
    QCOMPARE(host.text("memberNameEdit"), QStringLiteral("张三"));
    QVERIFY(!host.panel->resultGroup()->isVisible());
    QVERIFY(!host.panel->searchBox()->isEnabled());
    QCOMPARE(host.panel->loadedCardNumber, QStringLiteral("1001"));

    // Sorted by a click on a title, Enter still picks the row shown.
    QTest::mouseClick(searchButton, Qt::LeftButton);
    // The first click on the title sorts ascending and the second reverses it. Row 0 on screen
    // then differs from the query's first row, which shows that Enter picks through the sort.
    list->titleClicked(0);
    list->titleClicked(0);  // descending: A77 first
    grid->setFocus();
    list->setCurrentRow(0);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(host.cardBox->text(), QStringLiteral("A77"));
    QCOMPARE(host.text("memberNameEdit"), QStringLiteral("钱七"));

    // In inquiry, × empties the card box and the details and returns focus to the card box.
    QTest::mouseClick(searchButton, Qt::LeftButton);
    QTest::mouseClick(host.window.findChild<QToolButton *>(QStringLiteral("closeResultsButton")), Qt::LeftButton);
    QVERIFY(!host.panel->resultGroup()->isVisible());
    QVERIFY(!host.panel->searchBox()->isEnabled());
    QVERIFY(host.cardBox->text().isEmpty());
    QVERIFY(host.text("memberNameEdit").isEmpty());
    QCOMPARE(QApplication::focusWidget(), host.cardBox);

    // In a transaction window "×" keeps the number.
    Host sale(Mode::Sale);
    sale.swipe(QStringLiteral("1001"));
    QTest::mouseClick(sale.window.findChild<QToolButton *>(QStringLiteral("findMemberButton")), Qt::LeftButton);
    // The number is typed back after the find button, so × has a number to keep while the details
    // stay empty.
    sale.cardBox->setText(QStringLiteral("1001"));
    QTest::mouseClick(sale.window.findChild<QToolButton *>(QStringLiteral("closeResultsButton")), Qt::LeftButton);
    QCOMPARE(sale.cardBox->text(), QStringLiteral("1001"));
    QVERIFY(sale.text("memberNameEdit").isEmpty());
}

// The inquiry window: menu item memberInfoItem, its opening state and the hand-over of
// the last member's ledger.
void LookupTest::inquiryWindow()
{
    TestProgram program;
    program.startAsAdministrator();
    addMembers();
    // Two ledger rows for 1001 and one for 1003, so the ledger handed over can be told apart by
    // its count and card.
    for (const char *serial : {"0000000001", "0000000002"})
        shopDb->exec(QStringLiteral("insert into 流水记录 (编号, 会员卡号, 增减积分, 日期) values (?, '1001', 5, '2026-12-01')"),
                  {QString::fromLatin1(serial)});
    shopDb->exec(QStringLiteral("insert into 流水记录 (编号, 会员卡号, 增减积分, 日期) values ('0000000003', '1003', 5, '2026-12-01')"));

    bool shown = false;
    // mainWindow->click runs an event loop until the window closes, so the check runs from a zero
    // timer inside that loop and closes the window to let click return.
    QTimer::singleShot(0, [&] {
        shown = memberInfoWindow->isVisible() && memberInfoWindow->windowTitle() == QStringLiteral("会员信息查询");
        memberInfoWindow->close();
    });
    mainWindow->click(QStringLiteral("memberInfoItem"));
    QVERIFY(shown);

    // The global window survives closing, so the same instance is shown again below.
    MemberInfoWindow *w = memberInfoWindow;
    QSignalSpy ledgerOpened(mainWindow->action(QStringLiteral("ledgerHistoryItem")), &QAction::triggered);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // Before any member was found the ledger handed over is empty.
    QTest::mouseClick(w->pointsHistoryButton, Qt::LeftButton);
    QCOMPARE(ledgerOpened.size(), 1);
    QCOMPARE(shopDb->ledgerHistory()->rowCount(), 0);
    // Handing over the ledger closes the inquiry window.
    QVERIFY(!w->isVisible());

    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    auto *cardBox = w->findChild<QLineEdit *>(QStringLiteral("cardNumberEdit"));
    // Each opening puts focus in the card box.
    QCOMPARE(QApplication::focusWidget(), cardBox);
    QTest::keyClicks(cardBox, QStringLiteral("1001"));
    QTest::keyClick(cardBox, Qt::Key_Return);
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("memberNameEdit"))->text(), QStringLiteral("张三"));
    w->close();

    // Each opening empties the panel but keeps the last member for the ledger.
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(cardBox->text().isEmpty());
    QVERIFY(w->findChild<QLineEdit *>(QStringLiteral("memberNameEdit"))->text().isEmpty());
    QVERIFY(!w->panel()->resultGroup()->isVisible());
    QVERIFY(!w->panel()->searchBox()->isEnabled());
    // The panel was emptied on reopening, yet the ledger handed over holds 1001's two rows, and
    // HistoryAutoQuery is left false for the ledger window.
    QTest::mouseClick(w->pointsHistoryButton, Qt::LeftButton);
    QCOMPARE(ledgerOpened.size(), 2);
    QVERIFY(!mainWindow->HistoryAutoQuery);
    SharedQuery *ledger = shopDb->ledgerHistory();
    QCOMPARE(ledger->rowCount(), 2);
    QCOMPARE(ledger->text(QStringLiteral("会员卡号")), QStringLiteral("1001"));
    QVERIFY(!w->isVisible());
    QVERIFY(Msg::records().isEmpty());
}

// A look-up by card number on 100,000 members searches an index with both of
// its statements (its time is a row of the benchmark).
void LookupTest::cardLookUpOnLargeDatabase()
{
    TestProgram program;
    program.startAsAdministrator();
    addMembers();
    const int members = 100000;
    // All inserts run in one transaction. A failed exec throws DbError out of the lambda, and
    // QVERIFY checks the helper's result.
    QVERIFY(shopDb->transaction([&] {
        QSqlQuery q(shopDb->connection());
        q.prepare(QStringLiteral("insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, 手机) values (?, '普通卡', ?, ?)"));
        for (int i = 0; i < members; ++i) {
            // Card numbers are "8" plus i padded to seven digits (i = 5 gives 80000005) and
            // mobiles are "138" plus eight digits, so all are distinct and none clashes with the
            // fixed members.
            q.addBindValue(QStringLiteral("8%1").arg(i, 7, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("会员%1").arg(i));
            q.addBindValue(QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')));
            if (!q.exec())
                throw DbError{QStringLiteral("insert")};
        }
    }));

    for (const char *sql : {"select 旧卡号 from 挂失记录 where 旧卡号 = ?", "select * from 会员卡信息 where 会员卡号 = ?"}) {
        QStringList plan;
        // 80050000 is generated member 50000. SQLite's plan text must name an index, or the
        // statement would scan the whole table.
        for (const QSqlRecord &r : shopDb->rows(QStringLiteral("explain query plan ") + QString::fromUtf8(sql), {"80050000"}))
            plan << r.value(QStringLiteral("detail")).toString();
        // The plans are printed so that the benchmark log records them.
        qInfo("%s\n    %s", sql, qPrintable(plan.join(QStringLiteral("\n    "))));
        QVERIFY2(plan.join(u' ').contains(QLatin1String("USING INDEX")) || plan.join(u' ').contains(QLatin1String("USING COVERING INDEX")),
                 qPrintable(plan.join(u' ')));
    }

    Host host(Mode::Sale);
    // Round i looks up member (i·7919) mod 100000. The last round, i = 499, gives 3951581 mod
    // 100000 = 51581, so the name must end as 会员51581.
    const int rounds = 500;
    for (int i = 0; i < rounds; ++i) {
        host.cardBox->setText(QStringLiteral("8%1").arg((i * 7919) % members, 7, 10, QLatin1Char('0')));
        // lookUpCard is called directly, with no key press, so the loop times the look-up itself.
        host.panel->lookUpCard();
    }
    QVERIFY(Msg::records().isEmpty());
    QCOMPARE(host.text("memberNameEdit"), QStringLiteral("会员%1").arg(((rounds - 1) * 7919) % members));
}

QTEST_MAIN(LookupTest)
#include "tst_lookup.moc"
