/*
 * Shows a query result in a read-only, sortable table, with a footer row of counts, sums or fixed
 * texts, a find dialog and a table for export. GridModel maps each configured GridColumn to a
 * source column by matching its field against the source header text, and turns stored values into
 * shown values according to the column's kind. For a plain source the model keeps its own row
 * permutation, m_order, and its inverse, m_rowOf, and sorts in memory. For a PagedSqlModel the
 * rows stay in the model's SQL order, sorting is done in SQL, and rows are appended as the model
 * counts them. ResultGrid owns the model, a QTableView and a GridFooter; it measures column widths
 * from titles, visible rows and footer values and spreads them over the viewport.
 */
#include "platform/resultgrid.h"

#include "platform/busycursor.h"
#include "platform/exactsum.h"
#include "platform/msgbox.h"
#include "platform/pagedsqlmodel.h"
#include "platform/pinyinorder.h"
#include "platform/textutil.h"
#include "platform/xlswriter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace {

using Xls::isNumber;

// Grid order: empty cells first, numbers by value, texts in pinyin order.
int compareValues(const QVariant &a, const QVariant &b)
{
    // Null cells sort before all others, and two nulls are equal.
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    // Two numbers compare by value, so 9 comes before 10. A number against text, or text against
    // text, compares the cells' display text in pinyin order.
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return PinyinOrder::compare(GridExport::cellText(a), GridExport::cellText(b));
}

}  // namespace

// ------------------------------------------------------------------ GridModel

GridModel::GridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

GridModel::~GridModel()
{
    // Pairs with the attachView in setSourceModel, so every attach is matched by exactly one
    // detach.
    if (m_paged)
        m_paged->detachView();
}

void GridModel::setColumns(const QList<GridColumn> &columns)
{
    // Any change of columns remaps them to the source and resets the grid.
    m_columns = columns;
    rebuild();
}

void GridModel::setSourceModel(QAbstractItemModel *model)
{
    // Drops every connection from the previous source, so its signals no longer rebuild this grid.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    if (m_paged)
        m_paged->detachView();
    m_source = model;
    m_paged = qobject_cast<PagedSqlModel *>(model);
    if (m_paged)
        m_paged->attachView();
    if (model) {
        // The source only ever changes as a whole (a query opened again);
        // every change starts the grid afresh, and a title sort is lost.
        connect(model, &QAbstractItemModel::modelReset, this, &GridModel::rebuild);
        connect(model, &QAbstractItemModel::rowsInserted, this, &GridModel::rebuild);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &GridModel::rebuild);
        connect(model, &QAbstractItemModel::layoutChanged, this, &GridModel::rebuild);
        connect(model, &QAbstractItemModel::dataChanged, this, &GridModel::rebuild);
    }
    if (m_paged) {
        // When counting finishes, rows are appended or removed at the end instead of resetting, so
        // the selection and scroll position survive.
        connect(m_paged, &PagedSqlModel::countReady, this, &GridModel::syncRows);
        connect(m_paged, &PagedSqlModel::countFailed, this, [](const QString &error) {
            Msg::box(nullptr, QStringLiteral("错误"), error, Msg::Icon::Error);
        });
        connect(m_paged, &PagedSqlModel::rowsUnreadable, this, [](const QString &error) {
            Msg::box(nullptr, QStringLiteral("提示"), error, Msg::Icon::Warning);
        });
        // The grid's rows are the model's rows in the same order.
        connect(m_paged, &PagedSqlModel::rowsRead, this, [this](int first, int last) {
            // Only rows the grid already shows are refreshed. For example, rows 90–120 read with
            // 100 rows known updates rows 90–99.
            if (last >= first && first < m_pagedRows)
                emit dataChanged(index(first, 0), index(qMin(last, m_pagedRows - 1), columnCount() - 1));
        });
    }
    rebuild();
}

