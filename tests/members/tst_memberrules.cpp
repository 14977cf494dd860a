// Rules behind the member windows: birthday from an ID number and photo
// file names.
#include "members/memberrules.h"
#include "members/photo.h"
#include "tests/support/fixture.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class MemberRulesTest : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs an ID with the birthday expected from it, and an invalid QDate means no
    // birthday may be returned. In an 18-character ID the date sits in characters 7 to 14 as
    // yyyyMMdd. In a 15-character ID the date is characters 7 to 12 as yyMMdd.
    void birthdayFromId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QDate>("birthday");  // invalid: none
        // Characters 7 to 14 are "19800101", which gives 1980-01-01.
        QTest::newRow("18 digits") << "110101198001010012" << QDate(1980, 1, 1);
        // A final X is allowed as the 18th character. The date in characters 7 to 14 is still
        // "19751231".
        QTest::newRow("18, final X") << "11010119751231001X" << QDate(1975, 12, 31);
        // Characters 7 to 12 are "800101". The year is put in the 1900s, giving 1980-01-01.
        QTest::newRow("15 digits, 1900s") << "110101800101001" << QDate(1980, 1, 1);
        // 2000 is divisible by 400, so 29 February exists.
        QTest::newRow("leap day") << "110101200002290012" << QDate(2000, 2, 29);
        QTest::newRow("month 13") << "110101198013010012" << QDate();
        QTest::newRow("day 0") << "110101198001000012" << QDate();
        // 1999 is not a leap year, so the date must be refused even though both numbers are in
        // range.
        QTest::newRow("29 Feb, not a leap year") << "110101199902290012" << QDate();
        // "000229" is read as 1900-02-29, which does not exist because 1900 is a century year not
        // divisible by 400. The 15-digit year is therefore fixed to the 1900s and never moved to
        // the 2000s.
        QTest::newRow("29 Feb 1900 (15 digits)") << "110101000229001" << QDate();
        // Only 15 and 18 characters are accepted. A full date inside a 16- or 17-character ID does
        // not help.
        QTest::newRow("17 characters") << "11010119800101001" << QDate();
        QTest::newRow("16 characters") << "1101011980010100" << QDate();
        QTest::newRow("empty") << "" << QDate();
        // A capital O stands where a zero belongs in the month.
        QTest::newRow("letter in the date") << "1101011980O1010012" << QDate();
        // Full-width digits count as digits for QChar::isDigit, so a check based on that alone
        // would accept this row.
        QTest::newRow("full-width digits") << QStringLiteral("１１０１０１１９８００１０１００１２") << QDate();
        // The leading blank makes 19 characters. It is refused rather than trimmed away.
        QTest::newRow("blanks around (not trimmed)") << " 110101198001010012" << QDate();
    }

    void birthdayFromId()
    {
        QFETCH(QString, id);
        QFETCH(QDate, birthday);
        const auto found = MemberRules::birthdayFromId(id);
        // value_or turns "no birthday" into an invalid QDate, so one compare covers valid and
        // invalid rows alike.
        QCOMPARE(found.value_or(QDate()), birthday);
        // monthDay gives month and day without leading zeros, so 1980-01-01 becomes "1-1". That is
        // the form stored in the member birthday column.
        if (found)
            QCOMPARE(MemberRules::monthDay(*found), birthday.toString(QStringLiteral("M-d")));
    }

    // The card number becomes the photo file name. Anything that could point outside the photo
    // folder, or could not be a file name, must be refused.
    void safeCardNumbers_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("safe");
        QTest::newRow("digits") << "0001" << true;
        QTest::newRow("letters and a point") << "VIP.08" << true;
        QTest::newRow("Chinese") << QStringLiteral("金卡01") << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("parent folder") << ".." << false;
        // Two points are refused even inside a name where they are not a path part.
        QTest::newRow("two points inside") << "a..b" << false;
        QTest::newRow("line break") << "a\nb" << false;
        QTest::newRow("tab") << "a\tb" << false;
        // The delete control character is refused like the line break and the tab.
        QTest::newRow("delete character") << QStringLiteral("a\u007fb") << false;
        // File names hold at most 255 bytes (with ".JPG.part" while copied).
        QTest::newRow("longest name") << QString(246, QChar(u'9')) << true;
        // 246 ASCII digits plus the 9 bytes of ".JPG.part" make exactly 255 bytes. One more digit
        // makes 256.
        QTest::newRow("one byte too long") << QString(247, QChar(u'9')) << false;
        // Each of these characters is 3 bytes in UTF-8. 83 × 3 = 249, plus 9 gives 258 bytes, so
        // the limit counts encoded bytes, not characters.
        QTest::newRow("Chinese too long") << QString(83, QChar(u'卡')) << false;
    }

    void safeCardNumbers()
    {
        QFETCH(QString, card);
        QFETCH(bool, safe);
        QCOMPARE(MemberPhoto::isSafeCardNumber(card), safe);
    }

    void photoNamesIgnoreCase()
    {
        TestProgram program;
        // rmdir removes the photo folder only if it is empty, so the first store below has to
        // create it.
        QDir(program.folder()).rmdir(QStringLiteral("memberphoto"));
        const QString source = program.path(QStringLiteral("chosen.jpg"));
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("first");
        }
        // With no photo stored, find returns an empty string rather than a path.
        QCOMPARE(MemberPhoto::find(QStringLiteral("A01")), QString());
        // The folder is created on the first photo.
        QVERIFY(MemberPhoto::store(QStringLiteral("A01"), source));
        // The file is stored under the card's own case with an upper-case ".JPG". A lower-case
        // lookup still finds it.
        QCOMPARE(MemberPhoto::find(QStringLiteral("a01")), program.path(QStringLiteral("memberphoto/A01.JPG")));
        // A camera photo "b02.jpg" is found for "B02"; storing a chosen file
        // replaces it instead of leaving two photos.
        {
            QFile f(program.path(QStringLiteral("memberphoto/b02.jpg")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("camera");
        }
        QCOMPARE(MemberPhoto::find(QStringLiteral("B02")), program.path(QStringLiteral("memberphoto/b02.jpg")));
        QVERIFY(MemberPhoto::store(QStringLiteral("B02"), source));
        // Only A01.JPG and one B02 photo remain, so storing replaced the camera file instead of
        // adding B02.JPG beside it.
        QCOMPARE(QDir(MemberPhoto::folder()).entryList(QDir::Files).size(), 2);
        QFile stored(MemberPhoto::find(QStringLiteral("b02")));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // The content copied from the source proves the camera file was overwritten.
        QCOMPARE(stored.readAll(), QByteArray("first"));
        // An unsafe number writes nothing; a missing source keeps the old
        // photo; each failure says why.
        QString error;
        // "../evil" would land one level above the photo folder, in the program folder checked on
        // the next line.
        QVERIFY(!MemberPhoto::store(QStringLiteral("../evil"), source, &error));
        QVERIFY(!QFile::exists(program.path(QStringLiteral("evil.JPG"))));
        QVERIFY2(error.contains(QStringLiteral("不能用于照片文件名")), qPrintable(error));
        error.clear();
        QVERIFY(!MemberPhoto::store(QStringLiteral("A01"), program.path(QStringLiteral("missing.jpg")), &error));
        QVERIFY2(error.contains(QStringLiteral("missing.jpg")), qPrintable(error));
        // The failed copy left A01's earlier photo in place.
        QVERIFY(!MemberPhoto::find(QStringLiteral("A01")).isEmpty());
        QCOMPARE(QDir(MemberPhoto::folder()).entryList(QDir::Files).size(), 2);  // no partial copy left
        // A folder that cannot be made (a file of that name is in the way).
        QVERIFY(QDir(MemberPhoto::folder()).removeRecursively());
        {
            // An empty file with the folder's name makes creating the folder impossible.
            QFile f(MemberPhoto::folder());
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        error.clear();
        QVERIFY(!MemberPhoto::store(QStringLiteral("A01"), source, &error));
        QVERIFY2(error.startsWith(QStringLiteral("无法创建照片文件夹")), qPrintable(error));
    }
};

QTEST_MAIN(MemberRulesTest)
#include "tst_memberrules.moc"
