/*
 * Paints a Document's pages onto any paged Qt device in millimetre coordinates, and sends the
 * result to a PDF file, the default printer or the print preview. paint gives the device the
 * document's exact paper size with no margins, then calls paintPage for each page in turn, asking
 * for a new page between pages. paintPage scales each box from millimetres to device pixels by the
 * device's logical DPI. writePdf renders through QPdfWriter and then patches the page width in the
 * written file. output() returns the Output set by setOutput, or else a function-local
 * PrinterOutput.
 */
#include "platform/reportpainter.h"

#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace Report {

namespace {

// Millimetres per inch, used to turn DPI into device pixels per millimetre.
constexpr double MmPerInch = 25.4;
// At 1200 dpi one millimetre is about 47.24 pixels, so this frame pen is about 12.3 pixels wide.
constexpr double FrameLine = 0.26;   // mm

// Set by setOutput and not owned here; while it is null, output() falls back to the built-in
// printer output.
Output *g_output = nullptr;

void setPaper(const Document &doc, QPagedPaintDevice *device)
{
    // ExactMatch keeps the document's own millimetre size instead of snapping to the nearest
    // standard paper. Zero margins put millimetre 0 of a box on the paper's edge.
    device->setPageSize(QPageSize(doc.paper, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    device->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

void paintPage(QPainter &painter, const Document &doc, int page)
{
    // A page index out of range paints nothing.
    if (page < 0 || page >= doc.pages.size())
        return;
    installFontSubstitutes();
    // Pixels per millimetre on each axis. For example, at 1200 dpi a box at x = 10 mm starts at
    // about 472 pixels.
    const double sx = painter.device()->logicalDpiX() / MmPerInch;
    const double sy = painter.device()->logicalDpiY() / MmPerInch;
    // paint reuses one painter for every page, so each page's pen, font and hints are undone at
    // the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QPen pen(Qt::black);
    pen.setWidthF(FrameLine * sx);
    for (const Placed &b : doc.pages.at(page).boxes) {
        const QRectF r(b.rect.x() * sx, b.rect.y() * sy, b.rect.width() * sx, b.rect.height() * sy);
        if (b.frame) {
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
        }
        // A box with no lines, or with a single empty line, gets only its frame.
        if (b.lines.isEmpty() || (b.lines.size() == 1 && b.lines.first().isEmpty()))
            continue;
        QFont font(b.font);
        // Pixels at 96 per inch converted to points (72/96), so 16 px becomes 12 pt.
        font.setPointSizeF(b.fontPx * 0.75);
        font.setBold(b.bold);
        font.setHintingPreference(QFont::PreferNoHinting);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // lineHeight is in millimetres, so it is scaled by sy like the box. The block's height is
        // that line height times the line count.
        const double lineH = lineHeight(b.font, b.fontPx, b.bold) * sy;
        const double inset = b.frame ? FrameInset * sx : 0.0;
        const double textH = lineH * b.lines.size();
        double y = r.top();
        // For example, a 20 mm box holding two 5 mm lines starts its text 5 mm below the top.
        if (b.vcenter)
            y += (r.height() - textH) / 2;
        // Each line gets its own rect one line high and is centred vertically in it. TextDontClip
        // lets a long line run past the box instead of being cut.
        int flags = Qt::AlignVCenter | Qt::TextDontClip | Qt::TextSingleLine;
        flags |= b.align == Align::Center ? Qt::AlignHCenter : b.align == Align::Right ? Qt::AlignRight : Qt::AlignLeft;
        for (const QString &line : b.lines) {
            painter.drawText(QRectF(r.left() + inset, y, r.width() - 2 * inset, lineH), flags, line);
            y += lineH;
        }
    }
    painter.restore();
}

bool paint(const Document &doc, QPagedPaintDevice *device)
{
    setPaper(doc, device);
    QPainter painter;
    if (!painter.begin(device))
        return false;
    for (int i = 0; i < doc.pages.size(); ++i) {
        // begin already opened the first page, so a new page is requested only before the second
        // and later pages.
        if (i > 0 && !device->newPage())
            return false;
        paintPage(painter, doc, i);
    }
    return painter.end();
}

// Qt's PDF writer rounds the page to whole points ("164.000000" for 58 mm).
// Writes the paper's exact width back in the same number of characters, so
// every byte offset in the file stays right; nothing on the page moves.
static bool setExactWidth(const Document &doc, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray pdf = file.readAll();
    file.close();
    // For 58 mm this is 164.409449 points. The rounded text "164.000000 " and the exact text
    // "164.409449 " are both 11 characters.
    const double points = doc.paper.width() * 72.0 / MmPerInch;
    const QByteArray rounded = "/MediaBox [0 0 " + QByteArray::number(qRound(points)) + ".000000 ";
    const QByteArray exact = "/MediaBox [0 0 " + QByteArray::number(points, 'f', 6) + ' ';
    // If the lengths differ the file is left as written and still counts as success. For example,
    // 99.6 pt is written as "100.000000" but exactly as "99.600000", one character shorter.
    if (rounded.size() != exact.size() || !pdf.contains(rounded))
        return true;
    // replace changes every occurrence, so each page's MediaBox gets the exact width.
    pdf.replace(rounded, exact);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(pdf) == pdf.size();
}

bool writePdf(const Document &doc, const QString &path, QString *error)
{
    bool ok = false;
    {
        // The block ends the writer's life before the file is read back and patched.
        QPdfWriter writer(path);
        // At 1200 dpi the painter works in units of about 1/47 mm.
        writer.setResolution(1200);
        writer.setTitle(doc.title);
        writer.setCreator(QStringLiteral("会员积分管理系统"));
        ok = paint(doc, &writer);
    }
    // A painting failure and a patching failure give the same message naming the path.
    if (!ok || !setExactWidth(doc, path)) {
        if (error)
            *error = QStringLiteral("无法写入文件“%1”。").arg(path);
        return false;
    }
    return true;
}

bool PrinterOutput::print(const Document &doc, QString *error)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        if (error)
            *error = QStringLiteral("没有找到默认打印机。");
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    // Full page puts the painter's origin at the paper's corner rather than at the printable area,
    // matching the zero margins set by setPaper.
    printer.setFullPage(true);
    printer.setDocName(doc.title);
    if (!printer.isValid() || !paint(doc, &printer)) {
        if (error)
            *error = QStringLiteral("打印机“%1”无法开始打印。").arg(info.printerName());
        return false;
    }
    return true;
}

void PrinterOutput::preview(const Document &doc, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(doc.title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(doc.title);
    // The dialog asks for pages through paintRequested whenever it needs them. doc is captured by
    // reference, which holds because exec blocks until the dialog closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&doc](QPrinter *p) { paint(doc, p); });
    dialog.exec();
}

Output *output()
{
    static PrinterOutput printer;
    // The set output wins; with none set, the static printer output lives for the rest of the
    // program.
    return g_output ? g_output : &printer;
}

void setOutput(Output *output) { g_output = output; }

}  // namespace Report
