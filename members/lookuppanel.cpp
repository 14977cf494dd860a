/*
 * A member look-up block that several windows embed. createControls builds its widgets into a host
 * window under fixed object names, and the MemberLookupPanel object then finds those widgets by
 * name and wires them. When the focus leaves the card box within the same window, the number is
 * looked up. Refusals for replaced or verbally lost cards can open their records through the
 * Navigator. A found row fills the fields, loads the photo and emits memberLoaded. The fuzzy
 * search fills the shared lookupResults query, and picking a result puts its number into the card
 * box and runs the same look-up.
 */
#include "members/lookuppanel.h"

#include "members/photo.h"

#include "data/shopdatabase.h"
#include "platform/navigator.h"
#include "platform/formwidgets.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "platform/resultgrid.h"
#include "platform/textutil.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QSqlRecord>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <type_traits>

using Mode = MemberLookupPanel::Mode;

namespace {

// Where the look-up puts each column of the member row.
struct FieldSlot {
    QString column;
    QString field;
    bool hostOwned;  // a control of the window, not of the panel (filled when present)
};

// This one list drives the built boxes, the binding, fill() and clearDetails(), so a new column
// needs a slot here. In Exchange mode the points appear twice: fill() writes them into both
// memberPointsEdit and exchangePointsEdit.
QList<FieldSlot> fieldSlots(Mode mode)
{
    QList<FieldSlot> list = {
        {QStringLiteral("卡类别"), QStringLiteral("memberCardTypeEdit"), false},
        {QStringLiteral("会员姓名"), QStringLiteral("memberNameEdit"), false},
        {QStringLiteral("性别"), QStringLiteral("memberSexEdit"), false},
        {QStringLiteral("身份证号"), QStringLiteral("memberIdNumberEdit"), false},
        {QStringLiteral("生日"), QStringLiteral("memberBirthdayEdit"), false},
        {QStringLiteral("积分"), QStringLiteral("memberPointsEdit"), false},
        {QStringLiteral("地址"), QStringLiteral("memberAddressEdit"), false},
        {QStringLiteral("手机"), QStringLiteral("memberMobileEdit"), false},
        {QStringLiteral("起用日期"), QStringLiteral("memberIssueDateEdit"), false},
        {QStringLiteral("固定电话"), QStringLiteral("memberPhoneEdit"), false},
        {QStringLiteral("QQ"), QStringLiteral("memberQqEdit"), false},
        {QStringLiteral("微信"), QStringLiteral("memberWeChatEdit"), false},
        {QStringLiteral("备注"), QStringLiteral("memberRemarkEdit"), false},
    };
    if (mode == Mode::Exchange)  // the exchange starts from the member's full points in its own box
        list.append({QStringLiteral("积分"), QStringLiteral("exchangePointsEdit"), true});
    // The empty column makes fill() skip this box, while clearDetails() still empties it.
    if (mode == Mode::Replacement)  // the new-number box is cleared with the panel
        list.append({QString(), QStringLiteral("newCardEdit"), true});
    return list;
}

// The builder and the constructor share this name, because the binding finds the box by it.
const QString SearchBoxName = QStringLiteral("memberSearchEdit");

// Labels of the panel's fields, in the order they are laid out.
struct FieldLabel {
    const char *column;
    const char *label;
};
// Each column here has a panel-owned slot in fieldSlots, which gives its box its object name.
const FieldLabel FieldLabels[] = {
    {"会员姓名", "会员姓名"}, {"性别", "会员性别"},   {"身份证号", "身份证号"}, {"生日", "会员生日"},
    {"积分", "现有积分"},     {"地址", "地址"},       {"手机", "手机号码"},     {"起用日期", "起用日期"},
    {"卡类别", "会员类型"},   {"固定电话", "固定电话"}, {"QQ", "QQ"},          {"微信", "微信"},
    {"备注", "备注"},
};

bool showsFlag(Mode mode) { return mode == Mode::Inquiry || mode == Mode::VerbalLoss; }

bool isTransaction(Mode mode) { return mode == Mode::Sale || mode == Mode::Return || mode == Mode::Exchange; }

QString resultGroupTitle(Mode mode)
{
    // The two titles differ only slightly in wording; which one shows depends on the mode.
    return mode == Mode::Inquiry || mode == Mode::VerbalLoss ? QStringLiteral("请用鼠标双击选中的会员")
                                                             : QStringLiteral("请鼠标双击选中的会员");
}

QString replacedQuestion(Mode mode)
{
    switch (mode) {
    case Mode::Inquiry:
        return QStringLiteral("此卡已经挂失/换卡，不能查询，需要打开挂失/换卡记录核对吗？");
    case Mode::VerbalLoss:
        return QStringLiteral("此卡已经挂失/换卡，不能使用，需要打开挂失/换卡记录核对吗？");
    case Mode::Replacement:
        return QStringLiteral("此卡已经挂失/换卡，不能使用，需要打开挂失/记录核对吗？");
    default:
        return QStringLiteral("此卡已经挂失，不能使用,需要打开挂失记录吗？");
    }
}

// A column of the member row as the panel shows it.
QString displayText(const QString &column, const QVariant &v)
{
    // A null value shows empty. Points go through Text::number. A date that parses is reformatted,
    // and otherwise its raw text is shown.
    if (v.isNull())
        return QString();
    if (column == u"积分")
        return Text::number(v.toDouble());
    if (column == u"生日" || column == u"起用日期") {
        const QDate d = Text::parseDate(v.toString());
        return d.isValid() ? Text::showDate(d) : v.toString();
    }
    return v.toString();
}

}  // namespace

