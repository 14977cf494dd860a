/*
 * Builds one window for both the member sale and the member return; the kind picks its texts,
 * receipt kind, look-up mode and the sign of the points in the total. A MemberLookupPanel loads
 * the card, and onMemberLoaded fills the history boxes and opens the amount and points boxes.
 * Typing an amount runs computePoints, whose points change runs updateTotal; cash and amount give
 * the change due. save reads the receipt settings and SMS account, trims the boxes, hands a
 * SaleSave::Input to check and then SaleSave::save, sends the member's message, prints the receipt
 * and clears for the next member. The flags m_computing and m_clearingAmount keep the amount box's
 * textChanged from feeding back into itself.
 */
#include "points/salewindow.h"

#include "data/shopdatabase.h"
#include "data/session.h"
#include "platform/navigator.h"
#include "members/lookuppanel.h"
#include "platform/formwidgets.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"
#include "points/goodsgrid.h"
#include "points/pointsrules.h"
#include "points/receipt.h"
#include "points/transactionlayout.h"
#include "sms/sender.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The texts in which the sale and the return windows differ.
struct WindowTexts
{
    // textsFor fills these by position, from the object name through the text shown after a
    // successful save.
    QString objectName, caption, title, group, amount, points, date, note2, saved;
};

// Kind::Return gets the return's texts; every other kind gets the sale's.
WindowTexts textsFor(SaleSave::Kind kind)
{
    if (kind == SaleSave::Kind::Return)
        return {QStringLiteral("returnWindow"),
                QStringLiteral("会员退/换货减少积分"),
                QStringLiteral("会 员 退/换 货 减 少 积 分"),
                QStringLiteral("本次退货"),
                QStringLiteral("本次退货金额"),
                QStringLiteral("本次减少积分"),
                QStringLiteral("退货日期"),
                QStringLiteral("2、不输入所购商品，只输入本次退货金额也可以保存。"),
                QStringLiteral("会员退/换货减少积分成功！")};
    return {QStringLiteral("saleWindow"),
            QStringLiteral("会员消费-增加积分"),
            QStringLiteral("会 员 消 费--增 加 积 分"),
            QStringLiteral("本次消费"),
            QStringLiteral("本次消费金额"),
            QStringLiteral("本次增加积分"),
            QStringLiteral("消费日期"),
            QStringLiteral("2、不输入所购商品，只输入本次消费金额也可以保存。"),
            QStringLiteral("会员消费-增加积分成功！")};
}

ReceiptKind receiptKind(SaleSave::Kind kind)
{
    return kind == SaleSave::Kind::Return ? ReceiptKind::Return : ReceiptKind::Sale;
}

MemberLookupPanel::Mode lookupMode(SaleSave::Kind kind)
{
    return kind == SaleSave::Kind::Return ? MemberLookupPanel::Mode::Return : MemberLookupPanel::Mode::Sale;
}

// The change due: room for any change of cash and amount within the bound
// ("-999999999999.99") from the start, and never more, so the box keeps its
// width whatever the cashier types; a longer text (a change of many
// decimals) ends in "…" where the room ends.
class ChangeLabel : public QLabel
{
public:
    // The Ignored horizontal policy keeps a long text from widening the box through its size hint.
    // The minimum width gives room for the bound text plus the margin on both sides.
    explicit ChangeLabel(QWidget *parent) : QLabel(parent)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("-999999999999.99")) + 2 * margin());
    }

protected:
    // Draws only the elided text within the margins, in place of QLabel's own drawing. An
    // over-long change ends in an ellipsis instead of growing the label.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
    }
};

// An underlined blue label used as a link. It has no click signal of its own: the window's event
// filter treats a mouse release on it as the click.
QLabel *makeLink(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(QStringLiteral("<u>") + text + QStringLiteral("</u>"), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setCursor(Qt::PointingHandCursor);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    l->setPalette(p);
    return l;
}
}  // namespace

SaleWindow::SaleWindow(QWidget *parent)
    : SaleOrReturnWindow(SaleSave::Kind::Sale, parent)
{
}

