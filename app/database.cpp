/*
 * Builds and checks the shop database's structure from SQL scripts held in Qt resources. The
 * schema and seed scripts are cut into single statements by splitScript and run in one transaction
 * each, so a failing statement leaves nothing of its script behind. tableNames is the list of
 * tables a file must hold to count as this program's database.
 */
#include "app/database.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace Database {

// Fifteen names; TDM1::open refuses a file that lacks any one of them.
const QStringList &tableNames()
{
    static const QStringList names = {
        QStringLiteral("会员卡信息"), QStringLiteral("卡类别"), QStringLiteral("自动变卡"),
        QStringLiteral("流水记录"), QStringLiteral("消费记录"), QStringLiteral("口头挂失记录"),
        QStringLiteral("挂失记录"), QStringLiteral("操作员"), QStringLiteral("礼品"),
        QStringLiteral("礼品入库记录"), QStringLiteral("礼品使用记录"), QStringLiteral("商品管理"),
        QStringLiteral("短信设置"), QStringLiteral("生日短信记录"), QStringLiteral("票尾")};
    return names;
}

// Cuts at each semicolon outside single or double quotes, and drops each -- comment up to its line
// end while keeping the newline; statements are trimmed and empty ones skipped. Example: "A 'x;y';
// -- n\nB" gives "A 'x;y'" and "B". A doubled quote inside a string closes and reopens it, so the
// string stays whole.
QStringList splitScript(const QString &script)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'-' && i + 1 < script.size() && script.at(i + 1) == u'-') {
            while (i < script.size() && script.at(i) != u'\n')
                ++i;
            cur += u'\n';
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            if (!cur.trimmed().isEmpty())
                out << cur.trimmed();
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

static QString readScript(const QString &resource, QString *error)
{
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + resource;
        return QString();
    }
    return QString::fromUtf8(f.readAll());
}

// Returns an empty string on success. Otherwise it returns the driver's error, followed by the
// failing statement, once every earlier statement of the list has been rolled back.
static QString runStatements(QSqlDatabase db, const QStringList &statements)
{
    if (!db.transaction())
        return db.lastError().text();
    for (const QString &stmt : statements) {
        QSqlQuery q(db);
        if (!q.exec(stmt)) {
            const QString err = q.lastError().text() + QStringLiteral("\n") + stmt;
            db.rollback();
            return err;
        }
    }
    if (!db.commit())
        return db.lastError().text();
    return QString();
}

QString createSchema(QSqlDatabase db)
{
    QString error;
    const QString script = readScript(QStringLiteral(":/resources/schema.sql"), &error);
    return error.isEmpty() ? runStatements(db, splitScript(script)) : error;
}

QStringList upgradeStatements()
{
    QString error;
    QStringList out;
    // simplified() folds line breaks and runs of spaces into single spaces, so " IF NOT EXISTS "
    // matches however the words are laid out. Only such statements are kept, because they leave an
    // existing object as it is.
    for (const QString &stmt : splitScript(readScript(QStringLiteral(":/resources/schema.sql"), &error))) {
        const QString simplified = stmt.simplified();
        if (simplified.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive)
            && simplified.contains(QLatin1String(" IF NOT EXISTS "), Qt::CaseInsensitive))
            out << stmt;
    }
    return out;
}

QStringList seedStatements()
{
    QString error;
    QString script = readScript(QStringLiteral(":/resources/seed.sql"), &error);
    script.replace(QStringLiteral("@ADMIN@"), AdministratorCode);
    return splitScript(script);
}

QString insertSeedRows(QSqlDatabase db)
{
    const QStringList statements = seedStatements();
    // A seed resource that cannot be read yields no statements; that case is reported as an error,
    // not taken as nothing to insert.
    if (statements.isEmpty())
        return QStringLiteral("cannot read :/resources/seed.sql");
    return runStatements(db, statements);
}

}  // namespace Database
