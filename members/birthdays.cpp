#include "members/birthdays.h"

#include "data/shopdatabase.h"
#include "members/lunarcalendar.h"
#include "platform/textutil.h"
#include "sms/sender.h"

#include <QPointer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>
#include <cstdlib>

namespace Birthdays {

QString solarKey(const QDate &day) { return day.toString(QStringLiteral("M-d")); }

QString lunarNamesToMonthDay(const QString &monthName, const QString &dayName)
{
    static const QStringList chars = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                      QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                      QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九"),
                                      QStringLiteral("十"), QStringLiteral("冬"), QStringLiteral("蜡")};
    QString month = monthName;
    for (int i = 0; i < chars.size(); ++i) {
        if (monthName == chars.at(i) + QStringLiteral("月") || monthName == QStringLiteral("闰") + chars.at(i)) {
            month = QString::number(i + 1) + QLatin1Char('-');
            break;
        }
    }
    QString day = dayName;
    for (int d = 1; d <= 30; ++d) {
        if (dayName == LunarCalendar::lunarDayNameOf(d)) {
            day = QString::number(d);
            break;
        }
    }
    return Text::trim(month) + Text::trim(day);
}

QString lunarKey(const QDate &day)
{
    if (LunarCalendar::lunarDateCode(day) == 0)
        return QString();
    return lunarNamesToMonthDay(LunarCalendar::lunarMonthName(day), LunarCalendar::lunarDayName(day));
}

QStringList lunarKeys(const QDate &day)
{
    const QString key = lunarKey(day);
    if (key.isEmpty())
        return {};
    QStringList keys{key};
    const int code = LunarCalendar::lunarDateCode(day);
    if (std::abs(code) % 100 == 29 && std::abs(LunarCalendar::lunarDateCode(day.addDays(1))) % 100 == 1)
        keys << QString::number(std::abs(code) / 100) + QStringLiteral("-30");
    return keys;
}

void queryBirthdays(const QDate &today, int days)
{
    QStringList solar, lunar;
    for (int j = 0; j < days; ++j) {
        solar << solarKey(today.addDays(j));
        lunar << lunarKeys(today.addDays(j));
    }
    auto marks = [](qsizetype n) { return QStringList(QList<QString>(n, QStringLiteral("?"))).join(QLatin1Char(',')); };
    QVariantList binds;
    for (const QString &s : solar)
        binds << s;
    for (const QString &l : lunar)
        binds << l;
    shopDb->birthdayList()
        ->open(QStringLiteral("select * from 会员卡信息 where (生日类型='公历' and 会员生日 in (%1)) "
                              "or (生日类型='农历' and 会员生日 in (%2)) order by 会员卡号")
                   .arg(marks(solar.size()), marks(lunar.size())),
               binds);
}

QDate lapsedCutOff(const QDate &today, int months) { return today.addMonths(-months); }

void queryLapsedCustomers(const QDate &cutOff)
{
    shopDb->lapsedCustomers()
        ->open(QStringLiteral("select * from (select max(日期) as 最大日期, 会员卡号, 会员姓名 from 消费记录 "
                              "group by 会员卡号, 会员姓名) where 最大日期 < ? order by 最大日期"),
               {Text::dbDate(cutOff)});
}

QString greeting(const QString &signatureTag)
{
    return QStringLiteral("尊敬的客户！今天是您的生日，祝您生日快快乐乐、生活幸福美满！") + signatureTag;
}

namespace {

const QString GreetingName = QStringLiteral("生日祝福短信");

void logDay(const QDate &today)
{
    shopDb->exec(QStringLiteral("insert into 生日短信记录 (日期) select ? where not exists "
                             "(select 1 from 生日短信记录 where 日期=?)"),
              {Text::dbDate(today), Text::dbDate(today)});
}

QString placeholders(qsizetype n, const QString &one)
{
    return QStringList(n, one).join(QLatin1Char(','));
}

// Records the cards as greeted today and returns those this call recorded:
// a card recorded already (by another till greeting at the same time) is
// left out. One statement, so a batch is recorded whole or not at all.
QSet<QString> recordGreeted(const QDate &today, const QStringList &cards)
{
    QVariantList binds;
    for (const QString &card : cards)
        binds << Text::dbDate(today) << card;
    QSqlQuery q = shopDb->exec(QStringLiteral("insert or ignore into 生日短信明细 (日期, 会员卡号) values ")
                                   + placeholders(cards.size(), QStringLiteral("(?,?)"))
                                   + QStringLiteral(" returning 会员卡号"),
                               binds);
    QSet<QString> recorded;
    while (q.next())
        recorded.insert(q.value(0).toString());
    if (q.lastError().isValid())
        throw DbError{dbErrorText(q.lastError())};
    return recorded;
}

// Takes back what recordGreeted recorded, for a batch nobody got.
void forgetGreeted(const QDate &today, const QStringList &cards)
{
    QVariantList binds{Text::dbDate(today)};
    for (const QString &card : cards)
        binds << card;
    shopDb->exec(QStringLiteral("delete from 生日短信明细 where 日期=? and 会员卡号 in (")
                     + placeholders(cards.size(), QStringLiteral("?")) + QStringLiteral(")"),
                 binds);
}

// One member in a batch of the greeting.
struct Recipient {
    QString card;
    QString number;
};

// What a running greeting knows: whose numbers each batch carries, and which
// of them it recorded before posting the batch.
struct GreetingRun {
    QDate today;
    QList<QList<Recipient>> batches;
    QHash<int, QStringList> recorded;
};

}  // namespace