void GridModel::rebuild()
{
    // A full reset, so views drop their current index and selection.
    beginResetModel();
    m_sourceColumn.clear();
    const int sourceColumns = m_source ? m_source->columnCount() : 0;
    for (const GridColumn &c : m_columns) {
        int found = -1;
        for (int i = 0; i < sourceColumns; ++i) {
            // The first source column whose header text matches the field, ignoring case, wins. A
            // field with no match maps to -1 and shows empty.
            if (m_source->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString().compare(c.field, Qt::CaseInsensitive) == 0) {
                found = i;
                break;
            }
        }
        m_sourceColumn.append(found);
    }
    m_sort.clear();
    if (m_paged) {
        // The rows stay in the model; its SQL order shows as the grid's.
        m_pagedRows = m_paged->knownRowCount();
        m_order.clear();
        m_rowOf.clear();
        // Turns the model's SQL sort keys back into grid columns so the titles can show arrows.
        // Keys on columns the grid does not show are dropped.
        for (const PagedSqlModel::SortKey &k : m_paged->sortKeys()) {
            const int sc = m_paged->record().indexOf(k.column);
            const int column = int(m_sourceColumn.indexOf(sc));
            if (sc >= 0 && column >= 0)
                m_sort.append({column, k.order});
        }
    } else {
        const int rows = m_source ? m_source->rowCount() : 0;
        // The identity permutation: a fresh source shows in its own order, and any sort is lost.
        m_order.resize(rows);
        m_rowOf.resize(rows);
        for (int i = 0; i < rows; ++i)
            m_order[i] = m_rowOf[i] = i;
    }
    // Footer values may have changed with the rows, so they are computed again on demand.
    m_footerCache.clear();
    endResetModel();
}

void GridModel::syncRows()
{
    // The rest of a big result has been counted (or its sums are in).
    if (!m_paged)
        return;
    const int rows = m_paged->knownRowCount();
    // For example, going from 200 known rows to 1500 inserts rows 200–1499.
    if (rows > m_pagedRows) {
        beginInsertRows(QModelIndex(), m_pagedRows, rows - 1);
        m_pagedRows = rows;
        endInsertRows();
    } else if (rows < m_pagedRows) {
        beginRemoveRows(QModelIndex(), rows, m_pagedRows - 1);
        m_pagedRows = rows;
        endRemoveRows();
    }
    // The footer is emitted as changed even when the count stayed the same, since pending sums may
    // have arrived.
    m_footerCache.clear();
    emit footerChanged();
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_paged ? m_pagedRows : int(m_order.size());
}

int GridModel::allRowCount() const
{
    // Callers that need the whole result, such as find, export and the count footer, make the
    // count finish now instead of settling for the rows known so far.
    if (m_paged && m_paged->countPending()) {
        // Counted now on the list's own connection; the rows come in
        // through syncRows.
        m_paged->completeCount();
        // syncRows updates the row count from inside a const query, hence the cast.
        const_cast<GridModel *>(this)->syncRows();
    }
    return rowCount();
}
int GridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant GridModel::sourceValue(int sourceRow, int column) const
{
    // A column out of range, or one with no source field, gives -1 and so a null value.
    const int sc = m_sourceColumn.value(column, -1);
    if (!m_source || sc < 0)
        return QVariant();
    if (m_paged)
        return m_paged->value(sourceRow, sc);
    // EditRole returns the stored value rather than any display formatting the source applies.
    return m_source->data(m_source->index(sourceRow, sc), Qt::EditRole);
}

QVariant GridModel::value(int row, int column) const
{
    const int source = sourceRow(row);
    return source < 0 ? QVariant() : valueOfSource(source, column);
}

QVariant GridModel::valueOfSource(int sourceRow, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return QVariant();
    return shownValue(sourceValue(sourceRow, column), column);
}

QVariant GridModel::shownValue(const QVariant &stored, int column) const
{
    const GridColumn &c = m_columns.at(column);
    // The column's convert function runs first, and the kind then decides the shown type.
    const QVariant v = c.convert ? c.convert(stored) : stored;
    switch (c.kind) {
    case GridColumn::Kind::Text:
        if (v.isNull())
            return QVariant();
        // Numbers in a Text column become their cell text, so they align left and sort and search
        // as text.
        return isNumber(v) ? GridExport::cellText(v) : v.toString();
    case GridColumn::Kind::Number:
        if (v.isNull())
            return QVariant();
        if (isNumber(v))
            return v.toDouble();
        // Numeric text such as "12.5" becomes a double, so it aligns right and is summed. Text
        // that does not parse is shown as it is.
        if (const auto d = Text::parseNumber(v.toString()))
            return *d;
        return v.toString();
    case GridColumn::Kind::Auto:
        break;
    }
    // An Auto column shows numbers as doubles and anything else as a string.
    if (v.isNull() || !v.isValid())
        return QVariant();
    return isNumber(v) ? QVariant(v.toDouble()) : QVariant(v.toString());
}

