/*
 * Runs the member points exchange window. A lookup panel loads a member, three radio buttons
 * choose gifts, cash back or free gifts, and a six-column gift grid collects the lines. save turns
 * the form into an Exchange::Input for Exchange::check and Exchange::save. The points box is
 * shared state: gift lines write their total into it, cash mode lets the user type it, and every
 * change of its text runs updateFromPoints, which fills the cash box and the points left after
 * saving. Grid edits go through recomputeLine on each keystroke, and through finishLine or
 * leaveGrid when a line or the grid is left.
 */
#include "points/exchangewindow.h"

#include "data/shopdatabase.h"
#include "data/session.h"
#include "platform/navigator.h"
#include "members/lookuppanel.h"
#include "platform/clock.h"
#include "platform/formkeys.h"
#include "platform/formwidgets.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"
#include "points/linecells.h"
#include "points/receipt.h"
#include "points/transactionlayout.h"
#include "points/salesave.h"
#include "points/giftpickerwindow.h"
#include "sms/sender.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
// The three columns the grid treats as numbers; the sequence column is not among them.
bool isNumberColumn(int column)
{
    return column == ExchangeWindow::QuantityColumn || column == ExchangeWindow::PointsEachColumn ||
           column == ExchangeWindow::LinePointsColumn;
}

// A receipt switch: a link that runs its handler when clicked.
QLabel *makeLink(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(QStringLiteral("<a href=\"#\">") + text + QStringLiteral("</a>"), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    return l;
}

// Only the palette's text colour is changed, so the label keeps the font and background it would
// otherwise have.
QLabel *redLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(p);
    return l;
}

// Only a truly empty text becomes "0", not blanks, so save trims the boxes before calling it.
QString orZero(const QString &text) { return text.isEmpty() ? QStringLiteral("0") : text; }
}  // namespace