// ------------------------------------------------------------------ controls

QWidget *MemberLookupPanel::createControls(Mode mode, QWidget *parent)
{
    // The panel's constructor finds these controls by name, so they must be built in the host
    // before the panel is constructed.
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("memberLookupPanel"));
    auto *outer = new QVBoxLayout(w);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *top = new QHBoxLayout;
    outer->addLayout(top);
    auto *grid = new QGridLayout;
    top->addLayout(grid, 1);

    grid->addWidget(new QLabel(QStringLiteral("会员卡号"), w), 0, 0);
    QLineEdit *cardBox = Form::edit(w, QStringLiteral("cardNumberEdit"));
    grid->addWidget(cardBox, 0, 1);
    auto *hint = new QLabel(QStringLiteral("刷卡或输入卡号后回车"), w);
    hint->setStyleSheet(QStringLiteral("color: red;"));
    grid->addWidget(hint, 0, 2, 1, 2);

    // Only panel-owned slots get boxes here; host-owned fields belong to the window.
    QHash<QString, QString> fieldOf;
    for (const FieldSlot &s : fieldSlots(mode))
        if (!s.hostOwned)
            fieldOf.insert(s.column, s.field);
    const bool exchange = mode == Mode::Exchange;
    // The transaction windows run across the screen's width and are short of
    // height: three fields a row there, two in the look-up dialogs.
    const int perRow = isTransaction(mode) ? 3 : 2;
    int i = 0;
    for (const FieldLabel &fl : FieldLabels) {
        const QString column = QString::fromUtf8(fl.column);
        // Worked example: with three a row, i = 4 gives row 1 + 4 / 3 = 2 and col (4 % 3) * 2 = 2,
        // so the label goes in grid column 2 and the box in column 3. With two a row, the same i
        // gives row 3 and col 0.
        const int row = 1 + i / perRow;
        const int col = (i % perRow) * 2;
        ++i;
        grid->addWidget(new QLabel(QString::fromUtf8(fl.label), w), row, col);
        QLineEdit *e = Form::edit(w, fieldOf.value(column));
        // What a window may type over: name, ID, telephones (the exchange shows only).
        const bool editable = !exchange && (column == u"会员姓名" || column == u"身份证号"
                                            || column == u"手机" || column == u"固定电话");
        // Every other field is read-only, and in Exchange mode all of them are.
        e->setReadOnly(!editable);
        if (column == u"身份证号")
            Form::fitText(e, QStringLiteral("000000000000000000X"));  // 18 digits whole
        if (column == u"积分") {
            auto *box = new QHBoxLayout;
            box->addWidget(e);
            box->addWidget(new QLabel(QStringLiteral("分"), w));
            grid->addLayout(box, row, col + 1);
        } else {
            grid->addWidget(e, row, col + 1);
        }
    }
    // The flag goes on the row after the last field. Flag modes use two a row, so the 13 fields
    // end on row 7 and (13 + 1) / 2 puts the flag on row 8.
    if (showsFlag(mode)) {
        auto *flag = new QCheckBox(QStringLiteral("口头挂失标志"), w);
        flag->setObjectName(QStringLiteral("verbalLossFlag"));
        // The flag only shows the state: it takes neither mouse clicks nor the focus.
        flag->setAttribute(Qt::WA_TransparentForMouseEvents);
        flag->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(flag, 1 + (i + perRow - 1) / perRow, 1);
    }

    auto *photoGroup = new QGroupBox(isTransaction(mode) ? QStringLiteral("会员照片") : QStringLiteral("照片"), w);
    auto *photoLayout = new QVBoxLayout(photoGroup);
    auto *image = new QLabel(photoGroup);
    image->setObjectName(QStringLiteral("memberPhoto"));
    image->setScaledContents(true);
    // With Ignored size policies and scaled contents, the picture is stretched to the group
    // instead of sizing the layout.
    image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    photoLayout->addWidget(image);
    if (isTransaction(mode))
        photoGroup->setFixedWidth(140);
    else
        photoGroup->setMinimumSize(160, 200);
    top->addWidget(photoGroup);

    auto *searchRow = new QHBoxLayout;
    outer->addLayout(searchRow);
    auto *searchButton = new QToolButton(w);
    searchButton->setObjectName(QStringLiteral("findMemberButton"));
    searchButton->setText(QStringLiteral("模糊查找会员"));
    searchRow->addWidget(searchButton);
    auto *searchGroup = new QGroupBox(QStringLiteral("模糊查找会员（输入部分姓名、电话、QQ、微信查询）"), w);
    auto *searchLayout = new QHBoxLayout(searchGroup);
    searchLayout->addWidget(Form::edit(searchGroup, SearchBoxName));
    searchRow->addWidget(searchGroup, 1);

    auto *results = new QGroupBox(resultGroupTitle(mode), w);
    results->setObjectName(QStringLiteral("searchResultsGroup"));
    auto *resultLayout = new QVBoxLayout(results);
    auto *close = new QToolButton(results);
    close->setObjectName(QStringLiteral("closeResultsButton"));
    close->setText(QStringLiteral("×"));
    resultLayout->addWidget(close, 0, Qt::AlignRight);
    auto *list = new ResultGrid(results);
    list->setObjectName(QStringLiteral("searchResultsGrid"));
    resultLayout->addWidget(list);
    outer->addWidget(results, 1);
    return w;
}

