/*
 * Builds test data and reads back spreadsheets. addRow appends one model row with one value per
 * column. readXls opens an .xls file through FreeXL, requires a first worksheet, optionally moves
 * to another sheet, and copies every cell of that sheet into an XlsContents. Any failing step
 * leaves ok false with a message in error, and the FreeXL handle is closed on every return path.
 */
#pragma once
// Test helpers for grids and exports: a model row from values, and every
// cell of one worksheet of an .xls file read with FreeXL (text cells as
// QString, numbers as double, empty cells as null).
#include <QByteArray>
#include <QStandardItemModel>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>
#include <freexl.h>

// Each value is stored under EditRole in its own item, in list order; a null QVariant gives a cell
// with no data.
inline void addRow(QStandardItemModel &m, const QVariantList &values)
{
    QList<QStandardItem *> items;
    for (const QVariant &v : values) {
        auto *i = new QStandardItem;
        i->setData(v, Qt::EditRole);
        items.append(i);
    }
    m.appendRow(items);
}

struct XlsContents
{
    // ok becomes true only after every cell has been read. The three counts come from the file's
    // own information, for checks on its structure.
    bool ok = false;
    QString error;
    QString sheetName;
    QList<QVariantList> rows;
    unsigned int fatCount = 0;
    unsigned int sheetCount = 0;
    unsigned int stringCount = 0;  // texts in the shared string table
};

inline XlsContents readXls(const QString &path, unsigned short sheet = 0)
{
    XlsContents out;
    const void *h = nullptr;
    const QByteArray file = QFile::encodeName(path);
    int rc = freexl_open(file.constData(), &h);
    if (rc != FREEXL_OK) {
        out.error = QStringLiteral("freexl_open: %1").arg(rc);
        // freexl_open can leave a handle behind even when it fails, so the handle is closed
        // whenever it is set.
        if (h)
            freexl_close(h);
        return out;
    }
    unsigned int sheets = 0;
    freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets);
    freexl_get_info(h, FREEXL_CFBF_FAT_COUNT, &out.fatCount);
    freexl_get_info(h, FREEXL_BIFF_STRING_COUNT, &out.stringCount);
    const char *name = nullptr;
    unsigned int rows = 0;
    unsigned short columns = 0;
    // Sheet 0 is always checked first, even when another sheet is asked for, so a workbook without
    // it is rejected as having no worksheet.
    if (sheets < 1 || freexl_get_worksheet_name(h, 0, &name) != FREEXL_OK
        || freexl_select_active_worksheet(h, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(h, &rows, &columns) != FREEXL_OK) {
        out.error = QStringLiteral("no worksheet");
        freexl_close(h);
        return out;
    }
    out.sheetCount = sheets;
    // A later sheet must exist and be selectable; its name and dimensions then replace those of
    // sheet 0.
    if (sheet > 0
        && (sheet >= sheets || freexl_get_worksheet_name(h, sheet, &name) != FREEXL_OK
            || freexl_select_active_worksheet(h, sheet) != FREEXL_OK
            || freexl_worksheet_dimensions(h, &rows, &columns) != FREEXL_OK)) {
        out.error = QStringLiteral("no worksheet %1").arg(sheet);
        freexl_close(h);
        return out;
    }
    out.sheetName = QString::fromUtf8(name);
    for (unsigned int r = 0; r < rows; ++r) {
        QVariantList row;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            // One unreadable cell fails the whole read, leaving the rows gathered so far but with
            // ok false.
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) {
                out.error = QStringLiteral("cell %1,%2 unreadable").arg(r).arg(c);
                freexl_close(h);
                return out;
            }
            switch (v.type) {
            // Integer cells become double so that tests can compare all numbers alike.
            case FREEXL_CELL_INT: row.append(double(v.value.int_value)); break;
            case FREEXL_CELL_DOUBLE: row.append(v.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT: row.append(QString::fromUtf8(v.value.text_value)); break;
            case FREEXL_CELL_NULL: row.append(QVariant()); break;
            // Any other cell type becomes marker text carrying its type number.
            default: row.append(QStringLiteral("<type %1>").arg(v.type)); break;
            }
        }
        out.rows.append(row);
    }
    freexl_close(h);
    out.ok = true;
    return out;
}
