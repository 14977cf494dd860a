// One copy per session: a held lock refuses, a lock of a killed process does not.
#include "platform/singleinstance.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class SingleInstanceTest : public QObject
{
    Q_OBJECT
    QTemporaryDir runtime;

    // Another process holding the lock, as a running copy would; it says
    // so once it holds it (what it runs ends with its input, when we go).
    QProcess *holdLock(const QString &path)
    {
        auto *p = new QProcess(this);
        p->start(QStringLiteral("flock"), {QStringLiteral("-n"), QStringLiteral("-o"), path, QStringLiteral("sh"),
                                           QStringLiteral("-c"), QStringLiteral("echo held; exec cat")});
        if (!p->waitForStarted(60000))
            qFatal("flock did not start");
        while (!p->canReadLine())
            if (!p->waitForReadyRead(60000))
                qFatal("flock did not take the lock");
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
        program.start(QStringLiteral(PROGRAM_DIR "/huiyuanjifen"), {});
        // It ends by itself, without a window or a box waiting for an answer.
        QVERIFY(program.waitForFinished(120000));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(program.readAllStandardOutput().isEmpty());
        holder->kill();
        holder->waitForFinished();
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
