/*
 * Keeps the logged-in operator's code in one function-local string that the setter, the reader and
 * the administrator test share.
 */
#include "data/session.h"

#include "data/database.h"

namespace {
QString &loggedIn()
{
    // Empty until the first log-in, so isAdministrator() is false before anyone logs in.
    static QString code;
    return code;
}
}  // namespace

void setCurrentOperator(const QString &code) { loggedIn() = code; }

QString currentOperator() { return loggedIn(); }

bool isAdministrator() { return loggedIn() == Database::AdministratorCode; }
