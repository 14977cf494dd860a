/*
 * Turns one worksheet of member rows into new rows of 会员卡信息. importSheet maps the header texts to
 * column indexes and loads the known card types. It then checks and normalises every non-blank row
 * into a Row before anything is written, and only when all rows pass does it insert them in one
 * transaction and rebuild the 会员生日 key of every member. importWorkbook reads the named sheet and
 * hands it to importSheet. templateSheet builds its header from the same columns() list, so the
 * template and the import expect the same headers.
 */
#include "members/memberimport.h"

#include "data/shopdatabase.h"
#include "platform/textutil.h"

#include <QHash>
#include <QSet>

namespace MemberImport {
namespace {
// A null cell (and an invalid one, such as a cell past the end of a short row) reads as an empty,
// non-null string. Doubles go through Text::number rather than QVariant::toString, so numeric
// cells get the program's own number text. A null toString result also becomes "", so later trims,
// comparisons and inserts never see a null QString.
QString cellText(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("");
    if (v.typeId() == QMetaType::Double)
        return Text::number(v.toDouble());
    const QString s = v.toString();
    return s.isNull() ? QStringLiteral("") : s;
}

// One checked row: sheetRow is the 1-based spreadsheet row used in error texts (data index r gives
// r + 1, so the first data row is row 2); cells maps each name of columns() to its normalised
// text.
struct Row
{
    int sheetRow;
    QHash<QString, QString> cells;
};
}  // namespace

// Fifteen names, in the order the template writes them; they are also the keys of Row::cells, so
// the lower-case "qq" must stay spelled the same in the insert below.
const QStringList &columns()
{
    static const QStringList names = {
        QStringLiteral("会员卡号"), QStringLiteral("生日类型"), QStringLiteral("会员类型"), QStringLiteral("会员姓名"),
        QStringLiteral("性别"), QStringLiteral("身份证号"), QStringLiteral("生日"), QStringLiteral("积分"),
        QStringLiteral("地址"), QStringLiteral("固定电话"), QStringLiteral("起用日期"), QStringLiteral("手机"),
        QStringLiteral("qq"), QStringLiteral("微信"), QStringLiteral("备注")};
    return names;
}

std::optional<int> importSheet(const Xls::Worksheet &sheet, const QDate &today, QString *error)
{
    // Writes the text only when the caller passed an error pointer, and yields no value, so each
    // refusal is a single return.
    auto fail = [&](const QString &text) -> std::optional<int> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (sheet.rows.isEmpty())
        return fail(QStringLiteral("工作表“%1”是空的，没有可以导入的会员档案！").arg(sheet.name));
    QHash<QString, int> at;
    const QVariantList header = sheet.rows.first();
    // Header texts are trimmed and lower-cased; if two header cells match after that, the later
    // column wins because insert overwrites the earlier index.
    for (int c = 0; c < header.size(); ++c)
        at.insert(Text::trim(cellText(header.at(c))).toLower(), c);
    // Every expected column must be present; extra columns are ignored.
    for (const QString &name : columns())
        if (!at.contains(name.toLower()))
            return fail(QStringLiteral("EXCEL表格中缺少“%1”列，请按照“会员档案.xls”的格式编辑表格！").arg(name));

    // The card types a row may name, by their stored spelling.
    QHash<QString, QString> cardTypes;
    try {
        // Card types are keyed by their lower-case spelling, so a typed "VIP" matches a stored
        // "vip", and the stored spelling is what gets inserted. A database error here ends the
        // import with its text.
        for (const QSqlRecord &r : shopDb->rows(QStringLiteral("select 卡类别 from 卡类别")))
            cardTypes.insert(r.value(0).toString().toLower(), r.value(0).toString());
    } catch (const DbError &e) {
        return fail(e.text);
    }
    static const QStringList birthdayTypes = {QStringLiteral("无"), QStringLiteral("公历"), QStringLiteral("农历")};

    // Every row is checked before anything is written.
    QList<Row> rows;
    QSet<QString> seen;
    // Index 0 is the header row, so the data starts at index 1.
    for (int r = 1; r < sheet.rows.size(); ++r) {
        Row row{r + 1, {}};
        bool blank = true;
        for (const QString &name : columns()) {
            row.cells.insert(name, cellText(sheet.rows.at(r).value(at.value(name.toLower()))));
            blank = blank && Text::trim(row.cells.value(name)).isEmpty();
        }
        // A row whose every expected cell is blank after trimming is skipped wherever it sits; it
        // does not end the sheet.
        if (blank)
            continue;
        const QString card = Text::trim(row.cells.value(QStringLiteral("会员卡号")));
        if (card.isEmpty())
            return fail(QStringLiteral("第%1行没有填写会员卡号！请填写会员卡号或删除该行后重新导入。").arg(row.sheetRow));
        row.cells[QStringLiteral("会员卡号")] = card;
        // Card numbers are compared case-insensitively within the sheet: "a01" on one row and
        // "A01" on a later one refuse the whole import.
        const QString key = card.toLower();
        if (seen.contains(key))
            return fail(QStringLiteral("第%1行的会员卡号“%2”在表格中重复！").arg(row.sheetRow).arg(card));
        seen.insert(key);

        // No birthday type means the birthday is not kept.
        QString birthdayType = Text::trim(row.cells.value(QStringLiteral("生日类型")));
        if (birthdayType.isEmpty())
            birthdayType = QStringLiteral("无");
        if (!birthdayTypes.contains(birthdayType))
            return fail(QStringLiteral("第%1行的生日类型“%2”不正确！生日类型只能是“无”、“公历”或“农历”。")
                            .arg(row.sheetRow)
                            .arg(birthdayType));
        row.cells[QStringLiteral("生日类型")] = birthdayType;
        const QString cardType = Text::trim(row.cells.value(QStringLiteral("会员类型")));
        if (cardType.isEmpty())
            return fail(QStringLiteral("第%1行没有填写会员类型！").arg(row.sheetRow));
        if (!cardTypes.contains(cardType.toLower()))
            return fail(QStringLiteral("第%1行的会员类型“%2”不存在！请先在“会员类型设置”中增加该会员类型，或改正表格后重新导入。")
                            .arg(row.sheetRow)
                            .arg(cardType));
        row.cells[QStringLiteral("会员类型")] = cardTypes.value(cardType.toLower());

        // An empty birthday stays empty (no birthday key, never greeted); an
        // empty start date is the day of the import.
        for (const char *dateColumn : {"生日", "起用日期"}) {
            const QString name = QString::fromUtf8(dateColumn);
            const QString text = Text::trim(row.cells.value(name));
            // An empty birthday overrides any birthday type the row gave, so a row with 公历 and no
            // 生日 is stored as 无.
            if (text.isEmpty() && name == QStringLiteral("生日")) {
                row.cells[name] = QStringLiteral("");
                // A birthday type without a birthday would take whatever date
                // the member window puts in its picker at the next change.
                row.cells[QStringLiteral("生日类型")] = QStringLiteral("无");
                continue;
            }
            // An empty 起用日期 becomes `today`; any other text must parse, and the stored form is
            // whatever Text::dbDate gives.
            const QDate d = text.isEmpty() ? today : Text::parseDate(text);
            if (!d.isValid())
                return fail(QStringLiteral("第%1行的%2“%3”不是正确的日期，日期必须写为“yyyy-M-d”格式，例如：2016-8-1。")
                                .arg(row.sheetRow)
                                .arg(name, text));
            row.cells[name] = Text::dbDate(d);
        }
        const QString pointsText = Text::trim(row.cells.value(QStringLiteral("积分")));
        QString why;
        if (!pointsText.isEmpty() &&
            !Text::readNumber(QStringLiteral("第%1行的积分").arg(row.sheetRow), pointsText, &why,
                              QStringLiteral("第%1行的积分“%2”不是数字！").arg(row.sheetRow).arg(pointsText)))
            return fail(why);
        // Blank points become "0"; non-blank points have already passed Text::readNumber, whose
        // message was the refusal text.
        row.cells[QStringLiteral("积分")] = pointsText.isEmpty() ? QStringLiteral("0") : pointsText;
        rows.append(row);
    }
    if (rows.isEmpty())
        return fail(QStringLiteral("工作表“%1”中没有找到会员档案（第一行以下都是空行），没有导入任何会员！").arg(sheet.name));

    // The existence checks run inside the transaction; a card already on file, or one recorded as
    // an old card in 挂失记录, throws DbError, which ends the transaction with that text so no row of
    // the sheet is kept.
    const bool ok = shopDb->transaction(
        [&] {
            for (const Row &row : rows) {
                const QString card = row.cells.value(QStringLiteral("会员卡号"));
                if (shopDb->exists(QStringLiteral("select 1 from 会员卡信息 where 会员卡号=?"), {card}))
                    throw DbError{QStringLiteral("第%1行的会员卡号“%2”已经存在，没有导入任何会员！").arg(row.sheetRow).arg(card)};
                if (shopDb->exists(QStringLiteral("select 1 from 挂失记录 where 旧卡号=?"), {card}))
                    throw DbError{QStringLiteral("第%1行的会员卡号“%2”已经挂失换卡，不能再使用，没有导入任何会员！")
                                      .arg(row.sheetRow)
                                      .arg(card)};
                // The values list follows the insert's column order, not the sheet's; 积分 is
                // converted to a number here, with 0 if it does not parse.
                shopDb->exec(QStringLiteral("insert into 会员卡信息 (生日类型, 会员卡号, 卡类别, 会员姓名, 性别, 身份证号, 生日, 积分, "
                                         "地址, 固定电话, 起用日期, 手机, QQ, 微信, 备注) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                          {row.cells.value(QStringLiteral("生日类型")), card, row.cells.value(QStringLiteral("会员类型")),
                           row.cells.value(QStringLiteral("会员姓名")), row.cells.value(QStringLiteral("性别")),
                           row.cells.value(QStringLiteral("身份证号")), row.cells.value(QStringLiteral("生日")),
                           Text::parseNumber(row.cells.value(QStringLiteral("积分"))).value_or(0),
                           row.cells.value(QStringLiteral("地址")), row.cells.value(QStringLiteral("固定电话")),
                           row.cells.value(QStringLiteral("起用日期")), row.cells.value(QStringLiteral("手机")),
                           row.cells.value(QStringLiteral("qq")), row.cells.value(QStringLiteral("微信")),
                           row.cells.value(QStringLiteral("备注"))});
            }
            // The birthday match key of every member follows its birthday
            // (month-day without leading zeros); no birthday, no key.
            shopDb->exec(QStringLiteral(
                "update 会员卡信息 set 会员生日 = case when 生日 glob '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' "
                "then cast(substr(生日, 6, 2) as integer) || '-' || cast(substr(生日, 9, 2) as integer) else '' end"));
        },
        error);
    if (!ok)
        return std::nullopt;
    // Counts inserted rows only; skipped blank rows are not included.
    return int(rows.size());
}

std::optional<int> importWorkbook(const QString &path, const QString &sheetName, const QDate &today, QString *error)
{
    // A workbook without the sheet is refused by that sheet's name, never
    // read from another sheet (whose columns would then be reported missing).
    const QString name = Text::trim(sheetName).isEmpty() ? QStringLiteral("sheet1") : sheetName;
    // Only a blank or all-space name is replaced; any other name is passed on untrimmed. When the
    // read fails, the error pointer went to the reader, and no value is returned.
    const auto sheet = Xls::readWorksheet(path, name, QString(), error);
    if (!sheet)
        return std::nullopt;
    return importSheet(*sheet, today, error);
}

// One header row from columns() and one sample row; the sample's points are a double so the cell
// is written as a number, its dates use the yyyy-M-d form the import window asks for, and row 0 is
// bold.
Xls::Sheet templateSheet()
{
    Xls::Sheet sheet;
    sheet.name = QStringLiteral("sheet1");
    QVariantList header;
    for (const QString &c : columns())
        header << c;
    sheet.rows = {header,
                  {QStringLiteral("1001"), QStringLiteral("公历"), QStringLiteral("普通卡"), QStringLiteral("张三"),
                   QStringLiteral("男"), QStringLiteral("110101199003071234"), QStringLiteral("1990-3-7"), 0.0,
                   QStringLiteral("北京市东城区"), QStringLiteral("010-12345678"), QStringLiteral("2016-8-1"),
                   QStringLiteral("13800000000"), QStringLiteral("12345"), QStringLiteral("zhangsan"), QStringLiteral("")}};
    sheet.boldRows = {0};
    return sheet;
}
}  // namespace MemberImport
