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

#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
bool isNumberColumn(int column)
{
    return column == ExchangeWindow::QuantityColumn || column == ExchangeWindow::PointsEachColumn ||
           column == ExchangeWindow::LinePointsColumn;
}

// A key in a number cell passes when it is a digit, ".", "-" or Backspace;
// every other key that types something, Enter included, is dropped.
bool droppedKey(int column, const QKeyEvent *e)
{
    if (!isNumberColumn(column))
        return false;
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || LineCells::dropsKey(e);
}

// A receipt switch: a link that runs its handler when clicked.
QLabel *makeLink(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(QStringLiteral("<a href=\"#\">") + text + QStringLiteral("</a>"), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    return l;
}

QLabel *redLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(p);
    return l;
}

QString orZero(const QString &text) { return text.isEmpty() ? QStringLiteral("0") : text; }
}  // namespace

ExchangeWindow::ExchangeWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("duihuan"));
    setWindowTitle(QStringLiteral("会员积分兑换"));

    QWidget *lookup = MemberLookupPanel::createControls(MemberLookupPanel::Mode::Exchange, this);

    auto *history = new QGroupBox(QStringLiteral("会员历史消费"), this);
    auto *hl = new QGridLayout(history);
    Edit17 = Form::edit(history, QStringLiteral("Edit17"), true);
    Edit18 = Form::edit(history, QStringLiteral("Edit18"), true);
    hl->addWidget(new QLabel(QStringLiteral("历史消费次数"), history), 0, 0);
    hl->addWidget(Edit17, 0, 1);
    hl->addWidget(new QLabel(QStringLiteral("历史总积分"), history), 1, 0);
    hl->addWidget(Edit18, 1, 1);

    RzRadioGroup1 = new QGroupBox(this);
    RzRadioGroup1->setObjectName(QStringLiteral("RzRadioGroup1"));
    auto *rl = new QHBoxLayout(RzRadioGroup1);
    m_modes = new QButtonGroup(this);
    const QString items[] = {QStringLiteral("兑换礼品  "), QStringLiteral("返还现金  "), QStringLiteral("赠送礼品")};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(items[i], RzRadioGroup1);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        b->setStyleSheet(QStringLiteral("color: red;"));
        m_modes->addButton(b, i);
        rl->addWidget(b);
    }

    auto *exchange = new QGroupBox(this);
    auto *el = new QGridLayout(exchange);
    Edit13 = Form::edit(exchange, QStringLiteral("Edit13"));
    Edit12 = Form::edit(exchange, QStringLiteral("Edit12"));
    for (QLineEdit *e : {Edit13, Edit12})
        e->setValidator(Exchange::pointsValidator(e));
    DateTimePicker1 = new QDateEdit(exchange);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    Edit15 = Form::edit(exchange, QStringLiteral("Edit15"), true);
    const struct
    {
        QString caption;
        QWidget *field;
        QString unit;
    } rows[] = {{QStringLiteral("本次兑换积分"), Edit13, QStringLiteral("分")},
                {QStringLiteral("本次返还现金"), Edit12, QStringLiteral("元")},
                {QStringLiteral("兑换日期"), DateTimePicker1, QString()},
                {QStringLiteral("保存后的总积分"), Edit15, QStringLiteral("分")}};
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
    auto *grid = new LineCells::Grid(Lines, 6, giftGroup);
    AdvStringGrid1 = grid;
    grid->setObjectName(QStringLiteral("AdvStringGrid1"));
    grid->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("礼品名称"), QStringLiteral("包装单位"),
                                     QStringLiteral("兑换数量"), QStringLiteral("兑换一个单位本礼品需要积分"),
                                     QStringLiteral("合计兑换积分")});
    const int widths[] = {35, 300, 85, 80, 185, 130};
    for (int c = 0; c < 6; ++c)
        grid->setColumnWidth(c, widths[c]);
    // The gift's name gives up width first, so 合计兑换积分 stays in view.
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid->horizontalHeader()->setFixedHeight(LineHeight);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setDefaultSectionSize(LineHeight);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every keystroke reaches the cell and the line arithmetic; the line
    // numbers and the line points get no editor.
    grid->keyPress = droppedKey;
    grid->setItemDelegate(new LineCells::Delegate(
        {[](int column) { return column != NumberColumn && column != LinePointsColumn; }, isNumberColumn,
         [this](int row, int column) { AdvStringGrid1SetEditText(row, column); }, grid->keyPress},
        grid));
    const QBrush fixed = grid->palette().button();
    for (int row = 0; row < Lines; ++row) {
        for (int c = 0; c < 6; ++c) {
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            if (c == NumberColumn) {
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(fixed);
            } else if (c == LinePointsColumn) {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            } else {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            }
            grid->setItem(row, c, item);
        }
    }
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("删除该行礼品"));
    N1->setObjectName(QStringLiteral("N1"));
    grid->menu = PopupMenu1;
    SpeedButton4 = new QToolButton(giftGroup);
    SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    SpeedButton4->setText(QStringLiteral("选择礼品"));
    BitBtn10 = Form::button(giftGroup, QStringLiteral("BitBtn10"), QStringLiteral("删除选中行的礼品"));
    auto *gl = new QVBoxLayout(giftGroup);
    auto *gb = new QHBoxLayout;
    gb->addWidget(SpeedButton4);
    gb->addWidget(BitBtn10);
    gb->addStretch();
    gl->addLayout(gb);
    gl->addWidget(grid, 1);

    auto *notes = new QGroupBox(QStringLiteral("说明"), this);
    auto *nl = new QVBoxLayout(notes);
    BitBtn9 = Form::button(notes, QStringLiteral("BitBtn9"), QStringLiteral("返还现金比例设置"));
    nl->addWidget(BitBtn9);
    for (const QString &t : {QStringLiteral("错误保存的会员积分兑换记录请"), QStringLiteral("到“会员积分增减历史记录”里把"),
                             QStringLiteral("错误记录删除，重新录入即可！")})
        nl->addWidget(redLabel(t, notes));
    nl->addStretch();

    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("保存"));
    BitBtn4 = Form::button(this, QStringLiteral("BitBtn4"), QStringLiteral("积分增减记录"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("退出"));
    Label31 = makeLink("Label31", QStringLiteral("关闭小票打印"), this);
    Label29 = makeLink("Label29", QStringLiteral("小票不预览直接打印"), this);
    auto *serialCaption = new QLabel(QStringLiteral("流水号："), this);
    serialCaption->hide();
    Label22 = new QLabel(this);
    Label22->setObjectName(QStringLiteral("Label22"));
    Label22->hide();
    Edit19 = Form::edit(this, QStringLiteral("Edit19"), true);
    Edit19->hide();

    layOutTransactionWindow(this, nullptr, lookup, history, {RzRadioGroup1, exchange}, giftGroup, notes, {Label31, Label29},
                            {BitBtn1, BitBtn4, SpeedButton1});

    m_panel = new MemberLookupPanel(MemberLookupPanel::Mode::Exchange, this);
    connect(m_panel, &MemberLookupPanel::memberLoaded, this, &ExchangeWindow::onMemberLoaded);

    connect(m_modes, &QButtonGroup::idClicked, this, &ExchangeWindow::RzRadioGroup1Click);
    connect(Edit13, &QLineEdit::textChanged, this, &ExchangeWindow::Edit13Change);
    // Enter: from the points on to the cash box or the list, from the cash
    // and the date on to "保存"; Enter on a button clicks it.
    auto *keys = new FormKeys(this);
    keys->link(Edit13, [this]() -> QWidget * {
        if (giftGroup->isEnabled())
            return AdvStringGrid1;
        return Edit12->isEnabled() ? Edit12 : nullptr;
    });
    const auto toSave = [this]() -> QWidget * { return BitBtn1->isEnabled() ? BitBtn1 : nullptr; };
    keys->link(Edit12, toSave);
    keys->link(DateTimePicker1, toSave);
    connect(Label31, &QLabel::linkActivated, this, &ExchangeWindow::Label31Click);
    connect(Label29, &QLabel::linkActivated, this, &ExchangeWindow::Label29Click);
    connect(grid, &QTableWidget::currentCellChanged, this,
            [this](int, int, int previousRow, int) { AdvStringGrid1SelectCell(previousRow); });
    connect(qApp, &QApplication::focusChanged, this, &ExchangeWindow::onFocusChanged);
    connect(SpeedButton4, &QToolButton::clicked, this, &ExchangeWindow::SpeedButton4Click);
    connect(BitBtn10, &QPushButton::clicked, this, &ExchangeWindow::BitBtn10Click);
    connect(N1, &QAction::triggered, BitBtn10, &QPushButton::click);
    connect(BitBtn9, &QPushButton::clicked, this, &ExchangeWindow::BitBtn9Click);
    connect(BitBtn1, &QPushButton::clicked, this, &ExchangeWindow::BitBtn1Click);
    connect(BitBtn4, &QPushButton::clicked, this, &ExchangeWindow::BitBtn4Click);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        if (parentWidget())
            parentWidget()->close();  // the sub-window frame
        else
            close();
    });
    FormShow();
}

