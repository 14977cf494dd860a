#pragma once
// Birthday and lapsed-customer reminders as plain logic: the month-day keys
// a day is matched by, the two queries and the birthday greeting.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace Birthdays {

// "7-5" for 5 July.
QString solarKey(const QDate &day);
// A lunar month name and day name ("闰四", "十五") as the stored month-day
// text ("4-15"); a leap month counts as the plain month of its number; a
// name that is none of these passes through unchanged.
QString LunarNamesToMonthDay(const QString &monthName, const QString &dayName);
// The lunar month-day key of a day ("" outside the calendar's years).
QString lunarKey(const QDate &day);
// The lunar keys a day is matched by: its own key and, on the 29th of a
// lunar month that has no 30th, also the 30th of that month (a birthday on
// the 30th is kept on the month's last day in such a year).
QStringList lunarKeys(const QDate &day);

// Loads the members whose birthday falls on today or one of the next
// days - 1 days into the shared ADOQuery3. Throws DbError.
void queryBirthdays(const QDate &today, int days);

// The cut-off of the lapsed-customer list: now moved back the given months.
QDate lapsedCutOff(const QDate &today, int months);
// Loads into ADOQuery24 the customers whose last purchase lies before the
// cut-off. Throws DbError.
void queryLapsedCustomers(const QDate &cutOff);

// The greeting text with the shop's signature.
QString greeting(const QString &signatureTag);

// Sends the birthday greeting of today to the members of today's list, in
// batches of 100 numbers, and logs the day in 生日短信记录 when every batch
// went through. Nothing happens when 生日发 is off or nobody has a birthday.
// send returns an error text (empty when the gateway took the call); the
// first error stops the greeting and the day is not logged. Returns the
// number of batches sent. Throws DbError.
using Sender = std::function<QString(const QString &account, const QString &password,
                                     const QString &recipients, const QString &text)>;
int sendGreetings(const QDate &today, const Sender &send);

}  // namespace Birthdays
