#include "points/salesave.h"

#include "data/shopdatabase.h"
#include "platform/textutil.h"
#include "points/pinyin.h"
#include "points/pointsrules.h"
#include "data/serialnumber.h"

#include <cmath>

namespace SaleSave {
namespace {
const QString SaleReason = QStringLiteral("会员消费-增加积分");
const QString ReturnReason = QStringLiteral("退/货减少积分");

// What the operator is told when a save is refused, per kind.
struct RefusalTexts
{
    QString incompleteLine, amountNotNumber, zeroAmount, pointsNotNumber, negativePoints;
};

RefusalTexts refusalTexts(Kind kind)
{
    if (kind == Kind::Return)
        return {QStringLiteral("请将退货商品表格填写完整！"), QStringLiteral("本次退货金额不是有效的数字，请重新输入！"),
                QStringLiteral("退货金额为0，无法保存，如果要给会员赠送积分，请点菜单“会员管理”→“单个会员赠送积分”使用单个会员赠送积分功能！"),
                QStringLiteral("本次减少积分不是有效的数字，请重新输入！"), QStringLiteral("积分减少小于零，不能保存！")};
    return {QStringLiteral("请将所购商品表格填写完整！"), QStringLiteral("本次消费金额不是有效的数字，请重新输入！"),
            QStringLiteral("消费金额为0，无法保存，如果要给会员赠送积分，请点菜单“会员管理”→“单个会员赠送积分”使用单个会员赠送积分功能！"),
            QStringLiteral("本次增加积分不是有效的数字，请重新输入！"), QStringLiteral("积分增加小于零，不能保存！")};
}

Refusal refuse(const char *caption, const QString &text, Focus focus, int line = -1)
{
    return Refusal{QString::fromUtf8(caption), text, Msg::Icon::Error, focus, line};
}

// The ledger reason (增减原因).
QString reason(Kind kind) { return kind == Kind::Return ? ReturnReason : SaleReason; }
}  // namespace

bool GoodsLine::isEmpty() const
{
    for (const QString *c : {&name, &unit, &spec, &price, &quantity, &total})
        if (!Text::trim(*c).isEmpty())
            return false;
    return true;
}

bool GoodsLine::isFilled() const
{
    for (const QString *c : {&name, &price, &quantity, &total})
        if (Text::trim(*c).isEmpty())
            return false;
    return true;
}

QString goodsSummary(const QList<GoodsLine> &lines)
{
    QString s;
    for (const GoodsLine &l : lines)
        if (!Text::trim(l.name).isEmpty())
            s += QLatin1Char(' ') + Text::trim(l.name) + QLatin1Char('/') + Text::trim(l.quantity);
    return s;
}

std::optional<Refusal> check(const Input &in)
{
    const RefusalTexts texts = refusalTexts(in.kind);
    const QSqlRecord member =
        shopDb->firstRow(QStringLiteral("select 口头挂失标志 from 会员卡信息 where 会员卡号=?"), {in.card});
    if (member.isEmpty())
        return refuse("提示", QStringLiteral("请刷卡或输入正确的卡号后回车！"), Focus::Card);
    if (isTrue(member.value(0)))
        return refuse("系统提示",
                      QStringLiteral("此卡已经口头挂失，不能使用！如果确定本卡没有问题，请打开”会员管理“→“会员卡口头挂失/取消口头挂失”把本卡的口头挂失取消即可。"),
                      Focus::Card);
    for (int i = 0; i < in.lines.size(); ++i) {
        const GoodsLine &l = in.lines.at(i);
        // Name, price, quantity and total all or none (unit and size may stay empty).
        const bool any = !Text::trim(l.name).isEmpty() || !Text::trim(l.price).isEmpty() ||
                         !Text::trim(l.quantity).isEmpty() || !Text::trim(l.total).isEmpty();
        if (!any)
            continue;
        const bool typed = !Text::trim(l.name).isEmpty() && !Text::trim(l.price).isEmpty() &&
                           !Text::trim(l.quantity).isEmpty();
        if (!typed)
            return refuse("提示", texts.incompleteLine, Focus::Grid, i);
        const QString line = QStringLiteral("第%1行商品的").arg(i + 1);
        const QString notNumber = line + QStringLiteral("单价、数量或总价不是有效的数字，请改正！");
        QString why;
        // A price or a quantity that does not read leaves its line no total:
        // told as the number it is, before the missing total.
        if (!Text::readNumber(line + QStringLiteral("单价"), l.price, &why, notNumber) ||
            !Text::readNumber(line + QStringLiteral("数量"), l.quantity, &why, notNumber))
            return refuse("提示", why, Focus::Grid, i);
        if (!l.isFilled())
            return refuse("提示", texts.incompleteLine, Focus::Grid, i);
        if (!Text::readNumber(line + QStringLiteral("总价"), l.total, &why, notNumber))
            return refuse("提示", why, Focus::Grid, i);
    }
    const bool isReturn = in.kind == Kind::Return;
    QString why;
    const auto amount = Text::readNumber(isReturn ? QStringLiteral("本次退货金额") : QStringLiteral("本次消费金额"),
                                         in.amount, &why, texts.amountNotNumber);
    if (!amount)
        return refuse("提示", why, Focus::Amount);
    if (*amount == 0)
        return refuse("提示", texts.zeroAmount, Focus::Amount);
    const QString pointsText = Text::trim(in.points).isEmpty() ? QStringLiteral("0") : in.points;
    const auto points = Text::readNumber(isReturn ? QStringLiteral("本次减少积分") : QStringLiteral("本次增加积分"),
                                         pointsText, &why, texts.pointsNotNumber);
    if (!points)
        return refuse("提示", why, Focus::Points);
    if (*points < 0)
        return refuse("提示", texts.negativePoints, Focus::Points);
    return std::nullopt;
}

Result save(const Input &in)
{
    Result r;
    const bool isReturn = in.kind == Kind::Return;
    // A return stores the amount, the quantities and the points negative;
    // 0 - x keeps a zero from becoming -0.
    const auto stored = [isReturn](const QString &text) {
        const double v = Text::parseNumber(text).value_or(0);
        return isReturn ? 0.0 - v : v;
    };
    const QString why = reason(in.kind);
    const double amount = stored(in.amount);
    const double points = stored(Text::trim(in.points).isEmpty() ? QStringLiteral("0") : in.points);
    const QString summary = Text::trim(goodsSummary(in.lines));
    const QString date = Text::dbDate(in.date);
    const QString time = in.time.toString(QStringLiteral("HH:mm:ss"));
    const QString remark = Text::trim(in.remark);
    QString serial;
    const bool ok = shopDb->transaction(
        [&] {
            // The card as it is now, not as it was loaded: another till may
            // have sold to it (and upgraded it) in the meantime.
            const QSqlRecord card =
                shopDb->firstRow(QStringLiteral("select 卡类别, 积分 from 会员卡信息 where 会员卡号=?"), {in.card});
            if (card.isEmpty())
                throw DbError{QStringLiteral("请刷卡或输入正确的卡号后回车！")};
            const double before = card.value(1).toDouble();
            if (std::fabs(before + points) >= Text::NumberLimit)
                throw DbError{Text::tooLargeText(QStringLiteral("保存后的总积分"))};
            serial = NextSerialNumber();
            shopDb->exec(QStringLiteral("update 会员卡信息 set 积分=积分+? where 会员卡号=?"), {points, in.card});
            shopDb->exec(QStringLiteral("insert into 流水记录 (消费金额, 手机, 商品, 备注, 编号, 会员卡号, 会员姓名, 增减积分, "
                                     "增减原因, 日期, 时间, 经手人) values (?,?,?,?,?,?,?,?,?,?,?,?)"),
                      {amount, in.mobile, summary, remark, serial, in.card, in.name, points, why, date, time,
                       in.operatorCode});
            if (summary.isEmpty()) {
                shopDb->exec(QStringLiteral("insert into 消费记录 (手机, 备注, 编号, 会员卡号, 会员姓名, 商品, 消费金额, "
                                         "增减原因, 日期, 时间, 经手人) values (?,?,?,?,?,'无商品',?,?,?,?,?)"),
                          {in.mobile, remark, serial, in.card, in.name, amount, why, date, time, in.operatorCode});
            } else {
                for (const GoodsLine &l : in.lines) {
                    const QString name = Text::trim(l.name);
                    if (name.isEmpty())
                        continue;
                    const QString unit = Text::trim(l.unit), spec = Text::trim(l.spec);
                    const double price = Text::parseNumber(l.price).value_or(0);
                    shopDb->exec(QStringLiteral("insert into 消费记录 (手机, 备注, 编号, 会员卡号, 会员姓名, 商品, 单位, 规格, "
                                             "单价, 数量, 消费金额, 增减原因, 日期, 时间, 经手人) "
                                             "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                              {in.mobile, remark, serial, in.card, in.name, name, unit, spec, price,
                               stored(l.quantity), stored(l.total), why, date, time, in.operatorCode});
                    // Goods new to the catalogue are remembered with this price
                    // (a return teaches it too, at the price as typed).
                    if (!shopDb->exists(QStringLiteral("select 1 from 商品管理 where 商品名称=? and ifnull(单位,'')=? and ifnull(规格,'')=?"),
                                     {name, unit, spec}))
                        shopDb->exec(QStringLiteral("insert into 商品管理 (拼音, 商品名称, 单位, 规格, 售价) values (?,?,?,?,?)"),
                                  {Text::trim(Pinyin::PinyinInitials(name)), name, unit, spec, price});
                }
            }
            if (!isReturn)
                Points::AutoUpgradeCardType(in.card, Text::trim(card.value(0).toString()), before, points);
        },
        &r.error);
    r.ok = ok;
    if (ok)
        r.serial = serial;
    return r;
}

}  // namespace SaleSave

