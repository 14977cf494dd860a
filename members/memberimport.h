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

// Checks the sheet and inserts one member per row, then rebuilds 会员生日
// from 生日 for every member. Blank rows are skipped; a row with data but no
// card number, an unknown 生日类型 or 会员类型 (a card type of 卡类别), a bad
// date or number is refused. An empty 生日 stores no birthday (and 生日类型
// "无"), an empty 生日类型 is "无". Nothing is written when any row is
// refused or no row is found. Returns the number of members added, or no
// value with a Chinese error text naming the sheet, column or row.
std::optional<int> importSheet(const Xls::Worksheet &sheet, const QDate &today, QString *error);

// Reads the workbook's sheet of that name (empty: "sheet1"; letter case
// ignored) and imports it; a workbook without that sheet is refused.
std::optional<int> importWorkbook(const QString &path, const QString &sheetName, const QDate &today, QString *error);

// The template workbook 会员档案.xls shipped in the program folder.
Xls::Sheet templateSheet();

}  // namespace MemberImport
