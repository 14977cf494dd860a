/*
 * Builds the goods-lines panel from two parts. One is a LineCells grid of InitialLines rows, where
 * price and quantity edits recompute the line total and every change re-sums the totals into
 * amountChanged. The other is a floating picker over the shop database's shared goods query that
 * copies the chosen goods into the first blank line. A grid edit goes through recomputeLine and
 * then writeAmount, and leaving the grid runs leaveGrid, which checks name and unit together. The
 * picker attaches lazily to shopDb->goodsPicker(), and every picker step returns early while
 * shopDb is null. In the picker, Enter in the search box moves into the list, and Enter or a
 * double click there picks.
 */
#include "points/goodsgrid.h"

#include "data/shopdatabase.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"
#include "points/linecells.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSqlRecord>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {

// Passed to the grid as its number-column test. It covers price, quantity and total, although the
// total column gets no editor.
bool isNumberColumn(int column)
{
    return column == GoodsLinesPanel::PriceColumn || column == GoodsLinesPanel::QuantityColumn ||
           column == GoodsLinesPanel::TotalColumn;
}

// The picker's view of the catalogue query: centred cells, prices written as
// every number is, and the unit column titled as in the goods grid.
class PickerColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Only the horizontal display title 单位 is swapped for 包装单位, so the picker's unit heading
    // matches the goods grid; every other header passes through unchanged.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        const QVariant v = QIdentityProxyModel::headerData(section, orientation, role);
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && v.toString() == QStringLiteral("单位"))
            return QStringLiteral("包装单位");
        return v;
    }
    // Alignment is answered before the source is asked, so every cell is centred whatever the
    // query says. Double display values go through Text::number, the same formatter the goods
    // lines use; other types pass through as they are.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        const QVariant v = QIdentityProxyModel::data(index, role);
        if (role == Qt::DisplayRole && v.typeId() == QMetaType::Double)
            return Text::number(v.toDouble());
        return v;
    }
};

// A catalogue value as a cell text: trimmed, numbers in the one number format.
QString cellText(const QVariant &v)
{
    // A null value gives an empty text, so a missing 售价 or 规格 leaves a blank cell.
    if (v.isNull())
        return QStringLiteral("");
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return Text::number(v.toDouble());
    return Text::trim(v.toString());
}

// Makes a text-only tool button with an object name, so it can be found with findChild.
QToolButton *speedButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Like the speed buttons of old, these never take the focus, so a click
    // does not count as leaving the grid.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

