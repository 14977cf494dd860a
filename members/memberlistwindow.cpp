/*
 * Member list screen over the shared query shopDb->memberList(). The MemberList functions build
 * its grid columns, check search fields, open the query and delete a member with its history.
 * MemberListWindow lays out the quick search, the operation buttons, the SMS menu and the grid and
 * drives those functions. The grid and the shared query keep their current row in step both ways,
 * so change, delete and the single SMS act on the query's current row. Typed searches run after a
 * 250 ms pause, and delete and mass SMS are open to administrators only.
 */
#include "members/memberlistwindow.h"

#include "data/shopdatabase.h"
#include "data/session.h"
#include "platform/navigator.h"
#include "sms/smsrecipientswindow.h"
#include "sms/smstextwindow.h"
#include "sms/sendprogress.h"
#include "platform/formwidgets.h"
#include "platform/gridexport.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "platform/textutil.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace MemberList {

namespace {
// Appended to every list statement, so both showing all and searching order by start date, then
// card number.
const QString kOrder = QStringLiteral(" order by 起用日期,会员卡号");
}

// Index 0 (会员卡号) is the exact-match field; showMatchKind labels index 0 "=" and every other index
// "包含".
const QStringList &searchFields()
{
    static const QStringList fields = {
        QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("会员类型"),
        QStringLiteral("固定电话"), QStringLiteral("手机"),     QStringLiteral("QQ"),
        QStringLiteral("微信"),     QStringLiteral("地址"),     QStringLiteral("备注"),
    };
    return fields;
}

