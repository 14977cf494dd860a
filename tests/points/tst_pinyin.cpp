// Pinyin initials of goods names, and the committed character table checked
// against Qt's own GBK codec.
#include "points/pinyin.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>

using namespace Pinyin;

namespace {
// Splits a two-byte GBK code into its lead byte (the high byte) and its trail byte (the low byte).
// For example, 0xB140 gives the bytes B1 40.
QByteArray bytesOf(int code)
{
    QByteArray b;
    b.append(char(code >> 8)).append(char(code & 0xFF));
    return b;
}
// Decodes the two bytes as GBK. A new decoder is made on each call, so no partial state carries
// over from one code to the next.
QString fromGbk(int code)
{
    QStringDecoder gbk("GBK");
    return gbk.decode(bytesOf(code));
}
}  // namespace

class PinyinTest : public QObject
{
    Q_OBJECT
private slots:
    // Each table character must encode to exactly the code that codeOfIndex gives for its
    // position, and that code must decode back to the same character. The table then maps
    // positions and codes both ways, and the last position must land on 0xD7F9, the last code of Z
    // in rangeEnds.
    void tableMatchesGbk()
    {
        QStringEncoder encoder("GBK");
        QVERIFY(encoder.isValid());
        const QStringView table = gb2312Level1();
        QCOMPARE(table.size(), 3755);
        for (qsizetype i = 0; i < table.size(); ++i) {
            const int code = codeOfIndex(i);
            const QByteArray bytes = encoder.encode(table.mid(i, 1));
            QCOMPARE(bytes, bytesOf(code));
            QCOMPARE(fromGbk(code), table.mid(i, 1).toString());
        }
        QCOMPARE(codeOfIndex(table.size() - 1), 0xD7F9);
    }

    // For each letter, the first and the last code of its range expect that letter as the initial.
    // The row names show the letter, the end and the hex code. The table has no I, U or V rows.
    void rangeEnds_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("initials");
        const struct {
            char letter;
            int first, last;
        } ranges[] = {
            {'A', 0xB0A1, 0xB0C4}, {'B', 0xB0C5, 0xB2C0}, {'C', 0xB2C1, 0xB4ED}, {'D', 0xB4EE, 0xB6E9},
            {'E', 0xB6EA, 0xB7A1}, {'F', 0xB7A2, 0xB8C0}, {'G', 0xB8C1, 0xB9FD}, {'H', 0xB9FE, 0xBBF6},
            {'J', 0xBBF7, 0xBFA5}, {'K', 0xBFA6, 0xC0AB}, {'L', 0xC0AC, 0xC2E7}, {'M', 0xC2E8, 0xC4C2},
            {'N', 0xC4C3, 0xC5B5}, {'O', 0xC5B6, 0xC5BD}, {'P', 0xC5BE, 0xC6D9}, {'Q', 0xC6DA, 0xC8BA},
            {'R', 0xC8BB, 0xC8F5}, {'S', 0xC8F6, 0xCBF9}, {'T', 0xCBFA, 0xCDD9}, {'W', 0xCDDA, 0xCEF3},
            {'X', 0xCEF4, 0xD1B8}, {'Y', 0xD1B9, 0xD4D0}, {'Z', 0xD4D1, 0xD7F9},
        };
        for (const auto &r : ranges) {
            const QString letter(QLatin1Char(r.letter));
            QTest::addRow("%c first %X", r.letter, r.first) << r.first << letter;
            QTest::addRow("%c last %X", r.letter, r.last) << r.last << letter;
        }
        // Just outside the first level: a GBK addition and a level-2 character.
        QTest::newRow("B0A0") << 0xB0A0 << fromGbk(0xB0A0);
        // Codes outside the first level expect the character itself back, since such characters
        // are left unchanged.
        QTest::newRow("D8A1") << 0xD8A1 << fromGbk(0xD8A1);
    }
    void rangeEnds()
    {
        QFETCH(int, code);
        QFETCH(QString, initials);
        const QString ch = fromGbk(code);
        // A code that did not decode to a single character fails here, before the initials are
        // compared.
        QCOMPARE(ch.size(), 1);
        QCOMPARE(PinyinInitials(ch), initials);
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        const char *rows[][2] = {
            {"可口可乐 500ml", "KKKL 500ml"},
            {"矿泉水", "KQS"},
            {"牛奶", "NN"},
            {"苹果", "PG"},
            {"洗衣粉(大)", "XYF(D)"},
            {"Cola可乐", "ColaKL"},
            {"啊", "A"},
            {"座", "Z"},
            {"亍", "亍"},
            {"亍啊", "亍A"},  // level 2, then level 1
            {"１号电池", "１HDC"},  // full-width digit
            {"【特价】酱油", "【TJ】JY"},  // GB2312 symbols
            {"盄米", "盄M"},      // GBK addition inside a level-1 row (B1 40)
            {"丂丄", "丂丄"},     // GBK additions before level 1
            {"Abc-123 ~!", "Abc-123 ~!"},
            {"\xF0\x9F\x8D\x8E苹果\xF0\x9F\x8D\x8E", "\xF0\x9F\x8D\x8EPG\xF0\x9F\x8D\x8E"},  // emoji
            {"の水", "のS"},
            {"", ""},
        };
        // Names and expected initials are written as UTF-8 in the source. Each row is named by its
        // raw name; the empty name gives a row with an empty name.
        for (const auto &r : rows)
            QTest::newRow(r[0]) << QString::fromUtf8(r[0]) << QString::fromUtf8(r[1]);
    }
    // Level-1 characters become one capital letter each. Everything else passes through unchanged,
    // including ASCII, full-width characters, level-2 characters, GBK additions and characters
    // outside the BMP.
    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(PinyinInitials(name), initials);
    }

    // The numeric range alone would also give letters to GBK additions whose
    // trail byte lies below A1; those are not first-level characters.
    void gbkAdditionsAreNoLetters()
    {
        QStringEncoder gbk("GBK");
        // The encoding check ties the character used in names to the code 0xB140, whose trail byte
        // 40 lies below A1.
        const QByteArray bytes = gbk.encode(QStringLiteral("盄"));
        QCOMPARE(bytes, QByteArray("\xB1\x40"));
        // letterOfCode returns '\0' when there is no letter. 0xB0A0 lies just before the first
        // level-1 code, 0xD7FA just after the last one, and 0xB0A1 is the first.
        QCOMPARE(letterOfCode(0xB140), '\0');
        QCOMPARE(letterOfCode(0xB0A0), '\0');
        QCOMPARE(letterOfCode(0xD7FA), '\0');
        QCOMPARE(letterOfCode(0xB0A1), 'A');
    }
};

QTEST_MAIN(PinyinTest)
#include "tst_pinyin.moc"
