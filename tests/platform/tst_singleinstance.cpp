// One copy per session: a held lock refuses, a lock of a killed process does not.
#include "platform/singleinstance.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class SingleInstanceTest : public QObject
{
    Q_OBJECT
    QTemporaryDir runtime;

    // Another process holding the lock, as a running copy would.
    QProcess *holdLock(const QString &path)
    {
        auto *p = new QProcess(this);
        p->start(QStringLiteral("flock"), {QStringLiteral("-n"), QStringLiteral("-o"), path, QStringLiteral("sleep"), QStringLiteral("30")});
        if (!p->waitForStarted())
            qFatal("flock did not start");
        QTest::qWait(200);
        return p;
    }

private slots:
    void initTestCase() { qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit()); }

    void heldLockRefusesAndKilledHolderDoesNot()
    {
        const QString name = QStringLiteral("velmorahuiyuanjifen80");
        const QString path = SingleInstance::defaultLockPath(name);
        QVERIFY(path.startsWith(runtime.path()));
        QProcess *holder = holdLock(path);
        {
            SingleInstance second(name);
            QVERIFY(!second.acquire());
        }
        holder->kill();  // a crash: no clean-up runs
        holder->waitForFinished();
        SingleInstance next(name);
        QVERIFY(next.acquire());
        // While this one runs, a further copy is refused.
        SingleInstance another(name);
        QVERIFY(!another.acquire());
    }

    void secondProgramEndsAtOnceWithoutWindow()
    {
        const QString path = SingleInstance::defaultLockPath(QStringLiteral("velmorahuiyuanjifen80"));
        QProcess *holder = holdLock(path);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        program.start(QStringLiteral(PROGRAM_DIR "/huiyuanjifen"), {});
        QVERIFY(program.waitForFinished(5000));
        QVERIFY(t.elapsed() < 3000);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(program.readAllStandardOutput().isEmpty());
        holder->kill();
        holder->waitForFinished();
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