QString GridModel::text(int row, int column) const { return GridExport::cellText(value(row, column)); }

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole) {
        const QString shown = text(index.row(), index.column());
        // A row another program kept from being read is not shown as empty.
        if (m_paged && m_paged->isRowUnread(index.row()))
            return QStringLiteral("…");
        return shown;
    }
    // Number cells align right and all others align left.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter
                                   | (isNumber(value(index.row(), index.column())) ? Qt::AlignRight : Qt::AlignLeft));
    return QVariant();
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        const GridColumn &c = m_columns.at(section);
        QString title = c.title.isEmpty() ? c.field : c.title;
        // For example, with keys on column 2 descending and then column 0 ascending, column 2's
        // title gets " ▼1" and column 0's gets " ▲2". A single key shows its arrow without a
        // number.
        for (int i = 0; i < m_sort.size(); ++i) {
            if (m_sort.at(i).column != section)
                continue;
            title += m_sort.at(i).order == Qt::AscendingOrder ? QStringLiteral(" ▲") : QStringLiteral(" ▼");
            if (m_sort.size() > 1)
                title += QString::number(i + 1);
        }
        return title;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant GridModel::footerValue(int column, bool wait) const
{
    if (column < 0 || column >= m_columns.size())
        return QVariant();
    // The cache also holds nulls, for None footers. It is emptied by rebuild and syncRows.
    const auto it = m_footerCache.constFind(column);
    if (it != m_footerCache.constEnd())
        return it.value();
    const GridColumn &c = m_columns.at(column);
    QVariant v;
    switch (c.footer) {
    case GridColumn::Footer::None:
        break;
    case GridColumn::Footer::Text:
        v = c.footerText;
        break;
    case GridColumn::Footer::Count:
        // When not asked to wait, a pending count returns null without caching it. The footer then
        // paints empty and tries again on a later paint.
        if (m_paged && m_paged->countPending() && !wait)
            return QVariant();
        v = double(allRowCount());
        break;
    case GridColumn::Footer::Sum:
        if (m_paged) {
            // Every sum of the footer in one statement over all rows.
            QStringList fields;
            QList<int> sums;
            // Collects every Sum column that has a source field, so all totals come from one
            // request and are cached together. The other Sum columns then hit the cache.
            for (int i = 0; i < m_columns.size(); ++i) {
                if (m_columns.at(i).footer == GridColumn::Footer::Sum && m_sourceColumn.value(i, -1) >= 0) {
                    fields.append(m_paged->record().fieldName(m_sourceColumn.at(i)));
                    sums.append(i);
                }
            }
            QVariantList totals;
            // wait blocks for the totals. Otherwise only totals the model already has are used; if
            // there are none, the footer stays null and uncached.
            if (wait)
                totals = m_paged->totals(fields);
            else if (!m_paged->totalsIfKnown(fields, &totals))
                return QVariant();
            for (int i = 0; i < sums.size(); ++i)
                m_footerCache.insert(sums.at(i), Text::round15(totals.at(i).toDouble()));
            // A Sum column with no source field is not in the request and shows 0.
            v = m_footerCache.value(column, 0.0);
        } else {
            ExactSum sum;
            // Adds every numeric shown value in the column; text and nulls are skipped.
            for (int r = 0; r < m_order.size(); ++r) {
                const QVariant x = value(r, column);
                if (isNumber(x))
                    sum.add(x.toDouble());
            }
            v = Text::round15(sum.value());
        }
        break;
    }
    // Cached even when null, so a None footer is not looked up again.
    m_footerCache.insert(column, v);
    return v;
}

QString GridModel::footerText(int column, bool wait) const { return GridExport::cellText(footerValue(column, wait)); }

bool GridModel::hasFooter() const
{
    return std::any_of(m_columns.cbegin(), m_columns.cend(),
                       [](const GridColumn &c) { return c.footer != GridColumn::Footer::None; });
}

int GridModel::sourceRow(int row) const
{
    if (m_paged) {
        // A row past those shown so far is counted for.
        if (row >= m_pagedRows && m_paged->hasRow(row))
            const_cast<GridModel *>(this)->syncRows();
        return row >= 0 && row < m_pagedRows ? row : -1;
    }
    // Maps a shown row to its source row through the sort permutation.
    return row >= 0 && row < m_order.size() ? m_order.at(row) : -1;
}

int GridModel::rowOfSource(int sourceRow) const
{
    // Paged rows are the same on both sides, so the same check serves both directions.
    if (m_paged)
        return GridModel::sourceRow(sourceRow);
    // The inverse permutation maps a source row back to the row where it is shown.
    return sourceRow >= 0 && sourceRow < m_rowOf.size() ? m_rowOf.at(sourceRow) : -1;
}

