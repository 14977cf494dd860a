// The settings file: defaults, Chinese keys, files from the Windows original.
#include "platform/inifile.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

class SettingsTest : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    void writeBytes(const QString &path, const QByteArray &b)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(b);
    }

private slots:
    void missingFileAndKeysGiveDefaults()
    {
        IniFile ini(file("none.ini"));
        QCOMPARE(ini.readString(Settings::Section, QStringLiteral("店铺名称"), QStringLiteral("默认")), QStringLiteral("默认"));
        QCOMPARE(ini.readBool(Settings::Section, QStringLiteral("提醒"), true), true);
        QVERIFY(!QFile::exists(file("none.ini")));
    }

    void chineseKeysRoundTripAndOtherLinesStay()
    {
        const QString path = file("rt.ini");
        writeBytes(path, "; comment\n[other]\nx=1\n");
        {
            IniFile ini(path);
            QVERIFY(ini.writeString(Settings::Section, QStringLiteral("店铺名称"), QStringLiteral("老王小店 \"=\"")));
            QVERIFY(ini.writeString(Settings::Section, QStringLiteral("广告语"), QStringLiteral("欢迎光临")));
            QVERIFY(ini.writeString(Settings::Section, QStringLiteral("店铺名称"), QStringLiteral("新店名")));
            QVERIFY(ini.writeBool(Settings::Section, QStringLiteral("提醒"), false));
        }
        IniFile again(path);
        QCOMPARE(again.readString(Settings::Section, QStringLiteral("店铺名称"), {}), QStringLiteral("新店名"));
        QCOMPARE(again.readString(Settings::Section, QStringLiteral("广告语"), {}), QStringLiteral("欢迎光临"));
        QCOMPARE(again.readBool(Settings::Section, QStringLiteral("提醒"), true), false);
        QCOMPARE(again.readString(QStringLiteral("other"), QStringLiteral("x"), {}), QStringLiteral("1"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("; comment\n[other]\nx=1\n"));
        QCOMPARE(bytes.count("[程序参数]"), 1);
    }

    void gbkFileFromTheOriginalIsRead()
    {
        const QString path = file("gbk.ini");
        QStringEncoder gbk("GBK");
        QVERIFY(gbk.isValid());
        const QByteArray bytes = gbk.encode(QStringLiteral("[程序参数]\r\n店铺名称=好又多超市\r\n提醒=0\r\n消费打印=否\r\n"));
        writeBytes(path, bytes);
        IniFile ini(path);
        QCOMPARE(ini.readString(Settings::Section, QStringLiteral("店铺名称"), {}), QStringLiteral("好又多超市"));
        QCOMPARE(ini.readString(Settings::Section, QStringLiteral("消费打印"), {}), QStringLiteral("否"));
        QCOMPARE(ini.readBool(Settings::Section, QStringLiteral("提醒"), true), false);
        // Writing keeps the old keys and turns the file into UTF-8.
        QVERIFY(ini.writeString(Settings::Section, QStringLiteral("预览"), QStringLiteral("是")));
        IniFile again(path);
        QCOMPARE(again.readString(Settings::Section, QStringLiteral("店铺名称"), {}), QStringLiteral("好又多超市"));
        QCOMPARE(again.readString(Settings::Section, QStringLiteral("预览"), {}), QStringLiteral("是"));
    }

    // Line breaks survive the file; a value stays on one line of it, and
    // backslashes of paths are kept.
    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("two lines") << QStringLiteral("谢谢惠顾\n欢迎再来") << QByteArray("\"谢谢惠顾\\n欢迎再来\"");
        QTest::newRow("Windows line break") << QStringLiteral("a\r\nb") << QByteArray("\"a\\r\\nb\"");
        QTest::newRow("empty line between") << QStringLiteral("a\n\nb") << QByteArray("\"a\\n\\nb\"");
        QTest::newRow("path stays as typed") << QStringLiteral("C:\\new\\001.jpg") << QByteArray("C:\\new\\001.jpg");
        QTest::newRow("backslash n and a break") << QStringLiteral("a\\nb\nc") << QByteArray("\"a\\\\nb\\nc\"");
        QTest::newRow("own quotes kept") << QStringLiteral("\"店\"") << QByteArray("\"\"店\"\"");
        QTest::newRow("one quote") << QStringLiteral("\"") << QByteArray("\"");
    }
    void valuesRoundTrip()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, line);
        const QString path = file("lines.ini");
        QFile::remove(path);
        QVERIFY(IniFile(path).writeString(Settings::Section, QStringLiteral("小票尾"), value));
        QVERIFY(IniFile(path).writeString(Settings::Section, QStringLiteral("份数"), QStringLiteral("2")));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[程序参数]\n小票尾=") + line + "\n份数=2\n");
        IniFile ini(path);
        QCOMPARE(ini.readString(Settings::Section, QStringLiteral("小票尾"), {}), value);
        QCOMPARE(ini.readString(Settings::Section, QStringLiteral("份数"), {}), QStringLiteral("2"));
    }

    void backslashesOfTheOriginalRead()
    {
        const QString path = file("paths.ini");
        QStringEncoder gbk("GBK");
        writeBytes(path, gbk.encode(QStringLiteral("[程序参数]\r\n背景=D:\\new\\rain\\图.jpg\r\n小票尾=谢谢\\n惠顾\r\n")));
        IniFile ini(path);
        QCOMPARE(ini.readString(Settings::Section, QStringLiteral("背景"), {}), QStringLiteral("D:\\new\\rain\\图.jpg"));
        QCOMPARE(ini.readString(Settings::Section, QStringLiteral("小票尾"), {}), QStringLiteral("谢谢\\n惠顾"));
    }

    void booleans_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("other number") << QByteArray("-3") << true;
        QTest::newRow("not a number gives the default") << QByteArray("abc") << true;
        QTest::newRow("empty gives the default") << QByteArray("") << true;
    }
    void booleans()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, expected);
        const QString path = file("bool.ini");
        writeBytes(path, QByteArray("[程序参数]\n提醒1=") + value + "\n");
        QCOMPARE(IniFile(path).readBool(Settings::Section, QStringLiteral("提醒1"), true), expected);
    }

    // A disk that fills up part-way through the write (the file-size limit
    // stops the write after a few bytes): the write reports the failure,
    // the old file stays whole and no temporary file is left.
    void writeThatFailsPartWayKeepsTheOldFile()
    {
        const QString path = file("full.ini");
        const QByteArray before = "[程序参数]\n店铺名称=老王小店\n现金比例=2\n";
        writeBytes(path, before);
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        small.rlim_cur = 16;
        std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        IniFile ini(path);
        const bool written = ini.writeString(Settings::Section, QStringLiteral("广告语"), QString(100, u'欢'));
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);
        QVERIFY(!written);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("full.ini*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("full.ini")});
    }
};

QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