QLineEdit *ExchangeWindow::edit(const char *name) const { return findChild<QLineEdit *>(QString::fromLatin1(name)); }

QString ExchangeWindow::LoadedCardNumber() const { return m_panel->LoadedCardNumber; }

QString ExchangeWindow::cell(int row, int column) const
{
    const QTableWidgetItem *item = AdvStringGrid1->item(row, column);
    return item ? item->text() : QString();
}

void ExchangeWindow::setCell(int row, int column, const QString &text)
{
    if (QTableWidgetItem *item = AdvStringGrid1->item(row, column))
        item->setText(text);
}

QList<Exchange::GiftLine> ExchangeWindow::lines() const
{
    QList<Exchange::GiftLine> list;
    for (int row = 0; row < AdvStringGrid1->rowCount(); ++row)
        list.append({cell(row, NameColumn), cell(row, UnitColumn), cell(row, QuantityColumn),
                     cell(row, PointsEachColumn), cell(row, LinePointsColumn)});
    return list;
}

void ExchangeWindow::numberLines()
{
    for (int row = 0; row < AdvStringGrid1->rowCount(); ++row) {
        setCell(row, NumberColumn, QString::number(row + 1));
        AdvStringGrid1->setRowHeight(row, LineHeight);
    }
}

void ExchangeWindow::clearLines()
{
    const QSignalBlocker quiet(AdvStringGrid1);
    for (int row = 0; row < AdvStringGrid1->rowCount(); ++row)
        for (int c = NameColumn; c <= LinePointsColumn; ++c)
            setCell(row, c, QString());
}

void ExchangeWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (QLineEdit *card = edit("Edit1"))
        card->setFocus();
}

Exchange::Mode ExchangeWindow::mode() const
{
    const int id = m_modes->checkedId();
    return id < 0 ? Exchange::Mode::Gifts : static_cast<Exchange::Mode>(id);
}

void ExchangeWindow::setMode(Exchange::Mode mode)
{
    m_modes->button(int(mode))->setChecked(true);
    RzRadioGroup1Click();
}

void ExchangeWindow::FormShow()
{
    Receipt::showSwitches(ReceiptKind::Exchange, Label31, Label29);
    numberLines();
    m_panel->reset();
    for (QLineEdit *e : {Edit12, Edit13, Edit15, Edit17, Edit18})
        e->clear();
    DateTimePicker1->setDate(Clock::today());
    m_modes->button(int(Exchange::Mode::Gifts))->setChecked(true);
    Edit13->setReadOnly(true);
    giftGroup->setEnabled(true);
    SpeedButton4->setEnabled(true);
    Edit12->setEnabled(false);
}

void ExchangeWindow::onMemberLoaded(const QString &card)
{
    try {
        const SaleSave::History h = SaleSave::historyOf(card);
        Edit17->setText(QString::number(h.count));
        Edit18->setText(Text::number(h.points));
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
    Edit13->setFocus();
    Edit13->selectAll();  // typing replaces the full points
    if (mode() == Exchange::Mode::Cash) {
        Edit12->setEnabled(true);
        giftGroup->setEnabled(false);
    } else {
        giftGroup->setEnabled(true);
        Edit12->setEnabled(false);
        Edit13->clear();
    }
}

void ExchangeWindow::RzRadioGroup1Click()
{
    clearLines();
    const bool cash = mode() == Exchange::Mode::Cash;
    // Gifts take the total of their lines and free gifts none: only cash
    // back takes the points as typed.
    Edit13->setReadOnly(!cash);
    Edit12->setEnabled(cash);
    giftGroup->setEnabled(!cash);
    SpeedButton4->setEnabled(!cash);
    if (!cash)
        Edit12->clear();
    Edit13->setText(QStringLiteral("0"));
    Edit13->setFocus();
    Edit13->selectAll();  // typing replaces the "0"
}

void ExchangeWindow::Edit13Change()
{
    const auto points = Text::parseNumber(Text::trim(Edit13->text()));
    if (!points)
        return;
    if (mode() == Exchange::Mode::Cash) {
        const auto ratio = Text::parseNumber(Settings::read(QStringLiteral("现金比例"), QStringLiteral("1")));
        if (!ratio)
            return;
        Edit12->setText(Text::number(*points * *ratio));
    }
    QLineEdit *current = edit("Edit10");
    if (const auto now = Text::parseNumber(current ? Text::trim(current->text()) : QString()))
        Edit15->setText(Text::number(*now - *points));
}

void ExchangeWindow::recomputeTotal(bool freeIsZero, bool loud)
{
    const auto total = Exchange::totalPoints(lines());
    if (!total) {
        if (loud)
            Msg::box(this, QStringLiteral("错误"), QStringLiteral("合计兑换积分不是有效的数字，请改正！"),
                     Msg::Icon::Error);
        return;
    }
    Edit13->setText(freeIsZero && mode() == Exchange::Mode::Free ? QStringLiteral("0") : Text::number(*total));
}

void ExchangeWindow::AdvStringGrid1SelectCell(int leftRow)
{
    if (leftRow >= 0 && leftRow < AdvStringGrid1->rowCount()) {
        const QString quantity = Text::trim(cell(leftRow, QuantityColumn));
        const QString each = Text::trim(cell(leftRow, PointsEachColumn));
        if (!Text::trim(cell(leftRow, NameColumn)).isEmpty() && !quantity.isEmpty() && !each.isEmpty()) {
            if (const auto points = Exchange::linePoints(quantity, each)) {
                setCell(leftRow, LinePointsColumn, Text::number(*points));
            } else {
                Msg::box(this, QStringLiteral("错误"),
                         QStringLiteral("第%1行礼品的兑换数量或需要积分不是有效的数字，请改正！").arg(leftRow + 1),
                         Msg::Icon::Error);
                return;
            }
        }
    }
    recomputeTotal(true, true);
}

void ExchangeWindow::AdvStringGrid1SetEditText(int row, int column)
{
    if (column == QuantityColumn || column == PointsEachColumn) {
        const auto points = Exchange::linePoints(cell(row, QuantityColumn), cell(row, PointsEachColumn));
        if (!points)
            return;
        setCell(row, LinePointsColumn, Text::number(*points));
    }
    recomputeTotal(false, false);
}

void ExchangeWindow::AdvStringGrid1Exit() { recomputeTotal(true, true); }

bool ExchangeWindow::inGrid(const QWidget *w) const { return w && (w == AdvStringGrid1 || AdvStringGrid1->isAncestorOf(w)); }

void ExchangeWindow::onFocusChanged(QWidget *old, QWidget *now)
{
    // Leaving the list for another control of this window; focus that goes to
    // a box, a pop-up or another window comes back and is no leaving.
    if (inGrid(old) && now && !inGrid(now) && isAncestorOf(now))
        AdvStringGrid1Exit();
}

void ExchangeWindow::SpeedButton4Click()
{
    if (!giftPicker)
        return;
    giftPicker->exec();
    if (giftPicker->GiftChosen == QStringLiteral("否")) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("您没有选择礼品，请重新选择！"), Msg::Icon::Error);
        return;
    }
    SharedQuery *q = shopDb->giftPickList();
    if (q->field(QStringLiteral("数量")).toDouble() <= 0) {
        Msg::box(this, QStringLiteral("提示"),
                 QStringLiteral("该礼品的库存已经小于或等于0，因此无法兑换该礼品！请对该礼品进行礼品入库操作后再次兑换！"),
                 Msg::Icon::Error);
        if (Navigator::current())
            Navigator::current()->click(QStringLiteral("giftStockItem"));
        return;
    }
    const QVariant each = q->field(QStringLiteral("需要积分"));
    const QString eachText = each.isNull() ? QStringLiteral("0") : Text::number(each.toDouble());
    for (int row = 0; row < AdvStringGrid1->rowCount(); ++row) {
        bool empty = true;
        for (int c = NameColumn; c <= LinePointsColumn && empty; ++c)
            empty = Text::trim(cell(row, c)).isEmpty();
        if (!empty)
            continue;
        setCell(row, NameColumn, Text::trim(q->text(QStringLiteral("礼品名称"))));
        setCell(row, UnitColumn, Text::trim(q->text(QStringLiteral("单位"))));
        setCell(row, QuantityColumn, QStringLiteral("1"));
        setCell(row, PointsEachColumn, eachText);
        setCell(row, LinePointsColumn, Text::number(Exchange::linePoints(QStringLiteral("1"), eachText).value_or(0)));
        break;
    }
    recomputeTotal(true, true);
}

