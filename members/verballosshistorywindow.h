#pragma once
// The verbal-loss history: lists the verbal loss reports with their
// cancellations by report date or by part of a card number or name, and
// exports the list. Its base is shared with the card-replacement history.
#include "members/cardloss.h"
#include "platform/resultgrid.h"

#include <QDialog>

class HistoryFilterPanel;
class QCheckBox;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class SharedQuery;

// What both loss histories have: the date range with "查询全部日期", the
// filter box, the grid on the window's shared query and the export button.
// Opening runs the window's own date query only while the main window's
// HistoryAutoQuery is set, so a caller's pre-loaded rows stay in view.
class LossHistoryWindow : public QDialog
{
    Q_OBJECT
public:
    struct Texts {
        QString objectName, caption, dateGroup, filterLabel, gridGroup, exportName;
    };
    LossHistoryWindow(CardLoss::Log log, const QString &queryName, const Texts &texts,
                      const QList<GridColumn> &columns, QWidget *parent);

    SharedQuery *query() const { return m_query; }

    // The date half of the history query panel; its second group holds the
    // filter box.
    HistoryFilterPanel *panel = nullptr;
    QDateEdit *fromDate = nullptr;
    QDateEdit *toDate = nullptr;
    QCheckBox *allDatesBox = nullptr;
    QPushButton *queryButton = nullptr;
    QHBoxLayout *filterLayout = nullptr;  // inside the group "模糊查找"
    QLineEdit *filterEdit = nullptr;
    ResultGrid *historyGrid = nullptr;
    QPushButton *exportButton = nullptr;
    QPushButton *exitButton = nullptr;

public slots:
    void refresh();
    void queryByDate();
    void queryByFilter();
    void exportList();
    void quit();

protected:
    void showEvent(QShowEvent *e) override;
    void showError(const QString &text);

private:
    CardLoss::Log m_log;
    SharedQuery *m_query = nullptr;
    QString m_exportName;
};

class VerbalLossHistoryWindow : public LossHistoryWindow
{
    Q_OBJECT
public:
    explicit VerbalLossHistoryWindow(QWidget *parent = nullptr);
    ~VerbalLossHistoryWindow() override;
};

extern VerbalLossHistoryWindow *verbalLossHistoryWindow;
