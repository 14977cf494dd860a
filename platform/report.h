#pragma once
// The report engine: layouts made of bands and text boxes, built over named
// datasets into a page model (pages of placed text boxes). Painting the model
// on a printer, a PDF file or the preview lives in reportpainter.h.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

namespace Report {

enum class Align { Left, Center, Right };

// How a field value is shown: as the database gives it (numbers through the
// one number formatter), as a date ("yyyy-M-d") or as a time ("HH:mm:ss").
enum class Format { Plain, Date, Time };

// A text box. Positions and sizes in millimetres from the top left of its
// band; font sizes in pixels at 96 dots per inch (12 px = 9 pt).
// The text mixes literal characters with bracketed expressions:
//   [DataSet."column"]            a field of the current row of that dataset
//   [Sum([DataSet."column"])]     the column added over the master rows
//   [_RM_Line]                    running number of the master row, from 1
//   [_RM_DateTime]                the time of the build, "yyyy-M-d HH:mm:ss"
//   [_RM_Page], [_RM_TotalPages]  page number and page count
//   [name]                        a value the caller sets before the build
struct Box
{
    QString name;
    double x = 0, y = 0, w = 0, h = 0;
    QString text;
    int fontPx = 12;
    QString font = QStringLiteral("宋体");
    bool bold = false;
    Align align = Align::Left;
    bool vcenter = false;
    bool frame = false;     // thin single line on all four sides
    bool wrap = false;      // long text breaks into lines
    bool grow = false;      // the box grows downwards to fit its lines
    bool hideZero = false;  // a value of zero prints nothing
    Format format = Format::Plain;
};

enum class BandKind { ReportTitle, PageHeader, MasterData, ReportSummary, PageFooter };

struct Band
{
    BandKind kind = BandKind::ReportTitle;
    double height = 0;  // mm; a band grows when its boxes grow
    QList<Box> boxes;
};

struct Layout
{
    QString name;   // the layout's own name, e.g. "receipt58mm"
    QString title;  // shown as the preview's and the print job's title
    // Paper in mm; a height of 0 is a roll: one page that ends where its
    // content ends.
    QSizeF paper;
    QMarginsF margins;      // mm: left, top, right, bottom
    QString masterDataset;  // the dataset the master band runs over
    QList<Band> bands;      // in any order; built top to bottom by kind

    Band *band(BandKind kind);
    const Band *band(BandKind kind) const;
};

// What a layout is built from.
struct Data
{
    QHash<QString, QList<QSqlRecord>> datasets;
    QHash<QString, QString> values;  // the [name] values
    QDateTime now;                   // the build time
};

// A text box placed on a page: rectangle in mm from the top left of the
// paper, and the text already broken into the lines that are painted.
struct Placed
{
    QString name;
    QRectF rect;
    QStringList lines;
    QString font;
    int fontPx = 12;
    bool bold = false;
    Align align = Align::Left;
    bool vcenter = false;
    bool frame = false;

    QString text() const { return lines.join(QString()); }
};

struct Page
{
    QList<Placed> boxes;
};

struct Document
{
    QString name;   // the layout's
    QString title;
    QSizeF paper;  // mm; a roll's height is its content's
    QList<Page> pages;

    // The non-empty texts of a page (or of every page), in the order the
    // boxes were placed.
    QStringList texts(int page = -1) const;
};

// Builds the layout over the data. A paged layout runs twice so that
// [_RM_TotalPages] is known on every page.
Document build(const Layout &layout, const Data &data);

// The font the layouts name (宋体, 黑体) as the installed CJK font; called by
// build() and by the painter, harmless to call again.
void installFontSubstitutes();

// Space in mm between a framed box's lines and its text.
constexpr double FrameInset = 0.3;

// Height in mm of one line of text in a box's font.
double lineHeight(const QString &font, int fontPx, bool bold);

}  // namespace Report
