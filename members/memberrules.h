#pragma once
// Rules behind adding and changing members (table 会员卡信息): birthday from
// an ID number, card-number checks, duplicate prompts and the two saves.
#include <QDate>
#include <QString>
#include <optional>

namespace MemberRules {

// The birthday an 18- or 15-character ID number carries (15: a year of the
// 1900s); nothing for any other length, non-digits or a date that does not exist.
std::optional<QDate> birthdayFromId(const QString &idNumber);
// The birthday as matched by the reminders: "M-d".
QString monthDay(const QDate &d);

// 生日类型 for the birthday-type choice 0 "不管理生日", 1 "公历生日", 2 "农历生日",
// and back (-1 for any other stored text).
QString birthdayType(int choice);
int birthdayChoice(const QString &stored);

// The card number was replaced (it stands in 挂失记录.旧卡号). Throws DbError.
bool isReplacedCard(const QString &card);
// A member row with this card number exists, other than the one numbered
// except (when given). Throws DbError.
bool memberExists(const QString &card, const QString &except = QString());
// A card type of this name exists. Throws DbError.
bool cardTypeExists(const QString &type);

// The six details that may prompt when another member shares them.
enum class Detail { Name, IdNumber, Phone, Mobile, QQ, WeChat };
inline constexpr Detail Details[] = {Detail::Name, Detail::IdNumber, Detail::Phone,
                                     Detail::Mobile, Detail::QQ, Detail::WeChat};
struct Holder {
    QString card;
    QString name;
};
// The first member holding value in this detail; when changing a member,
// rows holding the value it was opened with (loaded) are left out, so an
// unchanged detail never prompts. Empty value: nothing. Throws DbError.
std::optional<Holder> sharedBy(Detail d, const QString &value, const std::optional<QString> &loaded = std::nullopt);
// The question asked for a shared detail (the change window words 手机 differently).
QString duplicateQuestion(Detail d, bool changing, const Holder &h);

// A member as the windows write it.
struct Member {
    QString card;
    QString cardType;
    QString name;
    QString sex;
    QString phone;
    QString mobile;
    QString qq;
    QString weChat;
    QString idNumber;
    QString address;
    QString birthdayType;
    QDate birthday;
    QDate issueDate;
    QString remark;
    double points = 0;  // the add only
};

// One transaction each; false with the database's error text.
bool insert(const Member &m, QString *error);
// Updates the member whose card number is loadedCard; 积分 and the verbal
// loss flag stay as they are.
bool update(const Member &m, const QString &loadedCard, QString *error);

}  // namespace MemberRules
