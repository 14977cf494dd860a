#include "platform/sqlfunctions.h"

#include "platform/exactsum.h"
#include "platform/pinyinorder.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace SqlFunctions {
namespace {

void step(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    auto *s = static_cast<ExactSum *>(sqlite3_aggregate_context(ctx, sizeof(ExactSum)));
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    // As total(): a text counts by its leading number, anything else as 0.
    s->add(sqlite3_value_double(argv[0]));
}

void final(sqlite3_context *ctx)
{
    // Zeroed memory is an empty sum; no rows at all give 0.0, as total().
    const auto *s = static_cast<ExactSum *>(sqlite3_aggregate_context(ctx, 0));
    sqlite3_result_double(ctx, s ? s->value() : 0.0);
}

}  // namespace

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

bool install(const QSqlDatabase &db)
{
    sqlite3 *h = handleOf(db);
    return h && PinyinOrder::installCollation(h)
        && sqlite3_create_function_v2(h, "exact_total", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, step,
                                      final, nullptr)
        == SQLITE_OK;
}

}  // namespace SqlFunctions
