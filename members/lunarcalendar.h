#pragma once
// The Chinese lunar calendar for the Gregorian years 1901 to 2050: the lunar
// month and day of a date, and their Chinese names. Pure functions over
// constant tables.
#include <QDate>
#include <QString>

namespace LunarCalendar {

// Day of the year, 1 January = 1.
int gregorianDayOfYear(const QDate &date);
// month × 100 + day; negated in a leap month (the leap fourth month, day 15,
// is −415); 0 outside 1901 to 2050.
int lunarDateCode(const QDate &date);
// "一月" … "十月", "冬月", "蜡月"; a leap month "闰四", "闰冬"; empty outside the years covered.
QString lunarMonthName(const QDate &date);
// "初一" … "三十"; empty outside the years covered.
QString lunarDayName(const QDate &date);
// The name of a lunar day number 1–30 ("初一" … "三十"); empty for any other number.
QString lunarDayNameOf(int day);
// Month name and day name together: "四月十五", "闰四初一", "蜡月三十".
QString lunarDateText(const QDate &date);

}  // namespace LunarCalendar
