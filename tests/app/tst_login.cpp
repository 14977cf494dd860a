// The log-in dialog: passwords, the five-strikes rule, unknown codes, the hint.
#include "data/database.h"
#include "data/shopdatabase.h"
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "tests/support/fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Each test makes its own TestProgram, opens the database and adds the operators it needs. It then
// drives a LoginWindow through its public widgets and slots. Boxes are checked afterwards through
// Msg::records(), and the login through result(), currentOperator() and the finished signal.
class LoginTest : public QObject
{
    Q_OBJECT

    // Opens the dialog (non-modal, so the test can drive it) for this operator.
    static LoginWindow *openFor(const QString &code)
    {
        // mainWindow is made only when none exists yet, so later tests of the run share it. A new
        // LoginWindow is made on every call and kept in loginWindow.
        if (!mainWindow)
            mainWindow = new MainWindow;
        loginWindow = new LoginWindow;
        loginWindow->show();
        // findText gives -1 when the code is not among the combo's items, and qFatal then stops
        // the whole run rather than failing one test.
        const int i = loginWindow->operatorCombo->findText(code);
        if (i < 0)
            qFatal("operator %s not listed", qPrintable(code));
        loginWindow->operatorCombo->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt sends only for a user's pick. The
        // signal is emitted by hand to run the dialog's reaction to a pick, such as filling
        // nameEdit as checked in passwords.
        emit loginWindow->operatorCombo->activated(i);  // as if picked from the list
        return loginWindow;
    }

private slots:
    void passwords_data()
    {
        // Each row gives the password as stored for the operator, the text typed into passwordEdit
        // and whether the login succeeds.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same") << "abc123" << "abc123" << true;
        QTest::newRow("Latin case ignored") << "AbC" << "aBc" << true;
        QTest::newRow("other letter") << "abc" << "abd" << false;
        // The ends of the alphabet fold; their neighbours "@[`{" do not.
        QTest::newRow("Z and A fold") << "ZzAa" << "zZaA" << true;
        QTest::newRow("z and a fold") << "zzaa" << "ZZAA" << true;
        // '@' and '`' lie just before 'A' and 'a', and '[' and '{' just after 'Z' and 'z'. Each
        // pair is 0x20 apart, like a case pair, so only a fold limited exactly to A–Z and a–z
        // refuses these three rows.
        QTest::newRow("[ is not a capital {") << "Z[" << "z{" << false;
        QTest::newRow("@ is not a capital `") << "@A" << "`a" << false;
        QTest::newRow("{ is not a small [") << "z{" << "Z[" << false;
        // Only Latin letters fold. The Chinese part must be identical while the final A/a still
        // folds, and full-width letters keep their case.
        QTest::newRow("Chinese must match") << "密码A" << "密码a" << true;
        QTest::newRow("Chinese differs") << "密码" << "密吗" << false;
        QTest::newRow("full-width letters keep their case") << "ＡＢ" << "ａｂ" << false;
        // An empty stored password accepts only an empty field, and a set password refuses an
        // empty one.
        QTest::newRow("empty against none") << "" << "" << true;
        QTest::newRow("typed against none") << "" << "x" << false;
        QTest::newRow("empty against one") << "x" << "" << false;
    }
    void passwords()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        TestProgram program;
        program.openDatabase();
        // The password goes in through addOperator, and the check below reads back what the 操作员
        // table keeps for it.
        TestProgram::addOperator(QStringLiteral("0001"), QStringLiteral("收银员"), stored, {13});
        // Never kept as text.
        const QString kept = shopDb->scalar(QStringLiteral("select 密码 from 操作员 where 操作员='0001'")).toString();
        // An empty password stays empty; any other is kept as an encoded Argon2 hash starting with
        // "$argon2". So the case-insensitive rows above cannot be matched by comparing stored
        // text.
        QVERIFY(stored.isEmpty() ? kept.isEmpty() : kept.startsWith(QStringLiteral("$argon2")));
        LoginWindow *f = openFor(QStringLiteral("0001"));
        QCOMPARE(f->nameEdit->text(), QStringLiteral("收银员"));
        f->passwordEdit->setText(typed);
        // The spy counts closings: a success must close the dialog exactly once, which result()
        // alone would not show.
        QSignalSpy finished(f, &QDialog::finished);
        f->loginButton->click();
        QCOMPARE(f->result() == QDialog::Accepted && finished.size() == 1, accepted);
        if (accepted) {
            QVERIFY(Msg::records().isEmpty());
            QCOMPARE(currentOperator(), QStringLiteral("0001"));
            // currentPassword keeps the text as typed, not as stored, so in the "Latin case
            // ignored" row it is "aBc".
            QCOMPARE(f->currentPassword, typed);
            // Permission 13 alone does not make the operator the administrator.
            QVERIFY(!isAdministrator());
        } else {
            // A refusal shows exactly one error box, empties passwordEdit for the next try and
            // logs nobody in.
            QCOMPARE(Msg::records().size(), 1);
            QCOMPARE(Msg::records()[0].text, QStringLiteral("密码错误，请重新输入！"));
            QCOMPARE(Msg::records()[0].caption, QStringLiteral("提示"));
            QCOMPARE(Msg::records()[0].icon, Msg::Icon::Error);
            QVERIFY(f->passwordEdit->text().isEmpty());
            QVERIFY(currentOperator().isEmpty());
        }
    }

    // The first four wrong tries only show the retry box and keep the dialog open. The fifth
    // closes it as Rejected, with a box of its own.
    void fifthWrongPasswordEndsTheProgram()
    {
        TestProgram program;
        program.openDatabase();
        TestProgram::addOperator(QStringLiteral("0002"), QStringLiteral("店员"), QStringLiteral("right"), {});
        LoginWindow *f = openFor(QStringLiteral("0002"));
        QSignalSpy finished(f, &QDialog::finished);
        for (int i = 0; i < 4; ++i) {
            f->passwordEdit->setText(QStringLiteral("wrong"));
            f->loginButton->click();
        }
        // No finished signal yet, and one box per wrong try, 4 in all.
        QCOMPARE(finished.size(), 0);
        QCOMPARE(Msg::records().size(), 4);
        f->passwordEdit->setText(QStringLiteral("wrong"));
        f->loginButton->click();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(f->result(), int(QDialog::Rejected));
        QCOMPARE(Msg::records().last().text,
                 QStringLiteral("密码错误超过五次，软件将被关闭！请联系系统管理员或软件开发公司帮您找回密码。"));
    }

    // Four failures do not lock the operator out. The fifth try, "RIGHT" against the stored
    // "right", matches once Latin case is folded and is accepted.
    void fourWrongThenRight()
    {
        TestProgram program;
        program.openDatabase();
        TestProgram::addOperator(QStringLiteral("0002"), QStringLiteral("店员"), QStringLiteral("right"), {});
        LoginWindow *f = openFor(QStringLiteral("0002"));
        for (int i = 0; i < 4; ++i) {
            f->passwordEdit->setText(QStringLiteral("wrong"));
            f->loginButton->click();
        }
        f->passwordEdit->setText(QStringLiteral("RIGHT"));
        f->loginButton->click();
        QCOMPARE(f->result(), int(QDialog::Accepted));
    }

    void unknownCodes()
    {
        TestProgram program;
        program.openDatabase();
        // Operator "ab" has no password, so the empty password field is enough to log in once the
        // code is found.
        TestProgram::addOperator(QStringLiteral("ab"), QStringLiteral("甲"), QString(), {});
        // The dialog opens on the administrator, and the edited text of the combo then replaces
        // that code.
        LoginWindow *f = openFor(Database::AdministratorCode);
        // A quote is looked up literally: no operator, no database error.
        f->operatorCombo->setEditText(QStringLiteral("x' or '1'='1"));
        f->loginButton->click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].text, QStringLiteral("不存在的操作人员！"));
        // result() is still the Rejected a dialog starts with, and the dialog stays open so the
        // code can be corrected.
        QCOMPARE(f->result(), int(QDialog::Rejected));
        QVERIFY(f->isVisible());
        // A code that differs from a listed one only in case takes the listed form.
        f->operatorCombo->setEditText(QStringLiteral("AB"));
        f->loginButton->click();
        QCOMPARE(f->result(), int(QDialog::Accepted));
        // The operator set is the listed "ab", not the typed "AB".
        QCOMPARE(currentOperator(), QStringLiteral("ab"));
    }

    // A typed code finds the listed one whatever the case of its letters,
    // the listed form becomes the operator; a neighbour of A or Z is no match.
    void codesIgnoreLetterCase_data()
    {
        // Each refused row puts the character just outside A–Z or a–z where a letter was, as in
        // the password rows.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("logsIn");  // empty: refused
        QTest::newRow("as listed") << "Za09" << "Za09";
        QTest::newRow("case swapped") << "zA09" << "Za09";
        QTest::newRow("all capitals") << "ZA09" << "Za09";
        QTest::newRow("@ for a") << "Z@09" << "";
        QTest::newRow("[ for Z") << "[a09" << "";
        QTest::newRow("{ for z") << "{A09" << "";
        // With two listed codes, the lookup must pick the one that matches, here the second, "Az".
        QTest::newRow("the other code") << "az" << "Az";
    }
    void codesIgnoreLetterCase()
    {
        QFETCH(QString, typed);
        QFETCH(QString, logsIn);
        TestProgram program;
        program.openDatabase();
        // Both operators have password "Zz", typed as "zZ" below, so the password also relies on
        // case folding. Only Za09 gets permission 13, which the saleItem check reads back.
        TestProgram::addOperator(QStringLiteral("Za09"), QStringLiteral("甲"), QStringLiteral("Zz"), {13});
        TestProgram::addOperator(QStringLiteral("Az"), QStringLiteral("乙"), QStringLiteral("Zz"), {});
        LoginWindow *f = openFor(Database::AdministratorCode);
        f->operatorCombo->setEditText(typed);
        f->passwordEdit->setText(QStringLiteral("zZ"));
        f->loginButton->click();
        if (logsIn.isEmpty()) {
            QCOMPARE(Msg::records().size(), 1);
            QCOMPARE(Msg::records()[0].text, QStringLiteral("不存在的操作人员！"));
            QCOMPARE(f->result(), int(QDialog::Rejected));
            QVERIFY(currentOperator().isEmpty());
        } else {
            QVERIFY(Msg::records().isEmpty());
            QCOMPARE(f->result(), int(QDialog::Accepted));
            QCOMPARE(currentOperator(), logsIn);
            // The listed operator's own permissions.
            QCOMPARE(mainWindow->action(QStringLiteral("saleItem"))->isEnabled(), logsIn == QStringLiteral("Za09"));
        }
    }

    // checkOperatorCode is called with the widget the focus moves to. An unknown code is reported
    // only when that widget is passwordEdit, with a different text from the one the login button
    // shows.
    void leavingTheCodeBoxForThePassword()
    {
        TestProgram program;
        program.openDatabase();
        LoginWindow *f = openFor(Database::AdministratorCode);
        f->operatorCombo->setEditText(QStringLiteral("nobody"));
        f->checkOperatorCode(f->passwordEdit);
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].text, QStringLiteral("不存在的用户！"));
        // Leaving for anything else says nothing.
        f->checkOperatorCode(f->exitButton);
        QCOMPARE(Msg::records().size(), 1);
    }

    // A cashier types the code by keyboard: no complaint while typing, the
    // name shows as soon as the code is whole, Enter or Tab moves on to the
    // password, and only leaving the box with an unknown code complains.
    void typingACode_data()
    {
        // Rows: the code typed, the key pressed after it, the name expected in nameEdit and the
        // box expected after the key, empty for none.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("box");
        QTest::newRow("listed, Enter") << "0307" << int(Qt::Key_Return) << "收银员" << "";
        QTest::newRow("listed, Tab") << "0307" << int(Qt::Key_Tab) << "收银员" << "";
        QTest::newRow("unknown, Enter") << "0308" << int(Qt::Key_Return) << "" << "不存在的用户！";
    }
    void typingACode()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, name);
        QFETCH(QString, box);
        TestProgram program;
        program.openDatabase();
        TestProgram::addOperator(QStringLiteral("0307"), QStringLiteral("收银员"), QStringLiteral("pw"), {13});
        // Made by hand rather than through openFor, which picks an item and emits activated; here
        // the dialog must start as a cashier sees it.
        if (!mainWindow)
            mainWindow = new MainWindow;
        loginWindow = new LoginWindow;
        LoginWindow *f = loginWindow;
        f->show();
        // Key events reach the dialog's widgets only once its window is active, and the first
        // focus must be on operatorCombo.
        QVERIFY(QTest::qWaitForWindowActive(f));
        QVERIFY(f->operatorCombo->hasFocus());
        // Selecting the starting text makes the typed keys replace it, so currentText is exactly
        // the typed code.
        f->operatorCombo->lineEdit()->selectAll();
        QTest::keyClicks(f->operatorCombo->lineEdit(), typed);
        QVERIFY(Msg::records().isEmpty());
        QCOMPARE(f->operatorCombo->currentText(), typed);
        QVERIFY(f->operatorCombo->hasFocus());
        QCOMPARE(f->nameEdit->text(), name);
        // The key goes to whichever widget holds the focus, as from a keyboard.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        if (box.isEmpty()) {
            QVERIFY(Msg::records().isEmpty());
            QCOMPARE(QApplication::focusWidget(), f->passwordEdit);
            QTest::keyClicks(f->passwordEdit, QStringLiteral("pw"));
            // Enter in passwordEdit logs in, as a click on loginButton would.
            QTest::keyClick(f->passwordEdit, Qt::Key_Return);
            QCOMPARE(f->result(), int(QDialog::Accepted));
            QCOMPARE(currentOperator(), typed);
        } else {
            QCOMPARE(Msg::records().size(), 1);
            QCOMPARE(Msg::records()[0].text, box);
            QVERIFY(f->operatorCombo->hasFocus());
            // The unknown code is selected: the next code typed replaces it.
            QTRY_COMPARE(f->operatorCombo->lineEdit()->selectedText(), typed);
            QTest::keyClicks(f->operatorCombo->lineEdit(), QStringLiteral("0307"));
            QCOMPARE(f->operatorCombo->currentText(), QStringLiteral("0307"));
            QCOMPARE(f->nameEdit->text(), QStringLiteral("收银员"));
        }
    }

    // turnOffHint hides the hint and its switch and stores "否" under 登陆提示 through Settings. A
    // dialog made afterwards reads that, starts without the hint and has height 225.
    void hintAndNeverAgain()
    {
        TestProgram program;
        program.openDatabase();
        LoginWindow *f = openFor(Database::AdministratorCode);
        QVERIFY(f->hintLabel->isVisible() && f->hideHintLabel->isVisible());
        f->turnOffHint();
        QVERIFY(!f->hintLabel->isVisible() && !f->hideHintLabel->isVisible());
        QCOMPARE(Settings::read(QStringLiteral("登陆提示"), {}), QStringLiteral("否"));
        // The old dialog is deleted so openFor makes a fresh one that reads the setting again.
        delete loginWindow;
        f = openFor(Database::AdministratorCode);
        QVERIFY(!f->hintLabel->isVisible());
        QCOMPARE(f->height(), 225);
    }
};

// QTEST_MAIN makes the application and runs every private slot in turn, each one once per row of
// its _data slot.
QTEST_MAIN(LoginTest)
#include "tst_login.moc"
