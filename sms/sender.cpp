/*
 * Reads and stores the gateway account row, turns numbers and text into the gateway's sendSMS
 * arguments, and runs a message batch by batch. Dispatch walks m_batches through next(), which
 * hands each batch to post(). The gateway callback in post() updates m_outcome, emits
 * batchFinished and calls next() again, so only one batch is in flight at a time until end() emits
 * finished. start() begins the walk, and cancel() or stopAtFirstFailure only stop it before the
 * next batch. sendAutomatic wraps a one-recipient Dispatch whose result goes to the shared Notices
 * object as status-bar notes.
 */
#include "sms/sender.h"

#include "data/shopdatabase.h"
#include "platform/clock.h"
#include "platform/textutil.h"

#include <QCoreApplication>
#include <QPointer>

#include <QSqlRecord>
#include <memory>

namespace Sms {

Account readAccount()
{
    // firstRow gives the table's first row; when there is none, each value below reads as empty or
    // false, as the header promises.
    const QSqlRecord row = shopDb->firstRow(QStringLiteral("select * from 短信设置"));
    Account a;
    a.account = Text::trim(row.value(QStringLiteral("用户帐户")).toString());
    a.password = Text::trim(row.value(QStringLiteral("用户密码")).toString());
    a.signature = Text::trim(row.value(QStringLiteral("签名")).toString());
    a.onSale = isTrue(row.value(QStringLiteral("消费发")));
    a.onExchange = isTrue(row.value(QStringLiteral("兑换发")));
    a.onBirthday = isTrue(row.value(QStringLiteral("生日发")));
    return a;
}

bool saveAccount(const Account &a, QString *error)
{
    // The update and the fallback insert run in one transaction, so a failure in either leaves the
    // table as it was and fills *error.
    return shopDb->transaction(
        [&] {
            const QVariantList values = {a.account, a.password, a.signature,
                                         int(a.onSale), int(a.onExchange), int(a.onBirthday)};
            const QSqlQuery update = shopDb->exec(
                QStringLiteral("update 短信设置 set 用户帐户=?,用户密码=?,签名=?,消费发=?,兑换发=?,生日发=?"),
                values);
            // When the update touched a row the work is done; otherwise the insert below adds the
            // row.
            if (update.numRowsAffected() > 0)
                return;
            // The delivered database holds the row; a database without it
            // gets one, with the texts the delivered row has.
            shopDb->exec(QStringLiteral("insert into 短信设置 (用户帐户,用户密码,签名,消费发,兑换发,生日发,"
                                     "消费短信,兑换短信,生日短信,欠费短信,短信1,短信2,短信3,短信4,短信5) "
                                     "values (?,?,?,?,?,?,'无','无','无','无','无','无','无','无','无')"),
                      values);
        },
        error);
}

QString escapeText(const QString &text)
{
    // Example: "a b;c" becomes "a%20b%3Bc", the code being the character's value in hexadecimal,
    // padded to two digits.
    static const QString special = QStringLiteral(";*#%<>+ []");
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (special.contains(c))
            out += u'%' + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        else
            out += c;
    }
    return out;
}

QList<QList<qsizetype>> batchIndexes(const QStringList &numbers)
{
    // Positions rather than numbers are collected so callers can map each batch back to its rows.
    // Example: 250 numbers of which 3 are blank give batches of 100, 100 and 47 positions.
    constexpr qsizetype BatchSize = 100;
    QList<QList<qsizetype>> result;
    QList<qsizetype> current;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        if (Text::trim(numbers.at(i)).isEmpty())
            continue;
        current.append(i);
        if (current.size() == BatchSize) {
            result.append(current);
            current.clear();
        }
    }
    // The last, partial batch; with no non-blank number at all the result is empty.
    if (!current.isEmpty())
        result.append(current);
    return result;
}

QStringList batches(const QStringList &numbers)
{
    QStringList result;
    for (const QList<qsizetype> &batch : batchIndexes(numbers)) {
        QStringList joined;
        for (qsizetype i : batch)
            joined.append(Text::trim(numbers.at(i)));
        // Numbers are joined by "," with no spaces, the form that post() later splits to count
        // messages.
        result.append(joined.join(u','));
    }
    return result;
}

QStringList sendArguments(const QString &account, const QString &password, const QString &recipients,
                          const QString &text)
{
    // Only the first four arguments vary per message; the text is trimmed before escaping, so
    // blanks at its ends are dropped rather than escaped.
    return {Text::trim(account), Text::trim(password), Text::trim(recipients), escapeText(Text::trim(text)),
            QString(), QStringLiteral("1"), QString(), QStringLiteral("1"), QString(), QStringLiteral("4")};
}

QString balanceDisplay(const QString &answer)
{
    // "-1" is checked before parsing so it is not multiplied into "-10".
    if (answer == QLatin1String("-1"))
        return answer;
    const auto value = Text::parseNumber(answer);
    if (!value)
        return answer;
    // Example: an answer of "12.5" shows as "125"; round15 is applied to the product before it is
    // formatted.
    return Text::number(Text::round15(*value * 10));
}