bool GridModel::scanRows(int first, const std::function<bool(int row, const QVariantList &values)> &visit) const
{
    // Builds one row of shown values in grid-column order; columns with no source field give null.
    auto shown = [this](const std::function<QVariant(int sourceColumn)> &stored) {
        QVariantList values;
        values.reserve(m_columns.size());
        for (int c = 0; c < m_columns.size(); ++c) {
            const int sc = m_sourceColumn.value(c, -1);
            values.append(shownValue(sc < 0 ? QVariant() : stored(sc), c));
        }
        return values;
    };
    if (m_paged)
        return m_paged->scan(first, [&](int row, const QVariantList &stored) {
            return visit(row, shown([&stored](int sc) { return stored.value(sc); }));
        });
    // Walks rows in shown order from first and stops when visit returns false. This path always
    // reports true.
    for (int r = qMax(0, first); r < m_order.size(); ++r) {
        const int source = m_order.at(r);
        if (!visit(r, shown([this, source](int sc) { return m_source->data(m_source->index(source, sc), Qt::EditRole); })))
            break;
    }
    return true;
}

bool GridModel::sortPagedBy(const QList<SortKey> &keys, const QVariantList &keep, int *row)
{
    // The source resets, and the grid takes the new order from it.
    QList<PagedSqlModel::SortKey> sqlKeys;
    // Keys on columns without a source field are dropped. keep and row let the model find the kept
    // record in its new order.
    for (const SortKey &k : keys) {
        const int sc = m_sourceColumn.value(k.column, -1);
        if (sc >= 0)
            sqlKeys.append({m_paged->record().fieldName(sc), k.order});
    }
    QString error;
    if (m_paged->sortBy(sqlKeys, keep, row, &error))
        return true;
    // No text: the rows were opened again meanwhile, and show in that order.
    if (!error.isEmpty())
        Msg::box(nullptr, QStringLiteral("错误"), error, Msg::Icon::Error);
    return false;
}

void GridModel::sortBy(const QList<SortKey> &keys)
{
    if (m_paged) {
        sortPagedBy(keys, {}, nullptr);
        return;
    }
    beginResetModel();
    m_sort = keys;
    // The permutation starts again from the identity, so ties keep source order no matter what the
    // previous sort was.
    for (int i = 0; i < m_order.size(); ++i)
        m_order[i] = i;
    if (!keys.isEmpty()) {
        // Compares shown values key by key. For example, with keys (1, descending) and (0,
        // ascending), rows are ordered by column 1 descending, ties by column 0 ascending, and any
        // rest keep source order.
        std::stable_sort(m_order.begin(), m_order.end(), [this, &keys](int a, int b) {
            for (const SortKey &k : keys) {
                const int c = compareValues(valueOfSource(a, k.column), valueOfSource(b, k.column));
                if (c != 0)
                    return k.order == Qt::AscendingOrder ? c < 0 : c > 0;
            }
            return false;
        });
    }
    // Rebuilds the inverse permutation so rowOfSource matches the new order.
    for (int i = 0; i < m_order.size(); ++i)
        m_rowOf[m_order.at(i)] = i;
    endResetModel();
}

// ----------------------------------------------------------------- GridFooter

// The footer row under the grid, its cells lined up with the columns.
class GridFooter : public QWidget
{
public:
    GridFooter(QTableView *view, GridModel *model, QWidget *parent)
        : QWidget(parent), m_view(view), m_model(model)
    {
        setObjectName(QStringLiteral("Footer"));
        // The same height as a grid row (font height plus 8).
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(255, 255, 128));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        const QHeaderView *header = m_view->horizontalHeader();
        // The viewport's left edge in this footer's coordinates, found through their common
        // parent. This lines the cells up with the header sections whatever frames or margins the
        // view has.
        const int left = m_view->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
        // The clip keeps horizontally scrolled cells from drawing past the viewport's width.
        p.setClipRect(QRect(left, 0, m_view->viewport()->width(), height()));
        for (int c = 0; c < m_model->columnCount(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            // sectionViewportPosition already accounts for the horizontal scroll and for moved
            // sections.
            const QRect cell(left + header->sectionViewportPosition(c), 0, header->sectionSize(c), height());
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(cell.right(), 0, cell.right(), height());
            // Painting never waits for a count or for SQL sums. A null cell stays empty until
            // footerChanged triggers another paint.
            const QVariant v = m_model->footerValue(c, false);
            if (v.isNull())
                continue;
            p.setPen(palette().color(QPalette::WindowText));
            const Qt::Alignment align = Qt::AlignVCenter | (isNumber(v) ? Qt::AlignRight : Qt::AlignLeft);
            p.drawText(cell.adjusted(3, 0, -4, 0), int(align), GridExport::cellText(v));
        }
    }

private:
    QTableView *m_view;
    GridModel *m_model;
};

