#pragma once
// The points history: rows of the points ledger chosen by dates and one
// condition, with totals, export, printed list and the undo of a transaction.
#include "platform/historyfilter.h"
#include "platform/resultgrid.h"

#include <QWidget>
#include <functional>

class QAction;
class QHBoxLayout;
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

// What the points and consumption history windows have in common: the query
// panel with the condition on card number or name, a row of buttons, the
// grid on a shared query with a pop-up menu of one item, the place in the
// frame's top left corner and the show handler run at the first show.
class HistoryWindow : public QWidget
{
    Q_OBJECT
public:
    virtual void resetAndQuery() = 0;
    // Room for the panel and most of the grid's columns.
    QSize sizeHint() const override;

    HistoryFilterPanel *panel = nullptr;
    ResultGrid *historyGrid = nullptr;
    QMenu *gridMenu = nullptr;
    QAction *rowAction = nullptr;

protected:
    HistoryWindow(const QString &name, const QString &caption, const QList<GridColumn> &columns, SharedQuery *q,
                  const QString &popupItem, QWidget *parent);
    // The next button of the button row, running onClick when pressed.
    QPushButton *addButton(const QString &name, const QString &text, const std::function<void()> &onClick);
    void showEvent(QShowEvent *e) override;
    void showError(const QString &text);
    // Runs a query of the window; a failure shows its text.
    void run(const std::function<void()> &query);
    bool shownOnce() const { return m_shown; }

private:
    QHBoxLayout *m_buttons = nullptr;
    bool m_shown = false;
};

class LedgerHistoryWindow : public HistoryWindow
{
    Q_OBJECT
public:
    explicit LedgerHistoryWindow(QWidget *parent = nullptr);

    void resetAndQuery() override;
    void runQuery();
    void deleteRecord();
    void printList();
    void exportToExcel();
    void closeWindow();

    QPushButton *queryButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *printButton = nullptr;
    QPushButton *excelButton = nullptr;
    QPushButton *exitButton = nullptr;
};