// Host-owned names are included, so clearDetails() also empties boxes such as newCardEdit. A
// repeated name is listed once.
QStringList MemberLookupPanel::detailFieldNames() const
{
    QStringList names;
    for (const FieldSlot &s : fieldSlots(m_mode))
        if (!names.contains(s.field))
            names.append(s.field);
    return names;
}

// ------------------------------------------------------------------ binding

MemberLookupPanel::MemberLookupPanel(Mode mode, QWidget *host) : QObject(host), m_mode(mode), m_host(host)
{
    // The child is found by both type and name. A missing one ends the program through qFatal, so
    // a host that forgets createControls fails at once.
    auto need = [host](auto *&ptr, const QString &name) {
        ptr = host->findChild<std::remove_reference_t<decltype(*ptr)> *>(name);
        if (!ptr)
            qFatal("member look-up panel: the window has no control %s", qPrintable(name));
    };
    need(m_cardBox, QStringLiteral("cardNumberEdit"));
    need(m_photo, QStringLiteral("memberPhoto"));
    need(m_searchButton, QStringLiteral("findMemberButton"));
    need(m_search, SearchBoxName);
    need(m_resultGroup, QStringLiteral("searchResultsGroup"));
    need(m_closeResults, QStringLiteral("closeResultsButton"));
    need(m_results, QStringLiteral("searchResultsGrid"));
    m_grid = m_results->view();
    for (const FieldSlot &s : fieldSlots(mode)) {
        QLineEdit *e = nullptr;
        // Host-owned fields are not bound here; field() looks them up in the host each time they
        // are used.
        if (!s.hostOwned) {
            need(e, s.field);
            m_ownFields.insert(s.field, e);
        }
    }
    if (showsFlag(mode))
        need(m_flag, QStringLiteral("verbalLossFlag"));

    // The shared result grid: pinyin sorting by a click on a title, the find
    // dialog (Ctrl+F), card numbers and telephones shown as text.
    using K = GridColumn::Kind;
    m_results->setColumns({{QStringLiteral("会员卡号"), {}, GridColumn::Footer::None, {}, K::Text},
                           {QStringLiteral("会员姓名"), {}, GridColumn::Footer::None, {}, K::Text},
                           {QStringLiteral("手机"), {}, GridColumn::Footer::None, {}, K::Text},
                           {QStringLiteral("qq"), QStringLiteral("QQ"), GridColumn::Footer::None, {}, K::Text},
                           {QStringLiteral("微信"), {}, GridColumn::Footer::None, {}, K::Text}});
    m_results->setSourceModel(shopDb->lookupResults());
    m_grid->setToolTip(QStringLiteral("请用鼠标双击选中的会员！"));
    // The filter lets Enter in the result grid pick the current row.
    m_grid->installEventFilter(this);

    // Enter only moves the focus. The look-up itself runs from onFocusChanged when the card box
    // loses the focus.
    connect(m_cardBox, &QLineEdit::returnPressed, this, &MemberLookupPanel::leaveCardBox);
    // Every change of the search text runs the search again.
    connect(m_search, &QLineEdit::textChanged, this, [this] { runSearch(); });
    connect(m_search, &QLineEdit::returnPressed, m_grid, [this] { m_grid->setFocus(); });
    connect(m_searchButton, &QAbstractButton::clicked, this, &MemberLookupPanel::openSearch);
    connect(m_closeResults, &QAbstractButton::clicked, this, &MemberLookupPanel::closeResults);
    connect(m_results, &ResultGrid::rowDoubleClicked, this, &MemberLookupPanel::pickCurrentResult);
    // The application-wide focus signal is how leaving the card box is noticed.
    connect(qApp, &QApplication::focusChanged, this, &MemberLookupPanel::onFocusChanged);
}

