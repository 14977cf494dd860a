#include "platform/pinyinorder.h"

#include <QCollator>
#include <QLocale>
#include <QVarLengthArray>
#include <cstring>
#include <sqlite3.h>
#include <unicode/ucol.h>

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

// The collator compare() uses (Qt's QCollator sits on the same library with
// these settings: Chinese, numbers by value, letter case ignored).
UCollator *keyCollator()
{
    static UCollator *const collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator *c = ucol_open("zh_CN", &status);
        if (U_FAILURE(status))
            return static_cast<UCollator *>(nullptr);
        ucol_setAttribute(c, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
        ucol_setAttribute(c, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        return c;
    }();
    return collator;
}

void sqliteKey(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    if (sqlite3_value_type(v) != SQLITE_TEXT) {
        sqlite3_result_value(ctx, v);
        return;
    }
    const auto *text = static_cast<const char16_t *>(sqlite3_value_text16(v));
    const int units = sqlite3_value_bytes16(v) / 2;
    const QByteArray key = sortKey(QStringView(text, units));
    sqlite3_result_blob(ctx, key.constData(), int(key.size()), SQLITE_TRANSIENT);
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

QByteArray sortKey(QStringView s)
{
    QByteArray key(64 + s.size() * 8, Qt::Uninitialized);
    UCollator *c = keyCollator();
    int n = c ? ucol_getSortKey(c, reinterpret_cast<const UChar *>(s.utf16()), int(s.size()),
                                reinterpret_cast<uint8_t *>(key.data()), int(key.size()))
              : 0;
    if (n > key.size()) {
        key.resize(n);
        n = ucol_getSortKey(c, reinterpret_cast<const UChar *>(s.utf16()), int(s.size()),
                            reinterpret_cast<uint8_t *>(key.data()), int(key.size()));
    }
    // The key ends in a zero byte and holds none before it; the text's own
    // code units follow (big-endian), so texts equal to the collator still
    // come in a fixed order, as compare() has them.
    key.resize(qMax(n, 0));
    if (key.isEmpty() || key.back() != '\0')
        key.append('\0');
    for (QChar ch : s) {
        key.append(char(ch.unicode() >> 8));
        key.append(char(ch.unicode() & 0xFF));
    }
    return key;
}

bool installCollation(sqlite3 *h)
{
    return sqlite3_create_collation_v2(h, "PINYIN", SQLITE_UTF8, nullptr, sqliteCollation, nullptr) == SQLITE_OK
        && sqlite3_create_function_v2(h, "pinyin_key", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, sqliteKey,
                                      nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

}  // namespace PinyinOrder
