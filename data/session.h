#pragma once
// Who is logged in for this run. The log-in sets the operator; every save
// writes the code into its 经手人 column, and some work is the
// administrator's alone.
#include <QString>

// Sets the logged-in operator's code (empty: nobody is logged in).
void setCurrentOperator(const QString &code);
// The operator code written into every 经手人 column.
QString currentOperator();
// The administrator test: the logged-in operator is the administrator.
bool isAdministrator();
