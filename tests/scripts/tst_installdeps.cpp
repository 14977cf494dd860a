// The dependency installer: who runs apt-get, and the one-line hint when
// neither root nor sudo can.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A command of the fake PATH: a shell script with this body.
void fakeCommand(const QDir &bin, const QString &name, const QByteArray &body)
{
    QFile f(bin.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
}
}  // namespace

class InstallDepsTest : public QObject
{
    Q_OBJECT
private slots:
    void whoInstalls_data()
    {
        QTest::addColumn<bool>("root");
        QTest::addColumn<bool>("haveSudo");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("calls");  // what reached apt-get, one line each
        QTest::newRow("root without sudo") << true << false << 0 << "apt-get update\napt-get install";
        QTest::newRow("user with sudo") << false << true << 0 << "sudo apt-get update\nsudo apt-get install";
        QTest::newRow("user without sudo") << false << false << 1 << "";
    }
    void whoInstalls()
    {
        QFETCH(bool, root);
        QFETCH(bool, haveSudo);
        QFETCH(int, exitCode);
        QFETCH(QString, calls);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir bin(dir.path());
        const QByteArray log = QFile::encodeName(bin.filePath(QStringLiteral("calls.log")));
        // Every package missing; apt-get and sudo only write down that they ran.
        fakeCommand(bin, QStringLiteral("id"), root ? "echo 0" : "echo 1000");
        fakeCommand(bin, QStringLiteral("dpkg-query"), "exit 1");
        fakeCommand(bin, QStringLiteral("apt-get"), "echo \"${SUDO_MARK}apt-get $1\" >> '" + log + "'");
        if (haveSudo)
            fakeCommand(bin, QStringLiteral("sudo"), "SUDO_MARK='sudo ' \"$@\"");
        QVERIFY(QFile::link(QStringLiteral("/bin/grep"), bin.filePath(QStringLiteral("grep"))));

        QProcess p;
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), bin.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral(SOURCE_DIR "/scripts/install-deps.sh")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), exitCode);
        QFile f(QFile::decodeName(log));
        const QString ran = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
        QCOMPARE(ran, calls);
        const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
        if (exitCode != 0) {
            // One line that says how to run it as root.
            QVERIFY2(!err.contains(u'\n'), qPrintable(err));
            QVERIFY2(err.contains(QStringLiteral("su -c")) && err.contains(QStringLiteral("install-deps.sh")),
                     qPrintable(err));
        } else {
            QVERIFY2(err.isEmpty(), qPrintable(err));
        }
    }
};

QTEST_MAIN(InstallDepsTest)
#include "tst_installdeps.moc"
