#pragma once
// Initial letters of the pinyin of goods names, kept in 商品管理.拼音 so the
// goods pickers find goods by typing a few letters.
#include <QString>
#include <QStringView>

namespace Pinyin {

// Each common Chinese character (the first level of GB2312) becomes the
// capital initial of its pinyin; every other character (ASCII, symbols,
// full-width forms, rarer characters, emoji) passes unchanged. The result
// is never longer than the name: "可口可乐 500ml" gives "KKKL 500ml".
QString PinyinInitials(const QString &name);

// The letter of a GB2312 code (lead byte × 256 + trail byte) in the first
// level, or 0 for any other code.
char letterOfCode(int code);

// The first level of GB2312 in code order: the character at index i has the
// code (0xB0 + i / 94) × 256 + 0xA1 + i % 94.
QStringView gb2312Level1();
int codeOfIndex(qsizetype index);

}  // namespace Pinyin
