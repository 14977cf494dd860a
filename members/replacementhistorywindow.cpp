/*
 * Builds the card-replacement history window on the shared loss-history window, passing it the
 * replacement log, the query named "replacementLog", its captions and seven grid columns. It adds
 * two ways to delete the chosen row: an underlined label in the filter row, caught by the event
 * filter, and a context menu on the grid. Both end in deleteRecord, which checks the administrator
 * right and that a row is chosen, asks three times, then hands the shared query to
 * CardLoss::deleteReplacement.
 */
#include "members/replacementhistorywindow.h"

#include "data/shopdatabase.h"
#include "data/session.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>

// Points at the open window, if any; the destructor resets it only while it still points at that
// same window.
ReplacementHistoryWindow *replacementHistoryWindow = nullptr;

namespace {
QList<GridColumn> replacementColumns()
{
    using F = GridColumn::Footer;
    using K = GridColumn::Kind;
    // The footer of the first column shows the fixed label and that of the second counts the rows;
    // dates are shown through Text::showStoredDate.
    return {
        {QStringLiteral("旧卡号"), {}, F::Text, QStringLiteral("合计条数"), K::Text},
        {QStringLiteral("新卡号"), {}, F::Count, {}, K::Text},
        {QStringLiteral("会员姓名"), {}, F::None, {}, K::Text},
        {QStringLiteral("原有积分"), {}, F::None, {}, K::Number},
        {QStringLiteral("日期"), {}, F::None, {}, K::Text, Text::showStoredDate},
        {QStringLiteral("时间"), {}, F::None, {}, K::Text},
        {QStringLiteral("经手人"), {}, F::None, {}, K::Text},
    };
}
}  // namespace

ReplacementHistoryWindow::ReplacementHistoryWindow(QWidget *parent)
    : LossHistoryWindow(CardLoss::Log::Replacement, QStringLiteral("replacementLog"),
                        {QStringLiteral("replacementHistoryWindow"), QStringLiteral("会员卡正式挂失/换卡历史记录"), QStringLiteral("挂失/换卡日期"),
                         QStringLiteral("旧卡号、新卡号、会员姓名包含"), QStringLiteral("全部挂失历史记录"),
                         QStringLiteral("会员卡正式挂失-换卡历史记录")},
                        replacementColumns(), parent)
{
    // A plain label styled as a link; clicks reach deleteRecord through eventFilter, not through a
    // link signal.
    deleteLink = new QLabel(QStringLiteral("删除挂失/换卡记录、重新启用旧卡号"), this);
    deleteLink->setObjectName(QStringLiteral("deleteLink"));
    deleteLink->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    deleteLink->setCursor(Qt::PointingHandCursor);
    deleteLink->installEventFilter(this);
    filterLayout->addWidget(deleteLink);

    gridMenu = new QMenu(this);
    gridMenu->setObjectName(QStringLiteral("gridMenu"));
    deleteAction = gridMenu->addAction(QStringLiteral("删除该条记录、重新启用旧卡号"));
    deleteAction->setObjectName(QStringLiteral("deleteAction"));
    historyGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll view such as the grid, the requested position is in viewport coordinates, so it
    // is mapped from the viewport to place the menu under the mouse.
    connect(historyGrid->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { gridMenu->popup(historyGrid->view()->viewport()->mapToGlobal(at)); });
    connect(deleteAction, &QAction::triggered, this, &ReplacementHistoryWindow::deleteRecord);
}

ReplacementHistoryWindow::~ReplacementHistoryWindow()
{
    if (replacementHistoryWindow == this)
        replacementHistoryWindow = nullptr;
}

bool ReplacementHistoryWindow::eventFilter(QObject *o, QEvent *e)
{
    // Only a left-button release on the label deletes; returning true stops further handling, and
    // every other event goes to the base filter.
    if (o == deleteLink && e->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        deleteRecord();
        return true;
    }
    return LossHistoryWindow::eventFilter(o, e);
}

// Deleting the record is all it takes to free the old number; the member
// keeps the new one.
void ReplacementHistoryWindow::deleteRecord()
{
    const QString caption = QStringLiteral("提示");
    if (!isAdministrator()) {
        Msg::box(this, caption, QStringLiteral("只有系统管理员有此权限！请用系统管理员重新登录进行操作！"), Msg::Icon::Error);
        return;
    }
    SharedQuery *q = query();
    // Refuses both an unset row (negative) and a row index beyond the rows the query now holds.
    if (q->currentRow() < 0 || q->currentRow() >= q->rowCount()) {
        Msg::box(this, caption, CardLoss::noRecordChosen(), Msg::Icon::Error);
        return;
    }
    const QString question = QStringLiteral("确实删除该条换卡记录以便重新启用旧卡号？");
    if (!Msg::confirmThreeTimes(this, caption, question))
        return;
    QString error;
    // On failure the text from deleteReplacement is shown and nothing else changes; the list is
    // not re-queried here after a success either.
    if (!CardLoss::deleteReplacement(q, &error)) {
        showError(error);
        return;
    }
    Msg::box(this, caption, QStringLiteral("删除成功！旧卡号可以再次使用！"), Msg::Icon::Information);
}