SaleOrReturnWindow::SaleOrReturnWindow(SaleSave::Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    const bool isReturn = kind == SaleSave::Kind::Return;
    const WindowTexts texts = textsFor(kind);
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);

    auto *title = new QLabel(texts.title, this);
    QFont tf = title->font();
    tf.setPixelSize(22);
    tf.setBold(true);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);

    // Any of the four boxes not found is simply left as it is.
    QWidget *lookup = MemberLookupPanel::createControls(lookupMode(kind), this);
    // The save may correct the name, the ID number, the phone and the mobile.
    for (const char *name : {"memberNameEdit", "memberIdNumberEdit", "memberPhoneEdit", "memberMobileEdit"})
        if (QLineEdit *e = lookup->findChild<QLineEdit *>(QString::fromLatin1(name)))
            e->setReadOnly(false);

    auto *history = new QGroupBox(QStringLiteral("会员历史消费"), this);
    auto *hl = new QFormLayout(history);
    // These three are filled by onMemberLoaded from SaleSave::historyOf and cleared by both
    // resets.
    purchaseCountEdit = Form::edit(history, QStringLiteral("purchaseCountEdit"), true);
    pastPointsEdit = Form::edit(history, QStringLiteral("pastPointsEdit"), true);
    lastGoodsEdit = Form::edit(history, QStringLiteral("lastGoodsEdit"), true);
    hl->addRow(QStringLiteral("历史消费次数"), purchaseCountEdit);
    hl->addRow(QStringLiteral("历史总积分"), pastPointsEdit);
    hl->addRow(QStringLiteral("上次消费商品"), lastGoodsEdit);

    auto *sale = new QGroupBox(texts.group, this);
    auto *sl = new QGridLayout(sale);
    // Rows closer than the style's spacing: with the change's own row the
    // box is no taller than six rows were, so the notes beside the look-up
    // keep their height at 1024×768.
    sl->setVerticalSpacing(2);
    // The pattern set below admits no minus sign but any number of dots. Text such as "1.2." can
    // therefore stand in a box, and computePoints and the save's check must cope with text that
    // does not read as a number.
    amountEdit = Form::edit(sale, QStringLiteral("amountEdit"));
    cashEdit = Form::edit(sale, QStringLiteral("cashEdit"));
    // Money boxes take digits and "." only, typed or pasted.
    for (QLineEdit *e : {amountEdit, cashEdit})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
    changeLabel = new ChangeLabel(sale);
    changeLabel->setObjectName(QStringLiteral("changeLabel"));
    transactionPointsEdit = Form::edit(sale, QStringLiteral("transactionPointsEdit"));
    pointsAfterSaveEdit = Form::edit(sale, QStringLiteral("pointsAfterSaveEdit"), true);
    dateEdit = new QDateEdit(sale);
    dateEdit->setObjectName(QStringLiteral("dateEdit"));
    dateEdit->setCalendarPopup(true);
    dateEdit->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    auto *remark = new DropDownCombo(sale);
    remarkBox = remark;
    remarkBox->setObjectName(QStringLiteral("remarkBox"));
    remarkBox->setEditable(true);
    remarkBox->setInsertPolicy(QComboBox::NoInsert);
    int row = 0;
    // Puts the caption, the widget and an optional extra in columns 0 to 2 of the next free row,
    // then moves row on.
    auto addRow = [&](const QString &caption, QWidget *w, QWidget *extra = nullptr) {
        sl->addWidget(new QLabel(caption, sale), row, 0);
        sl->addWidget(w, row, 1);
        if (extra)
            sl->addWidget(extra, row, 2);
        ++row;
    };
    addRow(texts.amount, amountEdit);
    // On a return the cash box and change label are still created and wired, only hidden, so
    // updateChangeDue and both resets can use them whatever the kind.
    if (isReturn) {
        // A return takes no cash; an exchange may book just the difference.
        auto *note = new QLabel(QStringLiteral("换货可直接写差价"), sale);
        QPalette p = note->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        note->setPalette(p);
        sl->addWidget(note, row++, 1);
        cashEdit->hide();
        changeLabel->hide();
    } else {
        // The change under the cash: the box is as wide as its inputs.
        addRow(QStringLiteral("现金收款"), cashEdit);
        addRow(QStringLiteral("找零："), changeLabel);
    }
    addRow(texts.points, transactionPointsEdit);
    addRow(QStringLiteral("保存后的总积分"), pointsAfterSaveEdit);
    addRow(texts.date, dateEdit);
    addRow(QStringLiteral("备注"), remarkBox);

    goodsGroup = new QGroupBox(QStringLiteral("本次所购商品"), this);
    goodsGroup->setObjectName(QStringLiteral("goodsGroup"));
    goodsPanel = new GoodsLinesPanel(goodsGroup);
    auto *gl = new QVBoxLayout(goodsGroup);
    gl->addWidget(goodsPanel);

    auto *notes = new QGroupBox(QStringLiteral("说明"), this);
    auto *nl = new QVBoxLayout(notes);
    // One label for the three notes: short of height it is cut at the
    // bottom, its lines never drawn over each other.
    auto *noteText = new QLabel(QStringList{QStringLiteral("1、如果保存错误，请在“会员积分增减历史记录”中删除该记录后重新输入。"),
                                            texts.note2,
                                            QStringLiteral("3、商品可以从商品档案中选择，也可以直接在表格中输入，输入的商品会自动记入商品档案。")}
                                    .join(QLatin1Char('\n')),
                                notes);
    noteText->setWordWrap(true);
    noteText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    nl->addWidget(noteText);

    saveButton = Form::button(this, QStringLiteral("saveButton"), QStringLiteral("保存"));
    pointsHistoryButton = Form::button(this, QStringLiteral("pointsHistoryButton"), QStringLiteral("积分增减记录"));
    exitButton = new QToolButton(this);
    exitButton->setObjectName(QStringLiteral("exitButton"));
    exitButton->setText(QStringLiteral("退出"));
    // resetForm sets which link is visible through Receipt::showSwitches; clicks reach them
    // through the event filter installed below.
    receiptsOffLink = makeLink("receiptsOffLink", QStringLiteral("关闭小票打印"), this);
    previewOffLink = makeLink("previewOffLink", QStringLiteral("小票不预览直接打印"), this);
    // The hidden serial label keeps the serial of the last save. The three hidden boxes below keep
    // the receipt's shop name, visit count and lifetime total.
    serialLabel = new QLabel(this);
    serialLabel->setObjectName(QStringLiteral("serialLabel"));
    serialLabel->hide();
    receiptShopNameEdit = Form::edit(this, QStringLiteral("receiptShopNameEdit"), true);
    receiptVisitCountEdit = Form::edit(this, QStringLiteral("receiptVisitCountEdit"), true);
    receiptLifetimeTotalEdit = Form::edit(this, QStringLiteral("receiptLifetimeTotalEdit"), true);
    for (QLineEdit *e : {receiptShopNameEdit, receiptVisitCountEdit, receiptLifetimeTotalEdit})
        e->hide();

    layOutTransactionWindow(this, title, lookup, history, {sale}, goodsGroup, notes, {receiptsOffLink, previewOffLink},
                            {saveButton, pointsHistoryButton, exitButton});

    // The boxes are looked up after layOutTransactionWindow has placed the look-up controls in
    // this window, since edit() searches this window's descendants by object name.
    m_panel = new MemberLookupPanel(lookupMode(kind), this);
    // Read at every key in the amount box.
    m_cardTypeBox = edit("memberCardTypeEdit");
    // Found once. If either box is missing, computePoints works with an empty card type and
    // updateTotal leaves the total alone.
    m_memberPointsBox = edit("memberPointsEdit");
    connect(m_panel, &MemberLookupPanel::memberLoaded, this, &SaleOrReturnWindow::onMemberLoaded);

    // Each amount change recomputes the points (and, through them, the total) and then the change
    // due.
    connect(amountEdit, &QLineEdit::textChanged, this, [this] {
        computePoints();
        updateChangeDue();
    });
    // Any change of the points, typed or computed, recomputes the total after the save.
    connect(transactionPointsEdit, &QLineEdit::textChanged, this, &SaleOrReturnWindow::updateTotal);
    // The goods lines write the amount, which computes the points.
    connect(goodsPanel, &GoodsLinesPanel::amountChanged, amountEdit, &QLineEdit::setText);
    connect(cashEdit, &QLineEdit::textChanged, this, &SaleOrReturnWindow::updateChangeDue);
    // Enter in the amount: to the cash box, or on a return (no cash) to the remark.
    connect(amountEdit, &QLineEdit::returnPressed, isReturn ? static_cast<QWidget *>(remarkBox) : cashEdit,
            qOverload<>(&QWidget::setFocus));
    connect(cashEdit, &QLineEdit::returnPressed, remarkBox, qOverload<>(&QWidget::setFocus));
    // Picking a remark, or pressing Enter in its text, moves on to save, but only while save is
    // enabled.
    connect(remarkBox, &QComboBox::activated, this, [this] {
        if (saveButton->isEnabled())
            saveButton->setFocus();
    });
    connect(remarkBox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (saveButton->isEnabled())
            saveButton->setFocus();
    });
    // On the amount box the filter clears a standing 0 when the box gains focus. On the date box
    // it turns Enter into focus on save. On the two links a mouse release acts as their click.
    amountEdit->installEventFilter(this);
    // The list is refilled at every drop-down, so remarks saved since the last one appear.
    connect(remark, &DropDownCombo::dropDown, this, &SaleOrReturnWindow::fillRemarkList);
    dateEdit->installEventFilter(this);
    receiptsOffLink->installEventFilter(this);
    previewOffLink->installEventFilter(this);
    connect(saveButton, &QPushButton::clicked, this, &SaleOrReturnWindow::save);
    connect(pointsHistoryButton, &QPushButton::clicked, this, &SaleOrReturnWindow::openPointsHistory);
    // With a parent, the frame around the window is closed rather than this widget alone.
    connect(exitButton, &QToolButton::clicked, this, [this] {
        if (parentWidget())
            parentWidget()->close();  // the sub-window frame
        else
            close();
    });
    // Runs last, once the panel and every box exist.
    resetForm();
}

