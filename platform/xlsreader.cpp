/*
 * Reads one worksheet of an Excel 97-2003 workbook through FreeXL into rows of variants.
 * readWorksheet opens the file, picks the sheet by name or falls back to the first one, selects it
 * and copies every cell within its dimensions row by row. The handle is closed on every return
 * path. Any FreeXL failure ends the read with the same "not a workbook" text.
 */
#include "platform/xlsreader.h"

#include "platform/textutil.h"

#include <QFile>
#include <QFileInfo>
#include <freexl.h>

namespace Xls {
namespace {
// Closes the FreeXL handle when the reading ends.
struct XlsHandle
{
    // Stays null when freexl_open fails, so the destructor closes only a workbook that was opened.
    const void *h = nullptr;
    ~XlsHandle()
    {
        if (h)
            freexl_close(h);
    }
};

QString notAWorkbook(const QString &path)
{
    return QStringLiteral("无法读取EXCEL文件“%1”！请确认文件存在，并且是EXCEL 97-2003格式（.xls）的表格。").arg(path);
}
}  // namespace

std::optional<Worksheet> readWorksheet(const QString &path, const QString &sheetName, const QString &defaultName,
                                       QString *error)
{
    // Sets the optional error text and returns no value, so each failure is a single return.
    auto fail = [&](const QString &text) -> std::optional<Worksheet> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (!QFileInfo(path).isFile())
        return fail(notAWorkbook(path));
    XlsHandle xls;
    const QByteArray file = QFile::encodeName(path);
    if (freexl_open(file.constData(), &xls.h) != FREEXL_OK)
        return fail(notAWorkbook(path));
    unsigned int sheets = 0;
    if (freexl_get_info(xls.h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return fail(notAWorkbook(path));

    // For example, " Sheet1$" becomes "Sheet1", which then matches "sheet1" because names compare
    // without regard to case.
    QString wanted = Text::trim(sheetName);
    if (wanted.endsWith(QLatin1Char('$')))  // the way spreadsheet drivers name a sheet
        wanted.chop(1);
    int index = -1;
    QStringList names;
    for (unsigned int i = 0; i < sheets; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(xls.h, static_cast<unsigned short>(i), &name) != FREEXL_OK)
            return fail(notAWorkbook(path));
        names.append(QString::fromUtf8(name));
        // When two names differ only in case, the first one wins. The loop still runs to the end
        // so the error text can list every sheet.
        if (index < 0 && names.last().compare(wanted, Qt::CaseInsensitive) == 0)
            index = int(i);
    }
    // For example, an empty name with the default "Sheet1" reads sheet 0 when no sheet matched.
    if (index < 0 && !defaultName.isEmpty()
        && (wanted.isEmpty() || wanted.compare(defaultName, Qt::CaseInsensitive) == 0))
        index = 0;
    if (index < 0)
        return fail(QStringLiteral("EXCEL文件中没有名为“%1”的工作表！文件中的工作表：%2")
                        .arg(wanted, names.join(QStringLiteral("、"))));

    Worksheet out;
    out.name = names.at(index);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(xls.h, static_cast<unsigned short>(index)) != FREEXL_OK
        || freexl_worksheet_dimensions(xls.h, &rows, &columns) != FREEXL_OK)
        return fail(notAWorkbook(path));
    for (unsigned int r = 0; r < rows; ++r) {
        QVariantList row;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(xls.h, r, c, &v) != FREEXL_OK)
                return fail(notAWorkbook(path));
            switch (v.type) {
            // Whole numbers become double as well, so callers see a single numeric type.
            case FREEXL_CELL_INT: row.append(double(v.value.int_value)); break;
            case FREEXL_CELL_DOUBLE: row.append(v.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: row.append(QString::fromUtf8(v.value.text_value)); break;
            // Blank and any other cell types give a null variant, so every row keeps one entry per
            // column.
            default: row.append(QVariant()); break;
            }
        }
        out.rows.append(row);
    }
    return out;
}

}  // namespace Xls