// ----------------------------------------------------------------- ResultGrid

ResultGrid::ResultGrid(QWidget *parent)
    : QWidget(parent)
{
    m_model = new GridModel(this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("View"));
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setWordWrap(false);
    m_view->setSortingEnabled(false);
    m_view->verticalHeader()->hide();
    // Rows are font height plus 8, the same height as the footer.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    QHeaderView *header = m_view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setToolTip(QStringLiteral("单击列头可实现排序"));
    // Stays hidden until setColumns finds a column with a footer.
    m_footer = new GridFooter(m_view, m_model, this);
    m_footer->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);

    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        // Ctrl-click adds a column to the sort or flips it; a plain click sorts by that column
        // alone.
        titleClicked(column, QApplication::keyboardModifiers() & Qt::ControlModifier);
    });
    // The footer is repainted whenever a column is resized, moved or scrolled, so it stays aligned
    // with the header.
    auto repaintFooter = [this] { m_footer->update(); };
    connect(header, &QHeaderView::sectionResized, this, repaintFooter);
    connect(header, &QHeaderView::sectionMoved, this, repaintFooter);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintFooter);
    // Vertical scrolling may bring wider rows into view.
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &ResultGrid::measureRowsInView);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ResultGrid::modelWasReset);
    connect(m_model, &GridModel::footerChanged, this, [this] {
        measureFooter();
        m_footer->update();
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // Emits only when the source row really changes. Places that must force a new
                // signal first set m_lastSourceRow to -1.
                const int source = m_model->sourceRow(current.row());
                if (source >= 0 && source != m_lastSourceRow) {
                    m_lastSourceRow = source;
                    emit currentSourceRowChanged(source);
                }
            });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit rowDoubleClicked();
    });
    // Find works anywhere in the view and its child widgets.
    auto *find = new QShortcut(QKeySequence::Find, m_view, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &ResultGrid::showFindDialog);
    m_view->viewport()->installEventFilter(this);
}

void ResultGrid::setColumns(const QList<GridColumn> &columns)
{
    m_model->setColumns(columns);
    // Shows the footer only if at least one column has one.
    m_footer->setVisible(m_model->hasFooter());
}

void ResultGrid::setSourceModel(QAbstractItemModel *model) { m_model->setSourceModel(model); }

// Counts the whole result first when it is paged.
int ResultGrid::rowCount() const { return m_model->allRowCount(); }

int ResultGrid::currentRow() const
{
    const QModelIndex i = m_view->selectionModel()->currentIndex();
    return i.isValid() ? i.row() : -1;
}

int ResultGrid::currentSourceRow() const { return m_model->sourceRow(currentRow()); }

void ResultGrid::setCurrentRow(int row)
{
    QItemSelectionModel *sel = m_view->selectionModel();
    // An invalid row clears the selection and forgets the last source row, so the next selection
    // emits again.
    if (m_model->sourceRow(row) < 0) {
        sel->clear();
        m_lastSourceRow = -1;
        return;
    }
    // Keeps the current column, or column 0 when there is none.
    const QModelIndex i = m_model->index(row, qMax(0, sel->currentIndex().column()));
    sel->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(i);
    // Also when the scroll stayed where it was: after a sort other rows are there.
    measureRowsInView();
}

void ResultGrid::setCurrentSourceRow(int sourceRow)
{
    const int row = m_model->rowOfSource(sourceRow);
    // Already current: nothing is selected again and nothing scrolls.
    if (row >= 0 && row == currentRow())
        return;
    setCurrentRow(row);
}

