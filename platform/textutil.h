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

// The bound of every amount, points value, price, quantity, ratio and stock
// count: at most 12 digits before the point. Within it a value keeps two
// decimals exactly and its 15-digit text reads back as the same value.
inline constexpr double NumberLimit = 1e12;

// A number as users see it: up to 15 significant digits, no trailing zeros,
// never an exponent ("12.5", "3", "0.3", "0.000001").
QString number(double v);

// Rounds to 15 significant digits, the precision every shown number has.
double round15(double v);

// Parses a user's number: C locale, "." as decimal mark, blanks trimmed,
// taken to the 15 significant digits it is shown with. Empty text, letters,
// several points, exponents and values at or beyond NumberLimit: no value.
std::optional<double> parseNumber(const QString &s);

// parseNumber for a box the user filled in; when it gives no value, *refusal
// gets the box text: for a number beyond the bound one that names the field,
// "<field>超出范围，整数部分最多12位，请重新输入！"; for any other text
// notNumber, or else "<field>不是有效的数字，请重新输入！".
std::optional<double> readNumber(const QString &field, const QString &text, QString *refusal,
                                 const QString &notNumber = {});
// The refusal for a value beyond the bound, naming the field.
QString tooLargeText(const QString &field);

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
