// Text escaping, recipient batching and the balance shown, as tables.
#include "sms/sender.h"

#include <QtTest>

class SenderTest : public QObject
{
    Q_OBJECT
private slots:
    void escapeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent");
        QTest::newRow("blank and semicolon") << "a b;c" << "a%20b%3Bc";
        QTest::newRow("percent") << "50%" << "50%25";
        QTest::newRow("all ten") << ";*#%<>+ []" << "%3B%2A%23%25%3C%3E%2B%20%5B%5D";
        QTest::newRow("signature brackets pass") << "谢谢【小店】" << "谢谢【小店】";
        // 乚 is 0x81 0x5D in GBK: escaping bytes would split it.
        QTest::newRow("character whose GBK byte is ]") << "乚[" << "乚%5B";
        QTest::newRow("line break and ampersand pass") << "a\nb&c" << "a\nb&c";
        QTest::newRow("empty") << "" << "";
    }
    void escapeText()
    {
        QFETCH(QString, text);
        QFETCH(QString, sent);
        QCOMPARE(Sms::escapeText(text), sent);
    }

    void batches_data()
    {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QList<int>>("sizes");
        auto many = [](int n) {
            QStringList l;
            for (int i = 0; i < n; ++i)
                l << QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0'));
            return l;
        };
        QTest::newRow("none") << QStringList() << QList<int>();
        QTest::newRow("one, blanks around") << QStringList{QStringLiteral("  13800001111 ")} << QList<int>{1};
        QTest::newRow("99") << many(99) << QList<int>{99};
        QTest::newRow("100") << many(100) << QList<int>{100};
        QStringList withBlanks = many(100);
        withBlanks.insert(40, QStringLiteral("   "));
        withBlanks.insert(0, QString());
        QTest::newRow("101 with blank numbers") << withBlanks << QList<int>{100};
        QTest::newRow("250") << many(250) << QList<int>{100, 100, 50};
        QTest::newRow("only blanks") << QStringList{QStringLiteral(" "), QString()} << QList<int>();
    }
    void batches()
    {
        QFETCH(QStringList, numbers);
        QFETCH(QList<int>, sizes);
        const QStringList got = Sms::batches(numbers);
        QCOMPARE(got.size(), sizes.size());
        QStringList expected;
        for (const QString &n : numbers)
            if (!n.trimmed().isEmpty())
                expected << n.trimmed();
        QStringList joined;
        for (int i = 0; i < got.size(); ++i) {
            const QStringList parts = got[i].split(u',');
            QCOMPARE(parts.size(), sizes[i]);
            QVERIFY(!got[i].contains(u' '));
            joined += parts;
        }
        QCOMPARE(joined, expected);  // every number once, in order
    }

    void balanceDisplay_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("number") << "12.5" << "125";
        QTest::newRow("minus one") << "-1" << "-1";
        QTest::newRow("not a number") << "abc" << "abc";
        QTest::newRow("no binary noise") << "3.33" << "33.3";
        QTest::newRow("other negative") << "-2" << "-20";
        QTest::newRow("minus one written otherwise") << "-1.0" << "-10";
        QTest::newRow("empty") << "" << "";
    }
    void balanceDisplay()
    {
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        QCOMPARE(Sms::balanceDisplay(answer), shown);
    }
};

QTEST_MAIN(SenderTest)
#include "tst_sender.moc"
