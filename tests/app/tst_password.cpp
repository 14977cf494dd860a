// The own-password window and the lock while the operator is away.
#include "data/shopdatabase.h"
#include "app/lockwindow.h"
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/registry.h"
#include "app/operators.h"
#include "app/password.h"
#include "app/changepasswordwindow.h"
#include "platform/msgbox.h"
#include "tests/members/windowhelpers.h"
#include "tests/support/fixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace TestWindows;

namespace {
// Reads the raw 密码 column for one code, with the code passed as a bound value. The tests only hand
// this to Password::matches or check that it differs from the text typed.
QString storedPassword(const QString &code)
{
    return shopDb->scalar(QStringLiteral("select 密码 from 操作员 where 操作员=?"), {code}).toString();
}

// Starts as operator "p1" (no flags) with the given stored password, logged
// in with the typed one.
void startAsP1(TestProgram &program, const QString &stored, const QString &typedAtLogIn)
{
    program.openDatabase();
    TestProgram::addOperator(QStringLiteral("p1"), QStringLiteral("王五"), stored, {});
    program.startAs(QStringLiteral("p1"));
    // Set by hand to the text typed at log-in, because startAs is given only the code.
    loginWindow->currentPassword = typedAtLogIn;
}
}  // namespace

// Each slot starts its own TestProgram, and most of them log in as p1 through startAsP1.
class PasswordTest : public QObject
{
    Q_OBJECT
private slots:
    // nowMatches is the password the stored value must accept afterwards: the new one on success,
    // the unchanged one after a refusal.
    void ownPassword_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("typed");  // old, new, confirm
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("nowMatches");  // what the stored password then accepts
        // With no password stored, an empty old password is accepted.
        QTest::newRow("none yet: old left empty") << "" << QStringList{"", "neu", "neu"} << QString() << "neu";
        // " alt " is accepted as "alt", and " neu" and "neu " as the same "neu", so all three
        // fields are trimmed before they are compared.
        QTest::newRow("blanks trimmed") << "alt" << QStringList{" alt ", " neu", "neu "} << QString() << "neu";
        QTest::newRow("new empty: no password") << "alt" << QStringList{"alt", "", ""} << QString() << "";
        QTest::newRow("quote is text") << "alt" << QStringList{"alt", "n'u", "n'u"} << QString() << "n'u";
        // "ALT" is accepted for "alt" because the old password is compared without letter case.
        QTest::newRow("old in other letter case") << "alt" << QStringList{"ALT", "neu", "neu"} << QString() << "neu";
        QTest::newRow("old wrong") << "alt" << QStringList{"alx", "neu", "neu"} << "旧密码不正确！" << "alt";
        // Typing "x" as the old password when none is stored is refused, and the stored value
        // still matches the empty text.
        QTest::newRow("old given but none set") << "" << QStringList{"x", "neu", "neu"} << "旧密码不正确！" << "";
        QTest::newRow("new ones differ") << "alt" << QStringList{"alt", "neu", "neo"} << "两次密码不一致！" << "alt";
    }
    void ownPassword()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, nowMatches);
        TestProgram program;
        // The stored password doubles as the one typed at log-in.
        startAsP1(program, stored, stored);
        auto *w = runWindow<ChangePasswordWindow>("changePasswordWindow");
        QVERIFY(showActive(w));
        // The code field shows p1 and is disabled, and the focus starts in the old-password field.
        QCOMPARE(w->codeEdit->text(), QStringLiteral("p1"));
        QVERIFY(!w->codeEdit->isEnabled());
        QCOMPARE(QApplication::focusWidget(), w->oldPasswordEdit);
        // Enter in each field moves the focus on, ending on the confirm button without showing any
        // box.
        for (const QString &t : typed)
            typeEnter(t);
        QCOMPARE(QApplication::focusWidget(), w->confirmButton);
        QVERIFY(Msg::records().isEmpty());  // Enter focuses the button, nothing more
        w->confirmButton->click();

        // Checked before the branch so it covers both outcomes: a refusal leaves the old password,
        // a success stores the new one.
        QVERIFY(Password::matches(storedPassword(QStringLiteral("p1")), nowMatches));
        if (!refusal.isEmpty()) {
            QCOMPARE(boxTexts(), QStringList{refusal});
            QCOMPARE(Msg::records().first().caption, QStringLiteral("错误"));
            QCOMPARE(Msg::records().first().icon, Msg::Icon::Error);
            QVERIFY(w->isVisible());
            return;
        }
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("登录密码修改成功！下次登录请使用新密码！")});
        QVERIFY(Msg::records().first().autoClose);
        QVERIFY(!w->isVisible());
        // A non-empty new password is never stored as the text typed.
        if (!nowMatches.isEmpty())
            QVERIFY(storedPassword(QStringLiteral("p1")) != nowMatches);
        // Shown again, the window starts empty.
        QVERIFY(showActive(w));
        QVERIFY(w->oldPasswordEdit->text().isEmpty() && w->repeatPasswordEdit->text().isEmpty());
    }

    void menuItemOpensItForEveryone()
    {
        TestProgram program;
        startAsP1(program, QString(), QString());
        // p1 has no flags, yet the item is enabled.
        QVERIFY(mainWindow->action(QStringLiteral("changePasswordItem"))->isEnabled());
        QString opened;
        onNextModal([&](QWidget *m) {
            opened = m->objectName();
            m->close();
        });
        mainWindow->click(QStringLiteral("changePasswordItem"));
        QCOMPARE(opened, QStringLiteral("changePasswordWindow"));
    }

    // The lock opens only with the operator's password as stored: A-Z in
    // either case, nothing trimmed; a password changed in this run counts at
    // once and the old one no longer does.
    void lock_data()
    {
        QTest::addColumn<QString>("loginPassword");
        // A null QString means the password was not changed in this run, while an empty but
        // non-null one means it was changed to no password, as in the last row.
        QTest::addColumn<QString>("changedTo");  // null: not changed in this run
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        QTest::newRow("same") << "Geheim1" << QString() << "Geheim1" << true;
        QTest::newRow("other letter case") << "Geheim1" << QString() << "gEHEIM1" << true;
        QTest::newRow("leading blank") << "Geheim1" << QString() << " Geheim1" << false;
        QTest::newRow("trailing blank") << "Geheim1" << QString() << "Geheim1 " << false;
        QTest::newRow("other Chinese") << "密码甲" << QString() << "密码乙" << false;
        QTest::newRow("no password, empty box") << "" << QString() << "" << true;
        QTest::newRow("no password, something typed") << "" << QString() << "x" << false;
        QTest::newRow("changed in this run: new one") << "alt" << "neu" << "neu" << true;
        QTest::newRow("changed in this run: old one") << "alt" << "neu" << "alt" << false;
        QTest::newRow("changed to none: empty box") << "alt" << "" << "" << true;
    }
    void lock()
    {
        QFETCH(QString, loginPassword);
        QFETCH(QString, changedTo);
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        TestProgram program;
        startAsP1(program, loginPassword, loginPassword);
        // The password that should open the lock, used for the retry after a wrong one.
        const QString current = changedTo.isNull() ? loginPassword : changedTo;
        if (!changedTo.isNull()) {
            QString error;
            // Changes p1's password in this run, and the change must succeed before the lock is
            // opened.
            QVERIFY(Operators::setPassword(QStringLiteral("p1"), changedTo, &error));
        }
        LockWindow w(mainWindow);
        QVERIFY(showActive(&w));
        // At first only the leave and cancel buttons are shown. After leave, the password widgets
        // appear, those two buttons hide, and the window and box titles change.
        QVERIFY(!w.passwordEdit->isVisible() && !w.continueButton->isVisible() && !w.passwordLabel->isVisible());
        w.leaveButton->click();
        QVERIFY(w.passwordEdit->isVisible() && w.continueButton->isVisible() && w.passwordLabel->isVisible());
        QVERIFY(!w.leaveButton->isVisible() && !w.cancelButton->isVisible());
        QCOMPARE(w.windowTitle(), QStringLiteral("继续使用系统"));
        QCOMPARE(w.lockBox->title(), QStringLiteral("继续使用系统"));
        // Escape and the window system's close do not open it.
        QTest::keyClick(w.passwordEdit, Qt::Key_Escape);
        // close() returns false, so the window system's close is refused and the window stays up.
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());

        // Enter in the password box does what 继续使用 does.
        type(w.passwordEdit, typed);
        QTest::keyClick(w.passwordEdit, Qt::Key_Return);
        if (opens) {
            QCOMPARE(boxTexts(), QStringList{QStringLiteral("系统可以继续使用！")});
            QVERIFY(Msg::records().first().autoClose);
            QVERIFY(!w.isVisible());
        } else {
            QCOMPARE(boxTexts(), QStringList{QStringLiteral("对不起，密码错误！注意：密码就是您的登陆本软件的密码！")});
            QCOMPARE(Msg::records().first().icon, Msg::Icon::Error);
            QVERIFY(w.isVisible());
            // The next try starts on an empty box.
            QVERIFY(w.passwordEdit->text().isEmpty());
            QCOMPARE(QApplication::focusWidget(), w.passwordEdit);
            // No limit: the right password still opens it afterwards.
            w.passwordEdit->setText(current);
            w.continueButton->click();
            QVERIFY(!w.isVisible());
        }
    }

    // After the lock the cashier goes on where he left off: the work window
    // is active again and a card number typed next lands in its box.
    void unlockGivesTheFocusBack()
    {
        TestProgram program;
        startAsP1(program, QStringLiteral("pw"), QStringLiteral("pw"));
        QLineEdit *cardBox = nullptr;
        // The factory builds a window with two line edits and keeps the second one as cardBox.
        // Giving the focus back must therefore restore the field that had it, not just the first
        // one.
        Registry::setChildFactory(QStringLiteral("saleItem"), [&] {
            auto *w = new QWidget;
            auto *layout = new QVBoxLayout(w);
            layout->addWidget(new QLineEdit(w));
            cardBox = new QLineEdit(w);
            layout->addWidget(cardBox);
            return w;
        });
        QVERIFY(showActive(mainWindow));
        // Enabled by hand because p1 has no flags.
        mainWindow->action(QStringLiteral("saleItem"))->setEnabled(true);
        mainWindow->click(QStringLiteral("saleItem"));
        QVERIFY(cardBox);
        cardBox->setFocus();
        QCOMPARE(QApplication::focusWidget(), cardBox);
        // The lock opened by the tool button is modal. The callback leaves, types the right
        // password and presses Return.
        onNextModal([](QWidget *m) {
            m->findChild<QPushButton *>(QStringLiteral("leaveButton"))->click();
            auto *password = m->findChild<QLineEdit *>(QStringLiteral("passwordEdit"));
            type(password, QStringLiteral("pw"));
            QTest::keyClick(password, Qt::Key_Return);
        });
        mainWindow->toolButton(QStringLiteral("lockButton"))->click();
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("系统可以继续使用！")});
        // QTRY_COMPARE keeps retrying until the main window is active again, since activation does
        // not happen at once.
        QTRY_COMPARE(QApplication::activeWindow(), mainWindow);
        QCOMPARE(QApplication::focusWidget(), cardBox);
        // The keys go to whatever widget has the focus, which must be cardBox.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0001"));
        QCOMPARE(cardBox->text(), QStringLiteral("0001"));
    }

    // "取消" before leaving closes at once, and so does Escape.
    void cancelBeforeLeaving()
    {
        TestProgram program;
        startAsP1(program, QString(), QString());
        LockWindow w(mainWindow);
        QVERIFY(showActive(&w));
        w.cancelButton->click();
        QVERIFY(!w.isVisible());
        // The lock is shown again to check Escape the same way; neither way shows a box.
        QVERIFY(showActive(&w));
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QVERIFY(Msg::records().isEmpty());
    }

    // The tool button makes a new modal lock each time and frees it after.
    void toolButtonOpensAFreshLock()
    {
        TestProgram program;
        startAsP1(program, QString(), QString());
        for (int i = 0; i < 2; ++i) {
            // A QPointer goes null once the lock it tracks is deleted, so isNull shows that each
            // lock was freed after it closed. Two rounds show that a new lock is made each time.
            QPointer<QWidget> lock;
            onNextModal([&](QWidget *m) {
                lock = m;
                QCOMPARE(m->objectName(), QStringLiteral("lockWindow"));
                QVERIFY(m->isModal());
                QVERIFY(!m->findChild<QLineEdit *>(QStringLiteral("passwordEdit"))->isVisible());
                m->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
            });
            mainWindow->toolButton(QStringLiteral("lockButton"))->click();
            QVERIFY(lock.isNull());
        }
    }
};

// QTEST_MAIN creates the application object and runs every private slot, feeding each _data slot's
// rows to the slot of the same name without the suffix.
QTEST_MAIN(PasswordTest)
#include "tst_password.moc"
