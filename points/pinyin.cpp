#include "points/pinyin.h"

#include <QHash>
#include <iterator>

namespace Pinyin {
namespace {

// The first code of each letter's range; a range ends where the next begins
// and the last ends at D7F9. The first level is in pinyin order, so these
// cuts are all a character's code needs. I, U and V start no pinyin.
struct Cut {
    int first;
    char letter;
};
constexpr Cut kCuts[] = {
    {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
    {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
    {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
    {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
};
constexpr int kFirstCode = 0xB0A1;
constexpr int kLastCode = 0xD7F9;

// Character → letter, built once from the committed table.
const QHash<char16_t, char> &letters()
{
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        const QStringView chars = gb2312Level1();
        t.reserve(chars.size());
        for (qsizetype i = 0; i < chars.size(); ++i)
            t.insert(chars.at(i).unicode(), letterOfCode(codeOfIndex(i)));
        return t;
    }();
    return table;
}

}  // namespace

int codeOfIndex(qsizetype index)
{
    return int((0xB0 + index / 94) * 256 + 0xA1 + index % 94);
}

char letterOfCode(int code)
{
    // Only real first-level codes: trail bytes A1 to FE. GBK puts its own
    // additions (trail bytes 40 to A0) between them; those are no pinyin.
    const int trail = code & 0xFF;
    if (code < kFirstCode || code > kLastCode || trail < 0xA1 || trail > 0xFE)
        return 0;
    char letter = 0;
    for (const Cut &c : kCuts) {
        if (code < c.first)
            break;
        letter = c.letter;
    }
    return letter;
}

QString PinyinInitials(const QString &name)
{
    const QHash<char16_t, char> &table = letters();
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        // Surrogates (emoji and other characters beyond the BMP) are never
        // in the table, so both halves pass unchanged.
        const auto it = table.constFind(c.unicode());
        out.append(it == table.constEnd() ? c : QChar(QLatin1Char(it.value())));
    }
    return out;
}

}  // namespace Pinyin
