#pragma once
// The one message sender every window uses (sale, return, exchange, birthday
// and hand-written messages), with its text escaping, the batching of
// recipient lists and the reading of the gateway account.
#include "sms/info.h"

#include <QString>
#include <QStringList>

namespace Sms {

// The row of 短信设置 as the senders need it.
struct Account {
    QString account;    // trimmed 用户帐户
    QString password;   // trimmed 用户密码
    QString signature;  // trimmed 签名
    bool onSale = false;      // 消费发: after each sale and return
    bool onExchange = false;  // 兑换发: after each exchange
    bool onBirthday = false;  // 生日发: birthday greetings

    // "【" + signature + "】", the ending of every message.
    QString signatureTag() const { return QStringLiteral("【") + signature + QStringLiteral("】"); }
};
// "select * from 短信设置"; throws DbError. Without a row: all empty and off.
Account readAccount();
// Stores the account, the signature and the switches in the one row of
// 短信设置 (inserted when the row is missing), in one transaction. False with
// the database's error text when it fails; nothing is changed then.
bool saveAccount(const Account &a, QString *error);

// Escapes the message text for the gateway: each of  ; * # % < > + blank [ ]
// becomes "%" and its two upper-case hexadecimal digits; every other character
// passes unchanged (whole characters, so no Chinese character is ever split).
QString escapeText(const QString &text);

// Splits mobile numbers into recipient texts of at most 100 numbers joined by
// ",": numbers are trimmed, blank ones skipped and not counted.
QStringList batches(const QStringList &numbers);

// Sends one message: the four texts are trimmed, the text escaped, and the
// gateway's sendSMS called once. Returns the error text, or empty when the
// gateway took the call (its answer is not looked at). Callers ignore the
// error; a failed message is lost.
QString send(const QString &account, const QString &password, const QString &recipients,
             const QString &text, const Info::Config &config = Info::Config::fromSettings());

// The balance shown for a getbalance answer: exactly "-1" stays, another
// number is multiplied by 10, any other text is shown as it came.
QString balanceDisplay(const QString &answer);

}  // namespace Sms
