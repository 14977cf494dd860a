#pragma once
// The printed layouts of the points windows: the sale, return and exchange
// receipts for 58, 76 and 120 mm paper in both left-margin sets, the test
// receipts of the receipt settings window and the two A4 history lists.
//
// Datasets the receipts read:
//   ledger       the 流水记录 row of the serial
//   goods        the 消费记录 rows of the serial (sale and return)
//   member       the member's 会员卡信息 row
//   gifts        the 礼品使用记录 rows of the serial (exchange)
//   footer       table 票尾
// Values set before the build: [shopName], and on the sale and return
// receipts [visitCount] and [lifetimeTotal]; the test receipts take
// [shopName] as typed in the settings window. The history lists read their
// rows from ledger.
#include "platform/report.h"

#include <optional>

enum class ReceiptKind { Sale, Return, Exchange };

namespace Layouts {

// The receipt for a paper width of 58, 76 or 120 mm; the 4 mm left-margin
// set (receipt58mm, ...) or the 2 mm set (receipt58mmNarrowMargin, ...).
// Any other width has no layout.
std::optional<Report::Layout> receipt(ReceiptKind kind, int paperWidth, bool leftMargin4);

// The test receipt of the receipt settings window for 58, 76 or 120 mm.
std::optional<Report::Layout> testReceipt(int paperWidth);

// The A4 lists of the points history and of the consumption history.
Report::Layout pointsHistoryList();
Report::Layout consumptionHistoryList();

}  // namespace Layouts
