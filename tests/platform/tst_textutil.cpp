// Trimming, the one number formatter, number parsing and stored dates shown.
#include "platform/textutil.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

namespace {
// The process's C locale set to one that writes "," as its decimal mark, as
// Qt sets it from LANG or LC_ALL on a German system; the locale the test
// began with comes back when it ends. A system that has not generated the
// locale gets it built into a folder of the test's own (localedef needs the
// locale sources of Debian's package "locales", which the installer adds).
class CommaDecimalLocale
{
public:
    CommaDecimalLocale() : m_previous(std::setlocale(LC_ALL, nullptr)) {}
    ~CommaDecimalLocale() { std::setlocale(LC_ALL, m_previous.constData()); }

    // False with the reason when no such locale can be had.
    bool set(QString *why)
    {
        const char *const name = "de_DE.UTF-8";
        if (!std::setlocale(LC_ALL, name)) {
            static QTemporaryDir built;
            const QString target = QDir(built.path()).filePath(QString::fromLatin1(name));
            // Built once, however long a busy machine takes for it (the
            // ctest timeout still ends a localedef that hangs).
            static const bool builtOnce = [&] {
                QProcess localedef;
                localedef.start(QStringLiteral("localedef"), {"-i", "de_DE", "-f", "UTF-8", target});
                return localedef.waitForFinished(-1) && localedef.exitStatus() == QProcess::NormalExit;
            }();
            Q_UNUSED(builtOnce);
            qputenv("LOCPATH", QFile::encodeName(built.path()));
            if (!std::setlocale(LC_ALL, name)) {
                *why = QStringLiteral("the locale %1 is not installed and localedef could not build it "
                                      "(Debian package \"locales\", see scripts/install-deps.sh)")
                           .arg(QString::fromLatin1(name));
                return false;
            }
        }
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        if (QByteArray(text) != "1,5") {
            *why = QStringLiteral("the locale writes 1.5 as %1").arg(QString::fromLatin1(text));
            return false;
        }
        return true;
    }

private:
    QByteArray m_previous;
};
}  // namespace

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
        // Never an exponent, which the parser would refuse.
        QTest::newRow("millionth") << 0.000001 << "0.000001";
        QTest::newRow("tiny ratio") << 0.0000123456789012345 << "0.0000123456789012345";
        QTest::newRow("largest with cents") << 999999999999.99 << "999999999999.99";
        QTest::newRow("16 digits") << 1e15 << "1000000000000000";
        QTest::newRow("2.5e15") << 2.5e15 << "2500000000000000";
        QTest::newRow("21 digits") << -1e21 << "-1000000000000000000000";
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Text::number(value), text);
    }

    // Every number is written and read with "." whatever the process's
    // locale: the tables above again under a comma-decimal one.
    void numbersUnderACommaLocale_data() { numbers_data(); }
    void numbersUnderACommaLocale() { underACommaLocale([this] { numbers(); }); }
    void parsingUnderACommaLocale_data() { parsing_data(); }
    void parsingUnderACommaLocale() { underACommaLocale([this] { parsing(); }); }
    void readBackUnderACommaLocale_data() { acceptedValuesReadBack_data(); }
    void readBackUnderACommaLocale() { underACommaLocale([this] { acceptedValuesReadBack(); }); }
    void roundingPastTheLargestUnderACommaLocale()
    {
        underACommaLocale([] {
            // Fifteen digits of the largest double round past it.
            QCOMPARE(Text::round15(-std::numeric_limits<double>::max()), -HUGE_VAL);
            QCOMPARE(Text::round15(std::numeric_limits<double>::max()), HUGE_VAL);
        });
    }

    // Fifteen digits are what printf's "%.15g" writes, and the rounding reads
    // them back as strtod does: over any finite bit pattern, amounts with
    // cents, and values that sit on a rounding edge.
    void fifteenDigitsAsPrintfWritesThem()
    {
        QList<double> values = {0.1 + 0.2, 2.675, 1.005, 0.5, 9.9999999999999995, 999999999999999.5, 1e15 - 1,
                                123456789012.345, 1234567.8949999999, std::ldexp(1.0, 53) + 2, 5e-324,
                                2.2250738585072014e-308, 1.7976931348623157e308, -0.0, 0.0};
        QRandomGenerator random(20261213);
        for (int i = 0; i < 20000; ++i) {
            const double any = std::bit_cast<double>(random.generate64());
            if (std::isfinite(any))
                values << any;
            values << double(random.bounded(Q_INT64_C(200000000000000)) - Q_INT64_C(100000000000000)) / 100.0;
        }
        for (const double v : std::as_const(values)) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.15g", v);
            QCOMPARE(std::bit_cast<quint64>(Text::round15(v)), std::bit_cast<quint64>(std::strtod(buf, nullptr)));
            const QString printed = QString::fromLatin1(buf);
            if (!printed.contains(u'e') && printed != QLatin1String("-0"))
                QCOMPARE(Text::number(v), printed);
        }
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
        // The bound of every amount and points value: 12 digits before the point.
        QTest::newRow("12 digits") << "999999999999.99" << true << 999999999999.99;
        QTest::newRow("13 digits") << "1000000000000" << false << 0.0;
        QTest::newRow("13 digits negative") << "-1000000000000" << false << 0.0;
        QTest::newRow("21 digits") << "999999999999999999999" << false << 0.0;
        QTest::newRow("taken to 15 digits") << "0.12345678901234567" << true << 0.123456789012346;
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

    // Whatever the parser accepts is shown without an exponent and reads
    // back as the same value.
    void acceptedValuesReadBack_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *t : {"999999999999.99", "-999999999999.99", "123456789012.345", "0.000001", "0.1", "33.3333333333333",
                              "0.00000000001", "100.5"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    void acceptedValuesReadBack()
    {
        QFETCH(QString, text);
        const auto v = Text::parseNumber(text);
        QVERIFY(v);
        const QString shown = Text::number(*v);
        QVERIFY2(!shown.contains(u'e'), qPrintable(shown));
        QCOMPARE(Text::parseNumber(shown), v);
        // Within the bound a tenth added is a tenth more (no lost cents past 2^53).
        QVERIFY(Text::number(*v + 0.1) != shown);
    }

    void refusalNamesTheField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("notNumber");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("beyond the bound") << "1000000000000" << "" << "本次消费金额超出范围，整数部分最多12位，请重新输入！";
        QTest::newRow("not a number") << "1.2.3" << "" << "本次消费金额不是有效的数字，请重新输入！";
        QTest::newRow("own text") << "abc" << "金额错！" << "金额错！";
        QTest::newRow("own text, beyond the bound") << "-1000000000000" << "金额错！"
                                                    << "本次消费金额超出范围，整数部分最多12位，请重新输入！";
    }
    void refusalNamesTheField()
    {
        QFETCH(QString, text);
        QFETCH(QString, notNumber);
        QFETCH(QString, refusal);
        QString why;
        QVERIFY(!Text::readNumber(QStringLiteral("本次消费金额"), text, &why, notNumber));
        QCOMPARE(why, refusal);
        QCOMPARE(Text::readNumber(QStringLiteral("本次消费金额"), QStringLiteral("12.5"), &why), std::optional<double>(12.5));
    }

    // A stored date cell as grids show it; anything but a real date in the
    // stored form stays as it is.
    void storedDatesShown_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("shown");
        auto text = [](const char *s) { return QVariant(QString::fromUtf8(s)); };
        QTest::newRow("plain") << text("2023-12-12") << text("2023-12-12");
        QTest::newRow("leading zeros") << text("2023-01-05") << text("2023-1-5");
        QTest::newRow("tenth of tenth") << text("2020-10-10") << text("2020-10-10");
        QTest::newRow("early year") << text("0999-03-20") << text("0999-3-20");
        QTest::newRow("leap day") << text("2024-02-29") << text("2024-2-29");
        QTest::newRow("blanks around") << text(" 2023-01-05\t") << text("2023-1-5");
        QTest::newRow("no such day") << text("2023-02-29") << text("2023-02-29");
        QTest::newRow("month 13") << text("2023-13-01") << text("2023-13-01");
        QTest::newRow("year 0") << text("0000-01-01") << text("0000-01-01");
        QTest::newRow("slashes") << text("2023/01/05") << text("2023/01/05");
        QTest::newRow("not a date") << text("20230105ab") << text("20230105ab");
        QTest::newRow("full-width digit") << text("２023-01-05") << text("２023-01-05");
        QTest::newRow("empty") << text("") << text("");
        QTest::newRow("null") << QVariant(QMetaType(QMetaType::QString)) << QVariant(QMetaType(QMetaType::QString));
        QTest::newRow("number") << QVariant(3.5) << QVariant(3.5);
    }
    void storedDatesShown()
    {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, shown);
        const QVariant v = Text::showStoredDate(stored);
        QCOMPARE(v, shown);
        QCOMPARE(v.isNull(), shown.isNull());
    }

    // Typed and stored dates read, then shown as the windows show them.
    void datesReadAndShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");  // empty: not a date
        QTest::newRow("stored") << "2023-12-12" << "2023-12-12";
        QTest::newRow("leading zeros") << "2023-01-05" << "2023-1-5";
        QTest::newRow("short month and day") << "2023-1-5" << "2023-1-5";
        QTest::newRow("mixed") << "2023-01-5" << "2023-1-5";
        QTest::newRow("blanks around") << " 2023-01-05\t" << "2023-1-5";
        QTest::newRow("early year") << "0999-03-20" << "0999-3-20";
        QTest::newRow("leap day") << "2024-02-29" << "2024-2-29";
        QTest::newRow("no such day") << "2023-02-29" << "";
        QTest::newRow("month 13") << "2023-13-01" << "";
        QTest::newRow("year 0") << "0000-01-01" << "";
        QTest::newRow("slashes") << "2023/01/05" << "";
        QTest::newRow("full-width digit") << "２023-01-05" << "";
        QTest::newRow("empty") << "" << "";
    }
    void datesReadAndShown()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const QDate d = Text::parseDate(text);
        QCOMPARE(d.isValid(), !shown.isEmpty());
        if (d.isValid())
            QCOMPARE(Text::showDate(d), shown);
    }

    void likePatternEscapes()
    {
        QCOMPARE(Text::likeContains(QStringLiteral("50%_a\\")), QStringLiteral("%50\\%\\_a\\\\%"));
    }

private:
    // Runs a test with the process's C locale set to a comma-decimal one;
    // fails, not skips, when no such locale can be had.
    void underACommaLocale(const std::function<void()> &test)
    {
        CommaDecimalLocale locale;
        QString why;
        QVERIFY2(locale.set(&why), qPrintable(why));
        test();
    }
};

QTEST_MAIN(TextUtilTest)
#include "tst_textutil.moc"