ExchangeWindow::ExchangeWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("exchangeWindow"));
    setWindowTitle(QStringLiteral("会员积分兑换"));

    // Only the controls are made here, for the layout; the MemberLookupPanel that loads members is
    // made after the layout, with this window as its parent.
    QWidget *lookup = MemberLookupPanel::createControls(MemberLookupPanel::Mode::Exchange, this);

    auto *history = new QGroupBox(QStringLiteral("会员历史消费"), this);
    auto *hl = new QGridLayout(history);
    purchaseCountEdit = Form::edit(history, QStringLiteral("purchaseCountEdit"), true);
    pastPointsEdit = Form::edit(history, QStringLiteral("pastPointsEdit"), true);
    hl->addWidget(new QLabel(QStringLiteral("历史消费次数"), history), 0, 0);
    hl->addWidget(purchaseCountEdit, 0, 1);
    hl->addWidget(new QLabel(QStringLiteral("历史总积分"), history), 1, 0);
    hl->addWidget(pastPointsEdit, 1, 1);

    modeGroup = new QGroupBox(this);
    modeGroup->setObjectName(QStringLiteral("modeGroup"));
    auto *rl = new QHBoxLayout(modeGroup);
    // Button ids 0, 1 and 2 are the values of Exchange::Mode, which lets mode() and setMode
    // convert between a button and a mode with a plain cast.
    m_modes = new QButtonGroup(this);
    const QString items[] = {QStringLiteral("兑换礼品  "), QStringLiteral("返还现金  "), QStringLiteral("赠送礼品")};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(items[i], modeGroup);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        b->setStyleSheet(QStringLiteral("color: red;"));
        m_modes->addButton(b, i);
        rl->addWidget(b);
    }

    auto *exchange = new QGroupBox(this);
    auto *el = new QGridLayout(exchange);
    exchangePointsEdit = Form::edit(exchange, QStringLiteral("exchangePointsEdit"));
    cashBackEdit = Form::edit(exchange, QStringLiteral("cashBackEdit"));
    for (QLineEdit *e : {exchangePointsEdit, cashBackEdit})
        e->setValidator(Exchange::pointsValidator(e));
    dateEdit = new QDateEdit(exchange);
    dateEdit->setObjectName(QStringLiteral("dateEdit"));
    dateEdit->setCalendarPopup(true);
    dateEdit->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    pointsAfterSaveEdit = Form::edit(exchange, QStringLiteral("pointsAfterSaveEdit"), true);
    // One layout row per entry: caption, field, then the unit label; the date has no unit, so its
    // row has no third cell.
    const struct
    {
        QString caption;
        QWidget *field;
        QString unit;
    } rows[] = {{QStringLiteral("本次兑换积分"), exchangePointsEdit, QStringLiteral("分")},
                {QStringLiteral("本次返还现金"), cashBackEdit, QStringLiteral("元")},
                {QStringLiteral("兑换日期"), dateEdit, QString()},
                {QStringLiteral("保存后的总积分"), pointsAfterSaveEdit, QStringLiteral("分")}};
    int r = 0;
    for (const auto &row : rows) {
        el->addWidget(new QLabel(row.caption, exchange), r, 0);
        el->addWidget(row.field, r, 1);
        if (!row.unit.isEmpty())
            el->addWidget(new QLabel(row.unit, exchange), r, 2);
        ++r;
    }

    giftGroup = new QGroupBox(QStringLiteral("本次兑换礼品清单"), this);
    giftGroup->setObjectName(QStringLiteral("giftGroup"));
    // Every keystroke reaches the cell and the line arithmetic; the line
    // numbers and the line points get no editor.
    auto *grid = new LineCells::Grid(
        Lines, 6,
        {[](int column) { return column != NumberColumn && column != LinePointsColumn; }, isNumberColumn,
         [this](int row, int column) { recomputeLine(row, column); }, {}},
        LineHeight, giftGroup);
    // cell, setCell, lines and the fault handling all work through giftGrid.
    giftGrid = grid;
    grid->setObjectName(QStringLiteral("giftGrid"));
    grid->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("礼品名称"), QStringLiteral("包装单位"),
                                     QStringLiteral("兑换数量"), QStringLiteral("兑换一个单位本礼品需要积分"),
                                     QStringLiteral("合计兑换积分")});
    // Short of room every column gives up a share, so a gift name of ten
    // characters and every title stay whole; the name takes any room over.
    grid->setColumnRoom({35, 300, 85, 80, 185, 130},
                        {QStringLiteral("50"), QString(10, u'中'), QString(), QStringLiteral("9999"), QStringLiteral("99999"),
                         QStringLiteral("99999999")},
                        NameColumn);
    grid->horizontalHeader()->setFixedHeight(LineHeight);
    giftMenu = new QMenu(this);
    giftMenu->setObjectName(QStringLiteral("giftMenu"));
    deleteGiftAction = giftMenu->addAction(QStringLiteral("删除该行礼品"));
    deleteGiftAction->setObjectName(QStringLiteral("deleteGiftAction"));
    // The menu's delete action clicks the delete button, so the right-click path asks the same
    // question and runs the same code as the button.
    grid->menu = giftMenu;
    pickGiftButton = new QToolButton(giftGroup);
    pickGiftButton->setObjectName(QStringLiteral("pickGiftButton"));
    pickGiftButton->setText(QStringLiteral("选择礼品"));
    deleteGiftButton =
        Form::button(giftGroup, QStringLiteral("deleteGiftButton"), QStringLiteral("删除选中行的礼品"));
    auto *gl = new QVBoxLayout(giftGroup);
    auto *gb = new QHBoxLayout;
    gb->addWidget(pickGiftButton);
    gb->addWidget(deleteGiftButton);
    gb->addStretch();
    gl->addLayout(gb);
    gl->addWidget(grid, 1);

    auto *notes = new QGroupBox(QStringLiteral("说明"), this);
    auto *nl = new QVBoxLayout(notes);
    cashRateButton = Form::button(notes, QStringLiteral("cashRateButton"), QStringLiteral("返还现金比例设置"));
    nl->addWidget(cashRateButton);
    for (const QString &t : {QStringLiteral("错误保存的会员积分兑换记录请"), QStringLiteral("到“会员积分增减历史记录”里把"),
                             QStringLiteral("错误记录删除，重新录入即可！")})
        nl->addWidget(redLabel(t, notes));
    nl->addStretch();

    saveButton = Form::button(this, QStringLiteral("saveButton"), QStringLiteral("保存"));
    pointsHistoryButton = Form::button(this, QStringLiteral("pointsHistoryButton"), QStringLiteral("积分增减记录"));
    exitButton = new QToolButton(this);
    exitButton->setObjectName(QStringLiteral("exitButton"));
    exitButton->setText(QStringLiteral("退出"));
    receiptsOffLink = makeLink("receiptsOffLink", QStringLiteral("关闭小票打印"), this);
    previewOffLink = makeLink("previewOffLink", QStringLiteral("小票不预览直接打印"), this);
    auto *serialCaption = new QLabel(QStringLiteral("流水号："), this);
    // The serial caption and label stay hidden, though save still writes each new serial into the
    // label.
    serialCaption->hide();
    serialLabel = new QLabel(this);
    serialLabel->setObjectName(QStringLiteral("serialLabel"));
    serialLabel->hide();
    // Hidden; save refreshes it from the receipt settings each time.
    receiptShopNameEdit = Form::edit(this, QStringLiteral("receiptShopNameEdit"), true);
    receiptShopNameEdit->hide();

    layOutTransactionWindow(this, nullptr, lookup, history, {modeGroup, exchange}, giftGroup, notes,
                            {receiptsOffLink, previewOffLink}, {saveButton, pointsHistoryButton, exitButton});
    // Tab walks an exchange the way it is done: the points, the cash, the
    // date, the gift buttons above the list, the list, then 保存; the cash
    // ratio setting comes last.
    QWidget::setTabOrder(pointsAfterSaveEdit, pickGiftButton);
    QWidget::setTabOrder(pickGiftButton, deleteGiftButton);
    QWidget::setTabOrder(deleteGiftButton, giftGrid);
    QWidget::setTabOrder(giftGrid, saveButton);
    QWidget::setTabOrder(exitButton, cashRateButton);

    m_panel = new MemberLookupPanel(MemberLookupPanel::Mode::Exchange, this);
    connect(m_panel, &MemberLookupPanel::memberLoaded, this, &ExchangeWindow::onMemberLoaded);

    connect(m_modes, &QButtonGroup::idClicked, this, &ExchangeWindow::switchMode);
    // textChanged also fires for the window's own setText calls, so a total written by
    // recomputeTotal or the "0" of switchMode updates the cash and after-save boxes as well.
    connect(exchangePointsEdit, &QLineEdit::textChanged, this, &ExchangeWindow::updateFromPoints);
    // Enter: from the points on to the cash box or the list, from the cash
    // and the date on to "保存"; Enter on a button clicks it.
    auto *keys = new FormKeys(this);
    // The target is chosen at each Enter: the list when the gift group is enabled, else the cash
    // box when it is enabled, else nullptr.
    keys->link(exchangePointsEdit, [this]() -> QWidget * {
        if (giftGroup->isEnabled())
            return giftGrid;
        return cashBackEdit->isEnabled() ? cashBackEdit : nullptr;
    });
    const auto toSave = [this]() -> QWidget * { return saveButton->isEnabled() ? saveButton : nullptr; };
    keys->link(cashBackEdit, toSave);
    keys->link(dateEdit, toSave);
    connect(receiptsOffLink, &QLabel::linkActivated, this, &ExchangeWindow::turnOffReceipts);
    connect(previewOffLink, &QLabel::linkActivated, this, &ExchangeWindow::turnOffPreview);
    // previousRow is the line just left; it is finished only when the move lands outside the
    // sequence column.
    connect(grid, &QTableWidget::currentCellChanged, this, [this](int, int column, int previousRow, int) {
        if (column != NumberColumn)  // the grid moves on from the line numbers itself
            finishLine(previousRow);
    });
    // Leaving the grid recomputes the total loudly, so a number that does not read is told before
    // the user reaches 保存.
    grid->left = [this] { leaveGrid(); };
    connect(pickGiftButton, &QToolButton::clicked, this, &ExchangeWindow::pickGift);
    connect(deleteGiftButton, &QPushButton::clicked, this, &ExchangeWindow::deleteGift);
    connect(deleteGiftAction, &QAction::triggered, deleteGiftButton, &QPushButton::click);
    connect(cashRateButton, &QPushButton::clicked, this, &ExchangeWindow::openCashRate);
    connect(saveButton, &QPushButton::clicked, this, &ExchangeWindow::save);
    connect(pointsHistoryButton, &QPushButton::clicked, this, &ExchangeWindow::openPointsHistory);
    connect(exitButton, &QToolButton::clicked, this, [this] {
        if (parentWidget())
            parentWidget()->close();  // the sub-window frame
        else
            close();
    });
    // The constructor ends in gift mode, with the points box read-only, the gift group enabled and
    // the cash box disabled.
    resetForm();
}