// The braced spec gives, in order: which columns are editable, which take numbers, the callback
// run on each edit, and a default fourth entry. The grid starts with InitialLines rows and 7
// columns.
GoodsLinesPanel::GoodsLinesPanel(QWidget *parent) : QWidget(parent)
{
    // Every change of an editor's text reaches the cell and the line
    // arithmetic at once. Column 0 (line numbers) and the total column get
    // no editor.
    auto *grid = new LineCells::Grid(
        InitialLines, 7,
        {[](int column) { return column != NumberColumn && column != TotalColumn; }, isNumberColumn,
         [this](int row, int column) { recomputeLine(row, column); }, {}},
        LineHeight, this);
    goodsGrid = grid;
    grid->setObjectName(QStringLiteral("goodsGrid"));
    grid->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("商品名称"), QStringLiteral("包装单位"),
                                     QStringLiteral("规格"), QStringLiteral("单价"), QStringLiteral("数量"),
                                     QStringLiteral("总价")});
    // Short of room every column gives up a share, so a goods name of ten
    // characters, prices and totals stay whole; the name takes any room over.
    grid->setColumnRoom({35, 235, 80, 120, 100, 100, 100},
                        {QStringLiteral("1000"), QString(10, u'中'), QString(), QStringLiteral("500ml*12"),
                         QStringLiteral("99999.99"), QStringLiteral("9999"), QStringLiteral("99999.99")},
                        NameColumn);
    // setCell writes only into cells that already have items, so the numbering relies on the grid
    // having created its items when it was built.
    numberLines();

    lineMenu = new QMenu(this);
    lineMenu->setObjectName(QStringLiteral("lineMenu"));
    deleteLineAction = lineMenu->addAction(QStringLiteral("删除该行商品"));
    deleteLineAction->setObjectName(QStringLiteral("deleteLineAction"));
    // The grid shows this menu; its one action clicks the delete-line button.
    grid->menu = lineMenu;

    pickGoodsButton = speedButton(this, "pickGoodsButton", QStringLiteral("选择商品"));
    deleteLineButton = speedButton(this, "deleteLineButton", QStringLiteral("删除一行商品"));
    hintLabel = new QLabel(QStringLiteral("商品可以点“选择商品”从商品档案中选择，也可以直接在表格中输入；"
                                        "直接输入的商品会自动记入商品档案，下次可直接选择。"),
                         this);
    hintLabel->setObjectName(QStringLiteral("hintLabel"));
    hintLabel->setWordWrap(true);
    // QLabel draws its text with the WindowText role, so changing that role in a copy of the
    // palette turns only the hint red.
    QPalette red = hintLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    hintLabel->setPalette(red);

    auto *top = new QHBoxLayout;
    top->addWidget(pickGoodsButton);
    top->addWidget(deleteLineButton);
    top->addWidget(hintLabel, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(grid, 1);

    // The picker floats over the grid while it is open.
    pickerBox = new QGroupBox(QStringLiteral("请鼠标双击选中的商品"), this);
    pickerBox->setObjectName(QStringLiteral("pickerBox"));
    pickerBox->setAutoFillBackground(true);
    // The box is a child of the panel but is not in any layout. placePicker positions it by hand,
    // and it stays hidden until openPicker.
    pickerBox->hide();
    pickerSearchEdit = new QLineEdit(pickerBox);
    pickerSearchEdit->setObjectName(QStringLiteral("pickerSearchEdit"));
    closePickerButton = speedButton(pickerBox, "closePickerButton", QStringLiteral("×"));
    pickerGrid = new QTableView(pickerBox);
    pickerGrid->setObjectName(QStringLiteral("pickerGrid"));
    pickerGrid->setToolTip(QStringLiteral("请用鼠标双击选中的商品！"));
    pickerGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pickerGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    pickerGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    pickerGrid->setTabKeyNavigation(false);  // whole rows: Tab moves on, as from any box
    pickerGrid->verticalHeader()->hide();
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("快速查找(商品名称或拼音字头包含)"), pickerBox));
    search->addWidget(pickerSearchEdit, 1);
    search->addWidget(closePickerButton);
    auto *pickerLayout = new QVBoxLayout(pickerBox);
    pickerLayout->addLayout(search);
    pickerLayout->addWidget(pickerGrid, 1);
    // Attaching here only works if shopDb is already set; otherwise openPicker attaches on first
    // use.
    attachPicker();

    // Any move to another cell re-sums the amount. Row -1 arrives when the grid loses its current
    // cell and is ignored.
    connect(grid, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        if (row >= 0 && column != NumberColumn)  // the grid moves on from the line numbers itself
            refreshAmount(row, column);
    });
    connect(deleteLineAction, &QAction::triggered, this, &GoodsLinesPanel::deleteLineFromMenu);
    connect(pickGoodsButton, &QToolButton::clicked, this, &GoodsLinesPanel::openPicker);
    connect(deleteLineButton, &QToolButton::clicked, this, &GoodsLinesPanel::deleteLine);
    connect(closePickerButton, &QToolButton::clicked, this, &GoodsLinesPanel::closePicker);
    connect(pickerSearchEdit, &QLineEdit::textChanged, this, &GoodsLinesPanel::searchGoods);
    // The shared query is moved to the clicked row first, so pickCurrentGoods reads that row's
    // fields.
    connect(pickerGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (shopDb && index.isValid())
            shopDb->goodsPicker()->setCurrentRow(index.row());
        pickCurrentGoods();
    });
    // With these filters, Enter in the two picker widgets becomes a picker step instead of a
    // normal key press; see eventFilter.
    pickerSearchEdit->installEventFilter(this);
    pickerGrid->installEventFilter(this);

    // Leaving the grid for another control of the window checks the lines.
    grid->left = [this] { leaveGrid(); };
}

// ------------------------------------------------------------------ lines

QString GoodsLinesPanel::cell(int row, int column) const
{
    // A missing item reads as an empty text, so callers treat an absent cell and a blank one
    // alike.
    const QTableWidgetItem *item = goodsGrid->item(row, column);
    return item ? item->text() : QString();
}

