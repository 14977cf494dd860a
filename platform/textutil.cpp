#include "platform/textutil.h"

#include <QLocale>
#include <cmath>
#include <cstdio>

namespace Text {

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
    std::snprintf(buf, sizeof buf, "%.15g", v);
    QString s = QString::fromLatin1(buf);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

double round15(double v)
{
    if (std::isnan(v) || std::isinf(v))
        return v;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return std::strtod(buf, nullptr);
}

std::optional<double> parseNumber(const QString &s)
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

QString dbDate(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
QString showDate(const QDate &d) { return d.toString(QStringLiteral("yyyy-M-d")); }

QDate parseDate(const QString &s)
{
    const QString t = trim(s);
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
    return d;
}

QVariant showStoredDate(const QVariant &v)
{
    if (v.isNull())
        return v;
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
