#pragma once
// What makes a database this program's: its schema, its seed rows and the
// administrator's operator code.
#include "platform/lockwait.h"
#include "platform/sqlanswer.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace Database {

// The administrator's operator code: the seed row, the data initialisation
// and every administrator-only operation use this one value.
inline const QString AdministratorCode = QStringLiteral("8888");

// The fifteen tables every database of the program holds.
const QStringList &tableNames();

// What a check of a database found.
struct Finding
{
    enum Kind {
        Fine,
        // Another program holds the file (SQLite's lock): trying again
        // once it is done helps.
        Busy,
        // The file's content cannot be read as a database, or SQLite's
        // check of the whole file found damage.
        Damaged,
        // A readable database, but not one of this program.
        NotOurs,
        // The file cannot be read: this user may not read it (its rights or
        // its owner), or the disk failed to read it. Trying again does not
        // help; the text says which file and why.
        Unreadable,
    };
    Kind kind = Fine;
    QString text;  // why (SQLite's own text where there is one); empty when Fine
    bool fine() const { return kind == Fine; }
};

// How a failed read is told: damage for a damaged file or one that is no
// database, busy for another program's lock, unreadable for everything else
// (no right to read, a read error of the disk). code is an SQLite result
// code, primary or extended.
Finding::Kind kindOf(SqlAnswer answer);
Finding::Kind kindOf(int code);
Finding::Kind kindOf(const QSqlError &e);

// How long a save waits for another program's lock: the busy timeout
// (10 s); tests shorten it.
int busyTimeoutMs();
void setBusyTimeoutMs(int ms);

// What a connection to the shop's file is for. Each use has its own wait for
// another program's lock (waitMs), set on the connection's handle; a page a
// grid shows waits PagedSqlModel::PageReadWaitMs on the connection it is read on.
enum class Use {
    Save,   // the program's own connection once open: the busy timeout
    Start,  // the same connection while the start opens the file: a moment,
            // then the busy box says why instead of a silent wait
    Count,  // a list's count and sums, on a thread of their own
    Sort,   // a title sort's pass, on a thread of its own
    Check,  // the check of every page
    Copy,   // a backup, a restore and the copies they write
};
int waitMs(Use use);

// Opens the connection named name (added, or the one of that name again) on
// file for use, read-only or not; the program's SQL functions are installed
// and wait (which outlives the connection) is set to the use's wait and made
// the handle's one busy handler. vfs: SQLite's file layer by its name
// (null: the default). Every connection to the shop's file is opened here.
// Not open when it fails: lastError() says why.
QSqlDatabase open(const QString &name, const QString &file, Use use, bool readOnly, LockWait &wait,
                  const char *vfs = nullptr);

// A connection of its own on a file, with its own wait, closed and removed
// with the object. stop (may be null): once set, a wait for another
// program's lock ends (at once after wait().wake()) and a statement stops.
class Connection
{
public:
    Connection(const QString &file, Use use, bool readOnly, const std::atomic_bool *stop = nullptr);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    bool opened() const { return m_opened; }
    QSqlDatabase db() const;
    sqlite3 *handle() const;
    LockWait &wait() { return m_wait; }

private:
    QString m_name;
    LockWait m_wait;
    bool m_opened = false;
};

// Whether db is a database of this program: every one of tableNames() with
// (at least) its columns, compared by name with the schema as
// resources/schema.sql makes it, and the administrator's row in 操作员.
// Indexes are not compared. A read that fails is told as busy or damaged,
// never as a missing table. The start-up and the restore use it.
Finding checkProgramDatabase(QSqlDatabase db);
// SQLite's quick check of the whole file (first lines of what it reports).
// A lock, an interruption or a read error met on the way is told as such
// (busy, unreadable), never as damage.
Finding checkIntact(QSqlDatabase db);
Finding checkIntact(sqlite3 *db);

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