void ResultGrid::titleClicked(int column, bool addToSort)
{
    if (column < 0 || column >= m_model->columnCount())
        return;
    QList<GridModel::SortKey> keys = m_model->sortKeys();
    auto it = std::find_if(keys.begin(), keys.end(), [column](const GridModel::SortKey &k) { return k.column == column; });
    // For example, with keys (0, ascending): Ctrl-clicking column 0 gives (0, descending);
    // Ctrl-clicking column 3 gives (0, ascending) then (3, ascending); a plain click on column 3
    // gives just (3, ascending).
    Qt::SortOrder order = Qt::AscendingOrder;
    if (it != keys.end())
        order = it->order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    if (addToSort) {
        if (it != keys.end())
            it->order = order;
        else
            keys.append({column, order});
    } else {
        keys = {{column, order}};
    }
    if (auto *paged = qobject_cast<PagedSqlModel *>(m_model->sourceModel())) {
        // Sorted in SQL: the current member is found again in the new order
        // by its key, whatever else of it changed meanwhile.
        if (m_sorting)
            return;  // a sort is running already
        QVariantList keep;
        // The current row's whole record is kept so the model can find the same row in the new
        // order. An empty record gives an empty keep.
        const QSqlRecord current = paged->record(currentSourceRow());
        for (int i = 0; i < current.count(); ++i)
            keep.append(current.value(i));
        int row = -1;
        // The grid may be destroyed while sortPagedBy runs, as the check after that call handles.
        const QPointer<ResultGrid> self(this);
        // The busy cursor stays until the new order is painted.
        const BusyCursor busy;
        // Declared after busy, so the repaint runs on every return, before the busy cursor goes.
        const auto paint = qScopeGuard([self] {
            if (self)
                self->repaint();
        });
        // While the flag is set, modelWasReset leaves the current row to this method and
        // measureColumns keeps the old widths.
        m_sorting = true;
        const bool sorted = m_model->sortPagedBy(keys, keep, &row);
        if (!self)
            return;  // the window closed while the rows were sorted
        m_sorting = false;
        if (!sorted) {
            // Opened again meanwhile: its first row is current, as after any
            // opening; a failed sort left the order and the row as they were.
            if (currentRow() < 0 && m_model->rowCount() > 0) {
                m_lastSourceRow = -1;
                setCurrentRow(0);
            }
            return;
        }
        m_lastSourceRow = -1;
        // Selects the kept row where it now stands, or the first row when nothing was kept.
        if (row >= 0 || keep.isEmpty()) {
            setCurrentRow(qMax(row, 0));
            return;
        }
        // The row is gone (another till deleted it): none is current, so
        // nothing acts on whichever row took its place.
        setCurrentRow(-1);
        emit currentSourceRowChanged(-1);
        return;
    }
    // The in-memory sort resets the model, so the current row is remembered by its source row and
    // selected again afterwards.
    const int keep = currentSourceRow();
    m_sorting = true;
    m_model->sortBy(keys);
    m_sorting = false;
    setCurrentSourceRow(keep);
}

void ResultGrid::measureColumns()
{
    // Widths of the titles and of the first rows (a few screens of them:
    // measuring a text costs microseconds, and a quick search measures again
    // at every key). A sort shows the same rows in another order: the
    // columns stay as wide as they were, so they neither jump nor cut what
    // was shown whole.
    const QFontMetrics hfm = m_view->horizontalHeader()->fontMetrics();
    // Across a sort, columns only grow: each new width is at least the width it had before.
    const QList<int> before = m_sorting ? m_rowWidths : QList<int>();
    m_rowWidths.clear();
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_rowWidths.append(qMax(hfm.horizontalAdvance(m_model->headerData(c, Qt::Horizontal).toString()) + 24,
                                before.value(c)));
    m_measuredFirst = 0;
    // Measures at most the first 64 rows. With no rows, last is -1 and no row is measured.
    m_measuredLast = qMin(m_model->rowCount(), 64) - 1;
    widenForRows(m_measuredFirst, m_measuredLast);
    measureFooter();
}

bool ResultGrid::widenForRows(int first, int last)
{
    const QFontMetrics fm = m_view->fontMetrics();
    bool grew = false;
    for (int c = 0; c < m_rowWidths.size() && c < m_model->columnCount(); ++c) {
        for (int r = qMax(first, 0); r <= last && r < m_model->rowCount(); ++r) {
            // Text width plus 12 pixels of padding.
            const int w = fm.horizontalAdvance(m_model->text(r, c)) + 12;
            if (w > m_rowWidths.at(c)) {
                m_rowWidths[c] = w;
                grew = true;
            }
        }
    }
    return grew;
}

void ResultGrid::measureRowsInView()
{
    // The rows in view after a sort (the kept row's neighbourhood) or a
    // scroll may be wider than the first ones. Only rows being shown are
    // measured, so nothing is read that painting would not read; nor
    // before a list that waits for its window's show has been measured
    // (the window may open it again as it shows).
    if (m_measureWhenShown || !m_view->isVisible() || m_rowWidths.size() != m_model->columnCount())
        return;
    const int first = m_view->rowAt(0);
    if (first < 0)
        return;
    int last = m_view->rowAt(m_view->viewport()->height() - 1);
    // rowAt returns -1 below the last row, when the rows do not fill the viewport.
    if (last < 0)
        last = m_model->rowCount() - 1;
    // A scroll by a few rows measures those few.
    bool grew = widenForRows(first, qMin(last, m_measuredFirst - 1));
    grew = widenForRows(qMax(first, m_measuredLast + 1), last) || grew;
    if (first <= m_measuredLast + 1 && last >= m_measuredFirst - 1) {
        m_measuredFirst = qMin(first, m_measuredFirst);
        m_measuredLast = qMax(last, m_measuredLast);
    } else {
        m_measuredFirst = first;
        m_measuredLast = last;
    }
    if (grew)
        measureFooter();
}

