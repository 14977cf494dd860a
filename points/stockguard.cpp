/*
 * Guards a stock delete: a non-administrator gets the refusal text in an error box and false. An
 * administrator is asked the same question three times, and the result of Msg::confirmThreeTimes
 * is returned.
 */
#include "points/stockguard.h"

#include "data/session.h"
#include "platform/msgbox.h"

bool mayDeleteStock(QWidget *parent, const QString &refusal, const QString &question)
{
    if (!isAdministrator()) {
        Msg::box(parent, QStringLiteral("提示"), refusal, Msg::Icon::Error);
        return false;
    }
    return Msg::confirmThreeTimes(parent, question,
                                  {QStringLiteral("提示"), QStringLiteral("再次核对"), QStringLiteral("第三次核对")},
                                  {QString(), QStringLiteral("为了防止错误操作，第二次进行核对："),
                                   QStringLiteral("为了防止错误操作，第三次进行核对：")});
}
