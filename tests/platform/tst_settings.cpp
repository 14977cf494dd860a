// The settings file: defaults, Chinese keys, settings files saved on Windows in GBK.
#include "platform/inifile.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstring>

// Every test writes into one temporary folder, shared for the whole run, through file(). Each test
// uses its own file name so results do not mix.
class SettingsTest : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Writes raw bytes, so a test controls encoding and line endings exactly. The file is closed
    // when f goes out of scope.
    void writeBytes(const QString &path, const QByteArray &b)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(b);
    }

private slots:
    void missingFileAndKeysGiveDefaults()
    {
        // Reads of a file that does not exist return the given defaults, and reading must not
        // create the file (checked below).
        IniFile ini(file("none.ini"));
        QCOMPARE(ini.readString(Settings::Section, QStringLiteral("店铺名称"), QStringLiteral("默认")), QStringLiteral("默认"));
        QCOMPARE(ini.readBool(Settings::Section, QStringLiteral("提醒"), true), true);
        QVERIFY(!QFile::exists(file("none.ini")));
    }

    void chineseKeysRoundTripAndOtherLinesStay()
    {
        const QString path = file("rt.ini");
        // The comment and the unrelated [other] section must stay byte for byte at the start after
        // the writes.
        writeBytes(path, "; comment\n[other]\nx=1\n");
        {
            IniFile ini(path);
            // The value holds spaces, quotes and "=", and it is overwritten two lines later.
            QVERIFY(ini.writeString(Settings::Section, QStringLiteral("店铺名称"), QStringLiteral("老王小店 \"=\"")));
            QVERIFY(ini.writeString(Settings::Section, QStringLiteral("广告语"), QStringLiteral("欢迎光临")));
            // Writing 店铺名称 a second time replaces the earlier value, rather than adding a second
            // key.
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
        // The section header appears once, so every later write reuses the section the first write
        // created.
        QCOMPARE(bytes.count("[程序参数]"), 1);
    }

    void gbkFileSavedOnWindowsIsRead()
    {
        const QString path = file("gbk.ini");
        // GBK must be available to QStringEncoder for this test to build its input.
        QStringEncoder gbk("GBK");
        QVERIFY(gbk.isValid());
        // CRLF line ends and GBK bytes, as the file would be on disk.
        const QByteArray bytes = gbk.encode(QStringLiteral("[程序参数]\r\n店铺名称=好又多超市\r\n提醒=0\r\n消费打印=否\r\n"));
        writeBytes(path, bytes);
        IniFile ini(path);
        QCOMPARE(ini.readString(Settings::Section, QStringLiteral("店铺名称"), {}), QStringLiteral("好又多超市"));
        QCOMPARE(ini.readString(Settings::Section, QStringLiteral("消费打印"), {}), QStringLiteral("否"));
        QCOMPARE(ini.readBool(Settings::Section, QStringLiteral("提醒"), true), false);
        // Writing keeps the old keys and turns the file into UTF-8.
        QVERIFY(ini.writeString(Settings::Section, QStringLiteral("预览"), QStringLiteral("是")));
        // A second reader confirms that the GBK-read key 店铺名称 survived the rewrite.
        IniFile again(path);
        QCOMPARE(again.readString(Settings::Section, QStringLiteral("店铺名称"), {}), QStringLiteral("好又多超市"));
        QCOMPARE(again.readString(Settings::Section, QStringLiteral("预览"), {}), QStringLiteral("是"));
    }

    // Line breaks survive the file; a value stays on one line of it, and
    // backslashes of paths are kept.
    void valuesRoundTrip_data()
    {
        // "value" is what is stored; "line" is the exact bytes expected after "小票尾=".
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("line");
        // A value with line breaks is written inside quotes with \n escapes. For example, "a\n\nb"
        // becomes "a\\n\\nb" between quotes.
        QTest::newRow("two lines") << QStringLiteral("谢谢惠顾\n欢迎再来") << QByteArray("\"谢谢惠顾\\n欢迎再来\"");
        QTest::newRow("Windows line break") << QStringLiteral("a\r\nb") << QByteArray("\"a\\r\\nb\"");
        QTest::newRow("empty line between") << QStringLiteral("a\n\nb") << QByteArray("\"a\\n\\nb\"");
        // Without a line break the value is written bare, so a path's backslashes are not treated
        // as escapes.
        QTest::newRow("path stays as typed") << QStringLiteral("C:\\new\\001.jpg") << QByteArray("C:\\new\\001.jpg");
        // Inside a quoted value, a backslash already in the text is doubled, so "\\n" reads back
        // as two characters and not as a break.
        QTest::newRow("backslash n and a break") << QStringLiteral("a\\nb\nc") << QByteArray("\"a\\\\nb\\nc\"");
        // A value that is quoted itself gets one more pair of quotes, so its own quotes survive
        // the read.
        QTest::newRow("own quotes kept") << QStringLiteral("\"店\"") << QByteArray("\"\"店\"\"");
        // A single quote character is written as it stands.
        QTest::newRow("one quote") << QStringLiteral("\"") << QByteArray("\"");
    }
    void valuesRoundTrip()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, line);
        const QString path = file("lines.ini");
        // Each data row starts with no file, so the comparison below sees only this row's two
        // keys.
        QFile::remove(path);
        QVERIFY(IniFile(path).writeString(Settings::Section, QStringLiteral("小票尾"), value));
        QVERIFY(IniFile(path).writeString(Settings::Section, QStringLiteral("份数"), QStringLiteral("2")));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A fresh file gets the section header, LF line ends and the keys in the order they were
        // written.
        QCOMPARE(f.readAll(), QByteArray("[程序参数]\n小票尾=") + line + "\n份数=2\n");
        IniFile ini(path);
        QCOMPARE(ini.readString(Settings::Section, QStringLiteral("小票尾"), {}), value);
        QCOMPARE(ini.readString(Settings::Section, QStringLiteral("份数"), {}), QStringLiteral("2"));
    }

    void backslashesOfWindowsPathsRead()
    {
        const QString path = file("paths.ini");
        QStringEncoder gbk("GBK");
        // Unquoted values keep their backslashes when read, so "D:\new…" stays a path and "谢谢\n惠顾"
        // keeps a literal backslash-n.
        writeBytes(path, gbk.encode(QStringLiteral("[程序参数]\r\n背景=D:\\new\\rain\\图.jpg\r\n小票尾=谢谢\\n惠顾\r\n")));
        IniFile ini(path);
        QCOMPARE(ini.readString(Settings::Section, QStringLiteral("背景"), {}), QStringLiteral("D:\\new\\rain\\图.jpg"));
        QCOMPARE(ini.readString(Settings::Section, QStringLiteral("小票尾"), {}), QStringLiteral("谢谢\\n惠顾"));
    }

    void booleans_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("expected");
        // "0" is false and any other number is true. Text that is not a number, or an empty value,
        // falls back to the default (true here).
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
        // The key is 提醒1.
        writeBytes(path, QByteArray("[程序参数]\n提醒1=") + value + "\n");
        QCOMPARE(IniFile(path).readBool(Settings::Section, QStringLiteral("提醒1"), true), expected);
    }

    // A disk that fills up part-way through the write (the file-size limit
    // stops the write after a few bytes): the write reports the failure,
    // the old file stays whole and no temporary file is left. A value larger
    // than Qt's write buffer reaches the disk inside write() itself, not at
    // the flush.
    void writeThatFailsPartWayKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("severalKeys");
        QTest::newRow("within the buffer") << 100 << false;
        // Each 欢 takes 3 bytes in UTF-8, so 20000 of them is 60000 bytes, far past the 16-byte
        // limit.
        QTest::newRow("larger than the buffer") << 20000 << false;
        QTest::newRow("several keys at once") << 20000 << true;
    }
    void writeThatFailsPartWayKeepsTheOldFile()
    {
        QFETCH(int, length);
        QFETCH(bool, severalKeys);
        const QString path = file("full.ini");
        const QByteArray before = "[程序参数]\n店铺名称=老王小店\n现金比例=2\n";
        // The starting file is written before the size limit is lowered, because the limit would
        // stop this write too.
        writeBytes(path, before);
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        // A file-size limit of 16 bytes makes any write beyond that fail part-way.
        small.rlim_cur = 16;
        // Past the limit the kernel sends SIGXFSZ, which would end the process. With the signal
        // ignored, the write just returns an error.
        std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        IniFile ini(path);
        const QString value(length, u'欢');
        const bool written = severalKeys
            ? ini.writeStrings(Settings::Section, {{QStringLiteral("店铺名称"), QStringLiteral("新店")},
                                                   {QStringLiteral("广告语"), value}})
            : ini.writeString(Settings::Section, QStringLiteral("广告语"), value);
        // The limit is restored before the checks, so a failing QVERIFY cannot return early with
        // the limit still in force.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);
        QVERIFY(!written);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // Hidden entries are listed as well, so a leftover temporary or backup file next to
        // full.ini would show up.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("full.ini*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("full.ini")});
    }

    // A settings file that is there but cannot be read gives the defaults
    // and is never written: a write would keep only its own key and lose the
    // gateway, the shop name and the rest. Nobody, root included, can open a
    // folder or a socket in its place for reading (and a socket, unlike a
    // folder, would be replaced by the new file); a file without read
    // permission is read by root, so that row needs an ordinary user.
    void unreadableFileIsNeverWritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder in its place") << "folder";
        QTest::newRow("socket in its place") << "socket";
        QTest::newRow("no read permission") << "mode 0200";
    }
    void unreadableFileIsNeverWritten()
    {
        QFETCH(QString, kind);
        // This row is skipped only when running as root.
        if (kind == QLatin1String("mode 0200") && ::geteuid() == 0)
            QSKIP("root reads a file without read permission; the socket row covers the refusal");
        QTemporaryDir programDir;
        // Settings::path() now lies in an empty folder of its own, so the final listing sees only
        // what Settings left behind.
        ProgramFolder::setPath(programDir.path());
        const QString path = Settings::path();
        const QByteArray before = "[程序参数]\n店铺名称=老王小店\n短信超时=60\n";
        int socketFd = -1;
        if (kind == QLatin1String("folder")) {
            // A folder with a child in it is made at the settings file's path.
            QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
        } else if (kind == QLatin1String("socket")) {
            socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            QVERIFY(socketFd >= 0);
            // addr is zeroed first and the name must be strictly shorter than sun_path, so the
            // path stays zero-terminated.
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            const QByteArray name = QFile::encodeName(path);
            QVERIFY(size_t(name.size()) < sizeof addr.sun_path);
            memcpy(addr.sun_path, name.constData(), name.size());
            // Binding the socket creates a socket entry at the settings path.
            QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        } else {
            writeBytes(path, before);
            // Only the owner's write bit is set (mode 0200), so the file exists but cannot be
            // read.
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        }
        // Reading through the unreadable entry gives the default.
        QCOMPARE(Settings::read(QStringLiteral("店铺名称"), QStringLiteral("默认")), QStringLiteral("默认"));
        const bool one = Settings::write(QStringLiteral("现金比例"), QStringLiteral("3"));
        const bool several = Settings::write({{QStringLiteral("店铺名称"), QStringLiteral("新店")}});
        const bool flag = Settings::writeBool(QStringLiteral("提醒"), false);
        // Read right after the three refused writes, so it tells why they were refused.
        const QString why = Settings::whyNotWritten();
        const QFileInfo after(path);
        // The entry at the path must still be of its original kind. A socket counts as something
        // that exists but is neither a file nor a folder.
        const bool sameKind = kind == QLatin1String("folder") ? after.isDir()
                            : kind == QLatin1String("socket") ? !after.isFile() && !after.isDir() && after.exists()
                                                              : after.isFile();
        // Closed before the checks, so a failing QVERIFY does not leave the descriptor open.
        if (socketFd >= 0)
            ::close(socketFd);
        QVERIFY(!one);
        QVERIFY(!several);
        QVERIFY(!flag);
        QCOMPARE(why, Settings::Unreadable);
        QVERIFY(sameKind);
        if (kind == QLatin1String("mode 0200")) {
            // Read permission is given back only to check that the original bytes are untouched.
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }
        // Hidden and system entries are listed too, so any leftover temporary file next to
        // myini.ini would fail this.
        QCOMPARE(QDir(programDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("myini.ini")});
        // Once it is gone, the file is written again.
        QVERIFY(after.isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
        QVERIFY(Settings::write(QStringLiteral("现金比例"), QStringLiteral("3")));
        QCOMPARE(Settings::read(QStringLiteral("现金比例"), QString()), QStringLiteral("3"));
        // Once the file is readable again, the test expects the reason to read WriteFailed, no
        // longer Unreadable.
        QCOMPARE(Settings::whyNotWritten(), Settings::WriteFailed);
    }
};

// Runs each private slot in turn.
QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
