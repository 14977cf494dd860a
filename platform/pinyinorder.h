#pragma once
// Chinese text in pinyin order (the order of a Chinese dictionary), used for
// lists ordered by a Chinese name and for sorting grid columns.
#include <QByteArray>
#include <QString>

struct sqlite3;

namespace PinyinOrder {
int compare(QStringView a, QStringView b);
// The same order for two UTF-8 texts (the database's collation).
int compareUtf8(const char *a, int lengthA, const char *b, int lengthB);
// A byte string whose plain byte order is the order of compare(): sorting
// by it compares bytes instead of asking the collator for every pair.
QByteArray sortKey(QStringView s);
// Registers on an open SQLite connection the collation PINYIN and the
// function pinyin_key(x): x's sort key for a text, x itself otherwise, so
// that "order by pinyin_key(x)" gives the order of "order by x collate
// PINYIN" with one key per row.
bool installCollation(sqlite3 *connection);
}  // namespace PinyinOrder
