#pragma once
// The goods catalogue 商品管理: the quick search behind the catalogue window,
// adding, changing and deleting goods, and importing goods from the first
// (or a named) worksheet of an .xls workbook in one transaction.
#include "platform/resultgrid.h"
#include "platform/xlsreader.h"
#include "platform/xlswriter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class SharedQuery;

namespace Goods {

// A goods item as the add and change windows hold it (texts already trimmed).
struct Item
{
    QString name;
    QString pinyin;
    QString unit;
    QString spec;
    double price = 0;
};

// The catalogue list goodsCatalogue.
SharedQuery *catalogue();
// The five columns of the catalogue grid with the footer "合计数量" and the
// row count.
QList<GridColumn> gridColumns();
// Lists the goods whose pinyin initials, name, unit or spec contain
// the text (every item for an empty text), ordered by name. Throws DbError.
void search(SharedQuery *q, const QString &text);
// Reopens the catalogue list when it has a statement (after a change);
// false with the database's error text when that fails.
bool refreshCatalogue(QString *error);

// A typed price: empty is 0; otherwise as Text::readNumber for that field.
std::optional<double> parsePrice(const QString &text, const QString &field, QString *refusal,
                                 const QString &notNumber);

// True when an item with this name, unit and spec exists (letter case and
// blanks around stored texts ignored). Throws DbError.
bool exists(const QString &name, const QString &unit, const QString &spec);
// True when two items have the same name, unit and spec, as the catalogue
// compares them.
bool sameTriple(const Item &a, const Item &b);
// The different units (column "单位") or specs ("规格") in the
// catalogue, in pinyin order, empty ones left out. Throws DbError.
QStringList distinctValues(const QString &column);

// One transaction each; false with the database's error text on failure.
bool add(const Item &item, QString *error = nullptr);
// Changes every row with the old name, unit and spec (the change window
// refuses a triple another item has, so that is one item).
bool change(const QString &oldName, const QString &oldUnit, const QString &oldSpec, const Item &item,
            QString *error = nullptr);
// Deletes the one row of the catalogue list with this row id.
bool deleteRow(qint64 rowId, QString *error = nullptr);
bool deleteAll(QString *error = nullptr);

// --- import ---------------------------------------------------------------

// The header names the import looks for in the first row of the worksheet.
const QStringList &importColumns();
// The default worksheet name of the import window.
QString defaultSheetName();

using Worksheet = Xls::Worksheet;
// Reads the named worksheet of an .xls workbook (see Xls::readWorksheet).
std::optional<Worksheet> readWorksheet(const QString &path, const QString &sheetName, QString *error);

// The goods of a worksheet: columns found by their header names in the first
// row, rows without a name skipped, texts as the sheet gives them, the price
// parsed (empty is 0). No value with a Chinese error text naming the missing
// column or the row of a bad price.
std::optional<QList<Item>> itemsOfSheet(const Worksheet &sheet, QString *error);

// Reads the workbook and inserts every goods row in one transaction; nothing
// is written when any row is refused or an insert fails. Returns the number
// of rows inserted, or no value with the error text.
std::optional<int> importWorkbook(const QString &path, const QString &sheetName, QString *error);

// The template workbook 商品档案.xls shipped in the program folder: the
// header row and two example goods.
Xls::Sheet templateSheet();

}  // namespace Goods
