// Bonus points: to every member without a ledger row, to one member with one.
#include "data/shopdatabase.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "points/memberbonuswindow.h"
#include "points/allmembersbonuswindow.h"
#include "tests/support/fixture.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {
// Two cards whose balances the later checks build on: the first has a phone number and 200 points,
// and the second has an empty phone and 3 points.
void seed()
{
    shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 会员姓名, 手机, 积分) values "
                             "('8001', '王五', '13700000000', 200), ('8002', '赵六', '', 3)"));
}
double points(const char *card)
{
    return shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号=?"), {QString::fromLatin1(card)}).toDouble();
}
// The all-members bonus must leave this count at 0, while each save of a single bonus adds one
// row.
int ledgerRows() { return shopDb->scalar(QStringLiteral("select count(*) from 流水记录")).toInt(); }
}  // namespace

class BonusTest : public QObject
{
    Q_OBJECT
private slots:
    // Every card gets the bonus, those at 0 and below 0 too.
    void toAll_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("added");
        QTest::addColumn<QString>("box");
        const QString done = QStringLiteral("全部会员赠送积分成功！");
        QTest::newRow("10") << "10" << 10.0 << done;
        QTest::newRow("-5 may go below zero") << "-5" << -5.0 << done;
        QTest::newRow("1.5") << "1.5" << 1.5 << done;
        // Blanks alone count as nothing typed, so the prompt is for an amount and does not say the
        // text is not a number.
        QTest::newRow("empty") << " " << 0.0 << "请输入赠送积分数量！";
        QTest::newRow("lone minus") << "-" << 0.0 << "赠送积分必须是数字！";
        // Thirteen digits before the point break the 12-digit bound of the typed amount itself.
        QTest::newRow("13 digits") << "1000000000000" << 0.0 << "赠送积分超出范围，整数部分最多12位，请重新输入！";
        // The amount is within the bound, but the first card's 200 added to 999999999900 gives
        // 1000000000100, which has 13 digits. The whole bonus is therefore refused, and no card
        // changes, not even those that would have stayed within the bound.
        QTest::newRow("a card beyond the bound") << "999999999900" << 0.0
                                                 << "赠送后的会员积分超出范围，整数部分最多12位，请重新输入！";
    }
    void toAll()
    {
        QFETCH(QString, typed);
        QFETCH(double, added);
        QFETCH(QString, box);
        TestProgram program;
        program.startAsAdministrator();
        seed();
        // Cards at 0 and below 0 are added to show that no balance excludes a card from the bonus.
        shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 会员姓名, 积分) values ('8003', '零', 0), ('8004', '负', -7)"));
        AllMembersBonusWindow w;
        w.show();
        w.pointsEdit->setText(typed);
        w.okButton->click();
        // On refused rows "added" is 0, so each balance must equal its seeded value and a refusal
        // never applies in part.
        QCOMPARE(points("8001"), 200 + added);
        QCOMPARE(points("8002"), 3 + added);
        QCOMPARE(points("8003"), 0 + added);
        QCOMPARE(points("8004"), -7 + added);
        QCOMPARE(ledgerRows(), 0);
        // Each click gives exactly one box, whether for success or refusal.
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].text, box);
    }

    void toOne()
    {
        TestProgram program;
        program.startAsAdministrator();
        seed();
        MemberBonusWindow w;
        w.show();
        w.activateWindow();
        // The window must really hold focus, or the later focus checks after the success box would
        // compare against nothing.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The card is typed with blanks around it, so the look-up must trim them.
        w.cardEdit->setText(QStringLiteral(" 8001 "));
        w.loadMember();
        QCOMPARE(w.nameEdit->text(), QStringLiteral("王五"));
        QCOMPARE(w.currentPointsEdit->text(), QStringLiteral("200"));
        w.bonusPointsEdit->setText(QStringLiteral("50"));
        w.noteBox->setPlainText(QStringLiteral("生日"));
        w.saveButton->click();
        QCOMPARE(points("8001"), 250.0);
        QCOMPARE(points("8002"), 3.0);
        const QSqlRecord r = shopDb->firstRow(QStringLiteral("select * from 流水记录"));
        // The first ledger row gets a ten-digit zero-padded number.
        QCOMPARE(r.value(QStringLiteral("编号")).toString(), QStringLiteral("0000000001"));
        QCOMPARE(r.value(QStringLiteral("增减积分")).toDouble(), 50.0);
        QCOMPARE(r.value(QStringLiteral("增减原因")).toString(), QStringLiteral("赠送积分"));
        QCOMPARE(r.value(QStringLiteral("备注")).toString(), QStringLiteral("生日"));
        // The phone is copied from the member's card into the ledger row.
        QCOMPARE(r.value(QStringLiteral("手机")).toString(), QStringLiteral("13700000000"));
        QCOMPARE(r.value(QStringLiteral("日期")).toString(), QStringLiteral("2026-12-12"));
        QCOMPARE(r.value(QStringLiteral("经手人")).toString(), QStringLiteral("8888"));
        QCOMPARE(Msg::records().last().text, QStringLiteral("单个会员赠送积分成功！"));
        QVERIFY(w.cardEdit->text().isEmpty());
        // An Enter meant for the success box after it has gone stays in the
        // emptied card box, where the next card number is typed.
        QCOMPARE(QApplication::focusWidget(), w.cardEdit);
        // This Enter is what a user pressing it for the already-closed box would send.
        QTest::keyClick(w.cardEdit, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.cardEdit);
        // Zero is a bonus too.
        w.cardEdit->setText(QStringLiteral("8002"));
        w.loadMember();
        w.bonusPointsEdit->setText(QStringLiteral("0"));
        w.saveButton->click();
        // A zero bonus still writes a ledger row, so two saves give two rows.
        QCOMPARE(ledgerRows(), 2);
    }

    void unknownCardIsRefused()
    {
        TestProgram program;
        program.startAsAdministrator();
        seed();
        MemberBonusWindow w;
        w.show();
        w.cardEdit->setText(QStringLiteral("9999"));
        w.loadMember();
        // A card number that is not found is reported at look-up.
        QCOMPARE(Msg::records().last().text, QStringLiteral("会员卡号不正确！"));
        w.saveButton->click();
        // With nothing typed, the save asks for the bonus before it checks anything else.
        QCOMPARE(Msg::records().last().text, QStringLiteral("请输入本次赠送积分！"));
        // A number typed over after the look-up is checked again at the save.
        w.bonusPointsEdit->setText(QStringLiteral("5"));
        // The card is still unknown, so this save fails with an error caption and writes no row.
        w.saveButton->click();
        QCOMPARE(Msg::records().last().caption, QStringLiteral("错误"));
        QCOMPARE(ledgerRows(), 0);
    }

    void searchAndPick()
    {
        TestProgram program;
        program.startAsAdministrator();
        seed();
        // The card number holds '%' so that the search can be checked to match it as text rather
        // than as a LIKE wildcard.
        shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 会员姓名, 积分) values ('50%', '百分', 0)"));
        MemberBonusWindow w;
        w.show();
        w.openSearch();
        QVERIFY(w.searchGroup->isVisible());
        // An empty search lists every card.
        QCOMPARE(w.membersGrid->rowCount(), 3);
        w.searchEdit->setText(QStringLiteral("%"));
        // A literal '%' matches only the card that contains one; as a wildcard it would have
        // matched all three.
        QCOMPARE(w.membersGrid->rowCount(), 1);
        w.searchEdit->setText(QStringLiteral("137"));
        // "137" occurs only in the first card's phone, so the search also looks at phones.
        QCOMPARE(w.membersGrid->rowCount(), 1);
        w.membersGrid->setCurrentRow(0);
        // Picking fills the card and name from the current row and closes the search area.
        w.pickMember();
        QCOMPARE(w.cardEdit->text(), QStringLiteral("8001"));
        QCOMPARE(w.nameEdit->text(), QStringLiteral("王五"));
        QVERIFY(!w.searchGroup->isVisible());
    }
};

QTEST_MAIN(BonusTest)
#include "tst_bonus.moc"