// Natural widths: the title, the widest of the first rows or the footer,
// whichever is widest. The footer alone changes when the rest of a big
// result has been counted; the rows measured before stay.
void ResultGrid::measureFooter()
{
    const QFontMetrics fm = m_view->fontMetrics();
    m_naturalWidths.clear();
    for (int c = 0; c < m_rowWidths.size(); ++c)
        m_naturalWidths.append(qMin(qMax(m_rowWidths.at(c), fm.horizontalAdvance(m_model->footerText(c, false)) + 12), 320));
    fitColumns();
}

void ResultGrid::modelWasReset()
{
    if (m_model->isPaged() && !isVisible()) {
        // Measured once shown: a window opens its list again as it shows,
        // and the rows of the list as it stands now would be read for
        // nothing (in a title sort's order, a sort of every row).
        m_measureWhenShown = true;
    } else {
        m_measureWhenShown = false;
        measureAndLayOut();
    }
    // After a sort, titleClicked chooses the current row; after any other reset the first row
    // becomes current.
    if (!m_sorting) {
        m_lastSourceRow = -1;
        if (m_model->rowCount() > 0)
            setCurrentRow(0);
    }
}

void ResultGrid::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_measureWhenShown)
        return;
    // After the window's own show, which may open the list again (and then
    // has it measured already).
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_measureWhenShown)
                return;
            m_measureWhenShown = false;
            measureAndLayOut();
        },
        Qt::QueuedConnection);
}

void ResultGrid::measureAndLayOut()
{
    {
        // The rows are laid out for their new widths now, and painted once:
        // told of each width by the header, the view would paint the rows,
        // then lay them out again and paint them a second time.
        const QSignalBlocker quiet(m_view->horizontalHeader());
        measureColumns();
    }
    // Lays the rows out once, for all the new widths.
    m_view->doItemsLayout();
    m_footer->update();
}

void ResultGrid::fitColumns()
{
    // Columns share out the width of the window when they fit; otherwise
    // they keep their natural widths and the grid scrolls.
    const int available = m_view->viewport()->width();
    int total = 0;
    for (int w : m_naturalWidths)
        total += w;
    if (total <= 0)
        return;
    // Columns are only stretched, never shrunk. For example, natural widths 100, 150 and 200 (450
    // in all) in a 900-pixel viewport scale by 2; if the total is wider than the viewport, the
    // scale stays 1 and the grid scrolls.
    const double scale = total < available ? double(available) / total : 1.0;
    int used = 0;
    for (int c = 0; c < m_naturalWidths.size(); ++c) {
        int w = int(m_naturalWidths.at(c) * scale);
        if (c == m_naturalWidths.size() - 1 && scale > 1.0)
            w = qMax(w, available - used);
        used += w;
        m_view->horizontalHeader()->resizeSection(c, w);
    }
}

void ResultGrid::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    m_footer->update();
}

bool ResultGrid::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_view->viewport() && e->type() == QEvent::Resize) {
        // A new viewport width redistributes the columns, and may show rows that were not
        // measured.
        fitColumns();
        measureRowsInView();
        m_footer->update();
    } else if (o == m_view->viewport() && e->type() == QEvent::Show) {
        measureRowsInView();
    }
    return QWidget::eventFilter(o, e);
}