// Finds a line edit by object name among all children, including the lookup panel's fields such as
// memberNameEdit; nullptr when none has that name.
QLineEdit *ExchangeWindow::edit(const char *name) const { return findChild<QLineEdit *>(QString::fromLatin1(name)); }

QString ExchangeWindow::loadedCardNumber() const { return m_panel->loadedCardNumber; }

// A cell with no item reads as empty text, and setCell below writes nothing into such a cell.
QString ExchangeWindow::cell(int row, int column) const
{
    const QTableWidgetItem *item = giftGrid->item(row, column);
    return item ? item->text() : QString();
}

void ExchangeWindow::setCell(int row, int column, const QString &text)
{
    if (QTableWidgetItem *item = giftGrid->item(row, column))
        item->setText(text);
}

// Every row is returned, empty ones included, so index i of the list is grid row i; check and
// numbersFault rely on that for the line numbers they report.
QList<Exchange::GiftLine> ExchangeWindow::lines() const
{
    QList<Exchange::GiftLine> list;
    for (int row = 0; row < giftGrid->rowCount(); ++row)
        list.append({cell(row, NameColumn), cell(row, UnitColumn), cell(row, QuantityColumn),
                     cell(row, PointsEachColumn), cell(row, LinePointsColumn)});
    return list;
}

