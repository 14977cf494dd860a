#pragma once
// Chinese text in pinyin order (the order of a Chinese dictionary), used for
// lists ordered by a Chinese name and for sorting grid columns.
#include <QString>

namespace PinyinOrder {
int compare(const QString &a, const QString &b);
}