// findChild searches all descendants by object name and gives null when none matches.
QLineEdit *SaleOrReturnWindow::edit(const char *name) const
{
    return findChild<QLineEdit *>(QString::fromLatin1(name));
}

QString SaleOrReturnWindow::loadedCardNumber() const { return m_panel->loadedCardNumber; }

// Every show puts the focus in the panel's card box, if the panel has one.
void SaleOrReturnWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (QLineEdit *card = m_panel->cardBox())
        card->setFocus();
}


// The start state: switch links refreshed from the settings, panel and boxes emptied, date set to
// today, amount locked. Clearing the amount box fires textChanged, and computePoints writes 0 back
// because m_clearingAmount is false here.
void SaleOrReturnWindow::resetForm()
{
    Receipt::showSwitches(receiptKind(m_kind), receiptsOffLink, previewOffLink);
    m_panel->reset();
    for (QLineEdit *e : {amountEdit, transactionPointsEdit, pointsAfterSaveEdit, cashEdit, purchaseCountEdit,
                         pastPointsEdit, lastGoodsEdit})
        e->clear();
    remarkBox->clearEditText();
    changeLabel->clear();
    dateEdit->setDate(Clock::today());
    setAmountEnabled(false);
    computePoints();
}

// Open only while a card is loaded: onMemberLoaded opens both boxes, and resetForm and
// clearForNextMember lock them again.
void SaleOrReturnWindow::setAmountEnabled(bool on)
{
    amountEdit->setEnabled(on);
    transactionPointsEdit->setEnabled(on);
}

