#pragma once
// The read-only result grid of the list and history windows: chosen columns
// of a model, whole-row selection, sorting by a click on a column title
// (pinyin order for Chinese text), a footer row aligned with the columns
// (fixed text, row count, sum) and a find dialog (Ctrl+F). Over a model of
// SQL pages (PagedSqlModel) the grid holds no rows itself: sorting, footer
// sums, find and export run in SQL or read the rows one at a time.
#include "platform/gridexport.h"
#include "platform/pagedsqlmodel.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>
#include <functional>

class QDialog;
class QTableView;

struct GridColumn
{
    enum class Footer { None, Text, Count, Sum };
    // How a value is shown and exported: as it comes (numbers as numbers),
    // always as text (card numbers, telephones), or as a number.
    enum class Kind { Auto, Text, Number };

    QString field;            // column name in the model's record
    QString title;            // shown title; the field when empty
    Footer footer = Footer::None;
    QString footerText;       // for Footer::Text
    Kind kind = Kind::Auto;
    // Turns the stored value into the shown one first (yes/no columns).
    std::function<QVariant(const QVariant &)> convert;
};

// The rows of the source model in the grid's order, restricted to the grid's
// columns. Public so tests can read what the grid shows.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct SortKey
    {
        int column;
        Qt::SortOrder order;
    };

    explicit GridModel(QObject *parent = nullptr);
    ~GridModel() override;

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    void setSourceModel(QAbstractItemModel *model);
    QAbstractItemModel *sourceModel() const { return m_source; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The value of a cell as exported: QString, double or null.
    QVariant value(int row, int column) const;
    QString text(int row, int column) const;
    // The footer of a column over every row; with wait false null while the
    // figures of a big result are still being worked out (footerChanged
    // follows once they are in).
    QVariant footerValue(int column, bool wait = true) const;
    QString footerText(int column, bool wait = true) const;
    bool hasFooter() const;

    int sourceRow(int row) const;
    int rowOfSource(int sourceRow) const;

    // Sorts the rows (in SQL over a paged model); an empty list restores the
    // model's own order.
    void sortBy(const QList<SortKey> &keys);
    // The same over a paged model, finding again the source row that had
    // these values by its row key (PagedSqlModel::sortBy): its new place,
    // -1 when it is gone. False when the rows were not sorted.
    bool sortPagedBy(const QList<SortKey> &keys, const QVariantList &keep, int *row);
    const QList<SortKey> &sortKeys() const { return m_sort; }

    // Calls visit with the shown values of each row from `first` on, in the
    // shown order, without keeping them; stops when visit returns false.
    // False when the rows could not be read.
    bool scanRows(int first, const std::function<bool(int row, const QVariantList &values)> &visit) const;
    bool isPaged() const { return m_paged != nullptr; }
    // The exact number of rows, waiting for a count still being worked out
    // (rowCount() gives the rows known so far).
    int allRowCount() const;

signals:
    void footerChanged();

private:
    void syncRows();
    QVariant sourceValue(int sourceRow, int column) const;
    QVariant valueOfSource(int sourceRow, int column) const;
    QVariant shownValue(const QVariant &stored, int column) const;
    void rebuild();

    QPointer<QAbstractItemModel> m_source;
    QPointer<PagedSqlModel> m_paged;
    QList<GridColumn> m_columns;
    QList<int> m_sourceColumn;  // grid column -> source column (-1: missing)
    QList<int> m_order;         // grid row -> source row
    QList<int> m_rowOf;         // source row -> grid row
    QList<SortKey> m_sort;
    int m_pagedRows = 0;  // rows of the paged model shown so far
    mutable QHash<int, QVariant> m_footerCache;
};

class ResultGrid : public QWidget
{
    Q_OBJECT
public:
    explicit ResultGrid(QWidget *parent = nullptr);

    void setColumns(const QList<GridColumn> &columns);
    // The rows shown: any model whose rows are all loaded (a SharedQuery).
    void setSourceModel(QAbstractItemModel *model);

    QTableView *view() const { return m_view; }
    GridModel *model() const { return m_model; }
    int rowCount() const;

    // The current row as a row of the source model (-1: none), kept in step
    // with the selection.
    int currentSourceRow() const;
    // The same with an index into the shown order (-1: none).
    int currentRow() const;
    void setCurrentRow(int row);

    // A click on a column title: sorts by it (again: the other direction);
    // with addToSort the column becomes a further sort key.
    void titleClicked(int column, bool addToSort = false);

    // Searches the shown texts from the row after `from` on (wrapping round),
    // in one column or in all (column -1); the grid row found or -1.
    int find(const QString &text, int column, int from, bool partial, bool caseSensitive) const;
    void showFindDialog();

    // Everything an export writes: titles, every row in the shown order and
    // the footer line.
    GridTable table() const;

public slots:
    void setCurrentSourceRow(int sourceRow);

signals:
    // -1 when a title sort no longer finds the current row (it was deleted).
    void currentSourceRowChanged(int sourceRow);
    // A double click on a row.
    void rowDoubleClicked();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void fitColumns();
    void measureColumns();
    // Widens the columns for the texts of the rows now in view (rows a
    // painting reads anyway); the widths grow only.
    void measureRowsInView();
    // Widens m_rowWidths for the rows first to last; true when one grew.
    bool widenForRows(int first, int last);
    void measureFooter();
    void modelWasReset();
    void measureAndLayOut();

    QTableView *m_view = nullptr;
    GridModel *m_model = nullptr;
    class GridFooter *m_footer = nullptr;
    QPointer<QDialog> m_findDialog;
    // Per column: the title, the first rows and every row seen in view
    // since the result was opened (a sort keeps them).
    QList<int> m_rowWidths;
    // The rows measured last (the first rows, or those in view), not
    // measured again while they stay in view.
    int m_measuredFirst = 0;
    int m_measuredLast = -1;
    QList<int> m_naturalWidths;
    int m_lastSourceRow = -1;
    bool m_sorting = false;
    bool m_measureWhenShown = false;  // a list reset while hidden
};
