#include "tests/support/fixture.h"

#include "app/database.h"
#include "app/dm1frm.h"
#include "app/login.h"
#include "app/mainfrm.h"
#include "app/password.h"
#include "app/registry.h"
#include "app/startup.h"
#include "platform/clock.h"
#include "platform/desktopsetup.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QtTest>

TestProgram::TestProgram(const QDateTime &now)
{
    QVERIFY2(m_dir.isValid(), "temporary folder");
    // Locale, font and keyboard rules as the program sets them at start.
    DesktopSetup::install(qobject_cast<QApplication *>(QCoreApplication::instance()));
    ProgramFolder::setPath(m_dir.path());
    QDir(m_dir.path()).mkpath(QStringLiteral("database"));
    QDir(m_dir.path()).mkpath(QStringLiteral("backup"));
    QDir(m_dir.path()).mkpath(QStringLiteral("memberphoto"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(databasePath());
        const bool opened = db.open();
        QString err = opened ? Database::createSchema(db) : QStringLiteral("cannot open");
        if (err.isEmpty())
            err = Database::insertSeedRows(db);
        db.close();
        if (!err.isEmpty())
            qFatal("fixture database: %s", qPrintable(err));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    Msg::setTestMode(true);
    Msg::clearRecords();
    Clock::setFixed(now);
    Report::setOutput(&m_printer);
}

TestProgram::~TestProgram()
{
    endProgram();
    Msg::clearRecords();
    Clock::reset();
    Report::setOutput(nullptr);
}

QString TestProgram::path(const QString &relative) const { return QDir(m_dir.path()).filePath(relative); }
QString TestProgram::databasePath() const { return path(QStringLiteral("database/database.db")); }

void TestProgram::openDatabase()
{
    if (!DM1)
        DM1 = new TDM1;
    QString err;
    if (!DM1->open(databasePath(), &err))
        qFatal("fixture: cannot open database: %s", qPrintable(err));
}

void TestProgram::startAs(const QString &operatorCode)
{
    openDatabase();
    if (!MAIN) {
        MAIN = new TMAIN;
        // The start-up reminders would open modal windows in the middle of a
        // test; the tests of those reminders switch them on again.
        MAIN->StartupTimersEnabled = false;
    }
    if (!loginform)
        loginform = new Tloginform;
    loginform->acceptOperator(operatorCode, QString());
    Registry::createRunWindows();
}

void TestProgram::startAsAdministrator() { startAs(Database::AdministratorCode); }

void TestProgram::addOperator(const QString &code, const QString &name, const QString &password,
                              const QList<int> &flags)
{
    DM1->exec(QStringLiteral("insert into 操作员 (操作员, 姓名, 密码) values (?, ?, ?)"),
              {code, name, Password::hash(password)});
    for (int f : flags)
        DM1->exec(QStringLiteral("update 操作员 set \"%1\"=1 where 操作员=?").arg(f), {code});
}

bool PrintRecorder::print(const Report::Document &doc, QString *error)
{
    printed << doc;
    if (failWith.isEmpty())
        return true;
    *error = failWith;
    return false;
}

void PrintRecorder::preview(const Report::Document &doc, QWidget *) { previewed << doc; }

void TestProgram::writeSettingsFile(const QByteArray &bytes) const
{
    QFile f(path(QStringLiteral("myini.ini")));
    if (!f.open(QIODevice::WriteOnly))
        qFatal("fixture: cannot write myini.ini");
    f.write(bytes);
}
