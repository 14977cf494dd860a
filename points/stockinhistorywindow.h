#pragma once
// The gift stock-in log, and the log window it shares with the gift usage
// log: a date range and a gift to narrow the rows, the grid and the export.
#include "platform/resultgrid.h"

#include <QDialog>

class GiftPickList;
class HistoryFilterPanel;
class QCheckBox;
class QDateEdit;
class QPushButton;

// What tells the two gift logs apart.
struct GiftLogKind
{
    QString objectName, caption;
    QString table, queryName;
    QString dateGroup, giftGroup;
    QList<GridColumn> columns;
    QString exportName;
};

class GiftLogWindow : public QDialog
{
    Q_OBJECT
public:
    explicit GiftLogWindow(GiftLogKind kind, QWidget *parent = nullptr);

    void resetAndQuery();
    void runQuery();
    void exportToExcel();
    void closeWindow();

    HistoryFilterPanel *panel = nullptr;
    QDateEdit *fromDate = nullptr;
    QDateEdit *toDate = nullptr;
    QCheckBox *allDatesBox = nullptr;
    GiftPickList *giftNameBox = nullptr;
    GiftPickList *unitBox = nullptr;
    QCheckBox *allGiftsBox = nullptr;
    QPushButton *queryButton = nullptr;
    QPushButton *excelButton = nullptr;
    QPushButton *exitButton = nullptr;
    ResultGrid *logGrid = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    GiftLogKind m_kind;
};

class StockInHistoryWindow : public GiftLogWindow
{
    Q_OBJECT
public:
    explicit StockInHistoryWindow(QWidget *parent = nullptr);
};