// Maps the chosen or typed text to a real column name. "会员类型" and any case of "卡类别" give 卡类别. The
// fixed list is matched case-insensitively and returns its own spelling, so "qq" gives "QQ". Any
// other column of 会员卡信息 is returned in the table's spelling, and anything else gives no value.
std::optional<QString> searchColumn(const QString &listText)
{
    const QString t = Text::trim(listText);
    if (t == QStringLiteral("会员类型") || t.compare(QStringLiteral("卡类别"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("卡类别");
    for (const QString &f : searchFields())
        if (f.compare(t, Qt::CaseInsensitive) == 0)
            return f;
    // Any real column; the statement gets the table's own name for it.
    const QSqlRecord columns = shopDb->tableColumns(QStringLiteral("会员卡信息"));
    for (int i = 0; i < columns.count(); ++i)
        if (columns.fieldName(i).compare(t, Qt::CaseInsensitive) == 0)
            return columns.fieldName(i);
    return std::nullopt;
}

// The footers total the list: the card-number column carries the 合计会员数 caption beside the
// card-type count, and 微信 carries the 合计积分 caption beside the sum of 积分. Dates are shown through
// Text::showStoredDate, and the 口头挂失标志 flag as 是 or 否.
QList<GridColumn> gridColumns()
{
    using F = GridColumn::Footer;
    using K = GridColumn::Kind;
    return {
        {QStringLiteral("会员卡号"), {}, F::Text, QStringLiteral("合计会员数"), K::Text},
        {QStringLiteral("卡类别"), QStringLiteral("会员类型"), F::Count, {}, K::Text},
        {QStringLiteral("会员姓名"), {}, F::None, {}, K::Text},
        {QStringLiteral("性别"), {}, F::None, {}, K::Text},
        {QStringLiteral("固定电话"), {}, F::None, {}, K::Text},
        {QStringLiteral("手机"), {}, F::None, {}, K::Text},
        {QStringLiteral("QQ"), {}, F::None, {}, K::Text},
        {QStringLiteral("微信"), {}, F::Text, QStringLiteral("合计积分"), K::Text},
        {QStringLiteral("积分"), {}, F::Sum, {}, K::Number},
        {QStringLiteral("身份证号"), {}, F::None, {}, K::Text},
        {QStringLiteral("地址"), {}, F::None, {}, K::Text},
        {QStringLiteral("生日类型"), {}, F::None, {}, K::Text},
        {QStringLiteral("生日"), {}, F::None, {}, K::Text, Text::showStoredDate},
        {QStringLiteral("起用日期"), {}, F::None, {}, K::Text, Text::showStoredDate},
        {QStringLiteral("备注"), {}, F::None, {}, K::Text},
        {QStringLiteral("口头挂失标志"), QStringLiteral("口头挂失"), F::None, {}, K::Text,
         [](const QVariant &v) { return QVariant(isTrue(v) ? QStringLiteral("是") : QStringLiteral("否")); }},
    };
}

void showInGrid(ResultGrid *grid)
{
    grid->setColumns(gridColumns());
    // The grid shows the shared member list; its selection is the list's
    // current row, which the change window and the delete act on.
    SharedQuery *q = shopDb->memberList();
    grid->setSourceModel(q);
    QObject::connect(grid, &ResultGrid::currentSourceRowChanged, q, &SharedQuery::setCurrentRow);
    QObject::connect(q, &SharedQuery::currentRowChanged, grid, &ResultGrid::setCurrentSourceRow);
    // Picks up the row that is already current, so a grid built over an open list starts on the
    // same member.
    grid->setCurrentSourceRow(q->currentRow());
}

// Closed before it is reopened, so the query runs again even when it was already open.
void showAll(SharedQuery *q)
{
    q->close();
    q->open(QStringLiteral("select * from 会员卡信息") + kOrder);
}

// The column name goes into the statement between double quotes, so only names returned by
// searchColumn reach it. Closing first leaves the list empty when the field is refused. A card
// number must match exactly; other fields use a like pattern from Text::likeContains with
// backslash declared as the escape character. Example: ("会员姓名", "张") runs where "会员姓名" like ?
// escape '\'.
void search(SharedQuery *q, const QString &column, const QString &text)
{
    // The column is one of the fixed list's names, never typed text.
    const std::optional<QString> checked = searchColumn(column);
    q->close();
    if (!checked)
        throw DbError{QStringLiteral("检索字段“%1”不正确！").arg(column)};
    if (*checked == QStringLiteral("会员卡号"))
        q->open(QStringLiteral("select * from 会员卡信息 where 会员卡号 = ?") + kOrder, {text});
    else
        q->open(QStringLiteral("select * from 会员卡信息 where \"%1\" like ? escape '\\'").arg(*checked) + kOrder,
                {Text::likeContains(text)});
}

// The three history tables are cleared before the member row, all in one transaction; false comes
// back with the error text when any delete fails.
bool deleteMember(const QString &cardNumber, QString *error)
{
    return shopDb->transaction(
        [&] {
            for (const char *table : {"礼品使用记录", "流水记录", "消费记录", "会员卡信息"})
                shopDb->exec(QStringLiteral("delete from %1 where 会员卡号=?").arg(QString::fromUtf8(table)), {cardNumber});
        },
        error);
}

}  // namespace MemberList

MemberListWindow::MemberListWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("memberListWindow"));
    setWindowTitle(QStringLiteral("会员档案管理"));

    // Sets the object name and returns the same pointer, so each widget is created and named in
    // one expression.
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto button = [this](const QString &caption, const char *name) {
        return Form::button(this, QString::fromLatin1(name), caption);
    };

    // Quick search.
    auto *searchBox = new QGroupBox(QStringLiteral("快速检索"), this);
    searchFieldBox = named(new QComboBox(searchBox), "searchFieldBox");
    // Editable so a field can be typed; NoInsert keeps typed text out of the list, and
    // searchColumn decides whether it names a column.
    searchFieldBox->setEditable(true);
    searchFieldBox->setInsertPolicy(QComboBox::NoInsert);
    searchFieldBox->setMinimumContentsLength(6);
    searchFieldBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    searchFieldBox->setMinimumWidth(searchFieldBox->sizeHint().width());
    matchLabel = named(new QLabel(QStringLiteral("="), searchBox), "matchLabel");
    searchEdit = named(new QLineEdit(searchBox), "searchEdit");
    searchEdit->setMinimumWidth(120);
    showAllButton = button(QStringLiteral("显示全部会员"), "showAllButton");
    auto *searchLayout = new QHBoxLayout(searchBox);
    searchLayout->addWidget(searchFieldBox);
    searchLayout->addWidget(matchLabel);
    searchLayout->addWidget(searchEdit, 1);
    searchLayout->addWidget(showAllButton);

    // Operations.
    auto *navBox = new QGroupBox(QStringLiteral("操作导航"), this);
    newMemberButton = button(QStringLiteral("新增会员"), "newMemberButton");
    editMemberButton = button(QStringLiteral("修改会员"), "editMemberButton");
    deleteMemberButton = button(QStringLiteral("删除会员"), "deleteMemberButton");
    exportButton = button(QStringLiteral("导出会员档案到EXCEL"), "exportButton");
    importButton = button(QStringLiteral("批量导入会员档案"), "importButton");
    exitButton = button(QStringLiteral("退出"), "exitButton");
    auto *navLayout = new QHBoxLayout(navBox);
    for (QPushButton *b : {newMemberButton, editMemberButton, deleteMemberButton, exportButton, importButton, exitButton})
        navLayout->addWidget(b);

    smsMenu = named(new QMenu(this), "smsMenu");
    messageMemberAction = named(smsMenu->addAction(QStringLiteral("单个会员发送短信")), "messageMemberAction");
    messageMembersAction = named(smsMenu->addAction(QStringLiteral("多个会员群发短信")), "messageMembersAction");
    smsButton = named(new QToolButton(this), "smsButton");
    smsButton->setText(QStringLiteral("发送短信"));
    smsButton->setMenu(smsMenu);
    smsButton->setPopupMode(QToolButton::InstantPopup);
    smsButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The style draws the menu arrow in the corner, over the end of the
    // centred text: room for it on both sides keeps the text clear of it.
    smsButton->setMinimumWidth(smsButton->sizeHint().width() +
                               2 * smsButton->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, smsButton));

    // The member list.
    auto *listBox = new QGroupBox(QStringLiteral("会员列表"), this);
    membersGrid = named(new ResultGrid(listBox), "membersGrid");
    MemberList::showInGrid(membersGrid);
    auto *listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(membersGrid);

    gridMenu = named(new QMenu(this), "gridMenu");
    newMemberAction = named(gridMenu->addAction(QStringLiteral("新增会员")), "newMemberAction");
    editMemberAction = named(gridMenu->addAction(QStringLiteral("修改会员")), "editMemberAction");
    deleteMemberAction = named(gridMenu->addAction(QStringLiteral("删除会员")), "deleteMemberAction");
    gridMenu->addSeparator();
    gridMessageMemberAction = named(gridMenu->addAction(QStringLiteral("单个会员发送短信")), "gridMessageMemberAction");
    gridMessageMembersAction = named(gridMenu->addAction(QStringLiteral("多个会员群发短信")), "gridMessageMembersAction");
    // The view reports the point in viewport coordinates, so the menu position is mapped through
    // the viewport.
    membersGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(membersGrid->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { gridMenu->popup(membersGrid->view()->viewport()->mapToGlobal(at)); });

    // The search and the operations on rows of their own, so both fit a
    // 1024-pixel screen.
    auto *top = new QHBoxLayout;
    top->addWidget(searchBox, 1);
    top->addWidget(smsButton, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(navBox);
    layout->addWidget(listBox, 1);

    searchPause = new QTimer(this);
    searchPause->setObjectName(QStringLiteral("searchPause"));
    searchPause->setSingleShot(true);
    // Each text change restarts the single-shot timer, so the search runs once typing has paused
    // for 250 ms rather than on every keystroke.
    searchPause->setInterval(250);
    connect(searchPause, &QTimer::timeout, this, &MemberListWindow::searchMembers);
    connect(searchEdit, &QLineEdit::textChanged, searchPause, qOverload<>(&QTimer::start));
    // activated fires only on the user's choice; it updates the match label and does not search
    // until the search text changes.
    connect(searchFieldBox, &QComboBox::activated, this, &MemberListWindow::showMatchKind);
    connect(showAllButton, &QPushButton::clicked, this, &MemberListWindow::showAll);
    connect(newMemberButton, &QPushButton::clicked, this, &MemberListWindow::newMember);
    connect(editMemberButton, &QPushButton::clicked, this, &MemberListWindow::editMember);
    connect(deleteMemberButton, &QPushButton::clicked, this, &MemberListWindow::deleteMember);
    connect(importButton, &QPushButton::clicked, this, &MemberListWindow::importMembers);
    connect(exportButton, &QPushButton::clicked, this, &MemberListWindow::exportMembers);
    connect(exitButton, &QPushButton::clicked, this, &MemberListWindow::closeWindow);
    // The menu entries click the buttons, and a double-click on a row clicks 修改会员, so each path
    // runs the same slot with the same checks.
    connect(newMemberAction, &QAction::triggered, newMemberButton, &QPushButton::click);
    connect(editMemberAction, &QAction::triggered, editMemberButton, &QPushButton::click);
    connect(deleteMemberAction, &QAction::triggered, deleteMemberButton, &QPushButton::click);
    connect(messageMemberAction, &QAction::triggered, this, &MemberListWindow::messageMember);
    connect(messageMembersAction, &QAction::triggered, this, &MemberListWindow::messageMembers);
    connect(gridMessageMemberAction, &QAction::triggered, messageMemberAction, &QAction::trigger);
    connect(gridMessageMembersAction, &QAction::triggered, messageMembersAction, &QAction::trigger);
    connect(membersGrid, &ResultGrid::rowDoubleClicked, editMemberButton, &QPushButton::click);

}

