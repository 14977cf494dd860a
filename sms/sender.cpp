#include "sms/sender.h"

#include "app/dm1frm.h"
#include "platform/textutil.h"

#include <QSqlRecord>

namespace Sms {

Account readAccount()
{
    const QSqlRecord row = DM1->firstRow(QStringLiteral("select * from 短信设置"));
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
    return DM1->transaction(
        [&] {
            const QVariantList values = {a.account, a.password, a.signature,
                                         int(a.onSale), int(a.onExchange), int(a.onBirthday)};
            const QSqlQuery update = DM1->exec(
                QStringLiteral("update 短信设置 set 用户帐户=?,用户密码=?,签名=?,消费发=?,兑换发=?,生日发=?"),
                values);
            if (update.numRowsAffected() > 0)
                return;
            // The delivered database holds the row; a database without it
            // gets one, with the texts the delivered row has.
            DM1->exec(QStringLiteral("insert into 短信设置 (用户帐户,用户密码,签名,消费发,兑换发,生日发,"
                                     "消费短信,兑换短信,生日短信,欠费短信,短信1,短信2,短信3,短信4,短信5) "
                                     "values (?,?,?,?,?,?,'无','无','无','无','无','无','无','无','无')"),
                      values);
        },
        error);
}

QString escapeText(const QString &text)
{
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

QStringList batches(const QStringList &numbers)
{
    constexpr qsizetype BatchSize = 100;
    QStringList result;
    QStringList current;
    for (const QString &n : numbers) {
        const QString number = Text::trim(n);
        if (number.isEmpty())
            continue;
        current.append(number);
        if (current.size() == BatchSize) {
            result.append(current.join(u','));
            current.clear();
        }
    }
    if (!current.isEmpty())
        result.append(current.join(u','));
    return result;
}

QString send(const QString &account, const QString &password, const QString &recipients,
             const QString &text, const Info::Config &config)
{
    const QStringList in = {Text::trim(account), Text::trim(password), Text::trim(recipients),
                            escapeText(Text::trim(text)),
                            QString(), QStringLiteral("1"), QString(), QStringLiteral("1"), QString(),
                            QStringLiteral("4")};
    return Info::infoPortType(config).sendSMS(in).error;
}

QString balanceDisplay(const QString &answer)
{
    if (answer == QLatin1String("-1"))
        return answer;
    const auto value = Text::parseNumber(answer);
    if (!value)
        return answer;
    return Text::number(Text::round15(*value * 10));
}

}  // namespace Sms
