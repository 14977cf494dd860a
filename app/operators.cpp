/*
 * Keeps the operator accounts in the 操作员 table through shopDb: the list, one operator's data,
 * adding, changing and deleting, the password change and the lock test, plus the permission check
 * boxes. The permission flags are the numbered columns "1" to "27". They match check boxes by
 * position and menu captions through Captions. Every password passes through storedForm before a
 * write, so only an empty text or a hash reaches the table. add and change run in one transaction
 * each, while remove and setPassword run a single statement.
 */
#include "app/operators.h"

#include "data/database.h"
#include "data/shopdatabase.h"
#include "app/password.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>

namespace Operators {
namespace {
// Column "k" of 操作员 enables at log-in the menu item of this caption.
const char *const Captions[FlagCount] = {
    "操作人员及权限设置",     "店铺名称及小票打印设置",   "数据备份",
    "数据恢复",               "历史数据删除",             "数据初始化",
    "会员类型设置",           "会员档案管理/新增会员",    "会员信息查询",
    "会员信息统计查询",       "会员卡口头挂失/取消口头挂失", "会员卡正式挂失/换卡",
    "会员消费-增加积分",      "会员积分兑换",             "会员退/换货减少积分",
    "会员积分增减历史记录",   "会员卡口头挂失历史记录",   "会员卡正式挂失/换卡历史记录",
    "会员生日/流失客户提醒",  "全部会员卡内积分清零",     "会员消费记录",
    "会员类型自动升级/积分规则设置", "礼品入库",          "礼品库存管理/礼品入库",
    "礼品入库历史记录",       "礼品使用历史记录",         "礼品库存警戒提醒",
};

// Gives "\"1\",\"2\",…,\"27\"". The double quotes make each number read as a column name, not a
// constant.
QString flagColumns()
{
    QStringList cols;
    for (int k = 1; k <= FlagCount; ++k)
        cols << QStringLiteral("\"%1\"").arg(k);
    return cols.join(u',');
}

// The stored form of a typed password: "" for none, else its hash. False
// when hashing failed, so a password is never silently dropped.
bool storedForm(const QString &plain, QString *out, QString *error)
{
    *out = plain.isEmpty() ? QStringLiteral("") : Password::hash(plain);
    if (!plain.isEmpty() && out->isEmpty()) {
        *error = QStringLiteral("密码无法加密保存！");
        return false;
    }
    return true;
}

// One statement on one operator's row, outside a transaction; an operator
// that is no longer there is an error, not a success.
bool changeOneRow(const QString &sql, const QVariantList &binds, QString *error)
{
    try {
        // Zero affected rows means the where clause matched no operator, for example one deleted
        // meanwhile, and that becomes Gone.
        if (shopDb->exec(sql, binds).numRowsAffected() > 0)
            return true;
        *error = Gone;
    } catch (const DbError &e) {
        *error = e.text;
    }
    return false;
}

void bindFlags(QVariantList &binds, const QList<bool> &flags)
{
    // Always binds exactly FlagCount values of 1 or 0. A shorter list is padded with 0, because
    // value(k) gives false past its end.
    for (int k = 0; k < FlagCount; ++k)
        binds << (flags.value(k) ? 1 : 0);
}
}  // namespace

QString flagCaption(int k)
{
    // k is 1-based: k = 1 gives Captions[0], while 0 or 28 give an empty string.
    return k >= 1 && k <= FlagCount ? QString::fromUtf8(Captions[k - 1]) : QString();
}

SharedQuery *reloadList()
{
    SharedQuery *q = shopDb->operatorList();
    q->open(QStringLiteral("select * from 操作员 where 操作员<>? order by 操作员"), {Database::AdministratorCode});
    // The first row is made current, or none (-1) when no operator besides the administrator
    // exists.
    q->setCurrentRow(q->isEmpty() ? -1 : 0);
    return q;
}

QList<bool> flags(const QString &code)
{
    const QSqlRecord row = shopDb->firstRow(QStringLiteral("select * from 操作员 where 操作员=?"), {code});
    QList<bool> out;
    for (int k = 1; k <= FlagCount; ++k)
        out << isTrue(row.value(QString::number(k)));
    return out;
}

bool exists(const QString &code)
{
    return shopDb->exists(QStringLiteral("select 1 from 操作员 where 操作员=?"), {code});
}

Stored stored(const QString &code)
{
    const QSqlRecord row = shopDb->firstRow(QStringLiteral("select 姓名, 密码 from 操作员 where 操作员=?"), {code});
    Stored s;
    s.found = !row.isEmpty();
    s.name = row.value(0).toString();
    s.hasPassword = !row.value(1).toString().isEmpty();
    return s;
}

bool add(const Input &in, QString *error)
{
    QString hashed;
    if (!storedForm(in.password, &hashed, error))
        return false;
    return shopDb->transaction(
        [&] {
            // Binds follow the column list: code, name, password, then flags 1..27, so 30 values
            // need 30 placeholders.
            QVariantList binds{in.code, in.name, hashed};
            bindFlags(binds, in.flags);
            QStringList marks;
            for (int i = 0; i < binds.size(); ++i)
                marks << QStringLiteral("?");
            shopDb->exec(QStringLiteral("insert into 操作员 (操作员,姓名,密码,%1) values (%2)")
                          .arg(flagColumns(), marks.join(u',')),
                      binds);
        },
        error);
}

bool change(const QString &originalCode, const Input &in, QString *error)
{
    QString hashed;
    // With keepPassword set, the password is neither hashed nor bound, and 密码 is left out of the
    // update.
    if (!in.keepPassword && !storedForm(in.password, &hashed, error))
        return false;
    return shopDb->transaction(
        [&] {
            QStringList sets{QStringLiteral("姓名=?")};
            QVariantList binds{in.name};
            if (!in.keepPassword) {
                sets << QStringLiteral("密码=?");
                binds << hashed;
            }
            for (int k = 1; k <= FlagCount; ++k)
                sets << QStringLiteral("\"%1\"=?").arg(k);
            bindFlags(binds, in.flags);
            // The where clause selects by originalCode, and the update never writes the code
            // column.
            binds << originalCode;
            const QSqlQuery q = shopDb->exec(
                QStringLiteral("update 操作员 set %1 where 操作员=?").arg(sets.join(u',')), binds);
            // Throwing makes change fail with Gone when no row matched, instead of reporting a
            // save.
            if (q.numRowsAffected() == 0)
                throw DbError{Gone};
        },
        error);
}

bool remove(const QString &code, QString *error)
{
    return changeOneRow(QStringLiteral("delete from 操作员 where 操作员=?"), {code}, error);
}

bool oldPasswordMatches(const QString &code, const QString &typed)
{
    const QString stored = shopDb->scalar(QStringLiteral("select 密码 from 操作员 where 操作员=?"), {code}).toString();
    return Password::matches(stored, typed);
}

bool setPassword(const QString &code, const QString &password, QString *error)
{
    QString hashed;
    // The update runs only after hashing succeeded. An empty password stores an empty text,
    // leaving the operator with no password.
    return storedForm(password, &hashed, error)
           && changeOneRow(QStringLiteral("update 操作员 set 密码=? where 操作员=?"), {hashed, code}, error);
}

bool unlocks(const QString &code, const QString &typed)
{
    const QSqlRecord row = shopDb->firstRow(QStringLiteral("select 密码 from 操作员 where 操作员=?"), {code});
    return !row.isEmpty() && Password::matches(row.value(0).toString(), typed);
}

QGroupBox *buildRightsGroup(QWidget *parent, const QString &prefix, QList<QCheckBox *> &boxes)
{
    auto *group = new QGroupBox(QStringLiteral("权限列表"), parent);
    auto *grid = new QGridLayout(group);
    // Two columns, filled top to bottom: perColumn = (27+1)/2 = 14, so boxes 1–14 take column 0
    // and boxes 15–27 take rows 0–12 of column 1.
    const int perColumn = (FlagCount + 1) / 2;
    // Cleared first, so list index i always matches flag i+1.
    boxes.clear();
    for (int k = 1; k <= FlagCount; ++k) {
        auto *box = new QCheckBox(flagCaption(k), group);
        box->setObjectName(prefix + QString::number(k));
        grid->addWidget(box, (k - 1) % perColumn, (k - 1) / perColumn);
        boxes << box;
    }
    return group;
}

void setChecked(const QList<QCheckBox *> &boxes, const QList<bool> &flags)
{
    for (int i = 0; i < boxes.size(); ++i)
        boxes.at(i)->setChecked(flags.value(i));
}

QList<bool> checked(const QList<QCheckBox *> &boxes)
{
    QList<bool> out;
    // Entries follow the boxes' order, so entry i is flag i+1, in the order bindFlags writes them.
    for (const QCheckBox *b : boxes)
        out << b->isChecked();
    return out;
}

}  // namespace Operators
