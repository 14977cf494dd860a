#include "data/shopdatabase.h"

#include "data/database.h"
#include "platform/sqlfunctions.h"
#include "platform/programfolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <sqlite3.h>

ShopDatabase *shopDb = nullptr;

bool isTrue(const QVariant &v)
{
    if (v.isNull())
        return false;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok)
        return d != 0;
    const QString s = v.toString().trimmed().toLower();
    return s == QLatin1String("true") || s == QLatin1String("yes");
}

QString dbErrorText(const QSqlError &e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok) & 0xFF;  // primary SQLite result code
    QString what;
    switch (ok ? code : -1) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        what = QStringLiteral("数据库正被其他程序使用，请稍后再试。");
        break;
    case SQLITE_READONLY:
        what = QStringLiteral("数据库文件是只读的，数据无法保存。");
        break;
    case SQLITE_IOERR:
        what = QStringLiteral("读写数据库文件时出错。");
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        what = QStringLiteral("数据库文件已损坏！请用系统管理员登录，通过“数据恢复”恢复备份。");
        break;
    case SQLITE_FULL:
        what = QStringLiteral("磁盘空间已满，数据无法保存。");
        break;
    case SQLITE_CANTOPEN:
        what = QStringLiteral("无法打开数据库文件。");
        break;
    case SQLITE_CONSTRAINT:
        what = QStringLiteral("数据不符合数据库的规则，没有保存。");
        break;
    default:
        what = QStringLiteral("数据库操作失败。");
    }
    const QString own = e.databaseText().isEmpty() ? e.driverText() : e.databaseText();
    return own.isEmpty() ? what : what + QLatin1Char('\n') + own;
}

// ---------------------------------------------------------------- SharedQuery

SharedQuery::SharedQuery(const QString &name, QSqlDatabase db, QObject *parent)
    : PagedSqlModel(db, parent), m_name(name)
{
}

// Prepares, binds and runs one statement; throws DbError.
static QSqlQuery run(QSqlDatabase db, const QString &sql, const QVariantList &binds, bool forwardOnly)
{
    QSqlQuery q(db);
    q.setForwardOnly(forwardOnly);
    if (!q.prepare(sql))
        throw DbError{dbErrorText(q.lastError())};
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec())
        throw DbError{dbErrorText(q.lastError())};
    return q;
}

void SharedQuery::open(const QString &sql, const QVariantList &binds)
{
    QString error;
    if (!openSql(sql, binds, &error)) {
        // A failed statement leaves the list empty.
        m_current = -1;
        emit reopened();
        emit currentRowChanged(-1);
        throw DbError{error};
    }
    m_sql = sql;
    m_binds = binds;
    m_current = hasRow(0) ? 0 : -1;
    emit reopened();
    emit currentRowChanged(m_current);
}

void SharedQuery::reopen()
{
    const int keep = m_current;
    if (m_sql.isEmpty())
        return;
    open(m_sql, m_binds);
    if (hasRow(keep))
        setCurrentRow(keep);
}

void SharedQuery::close()
{
    clearRows();
    m_current = -1;
    emit reopened();
    emit currentRowChanged(-1);
}

