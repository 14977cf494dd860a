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
    QString formName, caption;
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

    void FormShow();
    void BitBtn1Click();  // 查询
    void BitBtn6Click();  // EXCEL
    void BitBtn3Click();  // 退出

    HistoryFilterPanel *panel = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;  // 从
    QDateEdit *DateTimePicker2 = nullptr;  // 到
    QCheckBox *CheckBox1 = nullptr;        // 查询全部日期
    GiftPickList *ComboBox1 = nullptr;     // 礼品名称
    GiftPickList *ComboBox2 = nullptr;     // 包装单位
    QCheckBox *CheckBox2 = nullptr;        // 查询全部礼品
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn6 = nullptr;
    QPushButton *BitBtn3 = nullptr;
    ResultGrid *DBGridEh1 = nullptr;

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
