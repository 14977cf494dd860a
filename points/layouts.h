#pragma once
// The printed layouts of the points windows: the sale, return and exchange
// receipts for 58, 76 and 120 mm paper in both left-margin sets, the test
// receipts of the receipt settings window and the two A4 history lists.
//
// Datasets the receipts read (names as the windows link them):
//   RMDBDataSet1  the 流水记录 row of the serial
//   RMDBDataSet2  the 消费记录 rows of the serial (sale and return)
//   RMDBDataSet3  the member's 会员卡信息 row
//   RMDBDataSet4  the 礼品使用记录 rows of the serial (exchange)
//   RMDBDataSet5  table 票尾 (exchange), RMDBDataSet6 table 票尾 (sale, return)
// Values the window sets before the build: [Edit19] shop name, [Edit21]
// visit count, [Edit22] lifetime total; the test receipts take [Edit1], the
// shop name as typed in the settings window. The history lists read their
// rows from RMDBDataSet1.
#include "platform/report.h"

#include <optional>

enum class ReceiptKind { Sale, Return, Exchange };

namespace Layouts {

// The receipt for a paper width of 58, 76 or 120 mm; the 4 mm left-margin
// set (RMReport1 to 3) or the 2 mm set (RMReport101 to 103). Any other width
// has no layout.
std::optional<Report::Layout> receipt(ReceiptKind kind, int paperWidth, bool leftMargin4);

// The test receipt of the receipt settings window for 58, 76 or 120 mm.
std::optional<Report::Layout> testReceipt(int paperWidth);

// The A4 lists of the points history and of the consumption history.
Report::Layout pointsHistoryList();
Report::Layout consumptionHistoryList();

}  // namespace Layouts
