/*
 * Converts a Gregorian date from 1901 to 2050 into its Chinese lunar month and day by counting
 * days from 1 January through one packed table entry per year. The Chinese names are then built
 * from that result. lunarDateCode does the counting and returns one signed code. The name
 * functions split that code into a month (code / 100) and a day (|code| % 100) and look up their
 * characters.
 */
#include "members/lunarcalendar.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace LunarCalendar {
namespace {
// One entry per year 1901–2050, byte 0 first: bit 7 of byte 0 set when the
// month in progress on 1 January is the 12th (else the 11th), bits 0–6 the
// day of that month on 1 January; bytes 1–2 the lengths of sixteen months
// from that one on (bit 15 first, 1 = 30 days, 0 = 29); byte 3 the month
// followed by a leap month of the same number (0 = none).
constexpr std::array<std::uint32_t, 150> LunarYearTable = {
    0x0B52BA00, 0x16A95D00, 0x83A93705, 0x0E749B00, 0x1AB65500, 0x87B55504, 0x1155AA00, 0x1CA6B500, 0x8AA57502, 0x1452BA00,
    0x81526E06, 0x0DE93700, 0x18749700, 0x86EA9605, 0x106D5500, 0x1A35AA00, 0x884B6A02, 0x13A56D00, 0x1ED26E07, 0x0BD25E00,
    0x17E92E00, 0x84D92D05, 0x0FDA9500, 0x195B5200, 0x8756D404, 0x114ADA00, 0x1CA55D00, 0x89A4BD02, 0x15D25D00, 0x82B25B06,
    0x0DB52B00, 0x18BA9500, 0x86B6A505, 0x1056B400, 0x1A4ADA00, 0x8749BA03, 0x13A4BB00, 0x1EB25B07, 0x0B725700, 0x16752B00,
    0x846D2A06, 0x0FAD5500, 0x1955AA00, 0x86556C04, 0x12C97600, 0x1C64B700, 0x8AE4AE02, 0x15EA5600, 0x83DA5507, 0x0D5B2A00,
    0x18AD5500, 0x85AAD505, 0x10536A00, 0x1BA96D00, 0x88A95D03, 0x13D4AE00, 0x81D4AB08, 0x0CBA5500, 0x165AAA00, 0x8356AA06,
    0x0FAAD500, 0x1952DA00, 0x8652BA04, 0x11A95D00, 0x1DD49B00, 0x8A749B03, 0x15B65500, 0x82AD5507, 0x0D55AA00, 0x18A5B500,
    0x85A57505, 0x0F52B600, 0x1B693700, 0x89E93704, 0x13749700, 0x81EA9608, 0x0C6D5200, 0x162DAA00, 0x834B6A06, 0x0EA56D00,
    0x1AD26E00, 0x87D25E04, 0x12E92E00, 0x1DEC960A, 0x0BDA9500, 0x155B5200, 0x8256D206, 0x0C2ADA00, 0x18A55D00, 0x85A4BD05,
    0x10D25D00, 0x1BD92D00, 0x89B52B03, 0x14BA9500, 0x81B59508, 0x0B56B200, 0x162ADA00, 0x8349B605, 0x0E64BB00, 0x19B25B00,
    0x876A5704, 0x12752B00, 0x1DB69500, 0x8AAD5502, 0x1555AA00, 0x82556C07, 0x0DC97600, 0x1764B700, 0x86E4AE05, 0x11EA5600,
    0x1B6D2A00, 0x885AAA04, 0x14AB5500, 0x81AAD509, 0x0B52EA00, 0x16A96D00, 0x84A95D06, 0x0FD4AE00, 0x1AEA4D00, 0x87BA5504,
    0x125AAA00, 0x1DAB5500, 0x8AA6D502, 0x1452DA00, 0x8252BA06, 0x0DA93B00, 0x18B49B00, 0x85749B05, 0x11B54D00, 0x1CD6A900,
    0x8835AA03, 0x13A5B500, 0x81A5750B, 0x0B52B600, 0x16693700, 0x84E92F06, 0x10F49700, 0x1A754B00, 0x876D5205, 0x112D6900,
    0x1D95B500, 0x8AA56D02, 0x15D26E00, 0x82D25E07, 0x0EE92E00, 0x19EA9600, 0x86DA9505, 0x105B4A00, 0x1CAB6900, 0x882AD803,
};

const char *const LunarMonthChars[13] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "冬", "蜡"};
const char *const Digits[10] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

}  // namespace

