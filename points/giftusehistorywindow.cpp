/*
 * Sets up the shared gift log window for the usage log. The constructor only hands GiftLogWindow a
 * GiftLogKind, built by a lambda called in place. The kind names the table 礼品使用记录, the query
 * giftUseLog, the panel captions, the grid columns and the export name.
 */
#include "points/giftusehistorywindow.h"
#include "platform/textutil.h"

GiftUseHistoryWindow::GiftUseHistoryWindow(QWidget *parent)
    : GiftLogWindow(
          [] {
              using F = GridColumn::Footer;
              using K = GridColumn::Kind;
              GiftLogKind k;
              k.objectName = QStringLiteral("giftUseHistoryWindow");
              k.caption = QStringLiteral("礼品使用历史记录");
              k.table = QStringLiteral("礼品使用记录");
              k.queryName = QStringLiteral("giftUseLog");
              k.dateGroup = QStringLiteral("按使用日期查询");
              k.giftGroup = QStringLiteral("按礼品查询");
              // The name column's footer shows the text 合计数量 beside the sum under the 数量 column.
              // Stored dates are displayed through Text::showStoredDate.
              k.columns = {
                  {QStringLiteral("单据号"), {}, F::None, {}, K::Text},
                  {QStringLiteral("会员卡号"), {}, F::None, {}, K::Text},
                  {QStringLiteral("会员姓名"), {}, F::None, {}, K::Text},
                  {QStringLiteral("手机"), {}, F::None, {}, K::Text},
                  {QStringLiteral("礼品名称"), {}, F::Text, QStringLiteral("合计数量"), K::Text},
                  {QStringLiteral("单位"), {}, F::None, {}, K::Text},
                  {QStringLiteral("数量"), {}, F::Sum, {}, K::Number},
                  {QStringLiteral("日期"), {}, F::None, {}, K::Text, Text::showStoredDate},
                  {QStringLiteral("经手人"), {}, F::None, {}, K::Text},
              };
              k.exportName = QStringLiteral("礼品使用历史记录");
              return k;
          }(),
          parent)
{
}
