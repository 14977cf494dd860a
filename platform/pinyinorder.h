#pragma once
// Chinese text in pinyin order (the order of a Chinese dictionary), used for
// lists ordered by a Chinese name and for sorting grid columns.
#include <QString>

class QSqlDatabase;

namespace PinyinOrder {
int compare(QStringView a, QStringView b);
// The same order for two UTF-8 texts (the database's collation).
int compareUtf8(const char *a, int lengthA, const char *b, int lengthB);
// Registers the collation PINYIN on an open SQLite connection.
bool installCollation(const QSqlDatabase &db);
}  // namespace PinyinOrder