MemberListWindow::~MemberListWindow()
{
    // Closing the window moves the focus away from the field list while the
    // base class is being torn down; its "activated" must not reach a slot
    // of this half-destroyed window.
    searchFieldBox->disconnect(this);
}

void MemberListWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Only the first show resets; later shows keep the search text and the list as the user left
    // them.
    if (m_shown)
        return;
    m_shown = true;
    resetSearch();
}

void MemberListWindow::showError(const QString &text) { Msg::box(this, QStringLiteral("错误"), text, Msg::Icon::Error); }

void MemberListWindow::resetSearch()
{
    searchFieldBox->clear();
    searchFieldBox->addItems(MemberList::searchFields());
    searchFieldBox->setCurrentIndex(0);
    matchLabel->setText(QStringLiteral("="));
    {
        // Blocked so clearing the text does not start the timer; the list is filled once, by the
        // show-all click below.
        const QSignalBlocker block(searchEdit);
        searchEdit->clear();
    }
    showAllButton->click();
}

void MemberListWindow::showMatchKind(int index)
{
    matchLabel->setText(index == 0 ? QStringLiteral("=") : QStringLiteral("包含"));
}

void MemberListWindow::searchMembers()
{
    // Stopped in case this runs directly while a timed search is still pending.
    searchPause->stop();
    QString listText = Text::trim(searchFieldBox->currentText());
    // The list label 会员类型 is rewritten to the column name 卡类别 in the box as well as in the search.
    if (listText == QStringLiteral("会员类型")) {
        listText = QStringLiteral("卡类别");
        searchFieldBox->setEditText(listText);
    }
    SharedQuery *q = shopDb->memberList();
    const std::optional<QString> column = MemberList::searchColumn(listText);
    if (!column) {
        q->close();
        // The box appears once per refused text: further keystrokes in the search text with the
        // same bad field stay silent. A valid search clears the memory, so the same bad field
        // later is reported again.
        if (listText != m_refusedField)
            Msg::box(this, QStringLiteral("提示"),
                     QStringLiteral("检索字段“%1”不正确，请从列表中选择检索字段！").arg(listText), Msg::Icon::Error);
        m_refusedField = listText;
        return;
    }
    m_refusedField.clear();
    try {
        MemberList::search(q, *column, Text::trim(searchEdit->text()));
    } catch (const DbError &e) {
        q->close();
        showError(e.text);
    }
}

