#include "app/database.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace Database {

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

static QString runScript(QSqlDatabase db, const QString &resource, bool substituteAdmin)
{
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read ") + resource;
    QString script = QString::fromUtf8(f.readAll());
    if (substituteAdmin)
        script.replace(QStringLiteral("@ADMIN@"), AdministratorCode);
    if (!db.transaction())
        return db.lastError().text();
    for (const QString &stmt : splitScript(script)) {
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

QString createSchema(QSqlDatabase db) { return runScript(db, QStringLiteral(":/resources/schema.sql"), false); }
QString insertSeedRows(QSqlDatabase db) { return runScript(db, QStringLiteral(":/resources/seed.sql"), true); }

}  // namespace Database
