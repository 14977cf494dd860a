#pragma once
// The points history: rows of the points ledger chosen by dates and one
// condition, with totals, export, printed list and the undo of a transaction.
#include "platform/historyfilter.h"
#include "platform/resultgrid.h"

#include <QWidget>

class QAction;
class QMenu;
class QPushButton;
class SharedQuery;

// What the points and consumption histories share.
namespace History {
// Loads "select <fields> from <table>" with the conditions, ordered by date
// and card number, into q. Throws DbError (also for a column the table
// lacks); q is closed then.
void open(SharedQuery *q, const QString &table, const HistoryConditions &c, const QString &fields = QStringLiteral("*"));
// The entries of the condition's column list: 会员卡号 and 会员姓名.
QStringList conditionColumns();
// The grid shows q; its selection and q's current row are kept in step,
// also when another window reloads q.
void showInGrid(ResultGrid *grid, SharedQuery *q);
// Closes a work window (its frame inside the main window when it has one).
void closeWindow(QWidget *w);
}  // namespace History

namespace PointsHistory {
// The grid's thirteen columns with their titles and footers.
QList<GridColumn> gridColumns();
// Loads the ledger rows that meet the conditions. Throws DbError.
void query(SharedQuery *q, const HistoryConditions &c);
}  // namespace PointsHistory

class Txiangxijilu : public QWidget
{
    Q_OBJECT
public:
    explicit Txiangxijilu(QWidget *parent = nullptr);

    void FormShow();
    void BitBtn2Click();
    void BitBtn1Click();
    void BitBtn4Click();
    void BitBtn6Click();
    void BitBtn3Click();

    HistoryFilterPanel *panel = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn4 = nullptr;
    QPushButton *BitBtn6 = nullptr;
    QPushButton *BitBtn3 = nullptr;
    ResultGrid *DBGridEh1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void showError(const QString &text);
    bool m_shown = false;
};