void MemberListWindow::showAll()
{
    SharedQuery *q = shopDb->memberList();
    try {
        MemberList::showAll(q);
    } catch (const DbError &e) {
        q->close();
        showError(e.text);
    }
}

void MemberListWindow::newMember() { Navigator::openWindow(QStringLiteral("NewMemberWindow")); }

void MemberListWindow::editMember()
{
    // No member current (the list is empty, or the current one was deleted
    // by another till): there is nobody to change, as there is nobody to
    // delete.
    SharedQuery *q = shopDb->memberList();
    if (q->currentRow() < 0 || q->text(QStringLiteral("会员卡号")).isEmpty()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("请先选择要修改的会员！"), Msg::Icon::Error);
        return;
    }
    Navigator::openWindow(QStringLiteral("EditMemberWindow"));
    // Back from the change window, the focus waits in the list: left on
    // 修改会员, an Enter meant for the self-closing success box would open
    // the change window again.
    membersGrid->view()->setFocus();
}

void MemberListWindow::importMembers() { Navigator::openWindow(QStringLiteral("MemberImportWindow")); }

void MemberListWindow::exportMembers() { ExportGridToFile(this, membersGrid, QStringLiteral("会员档案")); }

// Inside an MDI sub-window the frame is closed, so no empty frame is left behind.
void MemberListWindow::closeWindow()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void MemberListWindow::deleteMember()
{
    const QString caption = QStringLiteral("提示");
    if (!isAdministrator()) {
        Msg::box(this, caption,
                 QStringLiteral("只有系统管理员有删除会员的权限！请用系统管理员重新登录进行删除会员操作！"),
                 Msg::Icon::Error);
        return;
    }
    SharedQuery *q = shopDb->memberList();
    // Row and card are read before the three confirmations, so the member confirmed is the one
    // deleted.
    const int row = q->currentRow();
    const QString card = q->text(QStringLiteral("会员卡号"));
    if (row < 0 || card.isEmpty()) {
        Msg::box(this, caption, QStringLiteral("请先选择要删除的会员！"), Msg::Icon::Error);
        return;
    }
    const QString question = QStringLiteral("确实删除该会员？该操作不可恢复！请谨慎操作！");
    if (!Msg::confirmThreeTimes(this, caption, question))
        return;
    QString error;
    if (!MemberList::deleteMember(card, &error)) {
        showError(error);
        return;
    }
    // The list loses the member; the row after it (or the new last row)
    // becomes current.
    try {
        q->reopen();
        // Example: with six rows, deleting index 2 leaves index 2 valid and the next member
        // becomes current; deleting index 5 leaves five rows, so index 4, the new last row,
        // becomes current.
        if (row < q->rowCount())
            q->setCurrentRow(row);
        else if (q->rowCount() > 0)
            q->setCurrentRow(q->rowCount() - 1);
    } catch (const DbError &e) {
        showError(e.text);
    }
    // The success box follows even after a refresh error, since the delete itself has already
    // succeeded.
    Msg::box(this, caption, QStringLiteral("会员删除成功！该卡号的历史记录也已经删除！"), Msg::Icon::Information);
}

