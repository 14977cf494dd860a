// The build's database step: it makes the program folder's database only
// where none exists, and a rebuild (makedb relinked after a source change)
// keeps the data in it. A small project uses the same rule with a makedb that
// runs the real one, so rebuilding it takes seconds.
#include "data/database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool write(const QString &file, const QByteArray &text)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Runs cmake with these arguments; the output when it fails.
QString cmake(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(CMAKE_COMMAND), args);
    if (!p.waitForFinished(300000))
        return QStringLiteral("cmake did not finish");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromLocal8Bit(p.readAll());
    return QString();
}

// Runs one statement on a database file; the first column of its first row.
QVariant onFile(const QString &file, const QString &sql)
{
    QVariant out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                out = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return out;
}

}  // namespace

class ProgramDatabaseTest : public QObject
{
    Q_OBJECT
private slots:
    void rebuildKeepsTheDatabase()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString src = dir.filePath(QStringLiteral("src"));
        const QString build = dir.filePath(QStringLiteral("build"));
        QVERIFY(QDir().mkpath(src));
        QVERIFY(write(src + QStringLiteral("/CMakeLists.txt"),
                      "cmake_minimum_required(VERSION 3.25)\n"
                      "project(databasestep LANGUAGES CXX)\n"
                      "include(\"" SOURCE_DIR "/cmake/programdatabase.cmake\")\n"
                      "add_executable(makedb makedb.cpp)\n"
                      "add_program_database(program_database makedb ${CMAKE_BINARY_DIR}/program/database/database.db)\n"));
        QVERIFY(write(src + QStringLiteral("/makedb.cpp"),
                      "#include <unistd.h>\n"
                      "int main(int, char **argv) { execv(\"" MAKEDB "\", argv); return 127; }\n"));
        QString out = cmake({QStringLiteral("-S"), src, QStringLiteral("-B"), build, QStringLiteral("-G"),
                             QStringLiteral(CMAKE_GENERATOR), QStringLiteral("-DCMAKE_CXX_COMPILER=" CXX_COMPILER)});
        QVERIFY2(out.isEmpty(), qPrintable(out));
        const QStringList buildArgs{QStringLiteral("--build"), build};

        // First build: the empty database of a new shop.
        QVERIFY2((out = cmake(buildArgs)).isEmpty(), qPrintable(out));
        const QString db = build + QStringLiteral("/program/database/database.db");
        QCOMPARE(onFile(db, QStringLiteral("select 操作员 from 操作员")).toString(), Database::AdministratorCode);
        QCOMPARE(onFile(db, QStringLiteral("select count(*) from 会员卡信息")).toInt(), 0);

        // The shop adds a member; then a source changes and the build runs again.
        onFile(db, QStringLiteral("insert into 会员卡信息 (会员卡号, 会员姓名) values ('A001', '张三')"));
        QCOMPARE(onFile(db, QStringLiteral("select count(*) from 会员卡信息")).toInt(), 1);
        const QString tool = build + QStringLiteral("/makedb");
        const QDateTime built = QFileInfo(tool).lastModified();
        QFile source(src + QStringLiteral("/makedb.cpp"));
        QVERIFY(source.open(QIODevice::ReadWrite));
        QVERIFY(source.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        source.close();
        QVERIFY2((out = cmake(buildArgs)).isEmpty(), qPrintable(out));
        QVERIFY(QFileInfo(tool).lastModified() > built);  // makedb was rebuilt and the step ran
        QCOMPARE(onFile(db, QStringLiteral("select 会员姓名 from 会员卡信息 where 会员卡号='A001'")).toString(),
                 QStringLiteral("张三"));

        // A file that is not a database is not replaced either.
        QVERIFY(write(db, "not a database"));
        QVERIFY2((out = cmake(buildArgs)).isEmpty(), qPrintable(out));
        QFile kept(db);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("not a database"));
        kept.close();

        // Only where none exists does the build make one; nothing is left beside it.
        QVERIFY(QFile::remove(db));
        QVERIFY2((out = cmake(buildArgs)).isEmpty(), qPrintable(out));
        QCOMPARE(onFile(db, QStringLiteral("select count(*) from 会员卡信息")).toInt(), 0);
        QCOMPARE(QDir(build + QStringLiteral("/program/database")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("database.db")});
    }
};

QTEST_GUILESS_MAIN(ProgramDatabaseTest)
#include "tst_programdatabase.moc"