bool MemberLookupPanel::transactionMode() const { return isTransaction(m_mode); }

QLineEdit *MemberLookupPanel::field(const QString &name) const
{
    // A panel-owned box wins; otherwise the host's child with that name is used, or null when
    // neither exists.
    if (QLineEdit *own = m_ownFields.value(name))
        return own;
    return m_host ? m_host->findChild<QLineEdit *>(name) : nullptr;
}

QWidget *MemberLookupPanel::hostChild(const QString &name) const
{
    return m_host ? m_host->findChild<QWidget *>(name) : nullptr;
}

// Leaving the card box for another control of the same window runs the
// look-up once. Focus lost to a message box, a pop-up or another window is
// no leave: the look-up would otherwise run again under its own box.
void MemberLookupPanel::onFocusChanged(QWidget *old, QWidget *now)
{
    // A change with no widget on one side, such as the application gaining or losing the focus, is
    // ignored.
    if (!now || !old)
        return;
    const bool sameWindow = now->window() == old->window();
    if (old == m_cardBox && sameWindow)
        lookUpCard();
    else if (now == m_search && sameWindow)
        m_search->clear();  // the search box is emptied when entered
}

bool MemberLookupPanel::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_grid && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Enter is consumed so the grid does not also move its current row.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pickCurrentResult();
            return true;
        }
    }
    return QObject::eventFilter(o, e);
}