QString lunarDayNameOf(int day)
{
    // Days 10, 20 and 30 have names of their own, so the empty Digits[0] is never reached; for
    // example, 23 gives 廿 followed by Digits[3], which is 廿三.
    if (day < 1 || day > 30)
        return QString();
    if (day <= 10)
        return QStringLiteral("初") + (day == 10 ? QStringLiteral("十") : QString::fromUtf8(Digits[day]));
    if (day < 20)
        return QStringLiteral("十") + QString::fromUtf8(Digits[day - 10]);
    if (day == 20)
        return QStringLiteral("二十");
    if (day < 30)
        return QStringLiteral("廿") + QString::fromUtf8(Digits[day - 20]);
    return QStringLiteral("三十");
}

int gregorianDayOfYear(const QDate &date) { return date.dayOfYear(); }

int lunarDateCode(const QDate &date)
{
    const int y = date.year();
    // Invalid dates and years outside the table give 0, and both name functions turn 0 into an
    // empty string.
    if (!date.isValid() || y < 1901 || y > 2050)
        return 0;
    const std::uint32_t entry = LunarYearTable[std::size_t(y - 1901)];
    const int byte0 = int(entry >> 24);
    const int firstMonth = (byte0 & 0x80) ? 12 : 11;
    const int firstDay = byte0 & 0x7F;
    const int lengths = int((entry >> 8) & 0xFFFF);
    const int leap = int(entry & 0xFF);

    // Bits 15 down to 0 give the sixteen month lengths in order, and mon[i] is the number of the
    // month whose length is len[i]. The month right after the one equal to leap is the leap month
    // and is stored negative. The month after that continues from its absolute value, so 12 wraps
    // to 1. A leap value of 0 never matches.
    int len[16];
    for (int i = 0; i < 16; ++i)
        len[i] = (lengths & (1 << (15 - i))) ? 30 : 29;
    int mon[17];
    mon[0] = firstMonth;
    for (int i = 0; i < 16; ++i) {
        if (mon[i] == leap)
            mon[i + 1] = -leap;
        else
            mon[i + 1] = std::abs(mon[i]) % 12 + 1;
    }

    // k counts days since 1 January (0 on 1 January), and r is how many more days the first month
    // runs. For example, with firstDay 20 and a 29-day first month, r is 9, so 1 to 10 January are
    // days 20 to 29.
    const int k = gregorianDayOfYear(date) - 1;
    const int r = len[0] - firstDay;
    int month, day;
    if (k <= r) {
        day = firstDay + k;
        month = firstMonth;
        // Whether the first month is a leap month shows in the year before.
        if (y > 1901 && lunarDateCode(QDate(y - 1, 12, 31)) < 0)
            month = -month;
    } else {
        // cum is the offset of the last day of month i−1. Continuing the example with len[1] at
        // 30, k = 10 stops at i = 1 with day 10 − 9 = 1, and k = 39 gives day 30.
        int cum = r, i = 1;
        while (k > cum + len[i]) {
            cum += len[i];
            ++i;
        }
        month = mon[i];
        day = k - cum;
    }
    // In a leap month the day is subtracted, so both parts are negative: the leap fourth month,
    // day 15, gives −400 − 15 = −415.
    return month > 0 ? month * 100 + day : month * 100 - day;
}

QString lunarMonthName(const QDate &date)
{
    // Integer division truncates toward zero, so −415 gives −4. A leap month gets 闰 before its
    // character and no 月, for example 闰四; an ordinary month ends in 月.
    const int m = lunarDateCode(date) / 100;
    if (m == 0)
        return QString();
    const QString ch = QString::fromUtf8(LunarMonthChars[std::abs(m)]);
    return m < 0 ? QStringLiteral("闰") + ch : ch + QStringLiteral("月");
}

QString lunarDayName(const QDate &date) { return lunarDayNameOf(std::abs(lunarDateCode(date)) % 100); }

QString lunarDateText(const QDate &date) { return lunarMonthName(date) + lunarDayName(date); }

}  // namespace LunarCalendar
