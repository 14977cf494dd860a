#pragma once
// The statements a connection runs while this lives, in order (their SQL
// text), for tests that check what a window reads and where.
#include "platform/sqlfunctions.h"

#include <QSqlDatabase>
#include <QStringList>
#include <sqlite3.h>

class StatementTrace
{
public:
    explicit StatementTrace(const QSqlDatabase &db)
        : m_handle(SqlFunctions::handleOf(db))
    {
        sqlite3_trace_v2(
            m_handle, SQLITE_TRACE_STMT,
            [](unsigned, void *self, void *statement, void *) {
                static_cast<StatementTrace *>(self)->m_statements.append(
                    QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))));
                return 0;
            },
            this);
    }
    ~StatementTrace() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    StatementTrace(const StatementTrace &) = delete;
    StatementTrace &operator=(const StatementTrace &) = delete;

    const QStringList &statements() const { return m_statements; }

private:
    sqlite3 *m_handle;
    QStringList m_statements;
};