int ResultGrid::find(const QString &text, int column, int from, bool partial, bool caseSensitive) const
{
    // The full count is used, so the wrap-around covers every row.
    const int rows = m_model->allRowCount();
    if (text.isEmpty() || rows == 0)
        return -1;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    auto matches = [&](const QVariantList &values) {
        for (int c = 0; c < values.size(); ++c) {
            // A column of -1 searches every column.
            if (column >= 0 && c != column)
                continue;
            const QString cell = GridExport::cellText(values.at(c));
            // Partial matches any substring; otherwise the whole cell text must match.
            if (partial ? cell.contains(text, cs) : cell.compare(text, cs) == 0)
                return true;
        }
        return false;
    };
    // From the row after `from` to the end, then from the top round to it;
    // the rows are read one at a time.
    std::optional<BusyCursor> busy;
    if (m_model->isPaged())
        busy.emplace();
    // For example, with 10 rows and the last row current (from = 9), the search wraps and starts
    // at 0. With no current row it starts at 0.
    const int start = from < 0 ? 0 : (from + 1) % rows;
    int found = -1;
    auto look = [&](int row, const QVariantList &values) {
        if (!matches(values))
            return true;
        found = row;
        return false;
    };
    m_model->scanRows(start, look);
    // The second pass runs from the top up to start, which includes the current row itself, so a
    // single match is found again.
    if (found < 0 && start > 0)
        m_model->scanRows(0, [&](int row, const QVariantList &values) {
            if (row >= start)
                return false;
            return look(row, values);
        });
    return found;
}

void ResultGrid::showFindDialog()
{
    // The dialog is built once and kept; each call only refreshes its column list.
    if (!m_findDialog) {
        auto *d = new QDialog(this);
        d->setObjectName(QStringLiteral("FindDialog"));
        d->setWindowTitle(QStringLiteral("查找"));
        auto *text = new QLineEdit(d);
        text->setObjectName(QStringLiteral("FindText"));
        auto *column = new QComboBox(d);
        column->setObjectName(QStringLiteral("FindColumn"));
        auto *partial = new QCheckBox(QStringLiteral("部分匹配"), d);
        partial->setObjectName(QStringLiteral("FindPartial"));
        partial->setChecked(true);
        auto *caseSensitive = new QCheckBox(QStringLiteral("区分大小写"), d);
        caseSensitive->setObjectName(QStringLiteral("FindCase"));
        auto *next = new QPushButton(QStringLiteral("查找下一个"), d);
        next->setObjectName(QStringLiteral("FindNext"));
        next->setAutoDefault(false);
        auto *close = new QPushButton(QStringLiteral("关闭"), d);
        close->setObjectName(QStringLiteral("FindClose"));
        close->setAutoDefault(false);
        auto *grid = new QGridLayout(d);
        grid->addWidget(new QLabel(QStringLiteral("查找内容"), d), 0, 0);
        grid->addWidget(text, 0, 1, 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("查找范围"), d), 1, 0);
        grid->addWidget(column, 1, 1, 1, 2);
        grid->addWidget(partial, 2, 1);
        grid->addWidget(caseSensitive, 2, 2);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(next);
        buttons->addWidget(close);
        grid->addLayout(buttons, 3, 0, 1, 3);
        connect(close, &QPushButton::clicked, d, &QDialog::close);
        connect(text, &QLineEdit::returnPressed, next, &QPushButton::click);
        connect(next, &QPushButton::clicked, this, [this, d, text, column, partial, caseSensitive] {
            // Subtracting one turns the "all columns" entry at index 0 into -1 and the others into
            // grid column numbers.
            const int row = find(text->text(), column->currentIndex() - 1, currentRow(), partial->isChecked(),
                                 caseSensitive->isChecked());
            if (row < 0) {
                Msg::box(d, QStringLiteral("提示"), QStringLiteral("没有找到“%1”！").arg(text->text()),
                         Msg::Icon::Information);
                return;
            }
            setCurrentRow(row);
        });
        m_findDialog = d;
    }
    auto *column = m_findDialog->findChild<QComboBox *>(QStringLiteral("FindColumn"));
    const int chosen = column->currentIndex();
    column->clear();
    column->addItem(QStringLiteral("全部列"));
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const GridColumn &gc = m_model->columns().at(c);
        column->addItem(gc.title.isEmpty() ? gc.field : gc.title);
    }
    // Keeps the earlier choice across openings. On the first opening the index was -1, so the
    // first entry is chosen.
    column->setCurrentIndex(qMax(0, chosen));
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
}

GridTable ResultGrid::table() const
{
    GridTable t;
    for (const GridColumn &c : m_model->columns())
        t.titles.append(c.title.isEmpty() ? c.field : c.title);
    // The rows are read as the export writes them.
    const QPointer<GridModel> model = m_model;
    // The full row count, which completes any pending count.
    t.streamedRows = m_model->allRowCount();
    t.readRows = [model](const GridTable::RowVisitor &visit) {
        return model && model->scanRows(0, [&visit](int, const QVariantList &values) { return visit(values); });
    };
    if (m_model->hasFooter())
        for (int c = 0; c < m_model->columnCount(); ++c)
            t.footer.append(m_model->footerValue(c));
    return t;
}
