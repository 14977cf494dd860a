#pragma once
// The functions and collation the program's statements use, registered on
// each SQLite connection it opens.
class QSqlDatabase;
struct sqlite3;

namespace SqlFunctions {
// The SQLite connection under an open database; null when it is none.
sqlite3 *handleOf(const QSqlDatabase &db);

// Registers on an open connection the pinyin collation and pinyin_key()
// (see pinyinorder.h) and exact_total(x): total(x) summed with compensation,
// so that a column of amounts with two decimals adds up to a total with two
// decimals however many rows it has, where plain total() leaves digits of
// rounding error in the last places.
bool install(const QSqlDatabase &db);
}  // namespace SqlFunctions
