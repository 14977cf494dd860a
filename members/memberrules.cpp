/*
 * Checks and saves behind the member add and change forms. ID numbers are parsed for a birthday,
 * card numbers and card types are looked up, and details shared with another member are found and
 * worded as a question. A Member is then written to 会员卡信息 by insert or update. Every lookup goes
 * through shopDb and lets DbError escape, while the two saves run inside shopDb->transaction,
 * where a throw ends in a false result with error text.
 */
#include "members/memberrules.h"

#include "data/shopdatabase.h"
#include "members/bindtext.h"
#include "platform/textutil.h"

namespace MemberRules {
namespace {
// Plain ASCII digits to a number; -1 when any character is not one.
int digits(const QString &s)
{
    // An empty string skips the loop and yields 0, which birthdayFromId rejects as a year and
    // QDate rejects as a month or day; at most four digits are read, so v cannot overflow.
    int v = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

struct DetailInfo {
    const char *column;
    const char *word;  // how the question names the detail
};

DetailInfo info(Detail d)
{
    switch (d) {
    case Detail::Name: return {"会员姓名", "会员姓名"};
    case Detail::IdNumber: return {"身份证号", "身份证号"};
    case Detail::Phone: return {"固定电话", "固定电话"};
    case Detail::Mobile: return {"手机", "手机"};
    case Detail::QQ: return {"QQ", "QQ"};
    case Detail::WeChat: return {"微信", "微信"};
    }
    return {"", ""};
}

QString dbDate(const QDate &d)
{
    // An invalid birthday or issue date throws here, inside the save's transaction lambda, so that
    // save writes nothing.
    if (!d.isValid())
        throw DbError{QStringLiteral("日期不正确！")};
    return Text::dbDate(d);
}
}  // namespace

std::optional<QDate> birthdayFromId(const QString &idNumber)
{
    int year = -1, month = -1, day = -1;
    // Eighteen characters: year at characters 7–10, month 11–12, day 13–14 (1-based), so
    // …19900307… gives 1990-03-07. Fifteen characters: a two-digit year at 7–8 plus 1900, so 85
    // gives 1985.
    if (idNumber.size() == 18) {
        year = digits(idNumber.mid(6, 4));
        month = digits(idNumber.mid(10, 2));
        day = digits(idNumber.mid(12, 2));
    } else if (idNumber.size() == 15) {
        year = digits(idNumber.mid(6, 2));
        if (year >= 0)
            year += 1900;
        month = digits(idNumber.mid(8, 2));
        day = digits(idNumber.mid(10, 2));
    }
    // -1 marks a non-digit, and year 0000 is refused too; month or day 00 passes here but fails
    // the QDate validity check below.
    if (year < 1 || month < 0 || day < 0)
        return std::nullopt;
    const QDate d(year, month, day);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// No leading zeros: March 7 becomes "3-7".
QString monthDay(const QDate &d) { return d.toString(QStringLiteral("M-d")); }

QString birthdayType(int choice)
{
    switch (choice) {
    case 1: return QStringLiteral("公历");
    case 2: return QStringLiteral("农历");
    default: return QStringLiteral("无");
    }
}

int birthdayChoice(const QString &stored)
{
    // Walks the texts for choices 0–2, so a stored 无 maps back to 0.
    for (int i = 0; i < 3; ++i)
        if (stored == birthdayType(i))
            return i;
    return -1;
}

bool isReplacedCard(const QString &card)
{
    // The 旧卡号<>'' term keeps records with an empty old number from matching, so an empty card is
    // never reported as replaced.
    return shopDb->exists(QStringLiteral("select 1 from 挂失记录 where 旧卡号=? and 旧卡号<>''"), {asText(card)});
}

bool memberExists(const QString &card, const QString &except)
{
    // except is bound twice: when it is empty the first test holds and every row counts, otherwise
    // the row numbered except is skipped.
    return shopDb->exists(QStringLiteral("select 1 from 会员卡信息 where 会员卡号=? and (?='' or 会员卡号<>?)"),
                       {asText(card), asText(except), asText(except)});
}

bool cardTypeExists(const QString &type)
{
    return shopDb->exists(QStringLiteral("select 1 from 卡类别 where 卡类别=?"), {asText(type)});
}

std::optional<Holder> sharedBy(Detail d, const QString &value, const std::optional<QString> &loaded)
{
    if (value.isEmpty())
        return std::nullopt;
    const QString column = QString::fromUtf8(info(d).column);
    QString sql = QStringLiteral("select 会员卡号, 会员姓名 from 会员卡信息 where %1=?").arg(column);
    QVariantList binds{value};
    // When value equals loaded, col=? and col<>? cannot both hold, so an unchanged detail finds
    // nobody; a changed one is searched as usual.
    if (loaded) {
        sql += QStringLiteral(" and %1<>?").arg(column);
        binds << asText(*loaded);
    }
    // With several holders, the one with the lowest rowid is reported.
    const QSqlRecord r = shopDb->firstRow(sql + QStringLiteral(" order by rowid"), binds);
    if (r.isEmpty())
        return std::nullopt;
    return Holder{r.value(0).toString(), r.value(1).toString()};
}

QString duplicateQuestion(Detail d, bool changing, const Holder &h)
{
    QString word = QString::fromUtf8(info(d).word);
    // Only the change window words the mobile detail as 手机号码.
    if (changing && d == Detail::Mobile)
        word = QStringLiteral("手机号码");
    return QStringLiteral("该%1已存在，使用此%1的会员卡号是：").arg(word) + h.card + QStringLiteral(";会员姓名是：") + h.name
           + QStringLiteral("！继续用此%1请点“确定”！或者点“取消”后重新输入%1！").arg(word);
}

bool insert(const Member &m, QString *error)
{
    // 生日 takes the full birthday date and 会员生日 its M-d form; points is bound as the number itself.
    return shopDb->transaction(
        [&] {
            shopDb->exec(QStringLiteral("insert into 会员卡信息(QQ,微信,备注,积分,生日类型,会员生日,会员卡号,卡类别,会员姓名,性别,"
                                     "身份证号,生日,地址,固定电话,手机,起用日期) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                      {asText(m.qq), asText(m.weChat), asText(m.remark), m.points, asText(m.birthdayType),
                       monthDay(m.birthday), asText(m.card), asText(m.cardType), asText(m.name), asText(m.sex),
                       asText(m.idNumber), dbDate(m.birthday), asText(m.address), asText(m.phone), asText(m.mobile),
                       dbDate(m.issueDate)});
        },
        error);
}

bool update(const Member &m, const QString &loadedCard, QString *error)
{
    return shopDb->transaction(
        [&] {
            const QSqlQuery q = shopDb->exec(
                QStringLiteral("update 会员卡信息 set 生日类型=?,会员卡号=?,卡类别=?,会员姓名=?,性别=?,身份证号=?,生日=?,会员生日=?,"
                               "地址=?,固定电话=?,手机=?,QQ=?,微信=?,起用日期=?,备注=? where 会员卡号=?"),
                {asText(m.birthdayType), asText(m.card), asText(m.cardType), asText(m.name), asText(m.sex),
                 asText(m.idNumber), dbDate(m.birthday), monthDay(m.birthday), asText(m.address), asText(m.phone),
                 asText(m.mobile), asText(m.qq), asText(m.weChat), dbDate(m.issueDate), asText(m.remark),
                 asText(loadedCard)});
            // Zero affected rows means no row carries loadedCard any more; throwing makes the
            // transaction fail with this text.
            if (q.numRowsAffected() < 1)
                throw DbError{QStringLiteral("该会员已经不存在！")};
        },
        error);
}

}  // namespace MemberRules
