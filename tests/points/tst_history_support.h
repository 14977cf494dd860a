#pragma once
// Rows for the history tests: members, ledger rows with their consumption
// and gift rows under one bill number, gifts in stock, and the work window
// that a menu item opened.
#include "data/shopdatabase.h"
#include "platform/gridexport.h"
#include "app/mainwindow.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>

namespace HistoryData {

inline void member(const QString &card, const QString &name, double points)
{
    shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 会员姓名, 卡类别, 积分) values (?, ?, '普通卡', ?)"),
              {card, name, points});
}

inline void ledger(const QString &serial, const QString &card, const QString &name, double points,
                   const QString &reason, const QString &date, double amount = 0, const QString &operatorCode = "8888")
{
    shopDb->exec(QStringLiteral("insert into 流水记录 (编号, 会员卡号, 会员姓名, 增减积分, 增减原因, 消费金额, 返现金, 日期, 时间, 经手人) "
                             "values (?, ?, ?, ?, ?, ?, 0, ?, '10:00:00', ?)"),
              {serial, card, name, points, reason, amount, date, operatorCode});
}

inline void line(const QString &serial, const QString &card, const QString &name, const QString &goods, double quantity,
                 double amount, const QString &date, const QString &reason = QStringLiteral("会员消费-增加积分"))
{
    shopDb->exec(QStringLiteral("insert into 消费记录 (编号, 会员卡号, 会员姓名, 商品, 单位, 数量, 消费金额, 增减原因, 日期) "
                             "values (?, ?, ?, ?, '个', ?, ?, ?, ?)"),
              {serial, card, name, goods, quantity, amount, reason, date});
}

inline void gift(const QString &name, const QString &unit, double stock)
{
    shopDb->exec(QStringLiteral("insert into 礼品 (礼品名称, 单位, 数量, 需要积分) values (?, ?, ?, 10)"), {name, unit, stock});
}

inline void giftUse(const QString &serial, const QString &card, const QString &name, const QString &unit, double quantity)
{
    shopDb->exec(QStringLiteral("insert into 礼品使用记录 (单据号, 会员卡号, 礼品名称, 单位, 数量, 日期) "
                             "values (?, ?, ?, ?, ?, '2026-12-01')"),
              {serial, card, name, unit, quantity});
}

inline double points(const QString &card)
{
    return shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号=?"), {card}).toDouble();
}

inline int count(const QString &sql, const QVariantList &binds = {})
{
    return shopDb->scalar(QStringLiteral("select count(*) from ") + sql, binds).toInt();
}

// A column of every row the grid shows, in its order.
inline QStringList shown(const ResultGrid *grid, int column)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->model()->text(r, column);
    return out;
}

// Work windows only show (and run their show handler) in a shown frame.
inline void showMain()
{
    if (!mainWindow->isVisible())
        mainWindow->show();
}

// The work window of this class open in the main window (the first found).
template <class W>
W *openWindow()
{
    for (QMdiSubWindow *s : mainWindow->mdiArea()->subWindowList())
        if (auto *w = qobject_cast<W *>(s->widget()))
            return w;
    return nullptr;
}

// Answers the export's save dialog with a file in a temporary folder of the
// file type at filterIndex, and keeps what the dialog was offered.
struct SaveDialogAnswer
{
    explicit SaveDialogAnswer(int filterIndex)
    {
        GridExport::setSaveDialog([this, filterIndex](QWidget *, const QString &f, const QString &name) {
            offered = name;
            filter = f;
            return GridExport::SaveChoice{dir.filePath(name), filterIndex};
        });
    }
    ~SaveDialogAnswer() { GridExport::setSaveDialog({}); }
    QTemporaryDir dir;
    QString offered, filter;
};

// Opens the work window behind a menu item in the shown frame.
template <class W>
W *openFromMenu(const QString &item)
{
    showMain();
    mainWindow->click(item);
    return openWindow<W>();
}

inline QStringList boxTexts()
{
    QStringList out;
    for (const Msg::Record &r : Msg::records())
        out << r.text;
    return out;
}

}  // namespace HistoryData
