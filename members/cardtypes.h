#pragma once
// Card types (table 卡类别): the checks and statements behind the card-type
// windows. A card type says how much a member spends for one point and,
// while the automatic upgrade is on, which points range belongs to it.
#include <QString>

class SharedQuery;

namespace CardTypes {

// The field a refusal points at.
enum class Field { None, Name, Ratio, Lower, Upper };

// The texts of the window's fields. check() normalises them (an empty ratio
// becomes "1", empty bounds "0"); the window writes them back.
struct Input {
    QString name;
    QString ratio;
    QString lower;
    QString upper;
    bool allowGift = true;
    bool allowCash = true;
};

// The outcome of a check: either a refusal (text, field, whether the field
// is cleared) or the parsed numbers.
struct Checked {
    QString refusal;
    Field field = Field::None;
    bool clearField = false;
    double ratio = 1;
    double lower = 0;
    double upper = 0;
    bool ok() const { return refusal.isEmpty(); }
};

// True when the automatic card-type upgrade is switched on (自动变卡 "是").
bool upgradingOn();
// True when a type of this name exists (letter case ignored).
bool nameExists(const QString &name);
// True when [lower, upper] shares a value with the range of a stored type,
// both ends included; the type named except (when not empty) is left out.
bool rangeTaken(double lower, double upper, const QString &except = QString());

// Checks a new type (editing empty) or a change of the type named editing,
// in the order the windows check them. Throws DbError.
Checked check(Input &in, bool upgrading, const QString &editing = QString());

// One transaction each; false with the database's error text.
bool add(const Input &in, const Checked &c, QString *error);
bool change(const Input &in, const Checked &c, QString *error);
bool remove(const QString &name, QString *error);

// The shared card-type list (cardTypes), loaded again with every type.
SharedQuery *reloadList();

}  // namespace CardTypes
