#pragma once
// Birthday and lapsed-customer reminders as plain logic: the month-day keys
// a day is matched by, the two queries and the birthday greeting.
#include <QDate>
#include <QString>
#include <QStringList>

namespace Sms {
class Dispatch;
}

namespace Birthdays {

// "7-5" for 5 July.
QString solarKey(const QDate &day);
// A lunar month name and day name ("闰四", "十五") as the stored month-day
// text ("4-15"); a leap month counts as the plain month of its number; a
// name that is none of these passes through unchanged.
QString lunarNamesToMonthDay(const QString &monthName, const QString &dayName);
// The lunar month-day key of a day ("" outside the calendar's years).
QString lunarKey(const QDate &day);
// The lunar keys a day is matched by: its own key and, on the 29th of a
// lunar month that has no 30th, also the 30th of that month (a birthday on
// the 30th is kept on the month's last day in such a year).
QStringList lunarKeys(const QDate &day);

// Loads the members whose birthday falls on today or one of the next
// days - 1 days into the shared birthdayList. Throws DbError.
void queryBirthdays(const QDate &today, int days);

// The cut-off of the lapsed-customer list: now moved back the given months.
QDate lapsedCutOff(const QDate &today, int months);
// Loads into lapsedCustomers the customers whose last purchase lies before the
// cut-off. Throws DbError.
void queryLapsedCustomers(const QDate &cutOff);

// The greeting text with the shop's signature.
QString greeting(const QString &signatureTag);

// Starts today's birthday greeting in the background, in batches of 100
// numbers, and returns it (nullptr when nothing goes out). Nothing happens
// when 生日发 is off or nobody has a birthday today. Members already greeted
// today (生日短信明细) are left out. Each batch records its members as
// greeted before its request is written, and posts only those it recorded
// (another till may have recorded some meanwhile); the record is taken back
// only when nobody got the batch: it never left (no connection, no service
// description) or the gateway refused it (a SOAP Fault, an HTTP 4xx). So
// however the program ends, no member is greeted twice. The day is logged in
// 生日短信记录 once nobody is left. The first failed batch stops the greeting
// and becomes a note for the status bar; the next start greets those left.
// While a greeting runs, another start returns it. Throws DbError.
Sms::Dispatch *startGreetings(const QDate &today);

}  // namespace Birthdays
