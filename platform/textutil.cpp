#include "platform/textutil.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace Text {
namespace {
// The value to 15 significant digits, the text printf's "%.15g" gives in the
// C locale. std::to_chars and std::from_chars never follow the process's
// locale (a German one would write and expect "1,5"), and cost a fraction of
// printf: every number shown, exported or parsed passes here. Returns the end.
char *fifteenDigits(double v, char *buf, std::size_t size)
{
    return std::to_chars(buf, buf + size, v, std::chars_format::general, 15).ptr;
}

// Reads back what fifteenDigits wrote. Fifteen digits of the largest
// doubles round past them: those read as infinity, like strtod.
double readFifteenDigits(const char *begin, const char *end)
{
    double out = 0;
    if (std::from_chars(begin, end, out).ec == std::errc())
        return out;
    return *begin == '-' ? -HUGE_VAL : HUGE_VAL;
}
}  // namespace

QString trim(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    // Never a null string: a null QString would be bound as SQL NULL.
    return b == e ? QStringLiteral("") : s.mid(b, e - b);
}

QString number(double v)
{
    if (std::isnan(v) || std::isinf(v))
        return QStringLiteral("0");
    char buf[64];
    char *end = fifteenDigits(v, buf, sizeof buf);
    QString s = QString::fromLatin1(buf, end - buf);
    if (s.contains(u'e')) {
        // Very small or very large: the same 15 digits written out in full,
        // since the parser takes no exponent.
        const double r = readFifteenDigits(buf, end);
        const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(r))));
        const int decimals = std::clamp(14 - exponent, 0, 340);
        char wide[512];
        const auto written = std::to_chars(wide, wide + sizeof wide, r, std::chars_format::fixed, decimals);
        s = QString::fromLatin1(wide, written.ptr - wide);
        if (s.contains(u'.')) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.'))
                s.chop(1);
        }
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

double round15(double v)
{
    if (std::isnan(v) || std::isinf(v))
        return v;
    char buf[64];
    const char *end = fifteenDigits(v, buf, sizeof buf);
    return readFifteenDigits(buf, end);
}

namespace {
// Plain decimal notation of any size.
std::optional<double> parseAnySize(const QString &s)
{
    const QString t = trim(s);
    if (t.isEmpty())
        return std::nullopt;
    for (QChar c : t) {
        // Only plain decimal notation: digits, one sign, one point.
        if (!(c.isDigit() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'+')
            return std::nullopt;
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || std::isnan(v) || std::isinf(v))
        return std::nullopt;
    return v;
}
}  // namespace

std::optional<double> parseNumber(const QString &s)
{
    const auto v = parseAnySize(s);
    if (!v || std::fabs(*v) >= NumberLimit)
        return std::nullopt;
    const double r = round15(*v);
    return r == 0 ? 0.0 : r;
}

QString tooLargeText(const QString &field)
{
    return field + QStringLiteral("超出范围，整数部分最多12位，请重新输入！");
}

std::optional<double> readNumber(const QString &field, const QString &text, QString *refusal,
                                 const QString &notNumber)
{
    const auto v = parseNumber(text);
    if (!v && refusal) {
        if (parseAnySize(text))
            *refusal = tooLargeText(field);
        else
            *refusal = notNumber.isEmpty() ? field + QStringLiteral("不是有效的数字，请重新输入！") : notNumber;
    }
    return v;
}

QString dbDate(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

namespace {
// The date a text in the exact stored form "yyyy-MM-dd" holds, read without
// the general date parser (a grid converts the dates of every row it shows
// or exports, a look-up two more); invalid for any other text.
QDate plainStoredDate(QStringView s)
{
    if (s.size() != 10 || s.at(4) != u'-' || s.at(7) != u'-')
        return QDate();
    int digits[8];
    int n = 0;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            return QDate();
        digits[n++] = c - u'0';
    }
    return QDate(digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3], digits[4] * 10 + digits[5],
                 digits[6] * 10 + digits[7]);
}
}  // namespace

QString showDate(const QDate &d)
{
    if (!d.isValid() || d.year() < 1000 || d.year() > 9999)
        return d.toString(QStringLiteral("yyyy-M-d"));
    // The year keeps its four digits, month and day lose a leading zero.
    char text[10];
    int len = 0;
    for (int year = d.year(), div = 1000; div > 0; div /= 10)
        text[len++] = char('0' + year / div % 10);
    text[len++] = '-';
    if (d.month() >= 10)
        text[len++] = '1';
    text[len++] = char('0' + d.month() % 10);
    text[len++] = '-';
    if (d.day() >= 10)
        text[len++] = char('0' + d.day() / 10);
    text[len++] = char('0' + d.day() % 10);
    return QString::fromLatin1(text, len);
}

QDate parseDate(const QString &s)
{
    const QString t = trim(s);
    if (const QDate plain = plainStoredDate(t); plain.isValid())
        return plain;
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
    return d;
}

QVariant showStoredDate(const QVariant &v)
{
    if (v.isNull())
        return v;
    if (v.typeId() == QMetaType::QString) {
        const QDate plain = plainStoredDate(*static_cast<const QString *>(v.constData()));
        if (plain.isValid())
            return showDate(plain);
    }
    const QDate d = QDate::fromString(trim(v.toString()), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? QVariant(showDate(d)) : v;
}

QString likeContains(const QString &s)
{
    QString e;
    e.reserve(s.size() + 2);
    for (QChar c : s) {
        if (c == u'%' || c == u'_' || c == u'\\')
            e.append(u'\\');
        e.append(c);
    }
    return QLatin1Char('%') + e + QLatin1Char('%');
}

}  // namespace Text
