#include "platform/pinyinorder.h"

#include <QCollator>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVarLengthArray>
#include <cstring>
#include <sqlite3.h>

namespace PinyinOrder {
namespace {

using Utf16 = QVarLengthArray<char16_t, 64>;

// UTF-8 to UTF-16 without a heap allocation for ordinary lengths; the
// collation runs for every comparison of a sort.
void decode(const unsigned char *s, int n, Utf16 *out)
{
    out->clear();
    for (int i = 0; i < n;) {
        const unsigned char c = s[i];
        char32_t u = 0xFFFD;
        int len = 1;
        if (c < 0x80) {
            u = c;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < n) {
            u = char32_t(c & 0x1F) << 6 | (s[i + 1] & 0x3F);
            len = 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < n) {
            u = char32_t(c & 0x0F) << 12 | char32_t(s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F);
            len = 3;
        } else if ((c & 0xF8) == 0xF0 && i + 3 < n) {
            u = char32_t(c & 0x07) << 18 | char32_t(s[i + 1] & 0x3F) << 12 | char32_t(s[i + 2] & 0x3F) << 6
                | (s[i + 3] & 0x3F);
            len = 4;
        }
        i += len;
        if (u > 0xFFFF) {
            u -= 0x10000;
            out->append(char16_t(0xD800 + (u >> 10)));
            out->append(char16_t(0xDC00 + (u & 0x3FF)));
        } else {
            out->append(char16_t(u));
        }
    }
}

bool allDigits(const char *s, int n)
{
    for (int i = 0; i < n; ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return n > 0;
}

int sqliteCollation(void *, int la, const void *a, int lb, const void *b)
{
    return compareUtf8(static_cast<const char *>(a), la, static_cast<const char *>(b), lb);
}

}  // namespace

int compare(QStringView a, QStringView b)
{
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Chinese, QLocale::China));
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int r = collator.compare(a, b);
    if (r != 0)
        return r;
    const int t = a.compare(b);  // a total order: equal only when equal
    return t < 0 ? -1 : (t > 0 ? 1 : 0);
}

int compareUtf8(const char *a, int la, const char *b, int lb)
{
    // Card numbers, telephones and serial numbers: digits only, compared
    // by value as the collator's numeric mode does, then as texts.
    if (allDigits(a, la) && allDigits(b, lb)) {
        int i = 0, j = 0;
        while (i < la - 1 && a[i] == '0')
            ++i;
        while (j < lb - 1 && b[j] == '0')
            ++j;
        if (la - i != lb - j)
            return la - i < lb - j ? -1 : 1;
        if (const int r = std::memcmp(a + i, b + j, size_t(la - i)))
            return r < 0 ? -1 : 1;
        const int r = std::memcmp(a, b, size_t(qMin(la, lb)));
        if (r != 0)
            return r < 0 ? -1 : 1;
        return la == lb ? 0 : (la < lb ? -1 : 1);
    }
    Utf16 x, y;
    decode(reinterpret_cast<const unsigned char *>(a), la, &x);
    decode(reinterpret_cast<const unsigned char *>(b), lb, &y);
    return compare(QStringView(x.constData(), x.size()), QStringView(y.constData(), y.size()));
}

bool installCollation(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.data());
    return h && sqlite3_create_collation_v2(h, "PINYIN", SQLITE_UTF8, nullptr, sqliteCollation, nullptr) == SQLITE_OK;
}

}  // namespace PinyinOrder
