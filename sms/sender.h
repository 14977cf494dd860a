#pragma once
// The one message sender every window uses (sale, return, exchange, birthday
// and hand-written messages), with its text escaping, the batching of
// recipient lists and the reading of the gateway account.
#include "sms/gatewayclient.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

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
// The same split as positions in numbers, for callers that must know whose
// numbers each batch carried.
QList<QList<qsizetype>> batchIndexes(const QStringList &numbers);

// The ten sendSMS arguments of one message: the four texts trimmed, the text
// escaped, then the gateway's fixed values.
QStringList sendArguments(const QString &account, const QString &password, const QString &recipients,
                          const QString &text);

// The balance shown for a getbalance answer: exactly "-1" stays, another
// number is multiplied by 10, any other text is shown as it came.
QString balanceDisplay(const QString &answer);

// How a message to its batches went.
struct Outcome {
    int batches = 0;        // batches the message was split into
    int sentBatches = 0;
    int failedBatches = 0;
    // Of the failed batches, those whose request reached the gateway without
    // a refusal: the gateway may have delivered them.
    int unknownBatches = 0;
    int messages = 0;       // numbers in the batches that went through
    bool cancelled = false; // stopped before its last batch
    QStringList errors;     // the gateway's error texts, each once
};
// The operator's summary of a hand-started message.
QString outcomeText(const Outcome &o);

// One message to its recipient batches: one gateway call per batch, one
// batch after the other, each posted exactly once. Runs on the window
// thread's event loop and never blocks it.
class Dispatch : public QObject
{
    Q_OBJECT
public:
    Dispatch(const QString &account, const QString &password, const QStringList &batches, const QString &text,
             QObject *parent = nullptr, SmsGateway::Config config = SmsGateway::Config::fromSettings());

    // The greeting stops at its first failed batch (a dead gateway would
    // otherwise cost a timeout per batch); hand-sent messages go on.
    bool stopAtFirstFailure = false;
    // Asked when a batch's connection is up (the service description read,
    // connected), right before its request is written, with its index and
    // its recipients ("," between them). The hook posts the batch through
    // write, to all or some of the recipients, at once or later (what it
    // does later belongs to context, which lives as long as the connection);
    // write returns whether the request left, false when the connection is
    // gone meanwhile (nothing was posted). write("") leaves the batch out
    // (neither sent nor failed); a cancel() from the hook keeps the later
    // batches unsent. Unset: every batch as given.
    using Write = std::function<bool(const QString &recipients)>;
    std::function<void(int index, const QString &recipients, QObject *context, Write write)> beforeWrite;
    // Deletes itself once finished.
    bool autoDelete = false;

    void start();
    // No further batch is posted; one already posted ends as it ends.
    void cancel();
    bool isFinished() const { return m_finished; }
    const Outcome &outcome() const { return m_outcome; }

signals:
    // error empty: sent. outcomeUnknown: failed after its request reached
    // the gateway, which may have delivered it; false for a failed batch
    // that never left or that the gateway refused with a SOAP Fault or an
    // HTTP status 400-499 (see SmsGateway::Result).
    void batchFinished(int index, const QString &error, bool outcomeUnknown);
    void finished();

private:
    void next();
    void post(int index, const QString &recipients);
    void end();

    QStringList m_batches;
    QString m_account, m_password, m_text;
    SmsGateway::Config m_config;
    Outcome m_outcome;
    int m_next = 0;
    bool m_started = false;
    bool m_finished = false;
};

// Where messages that go out on their own (after a sale, a return or an
// exchange, the birthday greeting) report failures: the main window shows
// each note in its status bar, so nobody is interrupted by a box.
class Notices : public QObject
{
    Q_OBJECT
public:
    static Notices *instance();
    // "14:05 会员消费短信发送失败：<error>"
    void report(const QString &what, const QString &error);
    // A message of that kind went through: an older failure of the same kind
    // is no longer news.
    void reportSent(const QString &what);

signals:
    void failed(const QString &note, const QString &what);
    void sent(const QString &what);

private:
    using QObject::QObject;
};

// An automatic message to one recipient, sent in the background; returns at
// once. what names the message in the note when it fails ("会员消费短信").
Dispatch *sendAutomatic(const QString &what, const QString &account, const QString &password,
                        const QString &recipient, const QString &text);

}  // namespace Sms