void SharedQuery::setCurrentRow(int row)
{
    if (row < -1 || (row >= 0 && !hasRow(row)))
        row = hasRow(0) ? 0 : -1;
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

QVariant SharedQuery::field(const QString &column, int row) const
{
    if (row < 0)
        row = m_current;
    if (!hasRow(row))
        return QVariant();
    return record(row).value(column);
}

QString SharedQuery::text(const QString &column, int row) const
{
    return field(column, row).toString();
}

// ---------------------------------------------------------------------- ShopDatabase

ShopDatabase::ShopDatabase(QObject *parent)
    : QObject(parent)
{
    static int counter = 0;
    m_connection = QStringLiteral("connection-%1").arg(++counter);
    PagedSqlModel::setErrorText(dbErrorText);
}

ShopDatabase::~ShopDatabase()
{
    close();
    if (shopDb == this)
        shopDb = nullptr;
}

QString ShopDatabase::databasePath() { return ProgramFolder::file(QStringLiteral("database/database.db")); }

// Why the open database db is not fit for use (empty: it is); sets damage
// when SQLite's quick check finds the file damaged.
static QString checkOpened(QSqlDatabase db, const QString &file, QString *damage)
{
    // A damaged file stays open untouched, only for restoring a backup over it.
    *damage = Database::checkIntact(db);
    if (!damage->isEmpty())
        return QString();
    const QString notOurs = Database::checkProgramDatabase(db);
    if (!notOurs.isEmpty())
        return QStringLiteral("不是本系统的数据库文件：") + file + QLatin1Char('\n') + notOurs;
    // A read-only file or folder shows now, not at the first save: a write
    // that is rolled back (it needs the journal beside the file). Another
    // copy of the program in the middle of a save is no reason to refuse.
    QSqlQuery probe(db);
    QSqlError why;
    if (probe.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        const int version = probe.exec(QStringLiteral("PRAGMA user_version")) && probe.next() ? probe.value(0).toInt() : 0;
        if (!probe.exec(QStringLiteral("PRAGMA user_version=%1").arg(version)))
            why = probe.lastError();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    } else if (probe.lastError().nativeErrorCode().toInt() % 256 != SQLITE_BUSY) {
        why = probe.lastError();
    }
    if (why.isValid())
        return QStringLiteral("数据库文件无法写入：") + file + QLatin1Char('\n') + dbErrorText(why);
    return QString();
}

bool ShopDatabase::open(const QString &file, QString *error)
{
    close();
    m_damage.clear();
    auto fail = [this, error](const QString &why) {
        close();
        if (error)
            *error = why;
        return false;
    };
    // QSQLITE would create a missing file: look first.
    QFileInfo info(file);
    if (!info.exists() || !info.isFile())
        return fail(QStringLiteral("数据库文件不存在：") + file);
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("无法读取数据库文件：") + file);
        if (f.read(16) != QByteArray("SQLite format 3\0", 16))
            return fail(QStringLiteral("不是本系统的数据库文件：") + file);
    }
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (db.open()) {
            SqlFunctions::install(db);
            why = checkOpened(db, file, &m_damage);
        } else {
            why = dbErrorText(db.lastError());
        }
    }
    if (!why.isEmpty())
        return fail(why);
    // Tables and indexes added since the shop's database was made; a damaged
    // file is not written to. Without them (a read-only file) the program
    // still works; what needs a new table reports the error itself.
    if (m_damage.isEmpty()) {
        for (const QString &stmt : Database::upgradeStatements())
            QSqlQuery(connection()).exec(stmt);
        Database::addMissingIndexes(connection());
    }
    return true;
}

