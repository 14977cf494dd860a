// The lunar calendar: the dates the calendar is known by, and every day of its range.
#include "members/lunarcalendar.h"

#include <QtTest>

// Qt Test runs each private slot as a test; a slot ending in _data fills the rows that the slot of
// the same name then runs once per row.
class LunarTest : public QObject
{
    Q_OBJECT
private slots:
    // The code is the lunar month times 100 plus the day, negative in a leap month. For example,
    // 2001-5-23 gives -401: leap 4th month, day 1. Dates outside 1901-1-1 to 2050-12-31 give 0 and
    // an empty text.
    void codes_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // The range opens in the middle of a lunar month, on day 11 of the 11th month, so the
        // first code is 1111 and not 101.
        QTest::newRow("first day") << QDate(1901, 1, 1) << 1111 << "冬月十一";
        QTest::newRow("1901 year's end") << QDate(1901, 2, 18) << 1230 << "蜡月三十";
        QTest::newRow("1901 new year") << QDate(1901, 2, 19) << 101 << "一月初一";
        QTest::newRow("2000 new year") << QDate(2000, 2, 5) << 101 << "一月初一";
        QTest::newRow("2024 new year") << QDate(2024, 2, 10) << 101 << "一月初一";
        QTest::newRow("2050 new year") << QDate(2050, 1, 23) << 101 << "一月初一";
        QTest::newRow("before 2050 new year") << QDate(2050, 1, 22) << 1229 << "蜡月廿九";
        QTest::newRow("leap 4th 2001") << QDate(2001, 5, 23) << -401 << "闰四初一";
        QTest::newRow("leap 4th end") << QDate(2001, 6, 20) << -429 << "闰四廿九";
        QTest::newRow("after leap 4th") << QDate(2001, 6, 21) << 501 << "五月初一";
        QTest::newRow("leap 4th 2020") << QDate(2020, 5, 23) << -401 << "闰四初一";
        // The leap 11th month runs across the Gregorian new year: its codes stay negative from
        // 2033-12-22 through 2034-1-19, so the code follows the lunar month and not the Gregorian
        // year.
        QTest::newRow("leap 11th starts") << QDate(2033, 12, 22) << -1101 << "闰冬初一";
        QTest::newRow("leap 11th year end") << QDate(2033, 12, 31) << -1110 << "闰冬初十";
        QTest::newRow("leap across new year") << QDate(2034, 1, 1) << -1111 << "闰冬十一";
        QTest::newRow("leap 11th end") << QDate(2034, 1, 19) << -1129 << "闰冬廿九";
        QTest::newRow("12th after leap") << QDate(2034, 1, 20) << 1201 << "蜡月初一";
        QTest::newRow("last day") << QDate(2050, 12, 31) << 1118 << "冬月十八";
        QTest::newRow("2024 year end") << QDate(2024, 12, 31) << 1201 << "蜡月初一";
        QTest::newRow("2024 start") << QDate(2024, 1, 1) << 1120 << "冬月二十";
        // The published calendar at both ends of the 1989 and 2013 months
        // that an earlier table had one day off, and festivals of both years.
        QTest::newRow("1989 6th month 29") << QDate(1989, 7, 31) << 629 << "六月廿九";
        QTest::newRow("1989 6th month 30") << QDate(1989, 8, 1) << 630 << "六月三十";
        QTest::newRow("1989 7th month 1") << QDate(1989, 8, 2) << 701 << "七月初一";
        QTest::newRow("1989 qixi") << QDate(1989, 8, 8) << 707 << "七月初七";
        QTest::newRow("1989 7th month 29") << QDate(1989, 8, 30) << 729 << "七月廿九";
        QTest::newRow("1989 8th month 1") << QDate(1989, 8, 31) << 801 << "八月初一";
        QTest::newRow("1989 mid-autumn") << QDate(1989, 9, 14) << 815 << "八月十五";
        QTest::newRow("2013 4th month 29") << QDate(2013, 6, 7) << 429 << "四月廿九";
        QTest::newRow("2013 5th month 1") << QDate(2013, 6, 8) << 501 << "五月初一";
        QTest::newRow("2013 dragon boat") << QDate(2013, 6, 12) << 505 << "五月初五";
        QTest::newRow("2013 5th month 30") << QDate(2013, 7, 7) << 530 << "五月三十";
        QTest::newRow("2013 6th month 1") << QDate(2013, 7, 8) << 601 << "六月初一";
        QTest::newRow("2013 qixi") << QDate(2013, 8, 13) << 707 << "七月初七";
        QTest::newRow("2013 mid-autumn") << QDate(2013, 9, 19) << 815 << "八月十五";
        // One day before the first date in range and one day after the last, both give 0 and an
        // empty text.
        QTest::newRow("before range") << QDate(1900, 12, 31) << 0 << "";
        QTest::newRow("after range") << QDate(2051, 1, 1) << 0 << "";
    }
    // QFETCH reads the current row's columns by name, and every row checks both the number and the
    // text.
    void codes()
    {
        QFETCH(QDate, date);
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(LunarCalendar::lunarDateCode(date), code);
        QCOMPARE(LunarCalendar::lunarDateText(date), text);
    }

    void dayOfYear()
    {
        // 2024 is a leap year: 31 days of January, 29 of February and 1 give 61. In 2023 February
        // has 28 days, so the same sum is 60.
        QCOMPARE(LunarCalendar::gregorianDayOfYear(QDate(2024, 3, 1)), 61);
        QCOMPARE(LunarCalendar::gregorianDayOfYear(QDate(2023, 3, 1)), 60);
        QCOMPARE(LunarCalendar::gregorianDayOfYear(QDate(2024, 12, 31)), 366);
    }

    // Only 29 days are walked from the new year because the month may have 29 days; 三十 is checked
    // on 1901-2-18, which codes_data gives as 1230.
    void dayNames()
    {
        const QStringList expected = {"初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八", "初九", "初十",
                                      "十一", "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九", "二十",
                                      "廿一", "廿二", "廿三", "廿四", "廿五", "廿六", "廿七", "廿八", "廿九", "三十"};
        // 2024-2-10 is the 1st day of the 1st month, a 29- or 30-day month.
        for (int d = 0; d < 29; ++d)
            QCOMPARE(LunarCalendar::lunarDayName(QDate(2024, 2, 10).addDays(d)), expected.at(d));
        QCOMPARE(LunarCalendar::lunarDayName(QDate(1901, 2, 18)), QStringLiteral("三十"));
    }

    // Walks every day of the range, so a month in the table that has the wrong length or a day
    // that is skipped fails on the date it happens.
    void everyDayFollowsTheOneBefore()
    {
        QDate d(1901, 1, 1);
        int previous = LunarCalendar::lunarDateCode(d);
        int months = 0;
        for (d = d.addDays(1); d <= QDate(2050, 12, 31); d = d.addDays(1)) {
            const int code = LunarCalendar::lunarDateCode(d);
            // std::abs is needed because leap-month codes are negative: in C++, -1129 % 100 is
            // -29.
            const int day = std::abs(code) % 100, before = std::abs(previous) % 100;
            if (day == 1) {
                // A day 1 starts a new month, so the day before must close a 29- or 30-day month.
                // For example, -429 followed by 501 passes.
                QVERIFY2(before == 29 || before == 30, qPrintable(d.toString(Qt::ISODate)));
                ++months;
            } else {
                // code / 100 truncates toward zero, so -1110 / 100 is -11. Within a month both the
                // month and its leap sign must stay the same.
                QVERIFY2(day == before + 1 && code / 100 == previous / 100, qPrintable(d.toString(Qt::ISODate)));
            }
            previous = code;
        }
        QVERIFY(months > 1800);  // about 150 × 12.37 lunar months
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(LunarTest)
#include "tst_lunar.moc"
