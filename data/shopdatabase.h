#pragma once
// The shop's database: the one connection, the save pattern and the
// named queries that windows share.
#include "data/database.h"
#include "platform/filelock.h"
#include "platform/pagedsqlmodel.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>

class QSqlError;
class SqlStatement;

// A failed statement; text says in Chinese what went wrong, with the
// database's own text after it.
struct DbError
{
    QString text;
};

// What the operator is shown for a database error: a Chinese sentence by the
// kind of failure (full disk, damaged or read-only file, busy...), then the
// database's own text on the next line.
QString dbErrorText(const QSqlError &e);

// Said when the database file this copy of the program opened has been put
// aside or replaced (by a restore or by hand): nothing more is saved.
inline const QString FileReplacedText = QStringLiteral("数据库已被恢复或替换，请重新启动本程序。");

// A list shared between windows (the member list and the others below): a model of
// its rows, fetched as they are shown, and a current row.
class SharedQuery : public PagedSqlModel
{
    Q_OBJECT
public:
    SharedQuery(const QString &name, QSqlDatabase db, QObject *parent = nullptr);

    QString name() const { return m_name; }
    // Runs a SELECT with bound values; throws DbError.
    void open(const QString &sql, const QVariantList &binds = {});
    // Runs the last statement again, keeping the current row where possible.
    void reopen();
    void close();
    // True when the query returned no rows ("at its end right after opening").
    bool isEmpty() const { return !hasRow(0); }
    QString sql() const { return m_sql; }
    QVariantList binds() const { return m_binds; }

    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    // A column of a row by name (the current row when row is -1).
    QVariant field(const QString &column, int row = -1) const;
    QString text(const QString &column, int row = -1) const;

protected:
    bool mayRead(QString *error) const override;

signals:
    void reopened();
    void currentRowChanged(int row);

private:
    QString m_name;
    QString m_sql;
    QVariantList m_binds;
    int m_current = -1;
};

class ShopDatabase : public QObject
{
    Q_OBJECT
public:
    explicit ShopDatabase(QObject *parent = nullptr);
    ~ShopDatabase() override;

    // The program's database file: program folder + "database/database.db".
    static QString databasePath();

    // Opens the connection on an existing database of this program. A missing,
    // empty or foreign file, and one that cannot be written, is refused
    // (nothing is ever created); problem() then tells a busy file, a damaged
    // one and the others apart. With wholeFileCheck, SQLite's check of every
    // page runs too: a damaged file is opened but marked (damage() says what
    // SQLite found, and the program then only lets the administrator restore
    // a backup). Without it, the caller checks the file on a connection of
    // its own, marks what it finds (setDamage) and then calls finishOpening().
    // While it opens, another program's lock is waited for as long as
    // opening's use says; from then on saves wait the busy timeout.
    bool open(const QString &file, QString *error = nullptr, bool wholeFileCheck = true,
              Database::Use opening = Database::Use::Save);
    Database::Finding::Kind problem() const { return m_problem; }
    QString damage() const { return m_damage; }
    void setDamage(const QString &damage);
    // Adds the tables and indexes a shop's older file lacks (not to a damaged file).
    void finishOpening();
    // Closes the file and opens it again, keeping the shared lists: a
    // restore replaces the file in between. reopenFile checks the new file.
    void releaseFile();
    bool reopenFile(QString *error = nullptr);
    void close();
    bool isOpen() const;
    QSqlDatabase connection() const;
    // The columns of a table (names only), from the schema the connection
    // holds: unlike QSqlDatabase::record it reads nothing of the file, so it
    // never waits while another till holds the file's write lock. Empty for
    // an unknown table.
    QSqlRecord tableColumns(const QString &table) const;

    // Every copy of the program holds a shared lock on this file beside the
    // database for as long as it has the database open: a copy that would
    // put another file in the database's place takes it exclusively, which
    // only succeeds while no other copy has the file open.
    static QString openLockPath(const QString &databaseFile);
    // True when the file at the database's path is no longer the one this
    // connection opened (put aside or replaced since).
    bool fileReplaced() const;
    // Called once, from the event loop, when an error shows that the file
    // was put aside or replaced; the program then ends (app code installs it).
    void setFileReplacedHandler(std::function<void()> handler) { m_fileReplacedHandler = std::move(handler); }
    // Notes that the file was found replaced; callable from any thread.
    void reportFileReplaced();
    // Asked before every read and save (a stat of the path): false, with
    // FileReplacedText, once the file at the path is no longer the one
    // opened (removed, moved or replaced); the program is then told.
    bool fileStillThere(QString *error = nullptr) const;

    // Runs one statement with bound values; throws DbError on failure. The
    // program's statements run through here or the reads below: one that
    // writes stops the lists' counts for its length (a transaction() stops
    // them once for all its statements).
    QSqlQuery exec(const QString &sql, const QVariantList &binds = {}) const;
    // First column of the first row (null when there is no row).
    QVariant scalar(const QString &sql, const QVariantList &binds = {}) const;
    // Every row of a SELECT.
    QList<QSqlRecord> rows(const QString &sql, const QVariantList &binds = {}) const;
    // The first row of a SELECT, or an empty record.
    QSqlRecord firstRow(const QString &sql, const QVariantList &binds = {}) const;
    bool exists(const QString &sql, const QVariantList &binds = {}) const;

