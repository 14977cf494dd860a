#pragma once
// The consumption history: goods lines of sales and returns chosen by dates
// and one condition, with totals, export, printed list, the renaming of one
// line's goods and the amounts spent per member.
#include "points/ledgerhistorywindow.h"

namespace ConsumptionHistory {
QList<GridColumn> gridColumns();
// Loads the consumption rows that meet the conditions (with their rowid, so
// that one line can be renamed). Throws DbError; q is closed then.
void query(SharedQuery *q, const HistoryConditions &c);
// The amount spent per card number and member name, over the date range of
// the conditions only. Throws DbError; q is closed then.
void totals(SharedQuery *q, const HistoryConditions &c);
// Gives one consumption line (by rowid) a new goods name, as typed. False
// with the error text when nothing was changed.
bool renameGoods(qint64 rowid, const QString &name, QString *error = nullptr);
}  // namespace ConsumptionHistory

class ConsumptionHistoryWindow : public HistoryWindow
{
    Q_OBJECT
public:
    explicit ConsumptionHistoryWindow(QWidget *parent = nullptr);

    void resetAndQuery() override;
    void runQuery();
    void showSummary();
    void renameGoods();
    void printList();
    void exportToExcel();
    void closeWindow();

    QPushButton *queryButton = nullptr;
    QPushButton *printButton = nullptr;
    QPushButton *summaryButton = nullptr;
    QPushButton *excelButton = nullptr;
    QPushButton *exitButton = nullptr;
};
