// The rules window: loads and saves the one row of 自动变卡, opened by pointsRulesItem.
#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "platform/msgbox.h"
#include "points/pointsruleswindow.h"
#include "tests/support/fixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

// Each test starts the program as administrator, which creates the rules window before any menu
// item is clicked.
class PointsRulesWindowTest : public QObject
{
    Q_OBJECT
private:
    // Looks among the top-level widgets for the rules window by class and object name; returns
    // null when it is absent.
    static PointsRulesWindow *window()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<PointsRulesWindow *>(w); c && c->objectName() == QLatin1String("pointsRulesWindow"))
                return c;
        return nullptr;
    }
    // The radio buttons are named after their group box plus an index, for example upgradeGroup_0.
    static QRadioButton *item(PointsRulesWindow *w, const char *group, int index)
    {
        return w->findChild<QGroupBox *>(QLatin1String(group))
            ->findChild<QRadioButton *>(QLatin1String(group) + QLatin1Char('_') + QString::number(index));
    }
    // Clicks a radio button on its indicator (its label may be narrower than
    // the button).
    static void pick(QRadioButton *b)
    {
        // The click lands 6 px from the left edge, at half the height, so that it hits the
        // indicator.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        QVERIFY(b->isChecked());
    }
    static QString row()
    {
        // The switch text and the rule of each row are joined into one value, so "是2" means a
        // single row with 是 and 2.
        return shopDb->scalar(QStringLiteral("select group_concat(自动变卡 || 方式) from 自动变卡")).toString();
    }

private slots:
    // Index 0 of upgradeGroup means 是 and index 1 means off. Index 0 of roundingGroup means rule 1
    // and index 1 means rule 2: a stored 3 shows as index 1, and picking index 1 saves 2.
    void loadAndSave_data()
    {
        QTest::addColumn<QString>("stored");  // 自动变卡 and 方式 before showing
        QTest::addColumn<int>("storedRule");
        QTest::addColumn<int>("shown1");
        QTest::addColumn<int>("shown2");
        QTest::addColumn<int>("pick1");
        QTest::addColumn<int>("pick2");
        QTest::addColumn<QString>("saved");
        QTest::newRow("seed row, switch on, truncate") << "否" << 1 << 1 << 0 << 0 << 1 << "是2";
        QTest::newRow("on and 2, back to off and 1") << "是" << 2 << 0 << 1 << 1 << 0 << "否1";
        QTest::newRow("other texts show as off and truncate") << "是 " << 3 << 1 << 1 << 1 << 1 << "否2";
    }
    void loadAndSave()
    {
        QFETCH(QString, stored);
        QFETCH(int, storedRule);
        QFETCH(int, shown1);
        QFETCH(int, shown2);
        QFETCH(int, pick1);
        QFETCH(int, pick2);
        QFETCH(QString, saved);

        TestProgram program;
        program.startAsAdministrator();
        shopDb->exec(QStringLiteral("update 自动变卡 set 自动变卡=?, 方式=?"), {stored, storedRule});
        // The window already exists before it is shown, so the values it displays come from the
        // row written just above.
        PointsRulesWindow *w = window();
        QVERIFY(w);
        w->show();
        QCOMPARE(w->windowTitle(), QStringLiteral("会员类型自动升级/积分规则设置"));
        QCOMPARE(w->itemIndex(w->upgradeGroup), shown1);
        QCOMPARE(w->itemIndex(w->roundingGroup), shown2);

        pick(item(w, "upgradeGroup", pick1));
        pick(item(w, "roundingGroup", pick2));
        // A successful save writes the row, shows one information box that closes by itself, and
        // hides the window.
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);

        QCOMPARE(row(), saved);
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().at(0).caption, QStringLiteral("提示"));
        QCOMPARE(Msg::records().at(0).text, QStringLiteral("修改成功！"));
        QCOMPARE(Msg::records().at(0).icon, Msg::Icon::Information);
        QVERIFY(Msg::records().at(0).autoClose);
        QVERIFY(!w->isVisible());
    }

    void missingRowIsInserted()
    {
        TestProgram program;
        program.startAsAdministrator();
        shopDb->exec(QStringLiteral("delete from 自动变卡"));
        PointsRulesWindow *w = window();
        w->show();
        // Without a row, both groups show index 1, off and truncating. The save then inserts
        // exactly one row instead of updating none.
        QCOMPARE(w->itemIndex(w->upgradeGroup), 1);
        QCOMPARE(w->itemIndex(w->roundingGroup), 1);
        pick(item(w, "roundingGroup", 0));
        QTest::mouseClick(w->saveButton, Qt::LeftButton);
        QCOMPARE(row(), QStringLiteral("否1"));
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 自动变卡")).toInt(), 1);
    }

    void failedSaveKeepsWindowAndRow()
    {
        TestProgram program;
        program.startAsAdministrator();
        // The trigger aborts every update with its own message. The save must then report that
        // message in an error box, keep the old row and leave the window open.
        shopDb->exec(QStringLiteral("create trigger fail before update on 自动变卡 begin select raise(abort, '磁盘已满'); end"));
        PointsRulesWindow *w = window();
        w->show();
        pick(item(w, "upgradeGroup", 0));
        QTest::mouseClick(w->saveButton, Qt::LeftButton);
        QCOMPARE(row(), QStringLiteral("否1"));
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().at(0).caption, QStringLiteral("错误"));
        QVERIFY(Msg::records().at(0).text.contains(QStringLiteral("磁盘已满")));
        QVERIFY(w->isVisible());
        QTest::mouseClick(w->exitButton, Qt::LeftButton);
        QVERIFY(!w->isVisible());
    }

    void menuItemShowsItModally()
    {
        TestProgram program;
        program.startAsAdministrator();
        bool wasModal = false;
        // The menu shows the window modally, so click() does not return until the window closes.
        // The zero-delay timer runs inside that modal loop: it checks that the window is the
        // active modal widget, then presses exit so that click() can return.
        QTimer::singleShot(0, [&] {
            PointsRulesWindow *w = window();
            wasModal = w && w->isVisible() && QApplication::activeModalWidget() == w;
            if (w)
                w->exitButton->click();
        });
        mainWindow->click(QStringLiteral("pointsRulesItem"));
        QVERIFY(wasModal);
    }
};

QTEST_MAIN(PointsRulesWindowTest)
#include "tst_pointsruleswindow.moc"
