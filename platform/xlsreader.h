#pragma once
// Reads one worksheet of an Excel 97-2003 workbook (.xls) with FreeXL.
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace Xls {

// Every cell of a worksheet: text cells as QString, numbers as double,
// dates and times as their text, empty cells as null.
struct Worksheet
{
    QString name;
    QList<QVariantList> rows;
};

// Reads the named worksheet (names compare without regard to case; a
// trailing "$" as spreadsheet drivers write it is ignored). When a default
// name is given, no sheet carries the name and the name is empty or that
// default, the first worksheet is read. No value with a Chinese error text
// when the file is not an .xls workbook or lacks the sheet (the error names
// the sheet and lists the workbook's sheets).
std::optional<Worksheet> readWorksheet(const QString &path, const QString &sheetName, const QString &defaultName,
                                       QString *error);

}  // namespace Xls
