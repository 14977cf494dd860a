/*
 * Runs one prepared SQLite statement on the connection under an open QSqlDatabase. The constructor
 * prepares exactly one statement; bind() sets every parameter, next() steps through the rows, and
 * value(), record() or addTo() read the current row. A failure stores a QSqlError whose native
 * code is the SQLite code and resets the statement, so it can be bound and run again. fields()
 * caches the column shape and retypes columns without a declared type once per run.
 */
#include "platform/sqlstatement.h"

#include "platform/exactsum.h"
#include "platform/sqlfunctions.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlField>
#include <sqlite3.h>

namespace {

// A bound value that stands for SQL null.
bool isNullValue(const QVariant &v)
{
    // Qt 6's QVariant::isNull() does not look inside the value, so a null QString, QByteArray,
    // date or time is checked here; value() gives SQL null as such a null QString, so it binds
    // back as null.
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

// A column's field type: the one its declaration names, or for a column
// without one (an expression) the type of its value in the run's first row.
QMetaType fieldType(const char *declared, int storage)
{
    // Only whole lowercased names match, except numeric: NUMERIC(10,2) gives double, INTEGER gives
    // int, while VARCHAR(20) or BIGINT fall to QString.
    if (declared && *declared) {
        const QByteArray t = QByteArray(declared).toLower();
        if (t == "integer" || t == "int")
            return QMetaType::fromType<int>();
        if (t == "double" || t == "float" || t == "real" || t.startsWith("numeric"))
            return QMetaType::fromType<double>();
        if (t == "blob")
            return QMetaType::fromType<QByteArray>();
        if (t == "boolean" || t == "bool")
            return QMetaType::fromType<bool>();
        return QMetaType::fromType<QString>();
    }
    switch (storage) {
    case SQLITE_INTEGER:
        return QMetaType::fromType<int>();
    case SQLITE_FLOAT:
        return QMetaType::fromType<double>();
    case SQLITE_BLOB:
        return QMetaType::fromType<QByteArray>();
    case SQLITE_TEXT:
        return QMetaType::fromType<QString>();
    default:
        return QMetaType();
    }
}

QSqlError makeError(const QString &databaseText, int code)
{
    // Code 0 leaves the native code empty, which sqlAnswerOf(QSqlError) reads as Other.
    return QSqlError(QStringLiteral("语句无法执行"), databaseText, QSqlError::StatementError,
                     code ? QString::number(code) : QString());
}

}  // namespace

SqlStatement::SqlStatement(const QSqlDatabase &db, const QString &sql) : m_db(SqlFunctions::handleOf(db))
{
    // Without a connection m_statement stays null, so bind() and next() return false.
    if (!m_db) {
        m_error = makeError(QStringLiteral("数据库没有打开"), 0);
        return;
    }
    const void *rest = nullptr;
    // The length is in bytes, two per QChar; rest receives where the first statement ends.
    const int code = sqlite3_prepare16_v2(m_db, sql.utf16(), int(sql.size() * sizeof(QChar)), &m_statement, &rest);
    if (code != SQLITE_OK) {
        fail(code);
    } else if (!m_statement) {
        m_error = makeError(QStringLiteral("语句是空的"), 0);
    } else if (!QStringView(static_cast<const QChar *>(rest), sql.constData() + sql.size()).trimmed().isEmpty()) {
        m_error = makeError(QStringLiteral("一次只能执行一条语句"), 0);
    }
    if (m_error.isValid()) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

SqlStatement::~SqlStatement() { sqlite3_finalize(m_statement); }

bool SqlStatement::fail(int code)
{
    // Takes the connection's message for this code, then resets the statement and clears its
    // bindings so it can be bound and stepped again; always false so callers can return it.
    m_error = makeError(QString(static_cast<const QChar *>(sqlite3_errmsg16(m_db))), code);
    if (m_statement)
        finish();
    return false;
}

bool SqlStatement::bind(const QVariantList &values)
{
    if (!m_statement)
        return false;
    // Clearing m_typedRun makes the next fields() retype undeclared columns from this run's first
    // row.
    m_error = QSqlError();
    m_typedRun = false;
    // The count must match exactly: two placeholders with three values fail before anything is
    // bound.
    if (values.size() != sqlite3_bind_parameter_count(m_statement)) {
        m_error = makeError(QStringLiteral("参数数量不匹配"), 0);
        return false;
    }
    // SQLite numbers parameters from 1; the first failing bind stops the loop and resets the
    // statement.
    for (int i = 0; i < values.size(); ++i)
        if (const int code = bindOne(i + 1, values.at(i)); code != SQLITE_OK)
            return fail(code);
    return true;
}

int SqlStatement::bindOne(int at, const QVariant &v)
{
    if (isNullValue(v))
        return sqlite3_bind_null(m_statement, at);
    QString text;
    switch (v.typeId()) {
    case QMetaType::QString: {
        const auto *s = static_cast<const QString *>(v.constData());
        // SQLITE_TRANSIENT makes SQLite copy the text, so the QString need not outlive the call.
        return sqlite3_bind_text16(m_statement, at, s->utf16(), int(s->size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort:
        return sqlite3_bind_int(m_statement, at, v.toInt());
    // UInt and wider types may not fit a 32-bit int, so they go through 64 bits.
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
    // Date-times and times are bound as text with milliseconds; other types, dates among them, as
    // their QVariant::toString() text.
    case QMetaType::QDateTime:
        text = v.toDateTime().toString(Qt::ISODateWithMs);
        break;
    case QMetaType::QTime:
        text = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
        break;
    default:
        text = v.toString();
    }
    return sqlite3_bind_text16(m_statement, at, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
}

bool SqlStatement::next()
{
    if (!m_statement)
        return false;
    // True only on a row; false both at the end, with m_error left clear, and on failure, with
    // m_error set by fail().
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    return fail(code);
}

bool SqlStatement::isRunning() const { return m_statement && sqlite3_stmt_busy(m_statement); }

bool SqlStatement::isReadOnly() const { return m_statement && sqlite3_stmt_readonly(m_statement); }

int SqlStatement::columnCount() const { return m_statement ? sqlite3_column_count(m_statement) : 0; }

QVariant SqlStatement::value(int column) const
{
    // Reads the current row, so it is for use after next() returned true; integers come as
    // qlonglong whatever their size.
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
        // Read as stored (UTF-8): SQLite's own conversion to UTF-16 costs
        // several times Qt's. The two differ only on bytes that are not
        // UTF-8, which this program never writes: Qt reads each broken
        // sequence as U+FFFD.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column));
    }
    }
}

void SqlStatement::addTo(ExactSum &sum, int column) const
{
    // Null cells are skipped; text counts by its leading number, as sqlite3_column_double converts
    // it.
    if (sqlite3_column_type(m_statement, column) != SQLITE_NULL)
        sum.add(sqlite3_column_double(m_statement, column));
}

QSqlRecord SqlStatement::fields()
{
    const int columns = columnCount();
    // Names and declared types are built once per column count, so on the first call; names and
    // table names lose their double quotes.
    if (m_shape.count() != columns) {
        m_shape.clear();
        m_undeclared.clear();
        for (int i = 0; i < columns; ++i) {
            const auto *name = static_cast<const QChar *>(sqlite3_column_name16(m_statement, i));
            const auto *table = static_cast<const QChar *>(sqlite3_column_table_name16(m_statement, i));
            const char *declared = sqlite3_column_decltype(m_statement, i);
            m_shape.append(QSqlField(QString(name).remove(u'"'), fieldType(declared, -1), QString(table).remove(u'"')));
            if (!declared || !*declared)
                m_undeclared.append(i);
        }
        m_typedRun = false;
    }
    // Only undeclared columns are retyped: count(*) AS n gets int when the first row holds an
    // integer, but a NULL there leaves an invalid type for the whole run.
    if (!m_typedRun) {
        // An expression's type is its value's in the run's first row, and
        // the storage type is only known on a row.
        const bool onRow = sqlite3_data_count(m_statement) > 0;
        for (int i : std::as_const(m_undeclared)) {
            const QMetaType type = fieldType(nullptr, onRow ? sqlite3_column_type(m_statement, i) : -1);
            if (m_shape.field(i).metaType() != type) {
                QSqlField f = m_shape.field(i);
                f.setMetaType(type);
                m_shape.replace(i, f);
            }
        }
        // Called before the first row, the check stays open and runs again on the next call.
        m_typedRun = onRow;
    }
    return m_shape;
}

QSqlRecord SqlStatement::record()
{
    QSqlRecord r = fields();
    for (int i = 0; i < r.count(); ++i)
        r.setValue(i, value(i));
    return r;
}

void SqlStatement::finish()
{
    if (!m_statement)
        return;
    // Reset starts the statement again from its first row; the cleared bindings leave every
    // parameter null until bind() sets them.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}
