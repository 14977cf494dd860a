/*
 * Runs the statements on the goods table 商品管理 through shopDb. The quick search reopens the shared
 * catalogue query, and each add, change or delete is one transaction that reports the database's
 * error text. The import reads the worksheet, then itemsOfSheet finds the columns by header and
 * parses every row, then a single transaction inserts all items, so a refused row or a failed
 * insert writes nothing. Name, unit and spec are matched trimmed and with A-Z case folded, in SQL
 * through kTriple and in memory through sameTriple.
 */
#include "points/goodscatalogue.h"

#include "data/shopdatabase.h"
#include "platform/textutil.h"


namespace Goods {
namespace {
// The catalogue's rows carry their row id so the delete of one row removes
// that row only, even when another row has the same name, unit and spec.
const QString kSelect = QStringLiteral("select rowid, * from 商品管理");
// Both the full list and the search results are sorted by name with the PINYIN collation.
const QString kOrder = QStringLiteral(" order by 商品名称 collate PINYIN");

// Turns a null string into an empty one, so no null QString reaches a statement.
QString asText(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }

// The text a cell gives a text column.
QString cellText(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("");
    if (v.typeId() == QMetaType::Double)
        return Text::number(v.toDouble());
    return asText(v.toString());
}
}  // namespace

SharedQuery *catalogue() { return shopDb->goodsCatalogue(); }

QList<GridColumn> gridColumns()
{
    using F = GridColumn::Footer;
    using K = GridColumn::Kind;
    return {
        {QStringLiteral("商品名称"), {}, F::None, {}, K::Text},
        {QStringLiteral("拼音"), {}, F::None, {}, K::Text},
        {QStringLiteral("单位"), {}, F::Text, QStringLiteral("合计数量"), K::Text},
        {QStringLiteral("规格"), {}, F::Count, {}, K::Text},
        {QStringLiteral("售价"), {}, F::None, {}, K::Number},
    };
}

// The text is trimmed, then one pattern from Text::likeContains is bound four times, for pinyin,
// name, unit and spec, with backslash as the LIKE escape. The query is closed before either open.
void search(SharedQuery *q, const QString &text)
{
    q->close();
    const QString t = Text::trim(text);
    if (t.isEmpty()) {
        q->open(kSelect + kOrder);
        return;
    }
    const QString like = Text::likeContains(t);
    q->open(kSelect
                + QStringLiteral(" where (拼音 like ? escape '\\') or (商品名称 like ? escape '\\') "
                                 "or (单位 like ? escape '\\') or (规格 like ? escape '\\')")
                + kOrder,
            {like, like, like, like});
}

bool refreshCatalogue(QString *error)
{
    SharedQuery *q = catalogue();
    try {
        // An empty statement means the list was never opened, so there is nothing to reload and
        // the result is true.
        if (!q->sql().isEmpty())
            q->reopen();
        return true;
    } catch (const DbError &e) {
        if (error)
            *error = e.text;
        return false;
    }
}

std::optional<double> parsePrice(const QString &text, const QString &field, QString *refusal,
                                 const QString &notNumber)
{
    // Only text that is blank after trimming counts as 0. Anything else is read by
    // Text::readNumber with the field name and the not-a-number text.
    if (Text::trim(text).isEmpty())
        return 0.0;
    return Text::readNumber(field, text, refusal, notNumber);
}

namespace {
// One goods item: name, unit and spec compared as the change statement
// finds its rows (blanks around stored texts ignored, letter case too).
const QString kTriple = QStringLiteral("trim(ifnull(商品名称,''))=? collate nocase "
                                       "and trim(ifnull(单位,''))=? collate nocase and trim(ifnull(规格,''))=? collate nocase");
}  // namespace

bool exists(const QString &name, const QString &unit, const QString &spec)
{
    // The typed texts are trimmed here and the stored ones by kTriple. So " Cola " typed finds a
    // stored "cola ".
    return shopDb->exists(QStringLiteral("select 1 from 商品管理 where ") + kTriple,
                       {asText(Text::trim(name)), asText(Text::trim(unit)), asText(Text::trim(spec))});
}

bool sameTriple(const Item &a, const Item &b)
{
    // The same folding as the database's NOCASE: A-Z only.
    auto key = [](const Item &i) {
        QString out;
        for (const QString &part : {i.name, i.unit, i.spec}) {
            for (QChar c : Text::trim(part))
                out += (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
            // A QChar(0) ends each part so parts cannot run together. Name "ab" with unit "c"
            // differs from name "a" with unit "bc". Example: "Cola", "瓶", "" gives "cola\0瓶\0\0".
            out += QChar(0);
        }
        return out;
    };
    return key(a) == key(b);
}

QStringList distinctValues(const QString &column)
{
    // The column is one of two fixed names, never typed text.
    if (column != QStringLiteral("单位") && column != QStringLiteral("规格"))
        throw DbError{QStringLiteral("未知的列“%1”！").arg(column)};
    QStringList out;
    // The column name is spliced into the statement three times by arg(), not bound, so only the
    // two names checked above get this far. Empty and null values are dropped by the ifnull test.
    for (const QSqlRecord &r : shopDb->rows(QStringLiteral("select distinct %1 from 商品管理 where ifnull(%1,'')<>'' "
                                                        "order by %1 collate PINYIN")
                                             .arg(column)))
        out.append(r.value(0).toString());
    return out;
}

namespace {
// Shared by add and the import. Texts are stored as given, so imported ones keep any blanks the
// sheet had.
void insert(const Item &item)
{
    shopDb->exec(QStringLiteral("insert into 商品管理 (拼音, 商品名称, 单位, 规格, 售价) values (?,?,?,?,?)"),
              {asText(item.pinyin), asText(item.name), asText(item.unit), asText(item.spec), item.price});
}
}  // namespace

bool add(const Item &item, QString *error)
{
    return shopDb->transaction([&] { insert(item); }, error);
}

bool change(const QString &oldName, const QString &oldUnit, const QString &oldSpec, const Item &item, QString *error)
{
    // The window holds the old texts trimmed; rows stored with blanks around
    // them (imported as the sheet gave them) are found all the same.
    return shopDb->transaction(
        [&] {
            // The old texts are bound as passed, while the stored ones are trimmed and compared
            // with A-Z case folded. Every matching row gets the new price and texts.
            shopDb->exec(QStringLiteral("update 商品管理 set 售价=?, 商品名称=?, 拼音=?, 单位=?, 规格=? where ") + kTriple,
                      {item.price, asText(item.name), asText(item.pinyin), asText(item.unit), asText(item.spec),
                       asText(oldName), asText(oldUnit), asText(oldSpec)});
        },
        error);
}

bool deleteRow(qint64 rowId, QString *error)
{
    // rowid is the id kSelect adds to every catalogue row.
    return shopDb->transaction([&] { shopDb->exec(QStringLiteral("delete from 商品管理 where rowid=?"), {rowId}); }, error);
}

bool deleteAll(QString *error)
{
    return shopDb->transaction([] { shopDb->exec(QStringLiteral("delete from 商品管理")); }, error);
}

// --- import ---------------------------------------------------------------

const QStringList &importColumns()
{
    // Built once. The order matches Item's fields as itemsOfSheet fills them through cell(0) to
    // cell(4): name, pinyin, unit, spec, price.
    static const QStringList names{QStringLiteral("商品名称"), QStringLiteral("拼音字头"), QStringLiteral("单位"),
                                   QStringLiteral("规格"), QStringLiteral("售价")};
    return names;
}

QString defaultSheetName() { return QStringLiteral("sheet1"); }

std::optional<Worksheet> readWorksheet(const QString &path, const QString &sheetName, QString *error)
{
    return Xls::readWorksheet(path, sheetName, defaultSheetName(), error);
}

std::optional<QList<Item>> itemsOfSheet(const Worksheet &sheet, QString *error)
{
    auto fail = [&](const QString &text) -> std::optional<QList<Item>> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    // An empty sheet gives an empty header, so the first name, 商品名称, is reported missing.
    const QVariantList header = sheet.rows.value(0);
    QList<int> at;  // column of each import column, in importColumns() order
    for (const QString &name : importColumns()) {
        int found = -1;
        // The search stops at the first match, so with a repeated header the leftmost column is
        // read. Columns may stand in any order, and extra columns are ignored.
        for (int c = 0; c < header.size() && found < 0; ++c)
            if (Text::trim(cellText(header.at(c))) == name)
                found = c;
        if (found < 0)
            return fail(QStringLiteral("工作表“%1”的第一行没有“%2”这一列，无法导入！请按“商品档案.xls”的格式编辑表格。")
                            .arg(sheet.name, name));
        at.append(found);
    }

    QList<Item> items;
    for (int r = 1; r < sheet.rows.size(); ++r) {
        const QVariantList &row = sheet.rows.at(r);
        // A row shorter than the header gives an invalid QVariant for the missing cell, which
        // cellText turns into empty text.
        auto cell = [&](int i) { return row.value(at.at(i)); };
        Item item;
        item.name = cellText(cell(0));
        // A row is skipped only when its name is blank. The name itself is kept untrimmed.
        if (Text::trim(item.name).isEmpty())
            continue;
        item.pinyin = cellText(cell(1));
        item.unit = cellText(cell(2));
        item.spec = cellText(cell(3));
        const QVariant price = cell(4);
        // A number cell is held to the same bound as a typed price.
        const QString priceText =
            price.typeId() == QMetaType::Double ? Text::number(price.toDouble()) : cellText(price);
        QString why;
        const std::optional<double> p =
            parsePrice(priceText, QStringLiteral("第%1行的售价").arg(r + 1), &why,
                       QStringLiteral("第%1行的售价“%2”不是正确的数字，无法导入！请改正后重新导入。").arg(r + 1).arg(priceText));
        // One bad price refuses the whole sheet, so nothing is imported.
        if (!p)
            return fail(why);
        item.price = *p;
        items.append(item);
    }
    if (items.isEmpty())
        return fail(QStringLiteral("工作表“%1”中没有找到商品档案（第一行以下没有填写商品名称的行），没有导入任何商品！")
                        .arg(sheet.name));
    return items;
}

std::optional<int> importWorkbook(const QString &path, const QString &sheetName, QString *error)
{
    const std::optional<Worksheet> sheet = readWorksheet(path, sheetName, error);
    if (!sheet)
        return std::nullopt;
    const std::optional<QList<Item>> items = itemsOfSheet(*sheet, error);
    if (!items)
        return std::nullopt;
    // All inserts share one transaction, and the count is returned only after it succeeds.
    if (!shopDb->transaction(
            [&] {
                for (const Item &item : *items)
                    insert(item);
            },
            error))
        return std::nullopt;
    return int(items->size());
}

Xls::Sheet templateSheet()
{
    Xls::Sheet sheet;
    sheet.name = QStringLiteral("Sheet1");
    QVariantList header;
    for (const QString &name : importColumns())
        header.append(name);
    sheet.rows = {
        header,
        {QStringLiteral("可口可乐"), QStringLiteral("KKKL"), QStringLiteral("瓶"), QStringLiteral("500ml"), 3.5},
        {QStringLiteral("洗衣粉"), QStringLiteral("XYF"), QStringLiteral("袋"), QStringLiteral("1kg"), 12},
    };
    // Row 0, the header, is bold. The widths follow importColumns() order.
    sheet.boldRows = {0};
    sheet.columnWidths = {20, 12, 8, 12, 10};
    return sheet;
}

}  // namespace Goods
