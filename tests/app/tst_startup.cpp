// Start-up: the database check, the log-in, the look of the main window.
#include "app/database.h"
#include "app/dm1frm.h"
#include "app/login.h"
#include "app/mainfrm.h"
#include "app/startup.h"
#include "platform/marqueelabel.h"
#include "platform/msgbox.h"
#include "tests/support/fixture.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

namespace {
// Answers the log-in dialog once it runs: the administrator, empty password.
void loginWhenShown(const QString &password = QString(), bool cancel = false)
{
    QTimer::singleShot(0, [password, cancel] {
        QVERIFY(loginform && loginform->isVisible());
        if (cancel) {
            loginform->button2->click();
            return;
        }
        loginform->edtpassword->setText(password);
        loginform->button1->click();
    });
}
}  // namespace

class StartupTest : public QObject
{
    Q_OBJECT
private slots:
    void databaseProblemsEndBeforeTheLogin_data()
    {
        QTest::addColumn<QByteArray>("content");  // empty: no file at all
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty file") << QByteArray() << true;
        QTest::newRow("not a database") << QByteArray("Standard Jet DB\0\0\0", 18) << true;
        QTest::newRow("foreign SQLite database") << QByteArray("foreign") << true;
    }
    void databaseProblemsEndBeforeTheLogin()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        TestProgram program;
        QFile::remove(program.databasePath());
        if (exists) {
            if (content == "foreign") {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
                db.setDatabaseName(program.databasePath());
                QVERIFY(db.open());
                QSqlQuery(db).exec(QStringLiteral("create table other (x)"));
                db.close();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
            } else {
                QFile f(program.databasePath());
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(content);
            }
        }
        QVERIFY(!startProgram());
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("错误"));
        QCOMPARE(Msg::records()[0].text, QStringLiteral("无法连接到指定的数据库！请重试！"));
        QCOMPARE(Msg::records()[0].icon, Msg::Icon::Error);
        QVERIFY(!loginform);  // the log-in never ran
        QVERIFY(!MAIN);
        // Nothing was created in place of the missing file.
        QCOMPARE(QFile::exists(program.databasePath()), exists);
    }

    void cancelledLogInEndsWithoutMainWindow()
    {
        TestProgram program;
        bool mainShown = false;
        QTimer::singleShot(0, [&] { mainShown = MAIN && MAIN->isVisible(); });
        loginWhenShown(QString(), true);
        QVERIFY(!startProgram());
        QVERIFY(!mainShown);
        QVERIFY(!MAIN);
    }

    void administratorLogsInWithEmptyPassword()
    {
        TestProgram program;
        loginWhenShown();
        QVERIFY(startProgram());
        QVERIFY(MAIN->isVisible());
        QCOMPARE(loginform->CurrentOperator, Database::AdministratorCode);
        QCOMPARE(MAIN->RzStatusPane1->text(), QStringLiteral("当前用户为:") + Database::AdministratorCode);
        QVERIFY(isAdministrator());
        for (const QString &name : MAIN->actionNames())
            QVERIFY2(MAIN->action(name)->isEnabled(), qPrintable(name));
    }

    void emptySettingsGiveTheDesignLook()
    {
        TestProgram program;
        program.openDatabase();
        TMAIN main;
        QCOMPARE(main.windowTitle(), QStringLiteral("会员积分管理系统V8.1"));
        QCOMPARE(main.Label1->text(), QString());
        QCOMPARE(main.Label2->text(), QStringLiteral("会 员 积 分 管 理 系 统"));
        QCOMPARE(main.Label1->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QVERIFY(!main.Label1->isHidden() && !main.Label2->isHidden());
        QCOMPARE(main.BackgroundPicture, program.path(QStringLiteral("image/001.jpg")));
        QVERIFY(main.Image1->isHidden());  // no picture in the test folder
        QCOMPARE(main.RzToolbar2->palette().color(QPalette::ButtonText), QColor(0, 0, 160));
        QCOMPARE(main.RzMarqueeStatus1->text(), QString());
        QCOMPARE(main.ResolutionHint, QStringLiteral("未"));
        QVERIFY(main.StartupBirthdayReminder && main.StartupStockReminder);
    }

    void settingsChangeTheLook_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QColor>("labelColour");
        QTest::addColumn<bool>("labelsVisible");
        QTest::newRow("shop name and colour")
            << QByteArray("[程序参数]\n店铺名称=好运来\n中部文字颜色=255\n广告语=欢迎光临\n")
            << "好运来会员积分管理系统V8.1" << QColor(255, 0, 0) << true;
        QTest::newRow("labels hidden") << QByteArray("[程序参数]\n显示中部文字=否\n") << "会员积分管理系统V8.1"
                                       << QColor(0, 0, 255) << false;
        QTest::newRow("bad colour keeps labels visible")
            << QByteArray("[程序参数]\n显示中部文字=否\n中部文字颜色=蓝色\n工具文字颜色=x\n") << "会员积分管理系统V8.1"
            << QColor(0, 0, 255) << true;
        QTest::newRow("other text shows labels") << QByteArray("[程序参数]\n显示中部文字=不\n")
                                                 << "会员积分管理系统V8.1" << QColor(0, 0, 255) << true;
    }
    void settingsChangeTheLook()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, title);
        QFETCH(QColor, labelColour);
        QFETCH(bool, labelsVisible);
        TestProgram program;
        program.writeSettingsFile(ini);
        program.openDatabase();
        TMAIN main;
        QCOMPARE(main.windowTitle(), title);
        QCOMPARE(main.Label1->palette().color(QPalette::WindowText), labelColour);
        QCOMPARE(main.Label2->palette().color(QPalette::WindowText), labelColour);
        QCOMPARE(!main.Label1->isHidden(), labelsVisible);
        QCOMPARE(!main.Label2->isHidden(), labelsVisible);
    }

    void backgroundPictureLoads()
    {
        TestProgram program;
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::green);
        QVERIFY(img.save(program.path(QStringLiteral("bg.jpg"))));
        program.writeSettingsFile("[程序参数]\n背景=" + program.path(QStringLiteral("bg.jpg")).toUtf8() + "\n");
        program.openDatabase();
        TMAIN main;
        QVERIFY(!main.Image1->isHidden());
    }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
