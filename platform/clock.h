#pragma once
// "Today" and "now" for the whole program; tests fix them.
#include <QDateTime>

namespace Clock {
QDate today();
QDateTime now();
void setFixed(const QDateTime &moment);  // tests only
void reset();
}  // namespace Clock
