/*
 * Sets up the shared spreadsheet import window for members: its name, title, instructions and
 * success text, and an import callback that runs MemberImport::importWorkbook. After a successful
 * import it refreshes the shared member list.
 */
#include "members/memberimportwindow.h"

#include "data/shopdatabase.h"
#include "members/memberimport.h"
#include "platform/clock.h"

MemberImportWindow::MemberImportWindow(QWidget *parent)
    : SpreadsheetImportWindow(
          QStringLiteral("daoru"), QStringLiteral("导入会员档案"),
          QStringLiteral("  1、可以从EXCEL文件中批量导入会员档案。\n"
                         "  2、EXCEL文件的格式请严格按照软件安装目录下的“会员档案.xls”文件的格式编辑，\n"
                         "否则格式不正确，无法导入。特别说明：EXCEL表格中的生日、起用日期的格式必须写为\n"
                         "“yyyy-M-d”格式，例如：2016-8-1。"),
          QStringLiteral("从EXCEL批量导入会员档案成功!共导入%1个会员。"),
          [](const QString &path, const QString &sheet, QString *error) {
              // Clock::today() is read at each import, not when the window is built, so empty
              // start dates take the day the import runs.
              return MemberImport::importWorkbook(path, sheet, Clock::today(), error);
          },
          parent)
{
    // The member list shows the new members.
    afterImport = [] {
        // The import has already succeeded, so a failed refresh of the member list is dropped
        // without a box.
        try {
            shopDb->memberList()->reopen();
        } catch (const DbError &) {
        }
    };
}
