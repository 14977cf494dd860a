/*
 * now and today give the fixed moment while a valid one is set, else the system's.
 */
#include "platform/clock.h"

namespace Clock {
namespace {
QDateTime g_fixed;
}

QDateTime now() { return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }
void setFixed(const QDateTime &moment) { g_fixed = moment; }
void reset() { g_fixed = QDateTime(); }
}  // namespace Clock
