#pragma once
// What makes a database this program's: its schema, its seed rows and the
// administrator's operator code.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace Database {

// The administrator's operator code: the seed row, the data initialisation
// and every administrator-only operation use this one value.
inline const QString AdministratorCode = QStringLiteral("8888");

// The fifteen tables every database of the program holds.
const QStringList &tableNames();

// Why db is not a database of this program, empty when it is one: every
// one of tableNames() with (at least) its columns, compared by name with the
// schema as resources/schema.sql makes it, and the administrator's row in
// 操作员. Indexes are not compared. The start-up and the restore use it.
QString checkProgramDatabase(QSqlDatabase db);
// SQLite's quick check of the whole file: empty when intact, otherwise what
// SQLite reports (first lines).
QString checkIntact(QSqlDatabase db);

// Splits an SQL script into statements (semicolons outside quotes and comments).
QStringList splitScript(const QString &script);

// Runs the schema and the seed rows on an empty, open database. Used by the
// build to make the delivered database and by tests; the program itself
// never creates tables. Returns an error text, empty on success.
QString createSchema(QSqlDatabase db);
QString insertSeedRows(QSqlDatabase db);
// The schema's statements written "CREATE ... IF NOT EXISTS": tables added
// after shops had their databases. Opening a database runs them, so an
// existing shop's file gets them too.
QStringList upgradeStatements();
// Creates the schema's indexes that an older database of the program lacks
// (a shop's file made before an index was added) and drops the ones newer
// indexes replaced. Returns an error text, empty on success; the database is
// usable either way, only slower.
QString addMissingIndexes(QSqlDatabase db);
// The seed rows' statements, the administrator's code filled in (the data
// initialisation runs them inside its own transaction).
QStringList seedStatements();

}  // namespace Database