Sms::Dispatch *startGreetings(const QDate &today)
{
    static QPointer<Sms::Dispatch> running;
    if (running && !running->isFinished())
        return running;
    const Sms::Account account = Sms::readAccount();
    if (!account.onBirthday)
        return nullptr;
    queryBirthdays(today, 1);
    SharedQuery *list = shopDb->birthdayList();
    if (list->isEmpty())
        return nullptr;
    QSet<QString> greeted;
    for (const QSqlRecord &row : shopDb->rows(QStringLiteral("select 会员卡号 from 生日短信明细 where 日期=?"),
                                           {Text::dbDate(today)}))
        greeted.insert(row.value(0).toString().toLower());
    QStringList cards, numbers;
    for (int r = 0; r < list->rowCount(); ++r) {
        const QString card = list->text(QStringLiteral("会员卡号"), r);
        if (greeted.contains(card.toLower()))
            continue;
        cards << card;
        numbers << list->text(QStringLiteral("手机"), r);
    }
    const QList<QList<qsizetype>> batches = Sms::batchIndexes(numbers);
    if (batches.isEmpty()) {
        logDay(today);
        return nullptr;
    }
    auto run = std::make_shared<GreetingRun>();
    run->today = today;
    QStringList recipients;
    for (const QList<qsizetype> &batch : batches) {
        QList<Recipient> whose;
        QStringList to;
        for (qsizetype i : batch) {
            whose.append({cards.at(i), Text::trim(numbers.at(i))});
            to << whose.last().number;
        }
        run->batches << whose;
        recipients << to.join(QLatin1Char(','));
    }

    auto *dispatch = new Sms::Dispatch(account.account, account.password, recipients,
                                       greeting(account.signatureTag()), Sms::Notices::instance());
    dispatch->stopAtFirstFailure = true;
    dispatch->autoDelete = true;
    // A batch counts as greeted before its request is written: a quit, a kill
    // or a power cut while it is on its way leaves it recorded, so it is never
    // posted twice. Only its members this till recorded go out.
    dispatch->beforePost = [run, dispatch](int index, const QString &) {
        QStringList cards;
        for (const Recipient &r : run->batches.at(index))
            cards << r.card;
        QSet<QString> mine;
        try {
            mine = recordGreeted(run->today, cards);
        } catch (const DbError &e) {
            // Unrecorded, they could be greeted twice: stop here (the day
            // stays unlogged, so the next start tries again).
            dispatch->cancel();
            Sms::Notices::instance()->report(GreetingName, e.text);
            return QString();
        }
        QStringList to;
        QStringList recorded;
        for (const Recipient &r : run->batches.at(index)) {
            if (mine.contains(r.card)) {
                recorded << r.card;
                to << r.number;
            }
        }
        run->recorded.insert(index, recorded);
        return to.join(QLatin1Char(','));
    };
    QObject::connect(dispatch, &Sms::Dispatch::batchFinished, dispatch,
                     [run](int index, const QString &error, bool outcomeUnknown) {
                         // Taken back only when nobody got the batch: it never
                         // left, or the gateway refused it. Any other failure
                         // may have delivered it.
                         if (error.isEmpty() || outcomeUnknown)
                             return;
                         try {
                             forgetGreeted(run->today, run->recorded.value(index));
                         } catch (const DbError &e) {
                             // They stay counted as greeted: missed today, never twice.
                             Sms::Notices::instance()->report(GreetingName, e.text);
                         }
                     });
    QObject::connect(dispatch, &Sms::Dispatch::finished, dispatch, [dispatch, run] {
        const Sms::Outcome &o = dispatch->outcome();
        if (o.failedBatches > 0) {
            Sms::Notices::instance()->report(GreetingName, o.errors.value(0));
            return;
        }
        if (o.cancelled)
            return;
        try {
            logDay(run->today);
            Sms::Notices::instance()->reportSent(GreetingName);
        } catch (const DbError &e) {
            Sms::Notices::instance()->report(GreetingName, e.text);
        }
    });
    running = dispatch;
    dispatch->start();
    return dispatch;
}

}  // namespace Birthdays