void GoodsLinesPanel::setCell(int row, int column, const QString &text)
{
    // Writes to cells without an item are dropped, and no item is created here.
    if (QTableWidgetItem *item = goodsGrid->item(row, column))
        item->setText(text);
}

void GoodsLinesPanel::numberLines()
{
    // Line numbers are 1-based: row 0 shows 1, and after a deletion the rows below are renumbered
    // from the same count.
    for (int r = 0; r < goodsGrid->rowCount(); ++r)
        setCell(r, NumberColumn, QString::number(r + 1));
}

QList<SaleSave::GoodsLine> GoodsLinesPanel::lines() const
{
    QList<SaleSave::GoodsLine> out;
    out.reserve(goodsGrid->rowCount());
    for (int r = 0; r < goodsGrid->rowCount(); ++r)
        out.append({cell(r, NameColumn), cell(r, UnitColumn), cell(r, SpecColumn), cell(r, PriceColumn),
                    cell(r, QuantityColumn), cell(r, TotalColumn)});
    return out;
}

void GoodsLinesPanel::clearLines()
{
    // The inner bounds rely on the enum order, where NameColumn to TotalColumn are columns 1 to 6.
    for (int r = 0; r < goodsGrid->rowCount(); ++r)
        for (int c = NameColumn; c <= TotalColumn; ++c)
            setCell(r, c, QStringLiteral(""));
    // The next goods go into the first line, whatever line was used last.
    goodsGrid->setCurrentCellQuietly(0, NameColumn);
}

void GoodsLinesPanel::setCurrentLine(int index)
{
    if (index < 0 || index >= goodsGrid->rowCount())
        return;
    const int column = goodsGrid->currentColumn() > NumberColumn ? goodsGrid->currentColumn() : NameColumn;
    goodsGrid->setCurrentCell(index, column);
}

void GoodsLinesPanel::backToRefusedLine(int index)
{
    if (index < 0 || index >= goodsGrid->rowCount())
        return;
    // The first of the cells the save reads that is empty or not a number;
    // a line whose cells all read has a total beyond the bound, made by its
    // quantity as much as by its price.
    int column = QuantityColumn;
    // The cells are checked in this order. With name Tea, price empty and quantity x, the price
    // cell gets the focus. With all three readable, the default quantity cell is kept.
    for (const int c : {NameColumn, PriceColumn, QuantityColumn}) {
        const QString text = Text::trim(cell(index, c));
        if (text.isEmpty() || (c != NameColumn && !Text::parseNumber(text))) {
            column = c;
            break;
        }
    }
    goodsGrid->backToRefusedCell(index, column);
}

std::optional<double> GoodsLinesPanel::sumOfTotals(bool namedOnly) const
{
    double sum = 0;
    // Blank totals are skipped, but one unreadable total gives no sum at all. For example, totals
    // 5, blank and 2.5 sum to 7.5, while 5 and abc give nothing.
    for (int r = 0; r < goodsGrid->rowCount(); ++r) {
        if (namedOnly && Text::trim(cell(r, NameColumn)).isEmpty())
            continue;
        const QString total = Text::trim(cell(r, TotalColumn));
        if (total.isEmpty())
            continue;
        const auto v = Text::parseNumber(total);
        if (!v)
            return std::nullopt;
        sum += *v;
    }
    return sum;
}

void GoodsLinesPanel::writeAmount(bool namedOnly)
{
    // A total that is not a number leaves the amount as it was.
    if (const auto sum = sumOfTotals(namedOnly))
        emit amountChanged(Text::number(*sum));
}

// ------------------------------------------------------------- grid handlers

void GoodsLinesPanel::refreshAmount(int, int)
{
    // The row and column are ignored, because any cell move re-sums every line.
    writeAmount();
}

void GoodsLinesPanel::recomputeLine(int row, int column)
{
    // Only price and quantity edits touch the total; edits to name, unit or spec just re-sum.
    if (column == PriceColumn || column == QuantityColumn) {
        const QString price = Text::trim(cell(row, PriceColumn));
        const QString quantity = Text::trim(cell(row, QuantityColumn));
        if (price.isEmpty() && quantity.isEmpty()) {
            // Nothing left to multiply: the line has no total any more.
            setCell(row, TotalColumn, QStringLiteral(""));
        } else {
            // A price or a quantity that does not read (half-typed, "2..",
            // erased) leaves the line no total, rather than the total of an
            // earlier keystroke: the save refuses the line as it stands.
            const auto p = Text::parseNumber(price), q = Text::parseNumber(quantity);
            // For example, price 2.5 and quantity 4 give Text::number(10.0), while a quantity that
            // does not parse gives an empty total.
            setCell(row, TotalColumn, p && q ? Text::number(*p * *q) : QString());
        }
    }
    // Every line is summed here, named or not, so while typing a total on a nameless line still
    // counts.
    writeAmount();
}

