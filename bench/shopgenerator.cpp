/*
 * Builds a large test shop in two stages and writes member photo files. First, a Qt SQLite
 * connection runs the program's schema script and seed rows, holding back the index statements.
 * Then a raw SQLite handle, with journaling and syncing off inside one transaction, fills card
 * types, goods, members, ledger and consumption rows and lost-card records through the Insert
 * helper. Last, it commits and builds the held-back indexes. All random values come from one
 * seeded generator, so the shop depends on the order of calls as well as on the seed.
 */
#include "bench/shopgenerator.h"

#include "data/database.h"
#include "members/birthdays.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace ShopGenerator {
namespace {

// Fixed seed: every run makes the same shop.
std::mt19937 &rng()
{
    // Static, so the sequence continues across calls: the same shop comes out only when the same
    // calls are made in the same order.
    static std::mt19937 r(19);
    return r;
}

// Uniform over 0..n-1 inclusive; n must be at least 1.
int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng()); }
bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng()) < p; }

// Picks an element of a fixed array with equal chance; the array size comes from the template, so
// it cannot be passed wrong.
template <class T, size_t N>
const T &oneOf(const T (&list)[N])
{
    return list[pick(int(N))];
}

// Surnames roughly by frequency: 王, 李, 张 and 刘 often, the rest less.
const char *const kSurnames[] = {
    "王", "王", "王", "李", "李", "李", "张", "张", "张", "刘", "刘", "陈", "陈", "杨", "黄", "赵", "吴", "周", "徐",
    "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗", "郑", "梁", "谢", "宋", "唐", "许", "韩", "冯", "邓", "曹",
    "彭", "曾", "肖", "田", "董", "袁", "潘", "于", "蒋", "蔡", "余", "杜", "叶", "程", "苏", "魏", "吕", "丁", "任",
    "沈", "姚", "卢", "姜", "崔", "钟", "谭", "陆", "汪", "范", "金", "石", "廖", "贾", "夏", "韦", "付", "方", "欧阳"};
const char *const kGiven[] = {
    "伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟", "涛", "明", "超",
    "秀兰", "霞", "平", "刚", "桂英", "华", "建国", "建华", "丹", "萍", "鹏", "辉", "玲", "婷", "雪", "慧", "红",
    "宇", "浩", "博", "欣", "晨", "思", "雨", "嘉", "子涵", "梓轩", "一诺", "佳怡", "海燕", "春梅", "志强", "国庆",
    "文", "斌", "波", "琳", "颖", "倩", "晶", "燕", "凤", "兰", "梅", "云", "峰", "亮", "龙", "飞", "鑫", "琪"};
const char *const kRegions[] = {"110101", "310104", "440106", "330106", "510107", "420106", "320102", "370102"};
const char *const kCities[] = {"北京市朝阳区", "上海市徐汇区", "广州市天河区", "杭州市西湖区", "成都市武侯区",
                               "武汉市武昌区", "南京市玄武区", "济南市历下区"};
const char *const kRoads[] = {"人民路", "解放路", "中山路", "建设路", "和平路", "新华路", "文化路", "胜利路"};
const char *const kMobilePrefixes[] = {"130", "131", "132", "133", "135", "136", "137", "138", "139",
                                       "150", "151", "152", "155", "156", "158", "159", "186", "187", "188", "189"};
const char *const kCardTypes[] = {"普通卡", "银卡", "金卡", "钻石卡"};
const char *const kRemarks[] = {"会员日", "双十一活动", "店庆", "满百赠礼", "老客户", "新店开业", "春节促销",
                                "国庆活动", "团购", "朋友介绍", "补录", "积分翻倍", "中秋活动", "周年庆",
                                "清仓", "试用", "换季", "生日优惠", "员工推荐", "线上预约"};