void ExchangeWindow::BitBtn10Click()
{
    const int row = AdvStringGrid1->currentRow();
    if (row < 0)
        return;
    if (Msg::box(this, QStringLiteral("删除"), QStringLiteral("确实删除该行？"), Msg::Icon::Question,
                 Msg::Ok | Msg::Cancel) != Msg::Ok)
        return;
    {
        const QSignalBlocker quiet(AdvStringGrid1);
        AdvStringGrid1->removeRow(row);
    }
    numberLines();
    // The total follows the lines at once, so a save never sees the old one.
    recomputeTotal(true, false);
}

void ExchangeWindow::BitBtn9Click() { Navigator::openWindow(QStringLiteral("CashRateWindow")); }

void ExchangeWindow::BitBtn4Click() { m_panel->handOverPointsHistory(); }

void ExchangeWindow::Label31Click() { Receipt::Label31Click(this, ReceiptKind::Exchange, Label31, Label29); }

void ExchangeWindow::Label29Click() { Receipt::Label29Click(this, Label29); }

void ExchangeWindow::BitBtn1Click()
{
    using namespace Exchange;
    const ReceiptSettings receipt = ReceiptSettings::read(ReceiptKind::Exchange);
    Edit19->setText(receipt.shopName);
    Sms::Account account;
    try {
        account = Sms::readAccount();
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        return;
    }
    QLineEdit *card = edit("Edit1"), *name = edit("Edit3"), *mobile = edit("Edit6"), *current = edit("Edit10");
    for (QLineEdit *e : {card, name, mobile, Edit12, Edit13})
        e->setText(Text::trim(e->text()));
    Edit13->setText(orZero(Edit13->text()));
    Edit12->setText(orZero(Edit12->text()));

    Input in;
    in.mode = mode();
    in.card = card->text();
    in.name = name->text();
    in.mobile = mobile->text();
    in.currentPoints = Text::trim(current->text());
    in.cash = Edit12->text();
    in.date = DateTimePicker1->date();
    in.time = Clock::now().time();
    in.operatorCode = currentOperator();
    in.lines = lines();
    // The box shows what the save takes: the lines' total for gifts (which
    // the checks compute again from the lines), nothing for free gifts.
    if (in.mode == Mode::Free)
        Edit13->setText(QStringLiteral("0"));
    else if (const auto total = totalPoints(in.lines); in.mode == Mode::Gifts && total)
        Edit13->setText(Text::number(*total));
    in.points = Edit13->text();

    const auto refuse = [this, card](const Refusal &refusal) {
        Msg::box(this, refusal.caption, refusal.text, refusal.icon);
        switch (refusal.focus) {
        case Focus::Card: card->setFocus(); break;
        case Focus::Points: Edit13->setFocus(); break;
        case Focus::Amount: Edit12->setFocus(); break;
        case Focus::Grid:
            AdvStringGrid1->setCurrentCell(refusal.line, QuantityColumn);
            AdvStringGrid1->setFocus();
            break;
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
    m_panel->LoadedCardNumber = in.card;
    GiftSummary = giftSummary(in.lines);

    const Result r = save(in);
    if (!r.ok) {
        if (r.refusal)
            refuse(*r.refusal);
        else
            Msg::box(this, QStringLiteral("错误"), r.error, Msg::Icon::Error);
        return;
    }
    Label22->setText(r.serial);
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("兑换积分成功！"), Msg::Icon::Question);

    // The member's message goes out in the background; a failure becomes a
    // note in the main window's status bar.
    if (account.onExchange && !in.mobile.isEmpty()) {
        try {
            const double now =
                shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号=?"), {in.card}).toDouble();
            Sms::sendAutomatic(QStringLiteral("积分兑换短信"), account.account, account.password, in.mobile,
                               message(in.mode, in.name, in.card, Clock::today(), Edit13->text(), now,
                                       account.signatureTag()));
        } catch (const DbError &) {
        }
    }
    if (receipt.print == QStringLiteral("是"))
        PrintReceipt(this, ReceiptKind::Exchange, r.serial, in.card, receipt);

    // Cleared for the next member; the mode and the date stay.
    m_panel->reset();
    for (QLineEdit *e : {Edit12, Edit13, Edit15, Edit17, Edit18})
        e->clear();
    giftGroup->setEnabled(false);
    clearLines();
    if (card)
        card->setFocus();
}