QString outcomeText(const Outcome &o)
{
    QString text = o.cancelled ? QStringLiteral("短信发送已取消：") : QStringLiteral("短信发送完成：");
    text += QStringLiteral("共发出 %1 条短信").arg(o.messages);
    // A batch the gateway may have delivered is not called failed: the
    // operator must not take it for one that nobody got.
    const int refused = o.failedBatches - o.unknownBatches;
    // Example: 3 failed batches of which 1 is unknown are reported as 2 failed and 1 unknown.
    if (refused > 0)
        text += QStringLiteral("，%1 批发送失败").arg(refused);
    if (o.unknownBatches > 0)
        text += QStringLiteral("，%1 批结果未知（可能已发出）").arg(o.unknownBatches);
    // Batches neither sent nor failed: those never posted after a cancel, plus any the hook left
    // out. Example: 5 batches, 2 sent and 1 failed leave 2 unsent.
    const int unsent = o.batches - o.sentBatches - o.failedBatches;
    if (o.cancelled && unsent > 0)
        text += QStringLiteral("，%1 批未发送").arg(unsent);
    text += QStringLiteral("。");
    if (!o.errors.isEmpty())
        text += QStringLiteral("\n失败原因：") + o.errors.join(QStringLiteral("\n"));
    return text;
}

Dispatch::Dispatch(const QString &account, const QString &password, const QStringList &batches,
                   const QString &text, QObject *parent, SmsGateway::Config config)
    : QObject(parent), m_batches(batches), m_account(account), m_password(password), m_text(text),
      m_config(std::move(config))
{
    // The total is fixed up front, so progress and outcomeText can show it before any batch ends.
    m_outcome.batches = int(batches.size());
}

void Dispatch::start()
{
    // A second start() does nothing, so no batch is posted twice.
    if (m_started)
        return;
    // The queued call also means finished is never emitted inside start(), before a caller such as
    // sendByHand has entered its dialog's exec().
    m_started = true;
    // Even an empty dispatch ends through the event loop, like any other.
    QMetaObject::invokeMethod(this, [this] { next(); }, Qt::QueuedConnection);
}

void Dispatch::cancel()
{
    // Nothing is marked once the last batch has been posted, so a cancel during the final batch
    // does not report the message as cancelled.
    if (!m_finished && m_next < m_batches.size())
        m_outcome.cancelled = true;
}

void Dispatch::next()
{
    if (!m_outcome.cancelled && m_next < m_batches.size()) {
        // m_next advances before posting, so cancel() and stopAtFirstFailure see only the batches
        // still to come.
        const int index = m_next++;
        return post(index, m_batches.at(index));
    }
    end();
}

void Dispatch::post(int index, const QString &recipients)
{
    // What the batch's request carried, once it is written.
    auto posted = std::make_shared<QString>(recipients);
    // posted is shared by the hook and the completion, so messages counts the recipients the
    // request really carried when the hook chose fewer.
    SmsGateway::BeforeWrite hook;
    if (beforeWrite) {
        hook = [this, index, posted](const QStringList &in, QObject *context, SmsGateway::Write write) {
            beforeWrite(index, in.value(2), context, [this, posted, write](const QString &chosen) {
                *posted = chosen;
                // An empty choice passes an empty argument list to write instead of arguments with
                // no recipients.
                return write(chosen.isEmpty() ? QStringList() : sendArguments(m_account, m_password, chosen, m_text));
            });
        };
    }
    SmsGateway::Client(m_config).sendSMS(
        sendArguments(m_account, m_password, recipients, m_text), this,
        [this, index, posted](const SmsGateway::Result &r) {
            // A dropped batch moves on without being counted and without emitting batchFinished.
            if (r.dropped)
                return next();
            if (r.ok()) {
                ++m_outcome.sentBatches;
                // Example: posted "a,b,c" adds 3; empty parts are skipped.
                m_outcome.messages += int(posted->split(u',', Qt::SkipEmptyParts).size());
            } else {
                ++m_outcome.failedBatches;
                if (r.outcomeUnknown)
                    ++m_outcome.unknownBatches;
                // Each distinct error text is kept once, in the order it first appeared.
                if (!m_outcome.errors.contains(r.error))
                    m_outcome.errors.append(r.error);
            }
            emit batchFinished(index, r.error, r.outcomeUnknown);
            // Only marks cancelled while batches remain, so a failure of the last batch is not
            // reported as a cancel.
            if (!r.ok() && stopAtFirstFailure && m_next < m_batches.size())
                m_outcome.cancelled = true;
            next();
        },
        std::move(hook));
}

void Dispatch::end()
{
    // Set before emitting, so a slot connected to finished already sees isFinished() true.
    m_finished = true;
    emit finished();
    // deleteLater rather than delete, because end() runs inside next(), usually from the gateway's
    // callback on this object.
    if (autoDelete)
        deleteLater();
}

Notices *Notices::instance()
{
    // The QPointer turns null if the object is deleted, and a new one is then made; its parent is
    // the application object, so it lasts the whole run.
    static QPointer<Notices> notices;
    if (!notices)
        notices = new Notices(QCoreApplication::instance());
    return notices;
}

void Notices::report(const QString &what, const QString &error)
{
    // Example note: "14:05 " + what + "发送失败：" + error; what is also passed alone so the receiver
    // can match it with a later sent().
    emit failed(Clock::now().toString(QStringLiteral("HH:mm ")) + what + QStringLiteral("发送失败：") + error, what);
}

void Notices::reportSent(const QString &what)
{
    emit sent(what);
}

Dispatch *sendAutomatic(const QString &what, const QString &account, const QString &password,
                        const QString &recipient, const QString &text)
{
    // Parented to Notices rather than to a window, so the send goes on after the window that
    // started it closes; the one recipient makes a single batch.
    auto *d = new Dispatch(account, password, {Text::trim(recipient)}, text, Notices::instance());
    d->autoDelete = true;
    // d is the connection's context, so the handler goes with the dispatch; the lambda takes only
    // the first two of the signal's three arguments.
    QObject::connect(d, &Dispatch::batchFinished, d, [what](int, const QString &error) {
        if (error.isEmpty())
            Notices::instance()->reportSent(what);
        else
            Notices::instance()->report(what, error);
    });
    d->start();
    return d;
}

}  // namespace Sms