struct GoodsItem
{
    const char *name, *unit, *spec;
    double price;
};
const GoodsItem kGoods[] = {
    {"洗发水", "瓶", "400ml", 39.9}, {"沐浴露", "瓶", "750ml", 45},   {"牙膏", "支", "120g", 12.5},
    {"牙刷", "支", "软毛", 8},      {"面巾纸", "包", "3层", 5.5},    {"洗衣液", "桶", "2kg", 32},
    {"大米", "袋", "5kg", 49},      {"食用油", "桶", "5L", 79},      {"酱油", "瓶", "500ml", 9.9},
    {"牛奶", "箱", "250ml*12", 58}, {"矿泉水", "箱", "550ml*24", 28}, {"饼干", "盒", "500g", 19.8},
    {"茶叶", "罐", "250g", 128},    {"白酒", "瓶", "500ml", 168},    {"啤酒", "箱", "330ml*24", 72},
    {"面包", "个", "100g", 6.5},    {"鸡蛋", "盒", "30枚", 25},      {"苹果", "斤", "", 7.8},
    {"香蕉", "斤", "", 4.5},        {"保温杯", "个", "500ml", 89},
};

const char *const SaleReason = "会员消费-增加积分";
const char *const ReturnReason = "退/货减少积分";

// Surname plus one given name, and with a 40% chance the first character of a second given name,
// making a two- or three-part name.
QString personName()
{
    return QString::fromUtf8(oneOf(kSurnames)) + QString::fromUtf8(oneOf(kGiven)) +
           (chance(0.4) ? QString::fromUtf8(oneOf(kGiven)).left(1) : QString());
}

QString digits(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + pick(10));
    return s;
}

// Builds 17 digits (region, birth date as yyyyMMdd, three random digits) plus a check character.
// Each digit is multiplied by its weight and the products are summed. The sum modulo 11 picks the
// position in "10X98765432". For example, sum % 11 == 2 gives 'X'.
QString idNumber(const QDate &birth)
{
    const QString body = QString::fromLatin1(oneOf(kRegions)) + birth.toString(QStringLiteral("yyyyMMdd")) + digits(3);
    static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += body.at(i).digitValue() * weights[i];
    return body + QStringLiteral("10X98765432").at(sum % 11);
}

// Hours 08 to 20, minutes and seconds 00 to 59, always two digits each.
QString timeText()
{
    return QStringLiteral("%1:%2:%3")
        .arg(8 + pick(13), 2, 10, QLatin1Char('0'))
        .arg(pick(60), 2, 10, QLatin1Char('0'))
        .arg(pick(60), 2, 10, QLatin1Char('0'));
}