    // Runs body (one statement, or reads) waiting at most waitMs for another
    // program's lock instead of the usual wait, for callers that try again
    // later rather than hold up the window. False when the lock was still
    // held (the statement failed for it, so wrote nothing), with the error's
    // text in busyText; any other failure throws DbError.
    bool tryWithShortWait(int waitMs, const std::function<void()> &body, QString *busyText = nullptr) const;

    // The save pattern: one write transaction around body; commit, or roll
    // back when body throws DbError. Returns false with the error text then.
    bool transaction(const std::function<void()> &body, QString *error = nullptr);
    bool inTransaction() const { return m_inTransaction; }

    // The lists that several windows share, created at first use.
    // The member list of 会员档案管理 and the windows it opens.
    SharedQuery *memberList() { return query(QStringLiteral("memberList")); }
    // The members a look-up panel found.
    SharedQuery *lookupResults() { return query(QStringLiteral("lookupResults")); }
    // The card types of 会员类型设置.
    SharedQuery *cardTypes() { return query(QStringLiteral("cardTypes")); }
    // Members with a birthday in the reminder period.
    SharedQuery *birthdayList() { return query(QStringLiteral("birthdayList")); }
    // Members who have not bought for the chosen months.
    SharedQuery *lapsedCustomers() { return query(QStringLiteral("lapsedCustomers")); }
    // 会员积分增减历史记录 (流水记录 rows).
    SharedQuery *ledgerHistory() { return query(QStringLiteral("ledgerHistory")); }
    // 查询会员消费记录 (消费记录 rows).
    SharedQuery *consumptionHistory() { return query(QStringLiteral("consumptionHistory")); }
    // Spending summed by member.
    SharedQuery *spendingSummary() { return query(QStringLiteral("spendingSummary")); }
    // The card replacement log.
    SharedQuery *replacementLog() { return query(QStringLiteral("replacementLog")); }
    // The verbal loss log.
    SharedQuery *verbalLossLog() { return query(QStringLiteral("verbalLossLog")); }
    // Every operator except the administrator, by code.
    SharedQuery *operatorList() { return query(QStringLiteral("operatorList")); }
    // The members offered for a single bonus.
    SharedQuery *bonusMembers() { return query(QStringLiteral("bonusMembers")); }
    // The members a hand-started message may go to.
    SharedQuery *smsRecipients() { return query(QStringLiteral("smsRecipients")); }
    // Gifts offered for an exchange.
    SharedQuery *giftPickList() { return query(QStringLiteral("giftPickList")); }
    // 礼品库存查询's rows.
    SharedQuery *giftStockList() { return query(QStringLiteral("giftStockList")); }
    // Gifts at or under their alert level.
    SharedQuery *stockAlertList() { return query(QStringLiteral("stockAlertList")); }
    // 商品档案管理's rows.
    SharedQuery *goodsCatalogue() { return query(QStringLiteral("goodsCatalogue")); }
    // Goods offered on a sale's lines.
    SharedQuery *goodsPicker() { return query(QStringLiteral("goodsPicker")); }
    // A shared list by its name (the accessors above use these names).
    SharedQuery *query(const QString &name);

private:
    class WritePause;
    // Binds values to sql's kept statement (prepared at its first use),
    // ready to step. Throws DbError.
    std::shared_ptr<SqlStatement> runKept(const QString &sql, const QVariantList &binds) const;
    // Runs sql's kept statement and hands it to read, which steps it; the
    // statement is reset after. Throws DbError.
    template <typename Read>
    auto readKept(const QString &sql, const QVariantList &binds, Read read) const;

    // Takes the shared open lock (waiting a moment for a replacement in
    // progress) and notes which file the path names. Busy: the file is being
    // replaced right now; unreadable: this account cannot open the lock file.
    Database::Finding holdFile(const QString &file);

    QString m_connection;
    // The connection's wait for another program's lock.
    LockWait m_wait;
    QString m_damage;
    FileLock m_openLock;
    // Device and inode of the file opened, 0 when unknown.
    quint64 m_fileDevice = 0, m_fileInode = 0;
    QByteArray m_filePath;
    std::atomic<bool> m_replacedReported = false;
    std::function<void()> m_fileReplacedHandler;
    Database::Finding::Kind m_problem = Database::Finding::Fine;
    bool m_inTransaction = false;
    QHash<QString, SharedQuery *> m_queries;
    // Statements of scalar(), rows(), firstRow() and exists() by their text:
    // a member look-up runs a handful of short statements whose parsing costs
    // more than the work itself. They run on SQLite directly: Qt's driver
    // describes every column anew at each run, which cost more than the
    // statements' own work. Reset after each use, so they hold no lock.
    mutable QHash<QString, std::shared_ptr<SqlStatement>> m_kept;
};

extern ShopDatabase *shopDb;

// Reads a yes/no column: any non-zero value is true, null is false.
bool isTrue(const QVariant &v);