// Runs after a row is removed, so the numbers run 1, 2, 3 again with no gap, and each row gets its
// fixed height back.
void ExchangeWindow::numberLines()
{
    for (int row = 0; row < giftGrid->rowCount(); ++row) {
        setCell(row, NumberColumn, QString::number(row + 1));
        giftGrid->setRowHeight(row, LineHeight);
    }
}

void ExchangeWindow::clearLines()
{
    // Signals are blocked so that clearing each cell does not run recomputeLine or the cell-change
    // handler once per cell.
    const QSignalBlocker quiet(giftGrid);
    for (int row = 0; row < giftGrid->rowCount(); ++row)
        for (int c = NameColumn; c <= LinePointsColumn; ++c)
            setCell(row, c, QString());
    // The next gifts go into the first line, whatever line was used last.
    giftGrid->setCurrentCell(0, NameColumn);
}

void ExchangeWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (QLineEdit *card = m_panel->cardBox())
        card->setFocus();
}

// With no button checked, the window reads as gift mode.
Exchange::Mode ExchangeWindow::mode() const
{
    const int id = m_modes->checkedId();
    return id < 0 ? Exchange::Mode::Gifts : static_cast<Exchange::Mode>(id);
}

// switchMode also runs, so setting a mode clears the gift lines and puts "0" in the points box.
void ExchangeWindow::setMode(Exchange::Mode mode)
{
    m_modes->button(int(mode))->setChecked(true);
    switchMode();
}

// The gift cells are only numbered here, not cleared; the mode is checked directly, without
// running switchMode.
void ExchangeWindow::resetForm()
{
    Receipt::showSwitches(ReceiptKind::Exchange, receiptsOffLink, previewOffLink);
    numberLines();
    m_panel->reset();
    for (QLineEdit *e : {cashBackEdit, exchangePointsEdit, pointsAfterSaveEdit, purchaseCountEdit, pastPointsEdit})
        e->clear();
    dateEdit->setDate(Clock::today());
    m_modes->button(int(Exchange::Mode::Gifts))->setChecked(true);
    exchangePointsEdit->setReadOnly(true);
    giftGroup->setEnabled(true);
    pickGiftButton->setEnabled(true);
    cashBackEdit->setEnabled(false);
}