// A prepared statement bound column by column.
class Insert
{
public:
    // A prepare failure is not reported here; the statement stays null and every later step fails.
    Insert(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Insert() { sqlite3_finalize(m_stmt); }
    // Binds to the next column in call order, so calls must follow the placeholders of the SQL. A
    // null QString becomes SQL NULL, while an empty but non-null one becomes ''.
    Insert &text(const QString &v)
    {
        if (v.isNull()) {
            sqlite3_bind_null(m_stmt, ++m_col);
        } else {
            const QByteArray b = v.toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because b is freed when this block
            // ends.
            sqlite3_bind_text(m_stmt, ++m_col, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
        return *this;
    }
    Insert &text(const char *v) { return text(QString::fromUtf8(v)); }
    Insert &number(double v)
    {
        sqlite3_bind_double(m_stmt, ++m_col, v);
        return *this;
    }
    // Resets the statement and clears its bindings, so the next row starts again at column 1 with
    // no leftover values. True only when the insert finished.
    bool run()
    {
        const int rc = sqlite3_step(m_stmt);
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_col = 0;
        return rc == SQLITE_DONE;
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
    int m_col = 0;
};

struct Member
{
    QString card, name, mobile;
};

}  // namespace

// 1-based and zero-padded to seven digits after a leading 8: i = 0 gives "80000001", i = 41 gives
// "80000042".
QString cardNumber(int i) { return QStringLiteral("8%1").arg(i + 1, 7, 10, QLatin1Char('0')); }

// Every step-th member from index 0, capped at size.photos. With 100000 members and 20000 photos,
// step is 5, so i = 0, 5, …, 99995 have photos, 20000 in all. With more photos than members, step
// is 1 and every member has one.
bool hasPhoto(int i, const ShopSize &size)
{
    if (size.photos <= 0)
        return false;
    const int step = qMax(1, size.members / size.photos);
    return i % step == 0 && i / step < size.photos;
}

QString generate(const QString &databaseFile, const ShopSize &size, const QDate &today)
{
    // Removed first so that the open below creates a fresh file instead of adding to an old shop.
    QFile::remove(databaseFile);
    // Tables and seed rows through the program's own scripts; the indexes
    // after the rows (building them at the end is much faster).
    QStringList indexes;
    {
        // Held inside this block so the QSqlDatabase copy is gone before removeDatabase below,
        // which Qt requires.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("generator"));
        db.setDatabaseName(databaseFile);
        if (!db.open())
            return db.lastError().text();
        QFile f(QStringLiteral(":/resources/schema.sql"));
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read the schema");
        QString error;
        for (const QString &stmt : Database::splitScript(QString::fromUtf8(f.readAll()))) {
            // Index statements are kept back and run after the bulk inserts and the commit.
            if (stmt.startsWith(QStringLiteral("CREATE INDEX")) || stmt.startsWith(QStringLiteral("CREATE UNIQUE INDEX"))) {
                indexes << stmt;
                continue;
            }
            QSqlQuery q(db);
            if (!q.exec(stmt))
                error = q.lastError().text();
        }
        // Seed rows only when every schema statement succeeded; only the last statement's error is
        // kept.
        if (error.isEmpty())
            error = Database::insertSeedRows(db);
        db.close();
        if (!error.isEmpty())
            return error;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("generator"));

    sqlite3 *db = nullptr;
    if (sqlite3_open(databaseFile.toUtf8().constData(), &db) != SQLITE_OK)
        return QStringLiteral("cannot open ") + databaseFile;
    // Returns SQLite's message followed by the SQL text, or an empty string on success.
    auto exec = [db](const QString &sql) {
        char *err = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString e = QString::fromUtf8(err ? err : "error") + QStringLiteral(": ") + sql;
            sqlite3_free(err);
            return e;
        }
        return QString();
    };
    exec(QStringLiteral("PRAGMA journal_mode=OFF"));
    exec(QStringLiteral("PRAGMA synchronous=OFF"));
    exec(QStringLiteral("BEGIN"));

    // The date range includes both ends, for example 1096 or 1097 days for three years depending
    // on leap days.
    const QDate first = today.addYears(-3);
    const qint64 days = first.daysTo(today) + 1;
    {
        Insert type(db, "insert into 卡类别 (卡类别, 积分比例, 允许兑换礼品, 允许返现金, 自动变卡下限, 自动变卡上限) "
                        "values (?,?,1,1,?,?)");
        // Each card type's range starts one above the previous upper bound: 0–999, 1000–10999,
        // 11000–110999, 111000–1110999.
        double lower = 0;
        for (const char *t : kCardTypes) {
            type.text(t).number(1).number(lower).number(lower * 10 + 999).run();
            lower = lower * 10 + 1000;
        }
        Insert goods(db, "insert into 商品管理 (拼音, 商品名称, 单位, 规格, 售价) values (?,?,?,?,?)");
        for (const GoodsItem &g : kGoods)
            goods.text(QString()).text(g.name).text(g.unit).text(g.spec).number(g.price).run();
    }

    std::vector<Member> members;
    members.reserve(size_t(size.members));
    {
        Insert m(db, "insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, 性别, 身份证号, 生日, 会员生日, 生日类型, "
                     "地址, 固定电话, 手机, QQ, 微信, 备注, 积分, 起用日期, 口头挂失标志) "
                     "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0)");
        for (int i = 0; i < size.members; ++i) {
            Member mem{cardNumber(i), personName(), QString::fromLatin1(oneOf(kMobilePrefixes)) + digits(8)};
            // Birth dates range from 1950-01-01 up to 19999 days later.
            const QDate birth = QDate(1950, 1, 1).addDays(pick(20000));
            const int kind = pick(10);  // 6 solar, 3 lunar, 1 none
            // Lunar birthdays are stored with the lunar key and the others, including "无", with
            // the solar key.
            const bool lunar = kind >= 6 && kind < 9;
            const QString type = kind < 6 ? QStringLiteral("公历") : lunar ? QStringLiteral("农历") : QStringLiteral("无");
            const QString key = lunar ? Birthdays::lunarKey(birth) : Birthdays::solarKey(birth);
            // Issue dates rise with the card number.
            const QDate issued = first.addDays(qint64(i) * days / qMax(1, size.members));
            m.text(mem.card)
                .text(kCardTypes[pick(10) < 7 ? 0 : 1 + pick(3)])
                .text(mem.name)
                .text(chance(0.5) ? "男" : "女")
                .text(chance(0.7) ? idNumber(birth) : QString())
                .text(birth.toString(QStringLiteral("yyyy-MM-dd")))
                .text(key)
                .text(type)
                .text(QString::fromUtf8(oneOf(kCities)) + QString::fromUtf8(oneOf(kRoads)) +
                      QString::number(1 + pick(300)) + QStringLiteral("号"))
                .text(chance(0.3) ? QStringLiteral("0571-8") + digits(7) : QString())
                .text(chance(0.95) ? mem.mobile : QString())
                .text(chance(0.3) ? QString::number(10000 + pick(900000000)) : QString())
                .text(chance(0.2) ? QStringLiteral("wx") + digits(8) : QString())
                .text(chance(0.05) ? QString::fromUtf8(oneOf(kRemarks)) : QString())
                .number(pick(500000) / 100.0)
                .text(issued.toString(QStringLiteral("yyyy-MM-dd")))
                .run();
            members.push_back(mem);
        }
    }

    // Ledger rows in date order under rising serial numbers; every sale or
    // return has goods lines in 消费记录, spread so that their total comes out.
    const double saleShare = 0.85, returnShare = 0.05;
    // Sales and returns together are 90% of ledger rows, so with 1000000 rows there are about
    // 900000 transactions.
    const qint64 transactions = qint64(size.ledgerRows * (saleShare + returnShare));
    // Consumption lines are shared out evenly, and the remainder goes one extra line to the
    // earliest transactions. With 2000000 lines and 900000 transactions: 2 each, plus 200000
    // transactions with 3.
    const qint64 perTransaction = transactions > 0 ? size.consumptionRows / transactions : 0;
    qint64 extraLines = transactions > 0 ? size.consumptionRows % transactions : 0;
    // With no members, nothing can be picked, so no ledger, consumption or lost-card rows are
    // written.
    if (!members.empty()) {
        Insert l(db, "insert into 流水记录 (编号, 会员卡号, 会员姓名, 手机, 增减积分, 增减原因, 消费金额, 商品, 兑换礼品, "
                     "返现金, 备注, 日期, 时间, 经手人) values (?,?,?,?,?,?,?,?,?,?,?,?,?,'8888')");
        Insert c(db, "insert into 消费记录 (编号, 会员卡号, 会员姓名, 手机, 商品, 单位, 规格, 单价, 数量, 消费金额, 增减原因, "
                     "日期, 时间, 经手人, 备注) values (?,?,?,?,?,?,?,?,?,?,?,?,?,'8888',?)");
        qint64 transactionsLeft = transactions;
        for (int i = 0; i < size.ledgerRows; ++i) {
            const QString serial = QStringLiteral("%1").arg(i + 1, 10, 10, QLatin1Char('0'));
            const Member &mem = members[size_t(pick(int(members.size())))];
            const QString date =
                first.addDays(qint64(i) * days / qMax(1, size.ledgerRows)).toString(QStringLiteral("yyyy-MM-dd"));
            const QString time = timeText();
            QString remark;
            if (chance(0.03))
                remark = QString::fromUtf8(oneOf(kRemarks));
            else if (chance(0.002))
                remark = QStringLiteral("补录") + date;
            // Exactly `transactions` sales and returns, spread over the rows.
            const bool goods = transactionsLeft > 0 && chance(double(transactionsLeft) / (size.ledgerRows - i));
            if (goods) {
                --transactionsLeft;
                // Of the transactions, 5 in 90 are returns.
                const bool ret = chance(returnShare / (saleShare + returnShare));
                const qint64 lines = perTransaction + (extraLines-- > 0 ? 1 : 0);
                double amount = 0;
                QStringList names;
                for (qint64 k = 0; k < lines; ++k) {
                    const GoodsItem &g = oneOf(kGoods);
                    const double qty = 1 + pick(3);
                    // Returns carry negative amounts, so the ledger total for a return comes out
                    // negative.
                    const double lineAmount = (ret ? -1 : 1) * g.price * qty;
                    amount += lineAmount;
                    names << QString::fromUtf8(g.name);
                    c.text(serial).text(mem.card).text(mem.name).text(mem.mobile).text(g.name).text(g.unit).text(g.spec)
                        .number(g.price).number(qty).number(lineAmount).text(ret ? ReturnReason : SaleReason)
                        .text(date).text(time).text(remark).run();
                }
                // The points change is the total rounded to cents, while the amount column keeps
                // the unrounded sum. The goods column lists every line's goods name,
                // comma-separated.
                l.text(serial).text(mem.card).text(mem.name).text(mem.mobile).number(qRound(amount * 100) / 100.0)
                    .text(ret ? ReturnReason : SaleReason).number(amount).text(names.join(QLatin1Char(',')))
                    .text(QString()).number(0).text(remark).text(date).text(time).run();
            } else {
                const int kind = pick(3);
                const char *reason = kind == 0 ? "兑换积分" : kind == 1 ? "赠送积分" : "赠送礼品";
                // Given points add 100; exchanges and gifts subtract 100 to 999, and only those
                // two name a gift.
                l.text(serial).text(mem.card).text(mem.name).text(mem.mobile)
                    .number(kind == 1 ? 100 : -(100 + pick(900))).text(reason).number(0).text(QString())
                    .text(kind == 1 ? QString() : QStringLiteral("保温杯")).number(0).text(remark).text(date).text(time)
                    .run();
            }
        }
        // Lost and replaced cards: a few hundred.
        Insert v(db, "insert into 口头挂失记录 (会员卡号, 会员姓名, 口头挂失日期, 口头挂失时间, 挂失经手人) "
                     "values (?,?,?,?,'8888')");
        Insert g(db, "insert into 挂失记录 (旧卡号, 新卡号, 会员姓名, 原有积分, 日期, 时间, 经手人) "
                     "values (?,?,?,0,?,?,'8888')");
        // One verbal-loss and one replacement record per pass, up to 500 passes. A member may be
        // picked more than once.
        for (int i = 0; i < qMin(500, size.members); ++i) {
            const Member &mem = members[size_t(pick(int(members.size())))];
            const QString date = first.addDays(pick(int(days))).toString(QStringLiteral("yyyy-MM-dd"));
            v.text(mem.card).text(mem.name).text(date).text(timeText()).run();
            // The old-card column gets a generated "9…" number and the new-card column gets the
            // member's real card.
            g.text(QStringLiteral("9%1").arg(i, 7, 10, QLatin1Char('0'))).text(mem.card).text(mem.name).text(date)
                .text(timeText()).run();
        }
    }
    // Indexes are built only if the commit succeeded, and they stop at the first error.
    QString error = exec(QStringLiteral("COMMIT"));
    for (const QString &stmt : std::as_const(indexes))
        if (error.isEmpty())
            error = exec(stmt);
    exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    sqlite3_close(db);
    return error;
}

// Encodes one small JPEG once in memory and writes the same bytes for each member that hasPhoto
// picks.
QString writePhotos(const QString &photoFolder, const ShopSize &size)
{
    if (!QDir().mkpath(photoFolder))
        return QStringLiteral("cannot make ") + photoFolder;
    QImage img(48, 64, QImage::Format_RGB32);
    img.fill(QColor(200, 180, 160));
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    const QDir dir(photoFolder);
    for (int i = 0; i < size.members; ++i) {
        // Index parity picks the spelling: odd indexes get ".jpg", and even ones, including 0, get
        // ".JPG".
        if (!hasPhoto(i, size))
            continue;
        // Both spellings the program writes: the camera ".jpg", a chosen file ".JPG".
        QFile f(dir.filePath(cardNumber(i) + (i % 2 ? QStringLiteral(".jpg") : QStringLiteral(".JPG"))));
        if (!f.open(QIODevice::WriteOnly) || f.write(jpeg) != jpeg.size())
            return QStringLiteral("cannot write ") + f.fileName();
    }
    return QString();
}

}  // namespace ShopGenerator