void MemberListWindow::messageMember()
{
    if (!Msg::confirm(this, QStringLiteral("询问"), QStringLiteral("确实对该会员发送短信吗？")))
        return;
    Sms::Account account;
    try {
        account = Sms::readAccount();
    } catch (const DbError &e) {
        showError(e.text);
        return;
    }
    SharedQuery *q = shopDb->memberList();
    const QString mobile = Text::trim(q->text(QStringLiteral("手机")));
    // A member without a mobile number ends the send with no message.
    if (mobile.isEmpty())
        return;
    const QString name = Text::trim(q->text(QStringLiteral("会员姓名")));
    // No text means the operator cancelled; otherwise the message is "尊敬的", the name, "。", the
    // text and the account's signature.
    if (const auto text = SmsText::ask())
        Sms::sendByHand(this, account.account, account.password, {mobile},
                        QStringLiteral("尊敬的") + name + QStringLiteral("。") + *text + account.signatureTag());
}

void MemberListWindow::messageMembers()
{
    if (!isAdministrator()) {
        Msg::box(this, QStringLiteral("提示"),
                 QStringLiteral("只有系统管理员有群发短信的权限！请用系统管理员身份登陆后进行群发短信操作！"),
                 Msg::Icon::Error);
        return;
    }
    if (!Msg::confirm(this, QStringLiteral("询问"), QStringLiteral("确实要群发短信吗？")))
        return;
    try {
        const Sms::Account account = Sms::readAccount();
        const auto text = SmsText::ask();
        // Without a text, or without a recipients window, nothing is sent.
        if (!text || !smsRecipientsWindow)
            return;
        // The recipients list holds every member, ordered by card number, with the greeting
        // "尊敬的客户！" in place of a name; the recipients window then runs modally. A database error
        // at any step shows its text.
        shopDb->smsRecipients()->open(QStringLiteral("select * from 会员卡信息 order by 会员卡号"));
        smsRecipientsWindow->prepare(account.account, account.password,
                                     QStringLiteral("尊敬的客户！") + *text + account.signatureTag());
        smsRecipientsWindow->exec();
    } catch (const DbError &e) {
        showError(e.text);
    }
}