void ExchangeWindow::onMemberLoaded(const QString &card)
{
    // A failed history read is shown but does not stop the load; the two history boxes keep what
    // they held.
    try {
        const SaleSave::History h = SaleSave::historyOf(card);
        purchaseCountEdit->setText(QString::number(h.count));
        pastPointsEdit->setText(Text::number(h.points));
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
    exchangePointsEdit->setFocus();
    exchangePointsEdit->selectAll();  // typing replaces the full points
    // The mode chosen before the member was loaded stays. Cash mode keeps any typed points and
    // opens the cash box; the gift modes clear the points box, which updateFromPoints then reads
    // as 0.
    if (mode() == Exchange::Mode::Cash) {
        cashBackEdit->setEnabled(true);
        giftGroup->setEnabled(false);
    } else {
        giftGroup->setEnabled(true);
        cashBackEdit->setEnabled(false);
        exchangePointsEdit->clear();
    }
}

void ExchangeWindow::switchMode()
{
    clearLines();
    const bool cash = mode() == Exchange::Mode::Cash;
    // Gifts take the total of their lines and free gifts none: only cash
    // back takes the points as typed.
    exchangePointsEdit->setReadOnly(!cash);
    cashBackEdit->setEnabled(cash);
    giftGroup->setEnabled(!cash);
    pickGiftButton->setEnabled(!cash);
    if (!cash)
        cashBackEdit->clear();
    // Setting "0" runs updateFromPoints, so the after-save box shows the member's full points
    // again.
    exchangePointsEdit->setText(QStringLiteral("0"));
    exchangePointsEdit->setFocus();
    exchangePointsEdit->selectAll();  // typing replaces the "0"
}

void ExchangeWindow::updateFromPoints()
{
    const QString typed = Text::trim(exchangePointsEdit->text());
    // An empty box takes no points, as the save reads it: the member keeps
    // all the points until lines or a typed number take some.
    const auto points = Text::parseNumber(typed.isEmpty() ? QStringLiteral("0") : typed);
    if (!points)
        return;
    if (mode() == Exchange::Mode::Cash && !typed.isEmpty()) {
        // The ratio setting defaults to "1"; a ratio of 0.5, for example, turns 200 typed points
        // into 100 cash. A ratio that does not read returns here, leaving both boxes unchanged.
        const auto ratio = Text::parseNumber(Settings::read(QStringLiteral("现金比例"), QStringLiteral("1")));
        if (!ratio)
            return;
        cashBackEdit->setText(Text::number(*points * *ratio));
    }
    // The member's points come from the lookup panel's box; when that box is missing or does not
    // read, the after-save box keeps its text. Example: 500 points with 200 taken shows 300.
    QLineEdit *current = edit("memberPointsEdit");
    if (const auto now = Text::parseNumber(current ? Text::trim(current->text()) : QString()))
        pointsAfterSaveEdit->setText(Text::number(*now - *points));
}

// Checks the grid line by line: the first quantity that does not read, then, outside free mode,
// the first points per unit that does not read, then a total beyond the bound. Each fault carries
// its row and column, so the cursor can go back to the cell.
std::optional<ExchangeWindow::LineFault> ExchangeWindow::numbersFault() const
{
    const QList<Exchange::GiftLine> all = lines();
    const bool free = mode() == Exchange::Mode::Free;
    double total = 0;
    int beyond = -1;  // the first line at which the running total is beyond the bound
    for (int row = 0; row < all.size(); ++row) {
        const Exchange::GiftLine &l = all.at(row);
        // A line still being filled in counts once both numbers are there.
        if (!l.isUsed() || Text::trim(l.quantity).isEmpty() || Text::trim(l.pointsEach).isEmpty())
            continue;
        const QString line = QStringLiteral("第%1行礼品的").arg(row + 1);
        QString why;
        if (!Text::readNumber(line + QStringLiteral("兑换数量"), l.quantity, &why,
                              line + QStringLiteral("兑换数量不是有效的数字，请改正！")))
            return LineFault{why, row, QuantityColumn};
        // Free gifts take no points: the save reads neither these nor the total.
        if (free)
            continue;
        if (!Text::readNumber(line + QStringLiteral("需要积分"), l.pointsEach, &why,
                              line + QStringLiteral("需要积分不是有效的数字，请改正！")))
            return LineFault{why, row, PointsEachColumn};
        // Reached only after both numbers have read, so value_or(0) adds the real line points.
        total += Exchange::linePoints(l.quantity, l.pointsEach).value_or(0);
        if (beyond < 0 && std::fabs(Text::round15(total)) >= Text::NumberLimit)
            beyond = row;
    }
    // A total beyond the bound is told at the quantity of the line that took it there.
    if (!free && !Exchange::totalPoints(all))
        return LineFault{Text::tooLargeText(QStringLiteral("本次兑换积分")), std::max(beyond, 0), QuantityColumn};
    return std::nullopt;
}

void ExchangeWindow::tellFault(const LineFault &fault)
{
    Msg::box(this, QStringLiteral("提示"), fault.text, Msg::Icon::Error);
    // After the message, backToRefusedCell returns the cursor to the faulty cell.
    giftGrid->backToRefusedCell(fault.row, fault.column);
}

void ExchangeWindow::recomputeTotal(bool freeIsZero, bool loud)
{
    // While a number of the lines is refused there is no total: the box
    // shows none rather than one of an earlier keystroke.
    const bool free = mode() == Exchange::Mode::Free;
    // Loud calls come from finishLine, leaveGrid and pickGift; the per-keystroke path stays quiet,
    // so no box opens in the middle of typing.
    if (loud) {
        if (const auto fault = numbersFault()) {
            if (!free)
                exchangePointsEdit->clear();
            tellFault(*fault);
            return;
        }
    }
    // With freeIsZero false, as in recomputeLine, free mode shows the lines' total while typing,
    // and finishing a line or leaving the grid writes "0" again. Outside free mode, a total that
    // does not form empties the box; in free mode the old text stays.
    if (freeIsZero && free)
        exchangePointsEdit->setText(QStringLiteral("0"));
    else if (const auto total = Exchange::totalPoints(lines()))
        exchangePointsEdit->setText(Text::number(*total));
    else if (!free)
        exchangePointsEdit->clear();
}

void ExchangeWindow::finishLine(int leftRow)
{
    // leftRow is -1 when there was no previous cell; the range test then skips the line work, and
    // only the total is recomputed.
    if (leftRow >= 0 && leftRow < giftGrid->rowCount()) {
        const QString quantity = Text::trim(cell(leftRow, QuantityColumn));
        const QString each = Text::trim(cell(leftRow, PointsEachColumn));
        // The line points are written only when the name and both numbers are there and read;
        // otherwise the cell keeps what recomputeLine last wrote.
        if (!Text::trim(cell(leftRow, NameColumn)).isEmpty() && !quantity.isEmpty() && !each.isEmpty())
            if (const auto points = Exchange::linePoints(quantity, each))
                setCell(leftRow, LinePointsColumn, Text::number(*points));
    }
    // A number that does not read is told once, as the save tells it.
    recomputeTotal(true, true);
}

void ExchangeWindow::recomputeLine(int row, int column)
{
    // Edits to the name or unit leave the line points alone and only refresh the total.
    if (column == QuantityColumn || column == PointsEachColumn) {
        // A number that does not read leaves the line no points, as it
        // leaves 本次兑换积分 no total: none of an earlier keystroke.
        const auto points = Exchange::linePoints(cell(row, QuantityColumn), cell(row, PointsEachColumn));
        // Example: quantity 3 with 50 points each gives 150, while quantity "3a" empties the cell.
        setCell(row, LinePointsColumn, points ? Text::number(*points) : QString());
    }
    recomputeTotal(false, false);
}

void ExchangeWindow::leaveGrid() { recomputeTotal(true, true); }

void ExchangeWindow::pickGift()
{
    // With no picker set, the click does nothing.
    if (!giftPicker)
        return;
    giftPicker->exec();
    // The picker reports through GiftChosen; "否" means it was closed without a gift.
    if (giftPicker->GiftChosen == QStringLiteral("否")) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("您没有选择礼品，请重新选择！"), Msg::Icon::Error);
        return;
    }
    // The chosen gift is the current row of the shared pick list query; its stock, name, unit and
    // points per unit are read from there.
    SharedQuery *q = shopDb->giftPickList();
    if (q->field(QStringLiteral("数量")).toDouble() <= 0) {
        Msg::box(this, QStringLiteral("提示"),
                 QStringLiteral("该礼品的库存已经小于或等于0，因此无法兑换该礼品！请对该礼品进行礼品入库操作后再次兑换！"),
                 Msg::Icon::Error);
        // When a navigator is open, the gift stock entry is clicked, so the user lands where stock
        // is added.
        if (Navigator::current())
            Navigator::current()->click(QStringLiteral("giftStockItem"));
        return;
    }
    const QVariant each = q->field(QStringLiteral("需要积分"));
    // A gift with no points per unit gets "0" rather than an empty cell.
    const QString eachText = each.isNull() ? QStringLiteral("0") : Text::number(each.toDouble());
    // The gift goes into the first row whose five data cells are all blank. When every row is
    // used, nothing is written and only the total is recomputed.
    for (int row = 0; row < giftGrid->rowCount(); ++row) {
        bool empty = true;
        for (int c = NameColumn; c <= LinePointsColumn && empty; ++c)
            empty = Text::trim(cell(row, c)).isEmpty();
        if (!empty)
            continue;
        setCell(row, NameColumn, Text::trim(q->text(QStringLiteral("礼品名称"))));
        setCell(row, UnitColumn, Text::trim(q->text(QStringLiteral("单位"))));
        setCell(row, QuantityColumn, QStringLiteral("1"));
        setCell(row, PointsEachColumn, eachText);
        // The quantity is 1, so the line points equal the points per unit; 80 each gives 80.
        setCell(row, LinePointsColumn, Text::number(Exchange::linePoints(QStringLiteral("1"), eachText).value_or(0)));
        break;
    }
    recomputeTotal(true, true);
}