namespace SaleSave {
QString historyStatement()
{
    // One statement: the look-up that shows these runs at every card. The
    // count and sum read the card's index entries alone, the two reasons
    // tested on each entry (a list to look up would be built as a temporary
    // table at every run). The last goods are looked for first among the
    // rows of the card's last day (the card's last date comes from an index,
    // and that day's rows from another), the latest by its row number; only
    // when that day holds no sale are all the card's rows sorted.
    return QStringLiteral("select count(*), sum(增减积分), coalesce("
                          "(select 商品 from 消费记录 where rowid=(select max(rowid) from 消费记录 where 会员卡号=? "
                          "and 增减原因=? and 日期=(select max(日期) from 消费记录 where 会员卡号=?))), "
                          "(select 商品 from 消费记录 where 会员卡号=? and 增减原因=? order by 日期 desc, rowid desc limit 1)) "
                          "from 流水记录 where 会员卡号=? and +增减原因 in (?, ?)");
}

QVariantList historyValues(const QString &card)
{
    return {card, SaleReason, card, card, SaleReason, card, SaleReason, ReturnReason};
}

History historyOf(const QString &card)
{
    History h;
    const QSqlRecord r = shopDb->firstRow(historyStatement(), historyValues(card));
    h.count = r.value(0).toInt();
    h.points = r.value(1).toDouble();
    h.lastGoods = r.value(2).toString();
    return h;
}

QString purchaseMessage(const QString &name, const QString &card, const QDate &today, const QString &amount,
                        const QString &points, double pointsNow, const QString &signatureTag, Kind kind)
{
    const bool isReturn = kind == Kind::Return;
    return QStringLiteral("尊敬的") + name + QStringLiteral("！卡号") + card + QStringLiteral("于") +
           Text::showDate(today) + (isReturn ? QStringLiteral("退款") : QStringLiteral("消费")) + amount +
           (isReturn ? QStringLiteral("元。减少积分") : QStringLiteral("元。增加积分")) + points +
           QStringLiteral("分。现有积分") + Text::number(pointsNow) + QStringLiteral("分。") + signatureTag;
}
}  // namespace SaleSave
