/*
 * Sets up the shared spreadsheet import window for goods, with its title, instructions and success
 * text. The import itself is handed to Goods::importWorkbook, and afterImport refreshes the
 * catalogue.
 */
#include "points/goodsimportwindow.h"

#include "platform/msgbox.h"
#include "points/goodscatalogue.h"

GoodsImportWindow::GoodsImportWindow(QWidget *parent)
    : SpreadsheetImportWindow(QStringLiteral("goodsImportWindow"), QStringLiteral("批量导入商品档案"),
                              QStringLiteral("  1、可以从EXCEL文件中批量导入商品档案。\n"
                                             "  2、EXCEL文件的格式请严格按照软件安装目录下的“商品档案.xls”文件的格式编辑，\n"
                                             "否则格式不正确，无法导入。"),
                              QStringLiteral("从EXCEL批量导入商品档案成功!"),
                              [](const QString &path, const QString &sheet, QString *error) {
                                  return Goods::importWorkbook(path, sheet, error);
                              },
                              parent)
{
    // Runs after an import. If the catalogue refresh fails, its error text is shown in a box.
    afterImport = [this] {
        QString error;
        if (!Goods::refreshCatalogue(&error))
            Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
    };
}
