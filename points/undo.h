#pragma once
// Taking back one transaction of the points ledger: the ledger row and
// everything written under its bill number.

#include <QString>

namespace Undo {

// Removes the ledger row with this bill number (编号) together with its
// consumption rows and gift usage rows, takes the row's points change off
// the member's card (a sale loses its points, a return or exchange gets them
// back) and puts the gifts handed out back into stock. Everything happens in
// one transaction with relative updates; a gift no longer in stock is not
// created again. False with the error text when nothing was changed (also
// when the row is gone already).
bool undoTransaction(const QString &serial, QString *error = nullptr);

}  // namespace Undo
