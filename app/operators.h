#pragma once
// Operator accounts: the list without the administrator, adding, changing
// and deleting operators, the own-password change and the lock's password
// test. Passwords are stored only as hashes (see app/password.h).
#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QWidget;
class SharedQuery;

namespace Operators {

// Permission flags the operator windows show and write: box k stands for
// column "k" of 操作员.
constexpr int FlagCount = 27;
// The caption of box k (1-based): the menu item that column "k" enables at
// log-in, so a box says what it grants.
QString flagCaption(int k);

// Shared texts of the operator windows.
inline const QString Gone = QStringLiteral("该操作人员已经不存在！");

// What the add and change windows save. When keepPassword is set the stored
// password is left as it is and password is not used.
struct Input
{
    QString code;
    QString name;
    QString password;  // as typed; "" means no password
    bool keepPassword = false;
    QList<bool> flags; // FlagCount entries
};

// The operators list (operatorList): every operator except the administrator, by code.
SharedQuery *reloadList();
// The flags 1..FlagCount of an operator (all false when there is no such row).
QList<bool> flags(const QString &code);
bool exists(const QString &code);
// Name and whether a password is set, for the change window.
struct Stored
{
    bool found = false;
    QString name;
    bool hasPassword = false;
};
Stored stored(const QString &code);

// One transaction each; false with the error text when nothing was written.
bool add(const Input &in, QString *error);
bool change(const QString &originalCode, const Input &in, QString *error);
bool remove(const QString &code, QString *error);

// The own-password change: true when typed is the operator's stored password
// (letters A-Z in either case, as at log-in).
bool oldPasswordMatches(const QString &code, const QString &typed);
bool setPassword(const QString &code, const QString &password, QString *error);

// The lock opens with the operator's password as stored now, so a password
// changed during the run counts at once (letters A-Z in either case, as at
// log-in; nothing trimmed). An operator deleted meanwhile cannot unlock.
// Throws DbError.
bool unlocks(const QString &code, const QString &typed);

// The "权限列表" group with FlagCount check boxes named prefix + k.
QGroupBox *buildRightsGroup(QWidget *parent, const QString &prefix, QList<QCheckBox *> &boxes);
void setChecked(const QList<QCheckBox *> &boxes, const QList<bool> &flags);
QList<bool> checked(const QList<QCheckBox *> &boxes);

}  // namespace Operators