// ------------------------------------------------------------------ look-up

void MemberLookupPanel::lookUpCard()
{
    // Message boxes below move the focus, which would call this again; m_busy turns such a nested
    // call away. The rollback clears m_busy on every exit, including a throw.
    if (m_busy)
        return;
    const QScopedValueRollback<bool> guard(m_busy, true);
    // The counter grows for each look-up that gets past the busy guard, even one with an empty
    // number, so leaveCardBox can tell whether moving the focus ran one.
    ++m_lookups;
    const QString number = Text::trim(m_cardBox->text());
    Form::showText(m_cardBox, number);
    if (number.isEmpty())
        return;
    try {
        if (refuseReplaced(number))
            return;
        const QSqlRecord row = shopDb->firstRow(QStringLiteral("select * from 会员卡信息 where 会员卡号 = ?"), {number});
        // When the number is not found, transaction windows keep the typed number for correction,
        // while the look-up dialogs clear it and hide the photo.
        if (row.isEmpty()) {
            if (transactionMode()) {
                Msg::box(m_host, QStringLiteral("提示"), QStringLiteral("卡号不正确！"), Msg::Icon::Error);
                clearDetails(false);
            } else {
                Msg::box(m_host, QStringLiteral("提示"), QStringLiteral("此会员卡号不存在！"), Msg::Icon::Error);
                clearDetails(true);
                hidePhoto();
            }
            focusCardBox();
            return;
        }
        // Only the sale, return and exchange refuse a verbally lost card; the other modes show its
        // flag instead.
        if (transactionMode() && isTrue(row.value(QStringLiteral("口头挂失标志")))) {
            refuseVerbalLoss(number);
            return;
        }
        fill(row);
        // The number is read again after fill(), which wrote the stored number into the box.
        const QString card = Text::trim(m_cardBox->text());
        loadPhoto(card);
        // Points are earned by card type, so a sale or return refuses a member whose type is not
        // in the card-type table.
        if (m_mode == Mode::Sale || m_mode == Mode::Return) {
            const QString type = Text::trim(field(QStringLiteral("memberCardTypeEdit"))->text());
            if (!shopDb->exists(QStringLiteral("select 卡类别 from 卡类别 where 卡类别 = ?"), {type})) {
                Msg::box(m_host, QStringLiteral("系统提示"),
                         QStringLiteral("该会员的会员类型设置不正确！无法进行积分！请打开“会员管理”→“会员档案管理”"
                                        "修改该会员的会员类型后再次进行消费增加积分！"),
                         Msg::Icon::Error);
                focusCardBox();
                clearDetails(true);
                return;
            }
        }
        // loadedCardNumber is set only after every check has passed; handOverPointsHistory uses
        // it.
        loadedCardNumber = card;
        if (m_mode == Mode::VerbalLoss) {
            if (QWidget *ok = hostChild(QStringLiteral("okButton")))
                ok->setFocus();
        } else if (m_mode == Mode::Replacement) {
            if (QWidget *newNumber = hostChild(QStringLiteral("newCardEdit")))
                newNumber->setFocus();
        }
        emit memberLoaded(card);
    } catch (const DbError &e) {
        Msg::box(m_host, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
}

// A number listed as the old number of a card replacement may not be used;
// the operator may open its replacement record.
bool MemberLookupPanel::refuseReplaced(const QString &number)
{
    if (!shopDb->exists(QStringLiteral("select 旧卡号 from 挂失记录 where 旧卡号 = ?"), {number}))
        return false;
    if (Msg::box(m_host, QStringLiteral("系统提示"), replacedQuestion(m_mode), Msg::Icon::Question,
                 Msg::Ok | Msg::Cancel) == Msg::Ok) {
        // Transaction windows open the records sorted by date; the look-up dialogs open them
        // unsorted.
        const QString sql = transactionMode() ? QStringLiteral("select * from 挂失记录 where 旧卡号 = ? order by 日期")
                                              : QStringLiteral("select * from 挂失记录 where 旧卡号 = ?");
        shopDb->replacementLog()->open(sql, {number});
        if (Navigator::current())
            Navigator::current()->handOverPreFiltered(QStringLiteral("replacementHistoryItem"));
    }
    // Whatever the answer, the card box gets the focus back and the details are cleared, but the
    // typed number stays.
    focusCardBox();
    if (!transactionMode())
        hidePhoto();
    clearDetails(false);
    return true;
}

// The sale, return and exchange refuse a card reported lost by word of mouth.
void MemberLookupPanel::refuseVerbalLoss(const QString &number)
{
    if (Msg::box(m_host, QStringLiteral("系统提示"),
                 QStringLiteral("此卡已经口头挂失，不能使用,需要打开口头挂失记录吗？如果确定本卡没有问题，请打开”会员管理“→"
                                "“会员卡口头挂失/取消口头挂失”把本卡的口头挂失取消即可。"),
                 Msg::Icon::Question, Msg::Ok | Msg::Cancel) == Msg::Ok) {
        shopDb->verbalLossLog()
            ->open(QStringLiteral("select * from 口头挂失记录 where 会员卡号 = ? order by 口头挂失日期"), {number});
        if (Navigator::current())
            Navigator::current()->handOverPreFiltered(QStringLiteral("verbalLossHistoryItem"));
    }
    focusCardBox();
    clearDetails(false);
}

void MemberLookupPanel::fill(const QSqlRecord &row)
{
    // Values are trimmed only for a sale or return; the other modes show them as stored.
    const bool trim = m_mode == Mode::Sale || m_mode == Mode::Return;
    auto put = [trim](QLineEdit *e, const QString &text) { Form::showText(e, trim ? Text::trim(text) : text); };
    put(m_cardBox, row.value(QStringLiteral("会员卡号")).toString());
    for (const FieldSlot &s : fieldSlots(m_mode))
        if (!s.column.isEmpty())
            put(field(s.field), displayText(s.column, row.value(s.column)));
    // m_flag is bound only in the modes that show the flag.
    if (m_flag)
        m_flag->setChecked(isTrue(row.value(QStringLiteral("口头挂失标志"))));
}

void MemberLookupPanel::clearDetails(bool alsoCardBox)
{
    if (alsoCardBox)
        m_cardBox->clear();
    for (const QString &name : detailFieldNames())
        Form::showText(field(name), QString());
    if (m_flag)
        m_flag->setChecked(false);
    // cleared is emitted on every clearing, so the host can reset what depends on the member.
    emit cleared();
}

void MemberLookupPanel::focusCardBox() { m_cardBox->setFocus(); }

void MemberLookupPanel::hidePhoto()
{
    m_photo->hide();
    m_photo->clear();
}

void MemberLookupPanel::loadPhoto(const QString &cardNumber)
{
    // The photo is hidden first, so a card without a picture, or with one that fails to load,
    // never shows the previous member's photo.
    hidePhoto();
    const QString file = MemberPhoto::find(cardNumber);
    QPixmap picture;
    if (file.isEmpty() || !picture.load(file))
        return;
    m_photo->setPixmap(picture);
    m_photo->show();
}

// ------------------------------------------------------------------ search

void MemberLookupPanel::runSearch()
{
    // The same pattern is bound five times, once for each matched column; Text::likeContains
    // builds it for the backslash escape the SQL names.
    const QString pattern = Text::likeContains(Text::trim(m_search->text()));
    try {
        shopDb->lookupResults()
            ->open(QStringLiteral("select 会员卡号,会员姓名,手机,qq,微信 from 会员卡信息 where (会员姓名 like ? escape '\\') "
                                  "or (固定电话 like ? escape '\\') or (手机 like ? escape '\\') "
                                  "or (qq like ? escape '\\') or (微信 like ? escape '\\') order by 会员姓名 collate PINYIN"),
                   {pattern, pattern, pattern, pattern, pattern});
    } catch (const DbError &e) {
        Msg::box(m_host, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        return;
    }
    // Making the first row current means an Enter in the grid picks it without a click.
    if (m_results->rowCount() > 0)
        m_results->setCurrentRow(0);
    m_resultGroup->show();
}

void MemberLookupPanel::openSearch()
{
    m_cardBox->clear();
    m_search->setEnabled(true);
    {
        // Opens the list with every member, also when the box was empty before.
        const QSignalBlocker quiet(m_search);
        // Clearing under the blocker avoids a second search; runSearch below then opens the list
        // with every member.
        m_search->clear();
    }
    runSearch();
    m_search->setFocus();
}

void MemberLookupPanel::closeResults()
{
    focusCardBox();
    m_resultGroup->hide();
    // The search box stays disabled while the results are closed; openSearch enables it again.
    m_search->setEnabled(false);
    // Transaction windows keep the card number, and the look-up dialogs clear it as well.
    clearDetails(!transactionMode());
}

void MemberLookupPanel::pickCurrentResult()
{
    SharedQuery *q = shopDb->lookupResults();
    // The grid's row is mapped back to the query's own row, which matters after the grid has been
    // sorted; a negative row leaves the query's row as it was.
    if (const int row = m_results->currentSourceRow(); row >= 0)
        q->setCurrentRow(row);
    m_cardBox->setText(Text::trim(q->text(QStringLiteral("会员卡号"))));
    focusCardBox();
    m_resultGroup->hide();
    m_search->setEnabled(false);
    // Leaving the card box runs the look-up for the picked number.
    leaveCardBox();
}

// Moves the focus from the card box to the next field, which runs the
// look-up; in a window that is not active the focus does not move, so the
// look-up is run directly.
void MemberLookupPanel::leaveCardBox()
{
    // An empty box holds the Enter: the card box is where the next member's
    // work starts, and an Enter meant for a success box that has already
    // closed itself must not move the card number typed next elsewhere.
    if (Text::trim(m_cardBox->text()).isEmpty()) {
        Form::showText(m_cardBox, QString());
        return;
    }
    // Focusing the card box first ensures that the next focus move leaves it, which is what
    // triggers the look-up.
    focusCardBox();
    const int before = m_lookups;
    if (QLineEdit *next = field(QStringLiteral("memberCardTypeEdit")))
        next->setFocus();
    // Worked example: the counter is 4 before the focus move. If the move ran a look-up, the
    // counter is now 5 and nothing more happens. If it is still 4, because the window is inactive
    // or the type box is missing, the look-up runs here.
    if (m_lookups == before)
        lookUpCard();
}

void MemberLookupPanel::reset()
{
    hidePhoto();
    clearDetails(true);
    {
        // Clearing under the blocker keeps the reset from running a search.
        const QSignalBlocker quiet(m_search);
        m_search->clear();
    }
    m_search->setEnabled(false);
    m_resultGroup->hide();
    focusCardBox();
}

void MemberLookupPanel::handOverPointsHistory()
{
    try {
        // The history is filtered by the number of the last member loaded successfully.
        shopDb->ledgerHistory()
            ->open(QStringLiteral("select * from 流水记录 where 会员卡号 = ? order by 日期"), {loadedCardNumber});
    } catch (const DbError &e) {
        Msg::box(m_host, QStringLiteral("错误"), e.text, Msg::Icon::Error);
        return;
    }
    // With no navigator the query is opened, but no window shows it.
    if (Navigator::current())
        Navigator::current()->handOverPreFiltered(QStringLiteral("ledgerHistoryItem"));
}
