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
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The texts in which the sale and the return windows differ.
struct WindowTexts
{
    QString objectName, caption, title, group, amount, points, date, note2, saved;
};

WindowTexts textsFor(SaleSave::Kind kind)
{
    if (kind == SaleSave::Kind::Return)
        return {QStringLiteral("tuihuo"),
                QStringLiteral("会员退/换货减少积分"),
                QStringLiteral("会 员 退/换 货 减 少 积 分"),
                QStringLiteral("本次退货"),
                QStringLiteral("本次退货金额"),
                QStringLiteral("本次减少积分"),
                QStringLiteral("退货日期"),
                QStringLiteral("2、不输入所购商品，只输入本次退货金额也可以保存。"),
                QStringLiteral("会员退/换货减少积分成功！")};
    return {QStringLiteral("zengjiajifen"),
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

    QWidget *lookup = MemberLookupPanel::createControls(lookupMode(kind), this);
    // The save may correct the name, the ID number, the phone and the mobile.
    for (const char *name : {"Edit3", "Edit4", "Edit5", "Edit6"})
        if (QLineEdit *e = lookup->findChild<QLineEdit *>(QString::fromLatin1(name)))
            e->setReadOnly(false);

    auto *history = new QGroupBox(QStringLiteral("会员历史消费"), this);
    auto *hl = new QFormLayout(history);
    Edit17 = Form::edit(history, QStringLiteral("Edit17"), true);
    Edit18 = Form::edit(history, QStringLiteral("Edit18"), true);
    Edit23 = Form::edit(history, QStringLiteral("Edit23"), true);
    hl->addRow(QStringLiteral("历史消费次数"), Edit17);
    hl->addRow(QStringLiteral("历史总积分"), Edit18);
    hl->addRow(QStringLiteral("上次消费商品"), Edit23);

    auto *sale = new QGroupBox(texts.group, this);
    auto *sl = new QGridLayout(sale);
    Edit12 = Form::edit(sale, QStringLiteral("Edit12"));
    Edit12->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), Edit12));
    Edit16 = Form::edit(sale, QStringLiteral("Edit16"));
    Label20 = new QLabel(sale);
    Label20->setObjectName(QStringLiteral("Label20"));
    // Room for the change from the start, so the box does not grow as it shows.
    Label20->setMinimumWidth(Label20->fontMetrics().horizontalAdvance(QStringLiteral("-0000000.00")));
    Edit13 = Form::edit(sale, QStringLiteral("Edit13"));
    Edit15 = Form::edit(sale, QStringLiteral("Edit15"), true);
    DateTimePicker1 = new QDateEdit(sale);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    auto *remark = new DropDownCombo(sale);
    ComboBox1 = remark;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    int row = 0;
    auto addRow = [&](const QString &caption, QWidget *w, QWidget *extra = nullptr) {
        sl->addWidget(new QLabel(caption, sale), row, 0);
        sl->addWidget(w, row, 1);
        if (extra)
            sl->addWidget(extra, row, 2);
        ++row;
    };
    auto *changeBox = new QWidget(sale);
    auto *cl = new QHBoxLayout(changeBox);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(new QLabel(QStringLiteral("找零："), changeBox));
    cl->addWidget(Label20, 1);
    addRow(texts.amount, Edit12);
    if (isReturn) {
        // A return takes no cash; an exchange may book just the difference.
        auto *note = new QLabel(QStringLiteral("换货可直接写差价"), sale);
        QPalette p = note->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        note->setPalette(p);
        sl->addWidget(note, row++, 1);
        Edit16->hide();
        changeBox->hide();
    } else {
        addRow(QStringLiteral("现金收款"), Edit16, changeBox);
    }
    addRow(texts.points, Edit13);
    addRow(QStringLiteral("保存后的总积分"), Edit15);
    addRow(texts.date, DateTimePicker1);
    addRow(QStringLiteral("备注"), ComboBox1);

    goodsGroup = new QGroupBox(QStringLiteral("本次所购商品"), this);
    goodsGroup->setObjectName(QStringLiteral("goodsGroup"));
    Goods = new GoodsLinesPanel(goodsGroup);
    auto *gl = new QVBoxLayout(goodsGroup);
    gl->addWidget(Goods);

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

    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("保存"));
    BitBtn4 = Form::button(this, QStringLiteral("BitBtn4"), QStringLiteral("积分增减记录"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("退出"));
    Label31 = makeLink("Label31", QStringLiteral("关闭小票打印"), this);
    Label29 = makeLink("Label29", QStringLiteral("小票不预览直接打印"), this);
    Label22 = new QLabel(this);
    Label22->setObjectName(QStringLiteral("Label22"));
    Label22->hide();
    Edit19 = Form::edit(this, QStringLiteral("Edit19"), true);
    Edit21 = Form::edit(this, QStringLiteral("Edit21"), true);
    Edit22 = Form::edit(this, QStringLiteral("Edit22"), true);
    for (QLineEdit *e : {Edit19, Edit21, Edit22})
        e->hide();

    layOutTransactionWindow(this, title, lookup, history, {sale}, goodsGroup, notes, {Label31, Label29},
                            {BitBtn1, BitBtn4, SpeedButton1});

    m_panel = new MemberLookupPanel(lookupMode(kind), this);
    connect(m_panel, &MemberLookupPanel::memberLoaded, this, &SaleOrReturnWindow::onMemberLoaded);

    connect(Edit12, &QLineEdit::textChanged, this, [this] {
        ComputePoints();
        updateChange();
    });
    connect(Edit13, &QLineEdit::textChanged, this, &SaleOrReturnWindow::updateTotal);
    // The goods lines write the amount, which computes the points.
    connect(Goods, &GoodsLinesPanel::amountChanged, Edit12, &QLineEdit::setText);
    connect(Edit16, &QLineEdit::textChanged, this, &SaleOrReturnWindow::updateChange);
    // Enter in the amount: to the cash box, or on a return (no cash) to the remark.
    connect(Edit12, &QLineEdit::returnPressed, isReturn ? static_cast<QWidget *>(ComboBox1) : Edit16,
            qOverload<>(&QWidget::setFocus));
    connect(Edit16, &QLineEdit::returnPressed, ComboBox1, qOverload<>(&QWidget::setFocus));
    connect(ComboBox1, &QComboBox::activated, this, [this] {
        if (BitBtn1->isEnabled())
            BitBtn1->setFocus();
    });
    connect(ComboBox1->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (BitBtn1->isEnabled())
            BitBtn1->setFocus();
    });
    Edit12->installEventFilter(this);
    connect(remark, &DropDownCombo::dropDown, this, &SaleOrReturnWindow::fillRemarkList);
    DateTimePicker1->installEventFilter(this);
    Label31->installEventFilter(this);
    Label29->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, &SaleOrReturnWindow::BitBtn1Click);
    connect(BitBtn4, &QPushButton::clicked, this, &SaleOrReturnWindow::BitBtn4Click);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        if (parentWidget())
            parentWidget()->close();  // the sub-window frame
        else
            close();
    });
    FormShow();
}

