#include "members/birthdays.h"

#include "data/database.h"
#include "data/shopdatabase.h"
#include "members/lunarcalendar.h"
#include "platform/textutil.h"
#include "sms/sender.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTimer>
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

namespace {

// The condition that finds the members whose birthday falls on today or one
// of the next days - 1 days; its values are appended to binds.
QString birthdayCondition(const QDate &today, int days, QVariantList *binds)
{
    QStringList solar, lunar;
    for (int j = 0; j < days; ++j) {
        solar << solarKey(today.addDays(j));
        lunar << lunarKeys(today.addDays(j));
    }
    auto marks = [](qsizetype n) { return QStringList(QList<QString>(n, QStringLiteral("?"))).join(QLatin1Char(',')); };
    for (const QString &s : solar)
        *binds << s;
    for (const QString &l : lunar)
        *binds << l;
    return QStringLiteral("((生日类型='公历' and 会员生日 in (%1)) or (生日类型='农历' and 会员生日 in (%2)))")
        .arg(marks(solar.size()), marks(lunar.size()));
}

}  // namespace

void queryBirthdays(const QDate &today, int days)
{
    QVariantList binds;
    const QString condition = birthdayCondition(today, days, &binds);
    shopDb->birthdayList()->open(
        QStringLiteral("select * from 会员卡信息 where %1 order by 会员卡号").arg(condition), binds);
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
// One try waits this long for another program's lock; the next comes
// RetryMs later, so the window goes on meanwhile.
constexpr int ShortWaitMs = 20;
constexpr int RetryMs = 100;

// A step against the shop's database that never holds up the window: tried
// with a short wait for another program's lock and, while the lock stays,
// tried again by a timer until the usual wait has passed. done gets an
// empty text once step has run, or the error's text (a lock held past the
// usual wait is an error too). Nothing runs after context is gone.
class StepWhenFree : public QObject
{
public:
    StepWhenFree(QObject *context, std::function<void()> step, std::function<void(const QString &error)> done)
        : QObject(context), m_step(std::move(step)), m_done(std::move(done))
    {
        m_waited.start();
        m_retry.setSingleShot(true);
        connect(&m_retry, &QTimer::timeout, this, &StepWhenFree::attempt);
        // The first try right away: a free database answers at once.
        attempt();
    }

private:
    void attempt()
    {
        QString error;
        try {
            if (!shopDb || !shopDb->isOpen())
                error = QStringLiteral("数据库已关闭。");  // it went first: nothing to run on
            else if (!shopDb->tryWithShortWait(ShortWaitMs, m_step, &error)
                     && m_waited.elapsed() < Database::waitMs(Database::Use::Save))
                return m_retry.start(RetryMs);
        } catch (const DbError &e) {
            error = e.text;
        }
        std::function<void(const QString &)> done = std::move(m_done);
        deleteLater();
        done(error);
    }

private:
    std::function<void()> m_step;
    std::function<void(const QString &)> m_done;
    QElapsedTimer m_waited;
    QTimer m_retry;
};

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

// One member in a batch of the greeting.
struct Recipient {
    QString card;
    QString number;
};

// The members with a birthday today whom nobody has recorded as greeted
// yet, whichever till greeted the others; members without a mobile number
// are left out.
QList<Recipient> leftToGreet(const QDate &today)
{
    QVariantList binds;
    const QString condition = birthdayCondition(today, 1, &binds);
    binds << Text::dbDate(today);
    QList<Recipient> left;
    for (const QSqlRecord &row :
         shopDb->rows(QStringLiteral("select 会员卡号, 手机 from 会员卡信息 where %1 and not exists "
                                     "(select 1 from 生日短信明细 where 日期=? and 会员卡号=会员卡信息.会员卡号) "
                                     "order by 会员卡号")
                          .arg(condition),
                      binds)) {
        const QString number = Text::trim(row.value(1).toString());
        if (!number.isEmpty())
            left.append({row.value(0).toString(), number});
    }
    return left;
}

// The row of 生日短信明细 that records one member as greeted. Its rowid is
// drawn at random from 63 bits, so no other record ever gets it, not even
// one made of the same member after this one was taken back: taking a record
// back by its rowid, once or again, can only ever remove that record.
struct Record {
    qint64 rowid = 0;
    QString card;
};

qint64 newRowid()
{
    const qint64 rowid = qint64(QRandomGenerator::system()->generate64() >> 1);
    return rowid > 0 ? rowid : 1;
}

// Records the cards as greeted today and returns the records this call
// made: a card recorded already (by another till greeting at the same time)
// is left out. One statement, so a batch is recorded whole or not at all.
QList<Record> recordGreeted(const QDate &today, const QStringList &cards)
{
    QVariantList binds;
    for (const QString &card : cards)
        binds << newRowid() << Text::dbDate(today) << card;
    QSqlQuery q = shopDb->exec(QStringLiteral("insert or ignore into 生日短信明细 (rowid, 日期, 会员卡号) values ")
                                   + placeholders(cards.size(), QStringLiteral("(?,?,?)"))
                                   + QStringLiteral(" returning rowid, 会员卡号"),
                               binds);
    QList<Record> recorded;
    while (q.next())
        recorded.append({q.value(0).toLongLong(), q.value(1).toString()});
    if (q.lastError().isValid())
        throw DbError{dbErrorText(q.lastError())};
    return recorded;
}

// Takes back records of recordGreeted, for a batch nobody got. One
// statement; records taken back already are not there to remove.
void forgetRecords(const QMap<QString, QList<qint64>> &rowidsByDate)
{
    QStringList terms;
    QVariantList binds;
    for (auto it = rowidsByDate.cbegin(); it != rowidsByDate.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        terms << QStringLiteral("(日期=? and rowid in (%1))").arg(placeholders(it.value().size(), QStringLiteral("?")));
        binds << it.key();
        for (qint64 rowid : it.value())
            binds << rowid;
    }
    if (!terms.isEmpty())
        shopDb->exec(QStringLiteral("delete from 生日短信明细 where ") + terms.join(QStringLiteral(" or ")), binds);
}

void forgetRecords(const QDate &day, const QList<Record> &records)
{
    QList<qint64> rowids;
    for (const Record &r : records)
        rowids << r.rowid;
    forgetRecords({{Text::dbDate(day), rowids}});
}

// Every take-back is first written down in a small note beside the
// database, removed once it is done: another program may hold the lock for
// long, and a till killed or ended meanwhile would lose it. The next start
// of any till on the file applies every note left, then removes it. A note
// is written whole or not at all (it is renamed into place), is applied in
// one statement, and applying it again removes nothing more (records are
// taken back by their rowids), so two tills may apply the same note, and a
// kill at any point leaves the note, the take-back done, or both.
namespace OwedNotes {

QString prefix()
{
    const QFileInfo database(shopDb->connection().databaseName());
    return QStringLiteral(".") + database.fileName() + QStringLiteral("-greetings-owed-");
}

QString folder() { return QFileInfo(shopDb->connection().databaseName()).absolutePath(); }

// The note's path, or "" when it could not be written.
QString write(const QDate &day, const QList<Record> &records)
{
    if (!shopDb || !shopDb->isOpen())
        return {};
    QJsonArray rowids;
    for (const Record &r : records)
        rowids.append(QString::number(r.rowid));
    const QByteArray text =
        QJsonDocument(QJsonObject{{QStringLiteral("date"), Text::dbDate(day)}, {QStringLiteral("rowids"), rowids}})
            .toJson(QJsonDocument::Compact);
    const QString path = QDir(folder()).filePath(
        prefix() + QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0'));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return {};
    return path;
}

void remove(const QString &path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

// Applies every note beside the database and removes it; throws DbError
// (the notes stay for the next try). A file that does not read as a note
// is left alone.
void applyAll()
{
    const QString name = prefix();
    QDir dir(folder());
    QMap<QString, QList<qint64>> rowidsByDate;
    QStringList found;
    for (const QString &file : dir.entryList({name + QStringLiteral("*")}, QDir::Files | QDir::Hidden)) {
        // Not the half-written copy of a note being saved (its name goes on).
        const QString id = file.mid(name.size());
        bool hex = false;
        id.toULongLong(&hex, 16);
        if (id.size() != 16 || !hex)
            continue;
        QFile note(dir.filePath(file));
        if (!note.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(note.readAll()).object();
        const QString date = o.value(QStringLiteral("date")).toString();
        const QJsonArray rowids = o.value(QStringLiteral("rowids")).toArray();
        if (date.isEmpty() || rowids.isEmpty())
            continue;
        QList<qint64> &list = rowidsByDate[date];
        for (const QJsonValue &v : rowids) {
            bool ok = false;
            const qint64 rowid = v.toString().toLongLong(&ok);
            if (ok)
                list << rowid;
        }
        found << note.fileName();
    }
    if (found.isEmpty())
        return;
    forgetRecords(rowidsByDate);
    for (const QString &path : std::as_const(found))
        remove(path);
}

}  // namespace OwedNotes

// Today's greeting from the first read to the last take-back. Every batch
// is recorded at the last moment, once its connection is up, and posted in
// the same step; a record whose batch nobody got is owed back until it is
// taken back, at the latest when the program ends.
class Greeting : public QObject
{
public:
    explicit Greeting(const QDate &today) : QObject(QCoreApplication::instance()), m_today(today)
    {
        // Before the database closes.
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
            end();
            m_done = true;
            deleteLater();
        });
    }
    ~Greeting() override { end(); }

    void start()
    {
        auto account = std::make_shared<Sms::Account>();
        auto left = std::make_shared<QList<Recipient>>();
        step(
            [this, account, left] {
                // Take-backs a till could not write: their members are
                // greeted now.
                OwedNotes::applyAll();
                *account = Sms::readAccount();
                if (account->onBirthday)
                    *left = leftToGreet(m_today);
            },
            [this, account, left](const QString &error) {
                if (!error.isEmpty())
                    Sms::Notices::instance()->report(GreetingName, error);
                else if (account->onBirthday && left->isEmpty())
                    logIfNobodyLeft(false);
                else if (account->onBirthday)
                    greet(*account, *left);
            });
    }

    bool isDone() const { return m_done; }

private:
    void greet(const Sms::Account &account, const QList<Recipient> &left)
    {
        QStringList recipients;
        for (qsizetype i = 0; i < left.size(); i += 100) {
            const QList<Recipient> batch = left.mid(i, 100);
            QStringList to;
            for (const Recipient &r : batch)
                to << r.number;
            m_batches << batch;
            recipients << to.join(QLatin1Char(','));
        }
        m_dispatch = new Sms::Dispatch(account.account, account.password, recipients,
                                       greeting(account.signatureTag()), this);
        m_dispatch->stopAtFirstFailure = true;
        m_dispatch->beforeWrite = [this](int index, const QString &, QObject *context, Sms::Dispatch::Write write) {
            record(index, context, std::move(write));
        };
        connect(m_dispatch, &Sms::Dispatch::batchFinished, this,
                [this](int index, const QString &error, bool outcomeUnknown) {
                    // Taken back only when nobody got the batch: it never
                    // left, or the gateway refused it. Any other failure may
                    // have delivered it.
                    if (!error.isEmpty() && !outcomeUnknown)
                        takeBack(m_recorded.take(index));
                });
        connect(m_dispatch, &Sms::Dispatch::finished, this, &Greeting::dispatchFinished);
        m_dispatch->start();
    }

    // The batch's connection is up: its members are recorded now, and only
    // those this till recorded (another till may have recorded some
    // meanwhile) are posted, in the same step.
    void record(int index, QObject *context, Sms::Dispatch::Write write)
    {
        QStringList cards;
        for (const Recipient &r : m_batches.at(index))
            cards << r.card;
        auto mine = std::make_shared<QList<Record>>();
        new StepWhenFree(
            context, [this, cards, mine] { *mine = recordGreeted(m_today, cards); },
            [this, index, mine, write](const QString &error) {
                if (!error.isEmpty()) {
                    // Unrecorded, they could be greeted twice: stop here
                    // (the next start tries again).
                    m_failed = true;
                    m_dispatch->cancel();
                    Sms::Notices::instance()->report(GreetingName, error);
                    write(QString());
                    return;
                }
                QSet<QString> recorded;
                for (const Record &r : std::as_const(*mine))
                    recorded.insert(r.card);
                QStringList to;
                for (const Recipient &r : m_batches.at(index)) {
                    if (recorded.contains(r.card))
                        to << r.number;
                }
                m_recorded.insert(index, *mine);
                if (to.isEmpty()) {
                    write(QString());
                    return;
                }
                // The connection went while the record waited.
                if (!write(to.join(QLatin1Char(','))))
                    takeBack(m_recorded.take(index));
            });
    }

    void takeBack(const QList<Record> &records)
    {
        if (records.isEmpty())
            return;
        const int key = m_nextOwed++;
        // Written down first: the database may keep us waiting, and the
        // program may be ended or killed meanwhile.
        m_owed.insert(key, {records, OwedNotes::write(m_today, records)});
        step([this, records] { forgetRecords(m_today, records); },
             [this, key](const QString &error) {
                 const Owed owed = m_owed.take(key);
                 // Else the note has the next start take them back; without
                 // one they stay counted as greeted: missed today, never twice.
                 if (error.isEmpty())
                     OwedNotes::remove(owed.note);
                 else
                     Sms::Notices::instance()->report(GreetingName, error);
             });
    }

    void dispatchFinished()
    {
        const Sms::Outcome &o = m_dispatch->outcome();
        if (m_failed) {
            finishWhenSettled();  // said when the record failed
        } else if (o.failedBatches > 0) {
            Sms::Notices::instance()->report(GreetingName, o.errors.value(0));
            finishWhenSettled();
        } else if (o.cancelled) {
            finishWhenSettled();
        } else {
            logIfNobodyLeft(true);
        }
    }

    // The day is logged once nobody with a birthday today is left to greet
    // (another till may have taken back a refused batch meanwhile: those go
    // at the next start).
    void logIfNobodyLeft(bool sent)
    {
        step(
            [this] {
                QVariantList binds;
                const QString condition = birthdayCondition(m_today, 1, &binds);
                if (leftToGreet(m_today).isEmpty()
                    && shopDb->exists(QStringLiteral("select 1 from 会员卡信息 where ") + condition, binds))
                    logDay(m_today);
            },
            [sent](const QString &error) {
                if (!error.isEmpty())
                    Sms::Notices::instance()->report(GreetingName, error);
                else if (sent)
                    Sms::Notices::instance()->reportSent(GreetingName);
            });
    }

    void step(std::function<void()> body, std::function<void(const QString &)> done)
    {
        ++m_steps;
        new StepWhenFree(this, std::move(body), [this, done](const QString &error) {
            --m_steps;
            done(error);
            finishWhenSettled();
        });
    }

    void finishWhenSettled()
    {
        if (m_steps > 0 || (m_dispatch && !m_dispatch->isFinished()) || m_done)
            return;
        m_done = true;
        deleteLater();
    }

    // The program ends (or the greeting is dropped): nothing more is posted
    // or recorded, and what is owed back is taken back now: tried once
    // where a note keeps it for the next start, else with the usual wait.
    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        delete m_dispatch.data();
        for (QObject *step : findChildren<StepWhenFree *>(Qt::FindDirectChildrenOnly))
            delete step;
        if (!shopDb || !shopDb->isOpen())
            return;
        for (const Owed &owed : std::as_const(m_owed)) {
            const auto forget = [&] { forgetRecords(m_today, owed.records); };
            try {
                if (owed.note.isEmpty())
                    forget();
                else if (shopDb->tryWithShortWait(ShortWaitMs, forget))
                    OwedNotes::remove(owed.note);
            } catch (const DbError &) {
                // Without a note counted as greeted: missed today, never twice.
            }
        }
        m_owed.clear();
    }

    QDate m_today;
    QList<QList<Recipient>> m_batches;
    // Per batch, the records this till made for it.
    QHash<int, QList<Record>> m_recorded;
    // Records of batches nobody got, until they are taken back, with the
    // note that keeps them meanwhile ("" when none could be written).
    struct Owed {
        QList<Record> records;
        QString note;
    };
    QHash<int, Owed> m_owed;
    int m_nextOwed = 0;
    QPointer<Sms::Dispatch> m_dispatch;
    int m_steps = 0;
    bool m_failed = false;
    bool m_done = false;
    bool m_ended = false;
};

}  // namespace

QObject *startGreetings(const QDate &today)
{
    static QPointer<Greeting> running;
    if (running && !running->isDone())
        return running;
    auto *greeting = new Greeting(today);
    greeting->start();
    // Known at once: nothing goes out.
    if (greeting->isDone()) {
        delete greeting;
        return nullptr;
    }
    running = greeting;
    return greeting;
}

}  // namespace Birthdays
