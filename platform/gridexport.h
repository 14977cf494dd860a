#pragma once
// Writing the rows of a result grid to a file (text, CSV, HTML, RTF, Excel)
// and the export behind every "导出到EXCEL" button.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class QIODevice;
class QWidget;
class ResultGrid;

// What an export writes: the titles, every row in the grid's order and the
// footer line. A cell is a QString (text), a double (number) or null (empty).
struct GridTable
{
    using RowVisitor = std::function<bool(const QVariantList &row)>;

    QStringList titles;
    QList<QVariantList> rows;
    QVariantList footer;  // empty: the grid has no footer
    // A grid over a big table hands its rows over one at a time instead of
    // in `rows`: readRows calls the visitor for each (stopping when it
    // returns false) and is false when the rows could not be read.
    std::function<bool(const RowVisitor &)> readRows;
    qint64 streamedRows = 0;

    qint64 rowCount() const { return readRows ? streamedRows : rows.size(); }
    bool forEachRow(const RowVisitor &visit) const;
};

namespace GridExport {

// File types in the order of the save dialog's filter (index 1 to 5).
enum class Format { Text = 1, Csv = 2, Html = 3, Rtf = 4, Excel = 5 };

// The filter most windows use, and the one of the two consumption windows.
QString standardFilter();
QString alternateFilter();
// A filter in the form "文本|*.TXT|CSV|*.CSV|…" as Qt's name filters.
QStringList nameFilters(const QString &filter);

// The choice made in the save dialog: the file name as chosen and the filter
// index counted from 1.
struct SaveChoice
{
    QString fileName;
    int filterIndex = 5;
};
// Shows the save dialog with the default file name and the Excel type
// preselected; no value when cancelled.
using SaveDialog = std::function<std::optional<SaveChoice>(QWidget *parent, const QString &filter,
                                                          const QString &defaultName)>;
// Replaces the save dialog (tests); an empty function restores the real one.
void setSaveDialog(SaveDialog dialog);

// The extension of a filter index ("txt", "csv", "htm", "rtf", "xls").
QString extension(int filterIndex);
// Appends "." + extension unless the name already ends in the extension's
// three letters (any case, with or without a dot).
QString completeFileName(const QString &chosen, int filterIndex);

// Display text of one exported cell.
QString cellText(const QVariant &v);

// Told the number of rows written so far; false stops the export.
using Progress = std::function<bool(qint64 rowsDone)>;

// The writers. Text and CSV are encoded GB18030; HTML is UTF-8; RTF is
// plain ASCII with Unicode escapes. The Excel writer goes on in further
// worksheets past the 65,536 rows of one, each starting with the title
// line, the footer on the last; it fails (empty result, *error set) beyond
// the format's 256 columns.
bool writeTo(QIODevice *out, const GridTable &t, Format format, const QString &title, QString *error = nullptr,
             const Progress &progress = {});
QByteArray toText(const GridTable &t);
QByteArray toCsv(const GridTable &t);
QByteArray toHtml(const GridTable &t, const QString &title = QString());
QByteArray toRtf(const GridTable &t);
QByteArray toXls(const GridTable &t, const QString &sheetName, QString *error = nullptr);
QByteArray write(const GridTable &t, Format format, const QString &title, QString *error = nullptr);

// Writes the file through a temporary file that replaces the target only
// when complete. False with the error text when it fails.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

}  // namespace GridExport

// The export behind the export buttons: asks for the file, completes its
// name, writes every row of the grid in its shown order with the title and
// footer lines, then shows "导出数据成功！" closing by itself. Cancel writes
// nothing and shows nothing. Returns the file written (empty when none).
QString ExportGridToFile(QWidget *parent, const ResultGrid *grid, const QString &defaultName,
                         const QString &filter = GridExport::standardFilter());
