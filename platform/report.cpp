/*
 * Builds a Layout over Data into a Document of pages of placed, already-wrapped text boxes.
 * runPass walks the bands in a fixed order (title, page header, one master band per master row,
 * summary, page footer), and a shared Context tells evaluate which row, line number and page it is
 * on. placeBand expands each box's bracketed expressions, wraps the text at a 1200 dpi measuring
 * resolution, grows boxes and pushes lower boxes down. build runs one pass with a page count of 1
 * and repeats it only when more pages came out, so [_RM_TotalPages] is right everywhere.
 */
#include "platform/report.h"

#include "platform/exactsum.h"
#include "platform/textutil.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>
#include <QTextOption>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace Report {

namespace {

// Text is measured at this resolution; the page model is in millimetres.
constexpr double MeasureDpi = 1200.0;
constexpr double MmPerInch = 25.4;
// Extra room a growing box keeps below its last line.
constexpr double GrowPadding = 0.3;

const QString DateTimeFormat = QStringLiteral("yyyy-M-d HH:mm:ss");

QPaintDevice *measureDevice()
{
    // A 1x1 image stands in as the measuring device, so fonts and layouts measure at 1200 dpi
    // whatever the screen is: round(1200 / 25.4 * 1000) = 47244 dots per metre.
    static QImage image = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        const int dpm = qRound(MeasureDpi / MmPerInch * 1000.0);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return &image;
}

QFont makeFont(const QString &family, int fontPx, bool bold)
{
    // Runs before any QFont is made so that 宋体 and 黑体 resolve to an installed CJK font.
    installFontSubstitutes();
    QFont f(family);
    // 12 px becomes 9 pt.
    f.setPointSizeF(fontPx * 0.75);  // pixels at 96 dpi to points
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// 1200 device pixels are 25.4 mm; toPx(10) is about 472.4 px.
double toMm(double devicePixels) { return devicePixels * MmPerInch / MeasureDpi; }
double toPx(double mm) { return mm * MeasureDpi / MmPerInch; }

// Breaks text into the lines that fit width mm (explicit line breaks kept).
QStringList wrapLines(const QString &text, const QFont &font, double width, bool wrap)
{
    QString t = text;
    // CRLF is replaced first so that "a\r\nb" gives one break, not two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QStringList paragraphs = t.split(u'\n');
    // Unwrapped text keeps one line per paragraph, however wide it is.
    if (!wrap)
        return paragraphs;
    QStringList lines;
    for (const QString &para : paragraphs) {
        // A blank paragraph still gives a line, so it counts towards a growing box's height.
        if (para.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(para, font, measureDevice());
        QTextOption option;
        // Breaks at spaces where it can and inside a word otherwise, which Chinese text without
        // spaces needs.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Kept at 1 px or more so a box narrower than its two frame insets never gets a zero
            // or negative width.
            line.setLineWidth(std::max(1.0, toPx(width)));
            lines << para.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines;
}

QString valueText(const QVariant &v, Format format)
{
    // A missing or null field prints nothing, which also empties a hideZero box.
    if (!v.isValid() || v.isNull())
        return QString();
    switch (format) {
    case Format::Date: {
        // Text that is not a date is shown as it came.
        const QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : Text::parseDate(v.toString());
        return d.isValid() ? Text::showDate(d) : v.toString();
    }
    case Format::Time: {
        const QTime t = v.typeId() == QMetaType::QTime ? v.toTime()
                                                       : QTime::fromString(v.toString(), QStringLiteral("H:mm:ss"));
        return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : v.toString();
    }
    // Only Plain reaches the type switch below; Date and Time have returned above.
    case Format::Plain:
        break;
    }
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return Text::number(v.toDouble());
    default:
        return v.toString();
    }
}

// Splits  DataSet."column"  into its two names.
bool fieldReference(const QString &expr, QString *dataset, QString *column)
{
    // For Orders."amount" the dot is at 6, the dataset is "Orders" and the column is mid(8, 6) =
    // "amount". A dot at 0 means no dataset name and is refused.
    const qsizetype dot = expr.indexOf(QStringLiteral(".\""));
    if (dot <= 0 || !expr.endsWith(u'"'))
        return false;
    *dataset = expr.left(dot).trimmed();
    *column = expr.mid(dot + 2, expr.size() - dot - 3);
    return true;
}

// Where the engine stands while it evaluates a box.
struct Context
{
    const Layout *layout = nullptr;
    const Data *data = nullptr;
    // Fields of the master dataset come from this row; every other dataset is read at row 0.
    int masterRow = 0;  // the current row of the master dataset
    int line = 0;       // [_RM_Line]; 0 outside the master band
    // The first pass runs with totalPages 1; put() raises page at each page break.
    int page = 1;
    int totalPages = 1;
};

QString evaluate(const QString &expr, const Context &c, Format format);

QVariant fieldValue(const QString &dataset, const QString &column, const Context &c)
{
    const QList<QSqlRecord> rows = c.data->datasets.value(dataset);
    const int row = dataset == c.layout->masterDataset ? c.masterRow : 0;
    // An unknown or empty dataset, or a row past its end, gives an invalid value that prints as
    // nothing.
    if (row < 0 || row >= rows.size())
        return QVariant();
    return rows.at(row).value(column);
}

QString sum(const QString &inner, const Context &c)
{
    QString expr = inner.trimmed();
    // One pair of brackets is stripped, so Sum([D."c"]) and Sum(D."c") both work.
    if (expr.startsWith(u'[') && expr.endsWith(u']'))
        expr = expr.mid(1, expr.size() - 2);
    QString dataset, column;
    if (!fieldReference(expr, &dataset, &column))
        return QString();
    ExactSum total;
    // Every row of the named dataset is added whatever the current master row is, so a Sum gives
    // the grand total in any band; null and non-numeric values are skipped.
    for (const QSqlRecord &r : c.data->datasets.value(dataset)) {
        const QVariant v = r.value(column);
        if (v.isNull())
            continue;
        if (const auto n = Text::parseNumber(v.toString()))
            total.add(*n);
    }
    return Text::number(Text::round15(total.value()));
}

QString evaluate(const QString &expr, const Context &c, Format format)
{
    const QString e = expr.trimmed();
    if (e.startsWith(QStringLiteral("Sum("), Qt::CaseInsensitive) && e.endsWith(u')'))
        return sum(e.mid(4, e.size() - 5), c);
    if (e == QLatin1String("_RM_Line"))
        return c.line > 0 ? QString::number(c.line) : QString();
    if (e == QLatin1String("_RM_DateTime"))
        return c.data->now.toString(DateTimeFormat);
    if (e == QLatin1String("_RM_Page"))
        return QString::number(c.page);
    if (e == QLatin1String("_RM_TotalPages"))
        return QString::number(c.totalPages);
    QString dataset, column;
    // Anything shaped like a field reference is never looked up among the caller's values; an
    // unknown name gives empty text.
    if (fieldReference(e, &dataset, &column))
        return valueText(fieldValue(dataset, column, c), format);
    return c.data->values.value(e);
}

// The text of a box with every bracketed expression replaced by its value.
QString expand(const Box &box, const Context &c)
{
    const QString &t = box.text;
    QString out;
    qsizetype i = 0;
    while (i < t.size()) {
        if (t.at(i) != u'[') {
            out += t.at(i++);
            continue;
        }
        // Counting depth finds the matching bracket, so [Sum([D."c"])] is evaluated as one
        // expression; results are not scanned again for brackets.
        int depth = 0;
        qsizetype j = i;
        for (; j < t.size(); ++j) {
            if (t.at(j) == u'[')
                ++depth;
            else if (t.at(j) == u']' && --depth == 0)
                break;
        }
        if (j >= t.size()) {  // no closing bracket: literal text
            out += t.mid(i);
            break;
        }
        out += evaluate(t.mid(i + 1, j - i - 1), c, box.format);
        i = j + 1;
    }
    // The whole expanded text is tested, so a box holding only "0" or "0.00" prints nothing.
    if (box.hideZero) {
        const auto n = Text::parseNumber(out);
        if (n && *n == 0)
            return QString();
    }
    return out;
}

double textHeight(const Box &box, int lineCount)
{
    // For example, 3 lines of 4 mm each give 12.3 mm.
    return lineCount * lineHeight(box.font, box.fontPx, box.bold) + GrowPadding;
}

// One band's boxes evaluated and placed at (left, top); returns the band's
// height after its boxes have grown.
double placeBand(const Band &band, const Context &c, double left, double top, Page &page)
{
    struct Item
    {
        const Box *box;
        QStringList lines;
        double h;
        // How far the box moves down because boxes above it grew.
        double shift = 0;
    };
    QList<Item> items;
    for (const Box &box : band.boxes) {
        const QFont font = makeFont(box.font, box.fontPx, box.bold);
        // A frame takes 0.3 mm from each side of the width the text wraps in.
        const double inset = box.frame ? FrameInset : 0.0;
        Item it{&box, wrapLines(expand(box, c), font, box.w - 2 * inset, box.wrap), box.h};
        // A single line keeps the box's own height; more lines make it grow.
        if (box.grow && it.lines.size() > 1)
            it.h = std::max(box.h, textHeight(box, int(it.lines.size())));
        items << it;
    }
    // Growing boxes that start on the same line end on the same line, so the
    // cells of a table row keep one height.
    for (Item &a : items) {
        if (!a.box->grow)
            continue;
        for (const Item &b : items)
            if (b.box->grow && std::abs(b.box->y - a.box->y) < 0.05)
                a.h = std::max(a.h, b.h);
    }
    // Boxes below a grown box move down by its growth.
    QList<Item *> byY;
    for (Item &it : items)
        byY << &it;
    // Stable, so boxes with the same top keep band order; each box then looks only at the boxes
    // sorted before it.
    std::stable_sort(byY.begin(), byY.end(), [](const Item *a, const Item *b) { return a->box->y < b->box->y; });
    double growth = 0;
    for (Item *it : byY) {
        for (const Item *above : byY) {
            if (above == it)
                break;
            const double grown = above->h - above->box->h;
            // A box moves only if it starts at or below the original bottom of a grown box, by
            // that box's shift plus growth, so shifts chain: A at y 0, h 5 grown to 9 moves B at y
            // 5 down by 4; if B grew by 2, C at y 10 moves by 6.
            if (grown > 0 && it->box->y >= above->box->y + above->box->h - 0.01)
                it->shift = std::max(it->shift, above->shift + grown);
        }
        // The band grows by the largest amount any box's bottom moved, 6 in the example above.
        growth = std::max(growth, it->shift + it->h - it->box->h);
    }
    for (const Item &it : items) {
        const Box &b = *it.box;
        Placed p;
        p.name = b.name;
        p.rect = QRectF(left + b.x, top + b.y + it.shift, b.w, it.h);
        p.lines = it.lines;
        p.font = b.font;
        p.fontPx = b.fontPx;
        p.bold = b.bold;
        p.align = b.align;
        p.vcenter = b.vcenter;
        p.frame = b.frame;
        page.boxes << p;
    }
    return band.height + growth;
}

// Height a band takes when placed (boxes grown), without keeping it.
double measureBand(const Band &band, const Context &c)
{
    // Measuring evaluates and wraps the whole band into a page that is then dropped.
    Page scratch;
    return placeBand(band, c, 0, 0, scratch);
}

Document runPass(const Layout &layout, const Data &data, int totalPages)
{
    Document doc;
    doc.name = layout.name;
    doc.title = layout.title;
    doc.paper = layout.paper;
    // A paper height of 0 or less is a roll: no page breaks and no fixed footer position.
    const bool roll = layout.paper.height() <= 0;
    const double left = layout.margins.left();
    const double top = layout.margins.top();
    const Band *title = layout.band(BandKind::ReportTitle);
    const Band *header = layout.band(BandKind::PageHeader);
    const Band *master = layout.band(BandKind::MasterData);
    const Band *summary = layout.band(BandKind::ReportSummary);
    const Band *footer = layout.band(BandKind::PageFooter);

    Context c;
    c.layout = &layout;
    c.data = &data;
    c.totalPages = totalPages;
    const double footerHeight = footer ? footer->height : 0.0;
    // Body bands must end above the footer, for example 297 - 10 - 8 = 279 mm on A4.
    const double bottom = roll ? 0.0 : layout.paper.height() - layout.margins.bottom() - footerHeight;

    double y = top;
    bool pageHasRows = false;
    // Pages after the first repeat the page header but not the report title.
    auto startPage = [&] {
        doc.pages << Page();
        y = top;
        pageHasRows = false;
        if (header)
            y += placeBand(*header, c, left, y, doc.pages.last());
    };
    auto endPage = [&] {
        if (footer && !roll)
            placeBand(*footer, c, left, bottom, doc.pages.last());
    };
    // Places a band, first moving to a new page when it does not fit and
    // the page already holds something of the body.
    auto put = [&](const Band &band) {
        // A page breaks only if it already holds body bands, so a band taller than an empty page
        // is still placed once instead of breaking again and again.
        if (!roll && pageHasRows && y + measureBand(band, c) > bottom + 0.01) {
            endPage();
            // The page number rises before the new header is placed, so that header shows the new
            // page.
            ++c.page;
            startPage();
        }
        y += placeBand(band, c, left, y, doc.pages.last());
        pageHasRows = true;
    };

    doc.pages << Page();
    if (title)
        y += placeBand(*title, c, left, y, doc.pages.last());
    if (header)
        y += placeBand(*header, c, left, y, doc.pages.last());
    // Counted even without a master band; the summary below uses it to pick its row.
    const int rows = int(data.datasets.value(layout.masterDataset).size());
    if (master) {
        for (int r = 0; r < rows; ++r) {
            c.masterRow = r;
            c.line = r + 1;
            put(*master);
        }
    }
    c.line = 0;
    // The summary reads the last master row (row 0 when there are none) and shows no line number.
    c.masterRow = std::max(0, rows - 1);
    if (summary)
        put(*summary);
    if (roll) {
        if (footer)
            y += placeBand(*footer, c, left, y, doc.pages.last());
        // A roll's footer follows the content directly, and the paper ends one bottom margin below
        // it.
        doc.paper.setHeight(y + layout.margins.bottom());
    } else {
        endPage();
    }
    return doc;
}

}  // namespace

Band *Layout::band(BandKind kind)
{
    // The first band of a kind is used; further bands of the same kind are ignored.
    for (Band &b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

const Band *Layout::band(BandKind kind) const
{
    for (const Band &b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

QStringList Document::texts(int page) const
{
    QStringList out;
    for (int i = 0; i < pages.size(); ++i) {
        // A negative page takes all pages; a page past the end gives an empty list.
        if (page >= 0 && i != page)
            continue;
        for (const Placed &p : pages.at(i).boxes) {
            const QString t = p.text();
            if (!t.isEmpty())
                out << t;
        }
    }
    return out;
}

Document build(const Layout &layout, const Data &data)
{
    // A roll always fits in one page here, so it needs only this pass.
    const Document first = runPass(layout, data, 1);
    if (first.pages.size() == 1)
        return first;
    // The second pass knows the page count from the first, so [_RM_TotalPages] is right on every
    // page.
    return runPass(layout, data, int(first.pages.size()));
}

void installFontSubstitutes()
{
    // The static makes this run once; each of the four names is tried against the CJK fonts in the
    // order listed.
    static const bool done = [] {
        const QStringList cjk = {QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                                 QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN"),
                                 QStringLiteral("Droid Sans Fallback")};
        for (const QString &name : {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("SimSun"),
                                    QStringLiteral("SimHei")})
            QFont::insertSubstitutions(name, cjk);
        return true;
    }();
    Q_UNUSED(done);
}

double lineHeight(const QString &font, int fontPx, bool bold)
{
    // Line spacing is measured at 1200 dpi and converted to mm.
    return toMm(QFontMetricsF(makeFont(font, fontPx, bold), measureDevice()).lineSpacing());
}

}  // namespace Report