void ExchangeWindow::deleteGift()
{
    const int row = giftGrid->currentRow();
    if (row < 0)
        return;
    // ask wraps the question box; only Ok goes on to the removal.
    if (giftGrid->ask([this] {
            return Msg::box(this, QStringLiteral("删除"), QStringLiteral("确实删除该行？"), Msg::Icon::Question,
                            Msg::Ok | Msg::Cancel);
        }) != Msg::Ok)
        return;
    {
        // Blocking signals keeps the removal from firing currentCellChanged, which would finish a
        // line that is about to go.
        const QSignalBlocker quiet(giftGrid);
        giftGrid->removeRow(row);
    }
    // The grid now has one row fewer, and numberLines renumbers the rows left from 1.
    numberLines();
    // The total follows the lines at once, so a save never sees the old one.
    recomputeTotal(true, false);
}

void ExchangeWindow::openCashRate() { Navigator::openWindow(QStringLiteral("CashRateWindow")); }

void ExchangeWindow::openPointsHistory() { m_panel->handOverPointsHistory(); }

void ExchangeWindow::turnOffReceipts()
{
    Receipt::turnOffReceipts(this, ReceiptKind::Exchange, receiptsOffLink, previewOffLink);
}

void ExchangeWindow::turnOffPreview() { Receipt::turnOffPreview(this, previewOffLink); }