QLineEdit *SaleOrReturnWindow::edit(const char *name) const
{
    return findChild<QLineEdit *>(QString::fromLatin1(name));
}

QString SaleOrReturnWindow::LoadedCardNumber() const { return m_panel->LoadedCardNumber; }

void SaleOrReturnWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (QLineEdit *card = edit("Edit1"))
        card->setFocus();
}


void SaleOrReturnWindow::FormShow()
{
    Receipt::showSwitches(receiptKind(m_kind), Label31, Label29);
    m_panel->reset();
    for (QLineEdit *e : {Edit12, Edit13, Edit15, Edit16, Edit17, Edit18, Edit23})
        e->clear();
    ComboBox1->clearEditText();
    Label20->clear();
    DateTimePicker1->setDate(Clock::today());
    setAmountEnabled(false);
    ComputePoints();
}

void SaleOrReturnWindow::setAmountEnabled(bool on)
{
    Edit12->setEnabled(on);
    Edit13->setEnabled(on);
}

void SaleOrReturnWindow::onMemberLoaded(const QString &card)
{
    try {
        const SaleSave::History h = SaleSave::historyOf(card);
        Edit17->setText(QString::number(h.count));
        Edit18->setText(Text::number(h.points));
        Edit23->setText(h.lastGoods);
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
    setAmountEnabled(true);
    // Points first: an empty amount box reads "0", which the focus then clears.
    ComputePoints();
    Edit12->setFocus();
}

void SaleOrReturnWindow::ComputePoints()
{
    if (m_computing)
        return;
    m_computing = true;
    QLineEdit *type = edit("Edit2");
    const QString amountText = Text::trim(Edit12->text());
    if (amountText != Edit12->text())
        Edit12->setText(amountText);
    if (amountText.isEmpty() && !m_clearingAmount)
        Edit12->setText(QStringLiteral("0"));
    // A half-typed amount ("1.", "1.2.") leaves the points as they were; the
    // save refuses an amount that is not a number.
    if (const auto amount = Text::parseNumber(Edit12->text().isEmpty() ? QStringLiteral("0") : Edit12->text())) {
        try {
            if (const auto points = Points::pointsForAmount(*amount, type ? Text::trim(type->text()) : QString()))
                Edit13->setText(Text::number(*points));
        } catch (const DbError &e) {
            Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        }
    }
    m_computing = false;
    updateTotal();
}

void SaleOrReturnWindow::updateTotal()
{
    QLineEdit *current = edit("Edit10");
    const auto now = Text::parseNumber(current ? current->text() : QString());
    const auto points = Text::parseNumber(Edit13->text());
    // The total after the save: a return takes the points off.
    if (now && points)
        Edit15->setText(Text::number(m_kind == SaleSave::Kind::Return ? *now - *points : *now + *points));
}

void SaleOrReturnWindow::updateChange()
{
    const auto cash = Text::parseNumber(Edit16->text());
    const auto amount = Text::parseNumber(Edit12->text());
    if (cash && amount)
        Label20->setText(Text::number(*cash - *amount));
}

void SaleOrReturnWindow::fillRemarkList()
{
    const QString typed = ComboBox1->currentText();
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
    ComboBox1->clear();
    ComboBox1->addItems(remarks);
    ComboBox1->setEditText(typed);
}

bool SaleOrReturnWindow::eventFilter(QObject *o, QEvent *e)
{
    if (o == Edit12 && e->type() == QEvent::FocusIn && Edit12->text() == QStringLiteral("0")) {
        // Cleared for typing; the empty box counts as 0 without showing it.
        m_clearingAmount = true;
        Edit12->clear();
        m_clearingAmount = false;
    }
    if (o == DateTimePicker1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && BitBtn1->isEnabled()) {
            BitBtn1->setFocus();
            return true;
        }
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        if (o == Label31) {
            Label31Click();
            return true;
        }
        if (o == Label29) {
            Label29Click();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

QList<SaleSave::GoodsLine> SaleOrReturnWindow::goodsLines() const { return Goods->lines(); }

void SaleOrReturnWindow::BitBtn1Click()
{
    using namespace SaleSave;
    const ReceiptSettings receipt = ReceiptSettings::read(receiptKind(m_kind));
    Edit19->setText(receipt.shopName);
    Sms::Account account;
    try {
        account = Sms::readAccount();
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        return;
    }
    if (Text::trim(Edit12->text()).isEmpty())
        Edit12->setText(QStringLiteral("0"));
    QLineEdit *card = edit("Edit1"), *name = edit("Edit3"), *mobile = edit("Edit6");
    for (QLineEdit *e : {card, name, mobile, Edit12, Edit13})
        e->setText(Text::trim(e->text()));

    Input in;
    in.card = card->text();
    in.name = name->text();
    in.mobile = mobile->text();
    in.amount = Edit12->text();
    in.points = Edit13->text();
    in.remark = ComboBox1->currentText();
    in.date = DateTimePicker1->date();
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
        switch (refusal->focus) {
        case Focus::Card: card->setFocus(); break;
        case Focus::Amount: Edit12->setFocus(); break;
        case Focus::Points: Edit13->setFocus(); break;
        case Focus::Grid:
            Goods->setCurrentLine(refusal->line);
            Goods->AdvStringGrid1->setFocus();
            break;
        case Focus::None: break;
        }
        return;
    }
    if (Edit13->text().isEmpty())
        Edit13->setText(QStringLiteral("0"));
    m_panel->LoadedCardNumber = in.card;
    GoodsSummary = goodsSummary(in.lines);

    const Result r = save(in);
    if (!r.ok) {
        Msg::box(this, QStringLiteral("错误"), r.error, Msg::Icon::Error);
        return;
    }
    Label22->setText(r.serial);
    Msg::autoCloseInfo(this, QStringLiteral("提示"), textsFor(m_kind).saved);

    // The member's message goes out in the background; a failure becomes a
    // note in the main window's status bar.
    if (account.onSale && !in.mobile.isEmpty()) {
        try {
            const double now =
                shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号=?"), {in.card}).toDouble();
            Sms::sendAutomatic(m_kind == Kind::Sale ? QStringLiteral("会员消费短信") : QStringLiteral("会员退货短信"),
                               account.account, account.password, in.mobile,
                               purchaseMessage(in.name, in.card, Clock::today(),
                                               Text::number(*Text::parseNumber(in.amount)),
                                               Text::number(*Text::parseNumber(Edit13->text())), now,
                                               account.signatureTag(), m_kind));
        } catch (const DbError &) {
        }
    }
    if (receipt.print == QStringLiteral("是")) {
        const ReceiptFigures f = PrintReceipt(this, receiptKind(m_kind), r.serial, in.card, receipt);
        Edit21->setText(f.visitCount);
        Edit22->setText(f.lifetimeTotal);
    }
    clearForNextMember();
}

void SaleOrReturnWindow::clearForNextMember()
{
    m_panel->reset();
    for (QLineEdit *e : {Edit12, Edit13, Edit15, Edit16, Edit17, Edit18, Edit23})
        e->clear();
    ComboBox1->clear();
    ComboBox1->clearEditText();
    Label20->clear();
    Goods->clearLines();
    setAmountEnabled(false);
    if (QLineEdit *card = edit("Edit1"))
        card->setFocus();
}

void SaleOrReturnWindow::BitBtn4Click() { m_panel->handOverPointsHistory(); }

void SaleOrReturnWindow::Label31Click() { Receipt::Label31Click(this, receiptKind(m_kind), Label31, Label29); }

void SaleOrReturnWindow::Label29Click() { Receipt::Label29Click(this, Label29); }
