// Trimming, the one number formatter and number parsing.
#include "platform/textutil.h"

#include <QtTest>

class TextUtilTest : public QObject
{
    Q_OBJECT
private slots:
    void trimKeepsFullWidthBlank()
    {
        QCOMPARE(Text::trim(QStringLiteral(" \t 张三\r\n")), QStringLiteral("张三"));
        QCOMPARE(Text::trim(QStringLiteral("\u3000张三\u3000")), QStringLiteral("\u3000张三\u3000"));
        QCOMPARE(Text::trim(QStringLiteral("   ")), QString());
    }

    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 3.0 << "3";
        QTest::newRow("fraction") << 12.5 << "12.5";
        QTest::newRow("sum drift") << 0.1 + 0.2 << "0.3";
        QTest::newRow("negative") << -2.68 << "-2.68";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("large") << 123456789012.0 << "123456789012";
        QTest::newRow("small") << 0.001 << "0.001";
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Text::number(value), text);
    }

    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "12.5" << true << 12.5;
        QTest::newRow("blanks") << " 7 " << true << 7.0;
        QTest::newRow("negative") << "-3" << true << -3.0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        QTest::newRow("letters") << "12a" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("comma") << "1,5" << false << 0.0;
        QTest::newRow("full-width digits") << "１２" << false << 0.0;
        QTest::newRow("exponent") << "1e5" << false << 0.0;
    }
    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        const auto v = Text::parseNumber(text);
        QCOMPARE(v.has_value(), ok);
        if (ok)
            QCOMPARE(*v, value);
    }

    void likePatternEscapes()
    {
        QCOMPARE(Text::likeContains(QStringLiteral("50%_a\\")), QStringLiteral("%50\\%\\_a\\\\%"));
    }
};

QTEST_MAIN(TextUtilTest)
#include "tst_textutil.moc"
