#pragma once
// Operator passwords are kept as libsodium password hashes. The log-in
// ignores the case of the letters A-Z only, so the hash is taken of the text
// with A-Z folded; every other character (Chinese included) must match.
#include <QString>

namespace Password {
// Folds A-Z to a-z and leaves everything else as it is.
QString foldLatin(const QString &s);
// The stored form: empty for "no password", otherwise a password hash.
QString hash(const QString &plain);
// True when typed is the password stored (empty matches empty or null).
bool matches(const QString &stored, const QString &typed);
}  // namespace Password
