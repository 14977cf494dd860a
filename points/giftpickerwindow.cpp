/*
 * A dialog for choosing one gift from the gift list. The grid shows a shared query that `shopDb`
 * owns, and the current rows of the grid and the query are kept in step both ways. Each showing
 * resets the choice flag and lists every gift. Typing reopens the query with a name-or-unit match,
 * and the button lists all gifts. A double click, or Return or Enter in the list, copies the
 * current row into the public `Chosen*` strings, sets `GiftChosen`, and accepts. Callers read
 * those fields after the dialog closes.
 */
#include "points/giftpickerwindow.h"

#include "data/shopdatabase.h"
#include "platform/formwidgets.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "platform/textutil.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Set elsewhere. The destructor clears it only while it still points at that picker.
GiftPickerWindow *giftPicker = nullptr;

namespace {
// Each call asks `shopDb` for the query, so the grid, the search and the choice all work on the
// same object.
SharedQuery *gifts() { return shopDb->giftPickList(); }

// Both the search and the full list append this, so the two orders match: name, then unit, in
// PINYIN collation.
const QString GiftOrder = QStringLiteral(" order by 礼品名称 collate PINYIN, 单位 collate PINYIN");
}  // namespace

GiftPickerWindow::GiftPickerWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("giftPickerWindow"));
    setWindowTitle(QStringLiteral("选择礼品"));
    resize(520, 420);

    auto *search = new QGroupBox(QStringLiteral("输入部分礼品名称、包装单位快速查找礼品"), this);
    searchEdit = Form::edit(search, QStringLiteral("searchEdit"));
    auto *sl = new QHBoxLayout(search);
    sl->addWidget(searchEdit);
    showAllButton = Form::button(this, QStringLiteral("showAllButton"), QStringLiteral("显示全部库存礼品"));

    auto *list = new QGroupBox(QStringLiteral("请用鼠标双击选中的礼品"), this);
    giftsGrid = new ResultGrid(list);
    giftsGrid->setObjectName(QStringLiteral("giftsGrid"));
    giftsGrid->setToolTip(QStringLiteral("请用鼠标双击选中的礼品！"));
    using K = GridColumn::Kind;
    using F = GridColumn::Footer;
    giftsGrid->setColumns({{QStringLiteral("礼品名称"), QStringLiteral("礼品名称"), F::None, {}, K::Text, {}},
                           {QStringLiteral("单位"), QStringLiteral("包装单位"), F::None, {}, K::Text, {}},
                           {QStringLiteral("数量"), QStringLiteral("库存数量"), F::None, {}, K::Number, {}},
                           {QStringLiteral("需要积分"), QStringLiteral("兑换需要积分"), F::None, {}, K::Number, {}}});
    // The grid is bound to the query, and the current rows are linked, only when `shopDb` exists.
    if (shopDb) {
        SharedQuery *q = gifts();
        giftsGrid->setSourceModel(q);
        connect(giftsGrid, &ResultGrid::currentSourceRowChanged, q, &SharedQuery::setCurrentRow);
        connect(q, &SharedQuery::currentRowChanged, giftsGrid, &ResultGrid::setCurrentSourceRow);
    }
    auto *ll = new QVBoxLayout(list);
    ll->addWidget(giftsGrid);

    auto *top = new QHBoxLayout;
    top->addWidget(search, 1);
    top->addWidget(showAllButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(list, 1);

    connect(searchEdit, &QLineEdit::textChanged, this, &GiftPickerWindow::searchGifts);
    // Return in the search box moves focus to the list, where a further Return chooses through the
    // event filter.
    connect(searchEdit, &QLineEdit::returnPressed, giftsGrid->view(), qOverload<>(&QWidget::setFocus));
    connect(showAllButton, &QPushButton::clicked, this, &GiftPickerWindow::showAllGifts);
    connect(giftsGrid, &ResultGrid::rowDoubleClicked, this, &GiftPickerWindow::chooseGift);
    giftsGrid->view()->installEventFilter(this);
}

GiftPickerWindow::~GiftPickerWindow()
{
    if (giftPicker == this)
        giftPicker = nullptr;
}

void GiftPickerWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Every opening starts from a fresh search and a cleared choice flag.
    resetSearch();
}

void GiftPickerWindow::resetSearch()
{
    // Cleared at each opening so that a choice from an earlier opening is not read as a new one.
    GiftChosen = QStringLiteral("否");
    // Clearing a non-empty box emits `textChanged`, which runs the search. An already empty box
    // emits nothing, so the search is called directly.
    if (searchEdit->text().isEmpty())
        searchGifts();  // an empty box lists every gift
    else
        searchEdit->clear();
    searchEdit->setFocus();
}

void GiftPickerWindow::searchGifts()
{
    const QString pattern = Text::likeContains(Text::trim(searchEdit->text()));
    try {
        SharedQuery *q = gifts();
        q->close();
        // The query is closed before reopening because it is shared. The same pattern is bound
        // twice so that a match in either the name or the unit lists the row.
        q->open(QStringLiteral("select * from 礼品 where 礼品名称 like ? escape '\\' or 单位 like ? escape '\\'") +
                    GiftOrder,
                {pattern, pattern});
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
}

void GiftPickerWindow::showAllGifts()
{
    try {
        SharedQuery *q = gifts();
        q->close();
        q->open(QStringLiteral("select * from 礼品") + GiftOrder);
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
    // Focus goes to the list so that Return can choose at once.
    giftsGrid->view()->setFocus();
}

void GiftPickerWindow::chooseGift()
{
    SharedQuery *q = gifts();
    const int row = giftsGrid->currentSourceRow();
    if (row < 0)
        return;  // an empty list has nothing to choose
    // Moves the query to the grid's row so that the field reads below come from that row.
    q->setCurrentRow(row);
    GiftChosen = QStringLiteral("是");
    ChosenName = q->text(QStringLiteral("礼品名称"));
    ChosenUnit = q->text(QStringLiteral("单位"));
    // Stock and points are read as numbers and turned back into text, so callers get numeric text.
    ChosenStock = Text::number(q->field(QStringLiteral("数量")).toDouble());
    ChosenPoints = Text::number(q->field(QStringLiteral("需要积分")).toDouble());
    accept();
}

bool GiftPickerWindow::eventFilter(QObject *o, QEvent *e)
{
    // Only key presses on the grid's view are caught. Returning true keeps the view from also
    // handling Return or Enter.
    if (o == giftsGrid->view() && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            chooseGift();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
