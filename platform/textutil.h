#pragma once
// Text and number helpers shared by every window.
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace Text {

// Removes characters up to U+0020 at both ends (not the full-width blank).
// The result is never a null string, so it binds as '' rather than NULL.
QString trim(const QString &s);

// A number as users see it: up to 15 significant digits, no trailing zeros,
// no exponent for ordinary values ("12.5", "3", "0.3").
QString number(double v);

// Rounds to 15 significant digits, the precision every shown number has.
double round15(double v);

// Parses a user's number: C locale, "." as decimal mark, blanks trimmed.
// Empty text, letters, several points, infinities: no value.
std::optional<double> parseNumber(const QString &s);

// Stored form of a date ("yyyy-MM-dd") and the form most windows show ("yyyy-M-d").
QString dbDate(const QDate &d);
QString showDate(const QDate &d);
// Reads a stored date (also accepts "yyyy-M-d").
QDate parseDate(const QString &s);
// A stored date cell of a grid shown as the windows show dates ("yyyy-M-d"),
// so a grid and a window show the same date alike; a null or any other value
// stays as it is.
QVariant showStoredDate(const QVariant &v);

// The SQL LIKE pattern for a search text, with % _ and \ escaped; bind it
// to  LIKE ? ESCAPE '\'.
QString likeContains(const QString &s);

}  // namespace Text