// The receipt settings and the SMS account are read before any box is touched, so a database error
// while reading the account ends the save with the form unchanged.
void ExchangeWindow::save()
{
    using namespace Exchange;
    const ReceiptSettings receipt = ReceiptSettings::read(ReceiptKind::Exchange);
    receiptShopNameEdit->setText(receipt.shopName);
    Sms::Account account;
    try {
        account = Sms::readAccount();
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        return;
    }
    // The name, mobile and points boxes belong to the lookup panel and are found by object name.
    QLineEdit *card = m_panel->cardBox(), *name = edit("memberNameEdit"), *mobile = edit("memberMobileEdit"),
              *current = edit("memberPointsEdit");
    for (QLineEdit *e : {card, name, mobile, cashBackEdit, exchangePointsEdit})
        e->setText(Text::trim(e->text()));
    // After trimming, an empty points or cash box becomes "0", so the user sees the values the
    // check reads.
    exchangePointsEdit->setText(orZero(exchangePointsEdit->text()));
    cashBackEdit->setText(orZero(cashBackEdit->text()));

    Input in;
    in.mode = mode();
    in.card = card->text();
    in.name = name->text();
    in.mobile = mobile->text();
    // The points shown when the card was loaded; Exchange::save reads the stored points again
    // before it writes.
    in.currentPoints = Text::trim(current->text());
    in.cash = cashBackEdit->text();
    in.date = dateEdit->date();
    in.time = Clock::now().time();
    in.operatorCode = currentOperator();
    in.lines = lines();
    // The box shows what the save takes: the lines' total for gifts (which
    // the checks compute again from the lines), nothing for free gifts.
    if (in.mode == Mode::Free)
        exchangePointsEdit->setText(QStringLiteral("0"));
    else if (const auto total = totalPoints(in.lines); in.mode == Mode::Gifts && total)
        exchangePointsEdit->setText(Text::number(*total));
    in.points = exchangePointsEdit->text();

    const auto refuse = [this, card](const Refusal &refusal) {
        Msg::box(this, refusal.caption, refusal.text, refusal.icon);
        // A refused number of the lines is corrected in its cell, and so is
        // a total of gifts beyond the bound: the points box only shows it.
        // The box above has told the fault: moving there tells it no more.
        const auto fault = numbersFault();
        // In gift mode, a points refusal while a line has a fault is about the lines' total, so
        // the cursor goes to a cell instead of the read-only points box.
        const bool giftsTotal = refusal.focus == Focus::Points && mode() == Exchange::Mode::Gifts && fault;
        if (refusal.focus == Focus::Grid || giftsTotal) {
            // The fault's own cell is used when it is on the refused line or the refusal is a
            // gifts total. Otherwise, as for a quantity that is not a whole number above 0, the
            // cursor goes to the quantity of the refused line.
            if (fault && (giftsTotal || fault->row == refusal.line))
                giftGrid->backToRefusedCell(fault->row, fault->column);
            else
                giftGrid->backToRefusedCell(refusal.line, QuantityColumn);
            return;
        }
        switch (refusal.focus) {
        case Focus::Card: card->setFocus(); break;
        case Focus::Points: exchangePointsEdit->setFocus(); break;
        case Focus::Amount: cashBackEdit->setFocus(); break;
        case Focus::Grid:
        case Focus::None: break;
        }
    };
    std::optional<Refusal> refusal;
    try {
        refusal = check(in);
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        return;
    }
    if (refusal) {
        refuse(*refusal);
        return;
    }
    // Recorded before the save, so the panel holds the card this exchange is made for.
    m_panel->loadedCardNumber = in.card;
    // Kept from the lines before clearLines empties them below.
    savedGiftSummary = giftSummary(in.lines);

    const Result r = Exchange::save(in);
    if (!r.ok) {
        if (r.refusal)
            refuse(*r.refusal);
        else
            Msg::box(this, QStringLiteral("错误"), r.error, Msg::Icon::Error);
        return;
    }
    serialLabel->setText(r.serial);
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("兑换积分成功！"), Msg::Icon::Question);

    // The member's message goes out in the background; a failure becomes a
    // note in the main window's status bar.
    if (account.onExchange && !in.mobile.isEmpty()) {
        try {
            // The points are read after the save, so the message shows what the member has left;
            // the points box still shows what was taken, because it is cleared later.
            const double now =
                shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号=?"), {in.card}).toDouble();
            Sms::sendAutomatic(QStringLiteral("积分兑换短信"), account.account, account.password, in.mobile,
                               message(in.mode, in.name, in.card, Clock::today(), exchangePointsEdit->text(), now,
                                       account.signatureTag()));
        } catch (const DbError &) {
        }
    }
    // A receipt prints only when the setting is exactly "是".
    if (receipt.print == QStringLiteral("是"))
        printReceipt(this, ReceiptKind::Exchange, r.serial, in.card, receipt);

    // Cleared for the next member; the mode and the date stay.
    m_panel->reset();
    for (QLineEdit *e : {cashBackEdit, exchangePointsEdit, pointsAfterSaveEdit, purchaseCountEdit, pastPointsEdit})
        e->clear();
    // The gift group stays disabled until the next member is loaded; onMemberLoaded enables it
    // again outside cash mode.
    giftGroup->setEnabled(false);
    clearLines();
    if (card)
        card->setFocus();
}
