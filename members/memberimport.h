#pragma once
// Members from a spreadsheet: the rows of one worksheet become member cards,
// all in one transaction, and the birthday match keys are rebuilt.
#include "platform/xlsreader.h"
#include "platform/xlswriter.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace MemberImport {

// The header names looked for in the first row (letter case ignored).
const QStringList &columns();

// Checks the sheet and inserts one member per row with a card number, then
// rebuilds 会员生日 from 生日 for every member. Nothing is written when any
// row is refused. Returns the number of members added, or no value with a
// Chinese error text naming the column or row.
std::optional<int> importSheet(const Xls::Worksheet &sheet, const QDate &today, QString *error);

// Reads the workbook and imports it.
std::optional<int> importWorkbook(const QString &path, const QString &sheetName, const QDate &today, QString *error);

// The template workbook 会员档案.xls shipped in the program folder.
Xls::Sheet templateSheet();

}  // namespace MemberImport