void GoodsLinesPanel::leaveGrid()
{
    // Name and unit go together; the save checks the numbers.
    for (int r = 0; r < goodsGrid->rowCount(); ++r) {
        // The scan stops at the first line with only a name or only a unit. The message and the
        // refocus happen once, and the amount is not rewritten.
        const bool name = !Text::trim(cell(r, NameColumn)).isEmpty();
        const bool unit = !Text::trim(cell(r, UnitColumn)).isEmpty();
        if (name != unit) {
            Msg::box(this, QStringLiteral("提示"), QStringLiteral("请将所购商品表格填写完整！"), Msg::Icon::Error);
            // The focus goes to the missing half: a name without a unit sends it to the unit cell,
            // and a unit without a name to the name cell.
            goodsGrid->backToRefusedCell(r, name ? UnitColumn : NameColumn);
            return;
        }
    }
    // Only named lines are summed, so totals on nameless lines drop out of the amount once the
    // grid is left.
    writeAmount(true);
}

void GoodsLinesPanel::deleteLine()
{
    const int row = goodsGrid->currentRow();
    if (row < 0 || row >= goodsGrid->rowCount())
        return;
    // Only an Ok result from ask removes the line; Cancel or any other answer keeps it.
    if (goodsGrid->ask([this] {
            return Msg::box(this, QStringLiteral("删除"), QStringLiteral("确实删除该行？"), Msg::Icon::Question,
                            Msg::Ok | Msg::Cancel);
        }) != Msg::Ok)
        return;
    // Removing the row shifts the later lines up, so the numbers are rewritten and the amount
    // re-summed. The grid ends one line shorter than before.
    goodsGrid->removeRow(row);
    numberLines();
    writeAmount();
}

void GoodsLinesPanel::deleteLineFromMenu()
{
    // The menu goes through the button's click, so both paths run deleteLine with the same
    // confirmation.
    deleteLineButton->click();
}

// ------------------------------------------------------------------ picker

void GoodsLinesPanel::attachPicker()
{
    // Attaches only once. While shopDb is null nothing happens, and a later call tries again.
    if (m_pickerAttached || !shopDb)
        return;
    m_pickerAttached = true;
    SharedQuery *query = shopDb->goodsPicker();
    // The proxy is parented to the panel, so it lives as long as the panel.
    auto *columns = new PickerColumns(this);
    columns->setSourceModel(query);
    pickerGrid->setModel(columns);
    // Only the four fields named in this table are shown, each at its fixed width. Every other
    // field of the query, such as 拼音, gets width 0 and is hidden.
    auto layOut = [this, query] {
        static const QHash<QString, int> widths = {
            {QStringLiteral("商品名称"), 150}, {QStringLiteral("单位"), 70},
            {QStringLiteral("规格"), 120},     {QStringLiteral("售价"), 100}};
        const QSqlRecord fields = query->record();
        for (int c = 0; c < fields.count(); ++c) {
            const int width = widths.value(fields.fieldName(c), 0);
            pickerGrid->setColumnHidden(c, width == 0);
            if (width)
                pickerGrid->setColumnWidth(c, width);
        }
    };
    // Each model reset may bring a new field list, so the columns are laid out again on every
    // reset as well as once now.
    connect(columns, &QAbstractItemModel::modelReset, this, layOut);
    layOut();
    // Moves in the list keep the shared query's current row in step, and pickCurrentGoods reads
    // the goods from that row.
    connect(pickerGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [query](const QModelIndex &current) {
                if (current.isValid())
                    query->setCurrentRow(current.row());
            });
}

