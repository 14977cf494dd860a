#pragma once
// Writes an Excel 97-2003 workbook (.xls: BIFF8 records inside a compound
// document) with worksheets of text and number cells. Excel, WPS and
// LibreOffice open it; text cells stay text (leading zeros kept).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

class QIODevice;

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

// A workbook built row by row: only the encoded cells are kept (a few bytes
// each), never the rows themselves, so a big table can be written.
class Book
{
public:
    Book();
    ~Book();
    Book(const Book &) = delete;
    Book &operator=(const Book &) = delete;

    // Starts a further worksheet; later rows go there.
    void beginSheet(const QString &name, const QList<int> &columnWidths = {});
    // Appends a row to the current worksheet. False with *error set when the
    // worksheet is full (MaxRows) or the row has too many cells.
    bool addRow(const QVariantList &cells, bool bold = false, QString *error = nullptr);
    int rowsInSheet() const;
    // Column widths in characters for every worksheet.
    void setColumnWidths(const QList<int> &widths);
    int sheetCount() const;
    // Writes the whole file.
    bool write(QIODevice *out, QString *error = nullptr) const;

private:
    struct Data;
    Data *d;
};

// The whole .xls file of one worksheet. Empty with *error set when the sheet
// exceeds the format's limits.
QByteArray workbook(const Sheet &sheet, QString *error = nullptr);

// The compound-document container around one stream named streamName, the
// stream given in pieces (exposed for tests).
QByteArray compoundFile(const QString &streamName, QByteArray stream);
bool writeCompoundFile(QIODevice *out, const QString &streamName, const QList<QByteArray> &stream);

}  // namespace Xls
