#pragma once
// Birthday and lapsed-customer reminders as plain logic: the month-day keys
// a day is matched by, the two queries and the birthday greeting.
#include <QDate>
#include <QString>
#include <QStringList>

class QObject;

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
// numbers, and returns it (nullptr when it is known at once that nothing goes
// out); it deletes itself when done, and deleting it ends it as the
// program's end does. Nothing goes out when 生日发 is off. Who is greeted is
// decided from 生日短信明细: the members with a birthday today whom no till
// has recorded as greeted, whichever till refused or lost their batch. Each
// batch records its members once its connection to the gateway is up (the
// service description read, connected) and writes its request in the same
// step, to those it recorded only (another till may have recorded some
// meanwhile). The record is taken back when nobody got the batch: the
// connection went, or the gateway closed it or answered, before the request
// was written, or the gateway refused it (a SOAP Fault, an HTTP 4xx or 503).
// A take-back is first written down in a note beside the database; one
// still waiting for the database when the program ends is tried once more
// on the way out, and the next start of any till applies the notes left.
// So no member is greeted twice, and only a kill between a batch's record
// and its write, or between a refusal and its note, leaves members unsent.
// The day is logged in 生日短信记录 once nobody is left. The
// first failed batch stops the greeting and becomes a note for the status
// bar; the next start greets those left. Every wait for the database is a
// short one retried by a timer: the window goes on meanwhile. While a
// greeting runs, another start returns it. Failures become notes.
QObject *startGreetings(const QDate &today);

}  // namespace Birthdays