// A history that fails to load is reported but does not block the sale; the amount boxes open all
// the same.
void SaleOrReturnWindow::onMemberLoaded(const QString &card)
{
    try {
        const SaleSave::History h = SaleSave::historyOf(card);
        purchaseCountEdit->setText(QString::number(h.count));
        pastPointsEdit->setText(Text::number(h.points));
        lastGoodsEdit->setText(h.lastGoods);
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
    setAmountEnabled(true);
    // The amount box takes the focus empty, which counts as 0: a "0" left by
    // the last sale is cleared now rather than written and cleared again by
    // the focus, which would compute the points twice.
    const QScopedValueRollback<bool> typing(m_clearingAmount, true);
    if (Text::trim(amountEdit->text()) == QStringLiteral("0"))
        amountEdit->clear();  // computes the points
    else
        computePoints();
    amountEdit->setFocus();
}

// The m_computing guard stops re-entry. When an empty box gets 0 written into it, textChanged
// calls computePoints again, and that call returns at once. Example: the user empties the box
// while m_clearingAmount is false. The box becomes "0", the points for 0 and the card type are
// asked for, and updateTotal runs last, outside the guard.
void SaleOrReturnWindow::computePoints()
{
    if (m_computing)
        return;
    m_computing = true;
    QLineEdit *type = m_cardTypeBox;
    const QString amountText = Text::trim(amountEdit->text());
    Form::showText(amountEdit, amountText);
    // While the box is being cleared on purpose (at focus or on load), it stays empty and is read
    // as 0.
    if (amountText.isEmpty() && !m_clearingAmount)
        amountEdit->setText(QStringLiteral("0"));
    // A half-typed amount ("1.", "1.2.") leaves the points as they were; the
    // save refuses an amount that is not a number.
    if (const auto amount = Text::parseNumber(amountEdit->text().isEmpty() ? QStringLiteral("0") : amountEdit->text())) {
        try {
            // If pointsForAmount gives no value, the points box keeps its text. After a DbError
            // message the guard is still released below.
            if (const auto points = Points::pointsForAmount(*amount, type ? Text::trim(type->text()) : QString()))
                Form::showText(transactionPointsEdit, Text::number(*points));
        } catch (const DbError &e) {
            Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        }
    }
    m_computing = false;
    updateTotal();
}

// Example: member points 110 and transaction points 100 give 210 for a sale and 10 for a return.
// If either box does not read as a number, the total keeps its last text.
void SaleOrReturnWindow::updateTotal()
{
    QLineEdit *current = m_memberPointsBox;
    const auto now = Text::parseNumber(current ? current->text() : QString());
    const auto points = Text::parseNumber(transactionPointsEdit->text());
    // The total after the save: a return takes the points off.
    if (now && points)
        Form::showText(pointsAfterSaveEdit,
                       Text::number(m_kind == SaleSave::Kind::Return ? *now - *points : *now + *points));
}

// Example: cash 100 and amount 86.5 show 100 − 86.5 = 13.5. Cash below the amount shows a negative
// change. Cash that does not read as a number empties the label.
void SaleOrReturnWindow::updateChangeDue()
{
    // The change only for cash that is a number within the bound; the empty
    // amount box counts as 0, as the sale reads it.
    const QString amountText = Text::trim(amountEdit->text());
    const auto cash = Text::parseNumber(cashEdit->text());
    const auto amount = Text::parseNumber(amountText.isEmpty() ? QStringLiteral("0") : amountText);
    changeLabel->setText(cash && amount ? Text::number(*cash - *amount) : QString());
}

// The typed text is saved first and restored last, because clear() and addItems replace the edit
// text. A failing read leaves the list empty and shows no message.
void SaleOrReturnWindow::fillRemarkList()
{
    const QString typed = remarkBox->currentText();
    QStringList remarks;
    try {
        // Every distinct remark, found by stepping from one remark to the next
        // in the remark index: the cost grows with the remarks, not the ledger.
        for (const QSqlRecord &r : shopDb->rows(QStringLiteral(
                 "with recursive remark(text) as (select min(备注) from 流水记录 where 备注 > '' "
                 "union all select (select min(备注) from 流水记录 where 备注 > remark.text) from remark "
                 "where remark.text is not null) "
                 "select text from remark where text is not null order by text collate PINYIN")))
            remarks << r.value(0).toString();
    } catch (const DbError &) {
    }
    remarkBox->clear();
    remarkBox->addItems(remarks);
    remarkBox->setEditText(typed);
}

bool SaleOrReturnWindow::eventFilter(QObject *o, QEvent *e)
{
    if (o == amountEdit && e->type() == QEvent::FocusIn && amountEdit->text() == QStringLiteral("0")) {
        // Cleared for typing; the empty box counts as 0 without showing it.
        m_clearingAmount = true;
        amountEdit->clear();
        m_clearingAmount = false;
    }
    if (o == dateEdit && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Enter moves to save and is consumed only while save is enabled; otherwise the date box
        // receives the key as usual.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && saveButton->isEnabled()) {
            saveButton->setFocus();
            return true;
        }
    }
    // A release on a link is taken as its click and consumed.
    if (e->type() == QEvent::MouseButtonRelease) {
        if (o == receiptsOffLink) {
            turnOffReceipts();
            return true;
        }
        if (o == previewOffLink) {
            turnOffPreview();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// The cell texts as the panel holds them, untrimmed; check and save trim them themselves.
QList<SaleSave::GoodsLine> SaleOrReturnWindow::goodsLines() const { return goodsPanel->lines(); }

// The receipt settings and the SMS account are read before anything is checked or written. A
// failing account read ends the save with nothing saved.
void SaleOrReturnWindow::save()
{
    using namespace SaleSave;
    const ReceiptSettings receipt = ReceiptSettings::read(receiptKind(m_kind));
    receiptShopNameEdit->setText(receipt.shopName);
    Sms::Account account;
    try {
        account = Sms::readAccount();
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        return;
    }
    // An empty amount becomes 0, which check then refuses as a zero amount.
    if (Text::trim(amountEdit->text()).isEmpty())
        amountEdit->setText(QStringLiteral("0"));
    QLineEdit *card = m_panel->cardBox(), *name = edit("memberNameEdit"), *mobile = edit("memberMobileEdit");
    // The trimmed texts are written back, so the boxes show what Input carries.
    for (QLineEdit *e : {card, name, mobile, amountEdit, transactionPointsEdit})
        e->setText(Text::trim(e->text()));

    Input in;
    in.card = card->text();
    in.name = name->text();
    in.mobile = mobile->text();
    in.amount = amountEdit->text();
    in.points = transactionPointsEdit->text();
    in.remark = remarkBox->currentText();
    in.date = dateEdit->date();
    in.time = Clock::now().time();
    in.operatorCode = currentOperator();
    in.lines = goodsLines();
    in.kind = m_kind;

    std::optional<Refusal> refusal;
    try {
        refusal = check(in);
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        return;
    }
    if (refusal) {
        Msg::box(this, refusal->caption, refusal->text, refusal->icon);
        // Sends the operator back to the box at fault; for the grid, to the refused line.
        switch (refusal->focus) {
        case Focus::Card: card->setFocus(); break;
        case Focus::Amount: amountEdit->setFocus(); break;
        case Focus::Points: transactionPointsEdit->setFocus(); break;
        case Focus::Grid: goodsPanel->backToRefusedLine(refusal->line); break;
        case Focus::None: break;
        }
        return;
    }
    // Only after check passes: check read an empty points box as 0, and the box now shows that 0,
    // which the message below parses.
    if (transactionPointsEdit->text().isEmpty())
        transactionPointsEdit->setText(QStringLiteral("0"));
    // Set before the save runs, so loadedCardNumber names this card even when the save fails.
    m_panel->loadedCardNumber = in.card;
    savedGoodsSummary = goodsSummary(in.lines);

    const Result r = SaleSave::save(in);
    // On failure the form keeps everything typed, so the operator can correct it and save again.
    if (!r.ok) {
        Msg::box(this, QStringLiteral("错误"), r.error, Msg::Icon::Error);
        return;
    }
    serialLabel->setText(r.serial);
    Msg::autoCloseInfo(this, QStringLiteral("提示"), textsFor(m_kind).saved);

    // The member's message goes out in the background; a failure becomes a
    // note in the main window's status bar.
    if (account.onSale && !in.mobile.isEmpty()) {
        // check has read the amount and the points as numbers (empty points as 0), and the
        // dereferences below rely on that. The points read here come after the commit, so they
        // include this save. A DbError in this block is dropped, because the save is already
        // committed.
        try {
            const double now =
                shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号=?"), {in.card}).toDouble();
            Sms::sendAutomatic(m_kind == Kind::Sale ? QStringLiteral("会员消费短信") : QStringLiteral("会员退货短信"),
                               account.account, account.password, in.mobile,
                               purchaseMessage(in.name, in.card, Clock::today(),
                                               Text::number(*Text::parseNumber(in.amount)),
                                               Text::number(*Text::parseNumber(transactionPointsEdit->text())), now,
                                               account.signatureTag(), m_kind));
        } catch (const DbError &) {
        }
    }
    // Printed only when the setting reads 是. printReceipt reports its own failures, and the
    // figures it returns go into the hidden boxes.
    if (receipt.print == QStringLiteral("是")) {
        const ReceiptFigures f = printReceipt(this, receiptKind(m_kind), r.serial, in.card, receipt);
        receiptVisitCountEdit->setText(f.visitCount);
        receiptLifetimeTotalEdit->setText(f.lifetimeTotal);
    }
    clearForNextMember();
}

// Unlike resetForm, it also empties the remark list and the goods lines. It leaves the date and
// the receipt links as they are. Clearing the amount box fires textChanged, and computePoints then
// writes 0 back.
void SaleOrReturnWindow::clearForNextMember()
{
    m_panel->reset();
    for (QLineEdit *e : {amountEdit, transactionPointsEdit, pointsAfterSaveEdit, cashEdit, purchaseCountEdit,
                         pastPointsEdit, lastGoodsEdit})
        e->clear();
    remarkBox->clear();
    remarkBox->clearEditText();
    changeLabel->clear();
    goodsPanel->clearLines();
    setAmountEnabled(false);
    if (QLineEdit *card = m_panel->cardBox())
        card->setFocus();
}

// The points history is opened through the look-up panel, which hands it over for the loaded card.
void SaleOrReturnWindow::openPointsHistory() { m_panel->handOverPointsHistory(); }

void SaleOrReturnWindow::turnOffReceipts()
{
    Receipt::turnOffReceipts(this, receiptKind(m_kind), receiptsOffLink, previewOffLink);
}

void SaleOrReturnWindow::turnOffPreview() { Receipt::turnOffPreview(this, previewOffLink); }
