#pragma once
// Serial numbers 编号 that tie together the rows of one transaction: ten
// decimal digits with leading zeros, one more than the largest ever handed
// out (kept in 流水号) or stored in 流水记录, so an undone transaction's
// serial, already on a printed receipt, never names another one.
#include <QString>

// Takes the next serial. Call it inside the write transaction that inserts
// the ledger row, so two tills can never get the same number. Throws
// DbError when the series is used up.
QString NextSerialNumber();

// The one statement that finds the largest serial so far; it reads a single
// entry of the index that holds only well-formed serials, however long the
// ledger (the benchmark and the tests look at its plan).
QString largestSerialStatement();

// The serial after a stored one ("" or junk → "0000000001").
QString serialAfter(const QString &largest);