void ShopDatabase::close()
{
    qDeleteAll(m_queries);
    m_queries.clear();
    m_kept.clear();
    if (QSqlDatabase::contains(m_connection)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_inTransaction = false;
}

bool ShopDatabase::isOpen() const
{
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

QSqlDatabase ShopDatabase::connection() const { return QSqlDatabase::database(m_connection, false); }

QSqlQuery ShopDatabase::exec(const QString &sql, const QVariantList &binds) const
{
    return run(connection(), sql, binds, true);
}

// ------------------------------------------------------------ KeptStatement

namespace {

// What the operator is shown for a failed call on db that returned code.
QString statementError(sqlite3 *db, int code)
{
    const auto *message = static_cast<const QChar *>(sqlite3_errmsg16(db));
    return dbErrorText(
        QSqlError(QStringLiteral("语句无法执行"), QString(message), QSqlError::StatementError, QString::number(code)));
}

// A bound value that stands for SQL null: a null variant, or a null text,
// byte array, date or time (an empty text "" is a text).
bool isNullValue(const QVariant &v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDate:
        return static_cast<const QDate *>(v.constData())->isNull();
    case QMetaType::QTime:
        return static_cast<const QTime *>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return static_cast<const QDateTime *>(v.constData())->isNull();
    default:
        return false;
    }
}

// A column's type as its declaration names it.
QMetaType declaredType(const char *declared)
{
    const QByteArray t = QByteArray(declared ? declared : "").toLower();
    if (t.contains("int"))
        return QMetaType::fromType<qlonglong>();
    if (t.contains("real") || t.contains("floa") || t.contains("doub") || t.contains("numeric"))
        return QMetaType::fromType<double>();
    if (t.contains("blob"))
        return QMetaType::fromType<QByteArray>();
    if (t.contains("bool"))
        return QMetaType::fromType<bool>();
    return QMetaType::fromType<QString>();
}

}  // namespace

class ShopDatabase::KeptStatement
{
public:
    KeptStatement(sqlite3 *db, const QString &sql) : m_db(db)
    {
        const void *rest = nullptr;
        const int code = sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * sizeof(QChar)), &m_statement, &rest);
        QString error;
        if (code != SQLITE_OK)
            error = statementError(db, code);
        else if (!m_statement)
            error = QStringLiteral("数据库操作失败。\n语句是空的");
        else if (!QStringView(static_cast<const QChar *>(rest), sql.constData() + sql.size()).trimmed().isEmpty())
            error = QStringLiteral("数据库操作失败。\n一次只能执行一条语句");
        if (!error.isEmpty()) {
            sqlite3_finalize(m_statement);
            throw DbError{error};
        }
    }
    ~KeptStatement() { sqlite3_finalize(m_statement); }
    KeptStatement(const KeptStatement &) = delete;
    KeptStatement &operator=(const KeptStatement &) = delete;

    void bind(const QVariantList &values)
    {
        if (values.size() != sqlite3_bind_parameter_count(m_statement))
            throw DbError{QStringLiteral("数据库操作失败。\n参数数量不匹配")};
        for (int i = 0; i < values.size(); ++i) {
            const int code = bindOne(i + 1, values.at(i));
            if (code != SQLITE_OK) {
                const QString error = statementError(m_db, code);
                finish();
                throw DbError{error};
            }
        }
    }

    // Steps to the next row; false after the last. Throws DbError.
    bool next()
    {
        const int code = sqlite3_step(m_statement);
        if (code == SQLITE_ROW)
            return true;
        if (code == SQLITE_DONE)
            return false;
        const QString error = statementError(m_db, code);
        finish();
        throw DbError{error};
    }

    // A column of the current row: whole numbers as qlonglong, other numbers
    // as double, texts as QString, blobs as QByteArray, null as a null text.
    QVariant value(int column) const
    {
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_INTEGER:
            return qlonglong(sqlite3_column_int64(m_statement, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_statement, column);
        case SQLITE_NULL:
            return QVariant(QMetaType::fromType<QString>());
        case SQLITE_BLOB: {
            const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
            return QByteArray(data, sqlite3_column_bytes(m_statement, column));
        }
        default: {
            const auto *text = static_cast<const QChar *>(sqlite3_column_text16(m_statement, column));
            return QString(text, sqlite3_column_bytes16(m_statement, column) / int(sizeof(QChar)));
        }
        }
    }

    // The current row, its fields named as the statement names its columns.
    QSqlRecord record()
    {
        const int columns = sqlite3_column_count(m_statement);
        if (m_shape.count() != columns) {
            m_shape.clear();
            for (int i = 0; i < columns; ++i) {
                const auto *name = static_cast<const QChar *>(sqlite3_column_name16(m_statement, i));
                const auto *table = static_cast<const QChar *>(sqlite3_column_table_name16(m_statement, i));
                m_shape.append(QSqlField(QString(name).remove(u'"'),
                                         declaredType(sqlite3_column_decltype(m_statement, i)),
                                         QString(table).remove(u'"')));
            }
        }
        QSqlRecord r = m_shape;
        for (int i = 0; i < columns; ++i)
            r.setValue(i, value(i));
        return r;
    }

    // Ends the run: the statement holds no lock and no bound value.
    void finish()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }

private:
    int bindOne(int at, const QVariant &v)
    {
        if (isNullValue(v))
            return sqlite3_bind_null(m_statement, at);
        switch (v.typeId()) {
        case QMetaType::QString: {
            const auto *text = static_cast<const QString *>(v.constData());
            return sqlite3_bind_text16(m_statement, at, text->utf16(), int(text->size() * sizeof(QChar)),
                                       SQLITE_TRANSIENT);
        }
        case QMetaType::Int:
        case QMetaType::Bool:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::UShort:
            return sqlite3_bind_int(m_statement, at, v.toInt());
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            return sqlite3_bind_int64(m_statement, at, v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return sqlite3_bind_double(m_statement, at, v.toDouble());
        case QMetaType::QByteArray: {
            const auto *bytes = static_cast<const QByteArray *>(v.constData());
            return sqlite3_bind_blob(m_statement, at, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
        }
        case QMetaType::QDateTime:
            return bindText(at, v.toDateTime().toString(Qt::ISODateWithMs));
        case QMetaType::QTime:
            return bindText(at, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
        default:
            return bindText(at, v.toString());
        }
    }

    int bindText(int at, const QString &text)
    {
        return sqlite3_bind_text16(m_statement, at, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
    QSqlRecord m_shape;  // names and declared types of the columns
};

std::shared_ptr<ShopDatabase::KeptStatement> ShopDatabase::runKept(const QString &sql, const QVariantList &binds) const
{
    auto it = m_kept.find(sql);
    if (it == m_kept.end()) {
        // The texts are the program's own, but some carry a chosen column
        // or table: keep the number of statements bounded.
        if (m_kept.size() >= 200)
            m_kept.clear();
        sqlite3 *db = SqlFunctions::handleOf(connection());
        if (!db)
            throw DbError{QStringLiteral("数据库没有打开。")};
        it = m_kept.insert(sql, std::make_shared<KeptStatement>(db, sql));
    }
    // Held by the caller: a statement run meanwhile may clear the others.
    std::shared_ptr<KeptStatement> statement = *it;
    statement->bind(binds);
    return statement;
}

QVariant ShopDatabase::scalar(const QString &sql, const QVariantList &binds) const
{
    const auto q = runKept(sql, binds);
    const QVariant v = q->next() ? q->value(0) : QVariant();
    q->finish();
    return v;
}

QList<QSqlRecord> ShopDatabase::rows(const QString &sql, const QVariantList &binds) const
{
    const auto q = runKept(sql, binds);
    QList<QSqlRecord> out;
    while (q->next())
        out.append(q->record());
    q->finish();
    return out;
}

QSqlRecord ShopDatabase::firstRow(const QString &sql, const QVariantList &binds) const
{
    const auto q = runKept(sql, binds);
    const QSqlRecord r = q->next() ? q->record() : QSqlRecord();
    q->finish();
    return r;
}

bool ShopDatabase::exists(const QString &sql, const QVariantList &binds) const
{
    const auto q = runKept(sql, binds);
    const bool found = q->next();
    q->finish();
    return found;
}

bool ShopDatabase::transaction(const std::function<void()> &body, QString *error)
{
    try {
        exec(QStringLiteral("BEGIN IMMEDIATE"));
    } catch (const DbError &e) {
        if (error)
            *error = e.text;
        return false;
    }
    m_inTransaction = true;
    try {
        body();
        exec(QStringLiteral("COMMIT"));
        m_inTransaction = false;
        return true;
    } catch (const DbError &e) {
        try {
            exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError &) {
        }
        m_inTransaction = false;
        if (error)
            *error = e.text;
        return false;
    } catch (...) {
        // Nothing half-written, whatever went wrong.
        try {
            exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError &) {
        }
        m_inTransaction = false;
        throw;
    }
}

SharedQuery *ShopDatabase::query(const QString &name)
{
    auto it = m_queries.find(name);
    if (it != m_queries.end())
        return it.value();
    auto *q = new SharedQuery(name, connection(), this);
    m_queries.insert(name, q);
    return q;
}