void GoodsLinesPanel::placePicker()
{
    const QRect g = goodsGrid->geometry();
    // The picker shows as many goods as the panel's height allows.
    const int w = std::min(520, width()), h = std::max(height() - g.top(), std::min(g.height(), 160));
    // The box is aligned to the grid's right edge and clamped to x 0 when the panel is narrower
    // than the box.
    pickerBox->setGeometry(std::max(0, g.right() - w), g.top(), w, h);
    // Raised because the box overlaps the grid, which comes earlier in the child order.
    pickerBox->raise();
}

void GoodsLinesPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only a visible picker follows resizes, because openPicker places it again each time.
    if (pickerBox->isVisible())
        placePicker();
}

void GoodsLinesPanel::openPicker()
{
    attachPicker();
    placePicker();
    pickerBox->show();
    {
        // Clearing with signals blocked avoids a textChanged search for the empty text here, so
        // searchGoods runs exactly once just below.
        const QSignalBlocker quiet(pickerSearchEdit);
        pickerSearchEdit->clear();
    }
    // The whole catalogue at every opening, also when the box was empty.
    searchGoods();
    pickerSearchEdit->setFocus();
}

void GoodsLinesPanel::searchGoods()
{
    if (!shopDb)
        return;
    // One pattern is bound twice: once against 商品名称 and once against 拼音.
    const QString like = Text::likeContains(Text::trim(pickerSearchEdit->text()));
    try {
        shopDb->goodsPicker()
            ->open(QStringLiteral("select * from 商品管理 where (商品名称 like ? escape '\\') or (拼音 like ? escape '\\') "
                                  "order by 商品名称 collate PINYIN"),
                   {like, like});
    } catch (const DbError &e) {
        // A DbError is shown in an error box; other exception types are not caught here.
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
}

void GoodsLinesPanel::enterPickerList()
{
    pickerGrid->setFocus();
    // A list with no current index yet takes the shared query's current row. That way, Enter in
    // the search box and then Enter in the list picks that row.
    if (!pickerGrid->currentIndex().isValid() && shopDb && pickerGrid->model()) {
        const int row = shopDb->goodsPicker()->currentRow();
        if (row >= 0)
            pickerGrid->setCurrentIndex(pickerGrid->model()->index(row, 0));
    }
}

void GoodsLinesPanel::pickCurrentGoods()
{
    if (!shopDb)
        return;
    const SharedQuery *query = shopDb->goodsPicker();
    // Nothing is picked when the query has no current row or that row's name is blank, and the
    // picker then stays open.
    if (query->currentRow() < 0 || Text::trim(query->text(QStringLiteral("商品名称"))).isEmpty())
        return;
    addPickedGoods();
    // The picker closes even when addPickedGoods found no blank line to fill.
    pickerBox->hide();
}

void GoodsLinesPanel::closePicker()
{
    pickerBox->hide();
}

void GoodsLinesPanel::addPickedGoods()
{
    // There is no shopDb check here, so callers must call this only once shopDb is set, as
    // pickCurrentGoods does.
    const SharedQuery *query = shopDb->goodsPicker();
    // Fills the first line whose six goods cells are all blank. If no line is blank, nothing is
    // written, but the amount is still re-summed.
    for (int r = 0; r < goodsGrid->rowCount(); ++r) {
        bool empty = true;
        // The inner loop stops at the first non-blank cell.
        for (int c = NameColumn; c <= TotalColumn && empty; ++c)
            empty = Text::trim(cell(r, c)).isEmpty();
        if (!empty)
            continue;
        const QString price = cellText(query->field(QStringLiteral("售价")));
        setCell(r, NameColumn, cellText(query->field(QStringLiteral("商品名称"))));
        setCell(r, UnitColumn, cellText(query->field(QStringLiteral("单位"))));
        setCell(r, SpecColumn, cellText(query->field(QStringLiteral("规格"))));
        setCell(r, PriceColumn, price);
        // The quantity starts at 1, so the total is the price text itself. For example, 售价 12.5
        // puts Text::number(12.5) in both the price and the total.
        setCell(r, QuantityColumn, QStringLiteral("1"));
        setCell(r, TotalColumn, price);
        break;
    }
    writeAmount();
}

bool GoodsLinesPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Only Return and Enter in the two picker widgets are taken. Returning true keeps the key from
    // the widget, and every other event falls through to the base filter.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == pickerSearchEdit) {
                enterPickerList();
                return true;
            }
            if (watched == pickerGrid) {
                pickCurrentGoods();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
