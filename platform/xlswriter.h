#pragma once
// Writes an Excel 97-2003 workbook (.xls: BIFF8 records inside a compound
// document) with one worksheet of text and number cells. Excel, WPS and
// LibreOffice open it; text cells stay text (leading zeros kept).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace Xls {

// The most rows and columns one worksheet of this format holds.
constexpr int MaxRows = 65536;
constexpr int MaxColumns = 256;

struct Sheet
{
    QString name = QStringLiteral("Sheet1");
    // Cells row by row: a QString is a text cell, a number (double, int) a
    // number cell, a null or invalid value or an empty text no cell at all.
    QList<QVariantList> rows;
    // Rows shown in bold (the title line).
    QList<int> boldRows;
    // Column widths in characters (optional; missing columns keep the default).
    QList<int> columnWidths;
};

// True for a value written as a number cell (any numeric type).
bool isNumber(const QVariant &v);

// The whole .xls file. Empty with *error set when the sheet exceeds the
// format's limits.
QByteArray workbook(const Sheet &sheet, QString *error = nullptr);

// The compound-document container around one stream named streamName
// (exposed for tests).
QByteArray compoundFile(const QString &streamName, QByteArray stream);

}  // namespace Xls
