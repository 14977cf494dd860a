/*
 * Writes a grid's table (titles, rows, optional footer) as tab-separated text, semicolon CSV,
 * HTML, RTF or Excel 97-2003, and saves it to a file chosen in a dialog. Every format except Excel
 * goes through one LineWriter, which feeds the title line, each row read by GridTable::forEachRow
 * and the footer to a per-format line function, asks for progress every 500 rows and records why
 * it stopped. writeXls fills an Xls::Book through its own LineWriter and writes the book only at
 * the end. ExportGridToFile picks the file and format and streams into a QSaveFile under a
 * cancellable progress dialog, which replaces the file only on success.
 */
#include "platform/gridexport.h"

#include "platform/formwidgets.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "platform/textutil.h"
#include "platform/xlswriter.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>
#include <QStringEncoder>
#include <algorithm>
#include <cstdio>

bool GridTable::forEachRow(const RowVisitor &visit) const
{
    // A reader, when set, supplies the rows and its result is returned; otherwise the held rows
    // are visited, and stopping early still counts as success.
    if (readRows)
        return readRows(visit);
    for (const QVariantList &row : rows)
        if (!visit(row))
            break;
    return true;
}

namespace GridExport {
namespace {

using Xls::isNumber;

// When set by setSaveDialog, ExportGridToFile asks it instead of showing a QFileDialog.
SaveDialog g_dialog;

std::optional<SaveChoice> realSaveDialog(QWidget *parent, const QString &filter, const QString &defaultName)
{
    const QStringList filters = nameFilters(filter);
    QFileDialog d(parent, QStringLiteral("另存为"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    d.setNameFilters(filters);
    // The fifth filter, the Excel one in both filter strings, is preselected when present.
    if (filters.size() >= 5)
        d.selectNameFilter(filters.at(4));
    Form::sizeFileDialog(&d);
    d.selectFile(defaultName);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return std::nullopt;
    // The filter index is 1-based; a filter not found in the list gives 0, which ExportGridToFile
    // clamps to 1.
    return SaveChoice{d.selectedFiles().constFirst(), int(filters.indexOf(d.selectedNameFilter())) + 1};
}

QByteArray gb18030(const QString &s)
{
    QStringEncoder enc("GB18030");
    if (!enc.isValid())
        return s.toUtf8();
    return enc.encode(s);
}

// Width of a text in character cells (Chinese characters take two).
int displayWidth(const QString &s)
{
    int w = 0;
    for (QChar c : s)
        w += c.unicode() >= 0x1100 ? 2 : 1;
    return w;
}

// Appends a text as RTF: braces and backslashes escaped, line breaks and
// tabs as RTF words, other control characters dropped, the rest beyond
// ASCII as \uN? escapes.
void appendRtf(QString &out, QStringView s)
{
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == u'\n') {
            out += QLatin1String("\\line ");
        } else if (c == u'\t') {
            out += QLatin1String("\\tab ");
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += c;
        } else {
            out += QLatin1String("\\u");
            char digits[8];
            const int n = std::snprintf(digits, sizeof digits, "%d", int(qint16(u)));
            out += QLatin1String(digits, n);
            out += QLatin1Char('?');
        }
    }
}

// Rows measured for the column widths of RTF and Excel files.
constexpr int WidthSample = 1000;

void widen(QList<int> *widths, const QVariantList &line)
{
    for (int c = 0; c < line.size(); ++c) {
        // The list grows for lines longer than any seen, so titles, footer and rows of different
        // lengths all fit.
        if (widths->size() <= c)
            widths->append(0);
        (*widths)[c] = qMax(widths->at(c), displayWidth(cellText(line.at(c))));
    }
}

QVariantList titleLine(const GridTable &t)
{
    QVariantList titles;
    for (const QString &s : t.titles)
        titles.append(s);
    return titles;
}

// Writes every line (titles, rows, footer) through `line`; counts the rows
// for the progress and stops when it asks to. The error says why it stopped
// (empty: the user cancelled).
class LineWriter
{
public:
    LineWriter(QIODevice *out, const Progress &progress, QString *error)
        : m_out(out), m_progress(progress), m_error(error)
    {
    }

    bool put(const QByteArray &bytes)
    {
        // A short write counts as a failure, and the device's error string becomes the message.
        if (m_out->write(bytes) == bytes.size())
            return true;
        return fail(m_out->errorString());
    }
    bool fail(const QString &why)
    {
        if (m_error)
            *m_error = why;
        return false;
    }
    bool lines(const GridTable &t, const std::function<bool(const QVariantList &, bool first)> &line)
    {
        // The title line goes through the same function with first set, so each format can style
        // or skip it.
        if (!line(titleLine(t), true))
            return false;
        bool failed = false, stopped = false;
        qint64 done = 0;
        const bool read = t.forEachRow([&](const QVariantList &row) {
            if (!line(row, false)) {
                failed = true;
                return false;
            }
            // Progress is asked every 500 rows; a false answer stops with an empty error, which
            // callers read as a cancel.
            if (m_progress && ++done % 500 == 0 && !m_progress(done)) {
                stopped = true;
                return false;
            }
            return true;
        });
        // A write failure keeps the message put already stored and a cancel keeps its empty one;
        // only a run that neither failed nor stopped is blamed on reading.
        if (failed)
            return false;
        if (stopped)
            return fail(QString());
        if (!read)
            return fail(QStringLiteral("读取数据失败，没有导出。"));
        return t.footer.isEmpty() || line(t.footer, false);
    }

private:
    QIODevice *m_out;
    Progress m_progress;
    QString *m_error;
};

// Cells joined by a separator, lines by CR LF (none after the last),
// encoded GB18030. Each line is put together in one buffer kept for the
// next.
bool writeDelimited(LineWriter &w, const GridTable &t, QChar separator, void (*appendCell)(QString &, const QString &))
{
    QStringEncoder enc("GB18030");
    QString text;
    return w.lines(t, [&](const QVariantList &line, bool first) {
        text.resize(0);
        if (!first)
            text += QLatin1String("\r\n");
        for (int c = 0; c < line.size(); ++c) {
            if (c > 0)
                text += separator;
            appendCell(text, cellText(line.at(c)));
        }
        // One encoder serves all lines; without a GB18030 codec each line goes out as UTF-8.
        return w.put(enc.isValid() ? QByteArray(enc.encode(text)) : text.toUtf8());
    });
}

void appendTextCell(QString &out, const QString &s)
{
    // A tab or line break inside a cell would split it.
    const qsizetype from = out.size();
    // Only the newly appended part is scanned, so earlier cells of the line are untouched;
    // "a<tab>b" becomes "a b".
    out += s;
    QChar *c = out.data() + from;
    for (QChar *end = out.data() + out.size(); c != end; ++c)
        if (*c == u'\t' || *c == u'\r' || *c == u'\n')
            *c = u' ';
}

void appendCsvCell(QString &out, const QString &s)
{
    out += QLatin1Char('"');
    // Every cell is quoted and inner quotes are doubled, so 5"x becomes "5""x", and a semicolon or
    // line break inside stays in its cell.
    if (s.contains(QLatin1Char('"')))
        out += QString(s).replace(QLatin1Char('"'), QStringLiteral("\"\""));
    else
        out += s;
    out += QLatin1Char('"');
}

bool writeHtml(LineWriter &w, const GridTable &t, const QString &title)
{
    // The page declares UTF-8, matching the toUtf8 writes; text cells carry the Excel-specific
    // mso-number-format rule, and number cells are right-aligned.
    QString h = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>")
        + title.toHtmlEscaped() + QStringLiteral("</title>\n")
        + QStringLiteral("<style>table{border-collapse:collapse}th,td{border:1px solid #808080;padding:2px 4px}"
                         "td.t{mso-number-format:\"\\@\"}td.n{text-align:right}tfoot td{background:#ffffc0}</style>\n")
        + QStringLiteral("</head>\n<body>\n<table>\n<thead>\n<tr>");
    for (const QString &s : t.titles)
        h += QStringLiteral("<th>") + s.toHtmlEscaped() + QStringLiteral("</th>");
    h += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    if (!w.put(h.toUtf8()))
        return false;
    QString r;
    // Returns the shared buffer r, so its text must be used before the next call.
    auto row = [&r](const QVariantList &cells) -> const QString & {
        r.resize(0);
        r += QLatin1String("<tr>");
        for (const QVariant &v : cells) {
            r += isNumber(v) ? QLatin1String("<td class=\"n\">") : QLatin1String("<td class=\"t\">");
            const QString text = cellText(v);
            // Most cells hold nothing to escape.
            if (std::any_of(text.cbegin(), text.cend(),
                            [](QChar c) { return c == u'<' || c == u'>' || c == u'&' || c == u'"' || c == u'\n'; }))
                r += text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
            else
                r += text;
            r += QLatin1String("</td>");
        }
        r += QLatin1String("</tr>\n");
        return r;
    };
    // A copy without the footer, so lines writes titles and rows only; the title line is skipped
    // since the titles are already in thead, and the footer goes to tfoot afterwards.
    GridTable body = t;
    body.footer.clear();
    const bool ok = w.lines(body, [&](const QVariantList &line, bool first) {
        return first || w.put(row(line).toUtf8());
    });
    if (!ok)
        return false;
    QString end = QStringLiteral("</tbody>\n");
    if (!t.footer.isEmpty())
        end += QStringLiteral("<tfoot>\n") + row(t.footer) + QStringLiteral("</tfoot>\n");
    end += QStringLiteral("</table>\n</body>\n</html>\n");
    return w.put(end.toUtf8());
}

bool writeRtf(LineWriter &w, const GridTable &t)
{
    // Column widths from the titles, the footer and the first rows; the
    // rows are not held whole.
    QList<int> widths;
    widen(&widths, titleLine(t));
    widen(&widths, t.footer);
    // n counts the visits and the visitor returns false at the 1000th, ending the measuring.
    t.forEachRow([&widths, n = 0](const QVariantList &row) mutable {
        widen(&widths, row);
        return ++n < WidthSample;
    });
    // The font name in the code page the header declares (宋体 in GBK).
    QString fontName;
    {
        QStringEncoder enc("GBK");
        const QByteArray b = enc.isValid() ? QByteArray(enc.encode(QStringLiteral("宋体"))) : QByteArray();
        for (char ch : b)
            fontName += QStringLiteral("\\'%1").arg(uchar(ch), 2, 16, QLatin1Char('0'));
        if (fontName.isEmpty())
            fontName = QStringLiteral("SimSun");
    }
    if (!w.put((QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 ") + fontName
                + QStringLiteral(";}}\n\\uc1\\f0\\fs20\n"))
                   .toLatin1()))
        return false;
    QString rowHead = QStringLiteral("\\trowd\\trgaph60\\trleft0");
    int edge = 0;
    for (int width : widths) {
        // A cell is 110 twips per character cell plus 240, kept within 700 to 6000; \cellx takes
        // the running right edge, so widths 4 and 10 give 700 and then 700 + 1340 = 2040.
        edge += qBound(700, width * 110 + 240, 6000);
        rowHead += QStringLiteral("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                                  "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx")
            + QString::number(edge);
    }
    rowHead += QLatin1Char('\n');
    // Every row starts with the same head; the cells are put together in
    // one buffer kept for the next row.
    const QByteArray head = rowHead.toLatin1();
    QString r;
    const bool ok = w.lines(t, [&](const QVariantList &line, bool first) {
        r.resize(0);
        // Each row gets one cell per measured column; cells past a row's end come out empty
        // through value().
        for (int c = 0; c < widths.size(); ++c) {
            const QVariant v = line.value(c);
            r += QLatin1String("\\pard\\intbl");
            r += isNumber(v) ? QLatin1String("\\qr") : QLatin1String("\\ql");
            r += first ? QLatin1String("{\\b ") : QLatin1String("{");
            appendRtf(r, cellText(v));
            r += QLatin1String("}\\cell\n");
        }
        r += QLatin1String("\\row\n");
        // After appendRtf only ASCII is left, so toLatin1 loses nothing.
        return w.put(head) && w.put(r.toLatin1());
    });
    return ok && w.put(QByteArrayLiteral("\\pard\\par\n}\n"));
}

// The name of the n-th worksheet (from 0): the title, then the title with
// "(2)", "(3)"... within the 31 characters a sheet name may have.
QString sheetTitle(const QString &title, int n)
{
    const QString base = title.isEmpty() ? QStringLiteral("Sheet1") : title;
    if (n == 0)
        return base;
    const QString suffix = QStringLiteral("(%1)").arg(n + 1);
    // Trims the title so the suffix fits: a 40-character title at n = 1 keeps its first 28
    // characters and adds "(2)".
    return base.left(31 - suffix.size()) + suffix;
}

bool writeXls(QIODevice *out, const GridTable &t, const QString &title, const Progress &progress, QString *error)
{
    // Refused before anything is written, since no sheet can hold more columns.
    if (t.titles.size() > Xls::MaxColumns) {
        if (error)
            *error = QStringLiteral("数据共 %1 列，超过了 Excel 97-2003 表格每页 %2 列的上限，请改用其他文件类型导出。")
                         .arg(t.titles.size())
                         .arg(Xls::MaxColumns);
        return false;
    }
    Xls::Book book;
    QList<int> widths;
    const QVariantList titles = titleLine(t);
    widen(&widths, titles);
    widen(&widths, t.footer);
    QString why;
    // A full worksheet goes on in a new one that starts with the title line.
    auto startSheet = [&] {
        book.beginSheet(sheetTitle(title, book.sheetCount()));
        return book.addRow(titles, true, &why);
    };
    LineWriter w(out, progress, &why);
    int measured = 0;
    const bool ok = w.lines(t, [&](const QVariantList &line, bool first) {
        if (first)
            return startSheet();
        // A new sheet starts once this one holds Xls::MaxRows rows as the book counts them.
        if (book.rowsInSheet() >= Xls::MaxRows && !startSheet())
            return false;
        // Column widths from the first rows, as for RTF: measuring every
        // cell of a big table costs more than writing it.
        if (measured++ < WidthSample)
            widen(&widths, line);
        return book.addRow(line, false, &why);
    });
    if (!ok) {
        // Bytes reach out only in book.write below; this LineWriter puts nothing, so every
        // message, including a cancel's empty one, comes through why.
        if (error)
            *error = why;
        return false;
    }
    QList<int> columnWidths;
    for (int width : widths)
        columnWidths.append(qBound(6, width + 2, 60));
    book.setColumnWidths(columnWidths);
    return book.write(out, error);
}


}  // namespace

QString standardFilter() { return QStringLiteral("文本|*.TXT|CSV|*.CSV|HTML|*.HTM|RTF|*.RTF|EXCEL表格|*.XLS"); }
QString alternateFilter() { return QStringLiteral("文本|*.TXT|CSV|*.CSV|HTLM|*.HTM|RTF|*.RTF|XLS|*.XLS"); }

QStringList nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Pairs of label and pattern become Qt filters: "CSV|*.CSV" gives "CSV (*.CSV)"; an unpaired
    // last part is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out.append(parts.at(i) + QStringLiteral(" (") + parts.at(i + 1) + QLatin1Char(')'));
    return out;
}

void setSaveDialog(SaveDialog dialog) { g_dialog = std::move(dialog); }

QString extension(int filterIndex)
{
    static const char *const ext[] = {"txt", "csv", "htm", "rtf", "xls"};
    // 1-based like the dialog's filter index; out-of-range values are clamped, so 0 gives txt and
    // 9 gives xls.
    return QLatin1String(ext[qBound(1, filterIndex, 5) - 1]);
}

QString completeFileName(const QString &chosen, int filterIndex)
{
    const QString ext = extension(filterIndex);
    // Compares only the last three characters, ignoring case: "a.CSV" with filter 2 stays, "data"
    // with filter 1 becomes "data.txt".
    if (chosen.right(3).compare(ext, Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen + QLatin1Char('.') + ext;
}

QString cellText(const QVariant &v)
{
    // Null and invalid values give an empty text; numbers are formatted by Text::number from their
    // double value.
    if (v.isNull() || !v.isValid())
        return QString();
    if (isNumber(v))
        return Text::number(v.toDouble());
    return v.toString();
}

bool writeTo(QIODevice *out, const GridTable &t, Format format, const QString &title, QString *error,
             const Progress &progress)
{
    // Excel is handled before the shared LineWriter because writeXls builds its own around a
    // separate error string.
    if (format == Format::Excel)
        return writeXls(out, t, title, progress, error);
    LineWriter w(out, progress, error);
    switch (format) {
    case Format::Text: return writeDelimited(w, t, QLatin1Char('\t'), appendTextCell);
    case Format::Csv: return writeDelimited(w, t, QLatin1Char(';'), appendCsvCell);
    case Format::Html: return writeHtml(w, t, title);
    case Format::Rtf: return writeRtf(w, t);
    case Format::Excel: break;
    }
    return false;
}

QByteArray write(const GridTable &t, Format format, const QString &title, QString *error)
{
    // Collects the output in memory; on failure an empty array is returned and error holds why.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!writeTo(&buffer, t, format, title, error))
        return QByteArray();
    return buffer.data();
}

QByteArray toText(const GridTable &t) { return write(t, Format::Text, QString()); }
QByteArray toCsv(const GridTable &t) { return write(t, Format::Csv, QString()); }
QByteArray toHtml(const GridTable &t, const QString &title) { return write(t, Format::Html, title); }
QByteArray toRtf(const GridTable &t) { return write(t, Format::Rtf, QString()); }
QByteArray toXls(const GridTable &t, const QString &sheetName, QString *error)
{
    return write(t, Format::Excel, sheetName, error);
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces path only at commit, so a failure leaves
    // any existing file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    return true;
}

}  // namespace GridExport

QString ExportGridToFile(QWidget *parent, const ResultGrid *grid, const QString &defaultName, const QString &filter)
{
    using namespace GridExport;
    const std::optional<SaveChoice> choice =
        g_dialog ? g_dialog(parent, filter, defaultName) : realSaveDialog(parent, filter, defaultName);
    if (!choice || choice->fileName.isEmpty())
        return QString();
    // The chosen filter decides both the extension and, cast to Format, the format; it is clamped
    // to 1..5 whatever the dialog returned.
    const int index = qBound(1, choice->filterIndex, 5);
    const QString path = completeFileName(choice->fileName, index);
    // The dialog asked about the name as chosen there; ask again when the
    // completed name is another file that exists.
    if (path != choice->fileName && QFileInfo::exists(path)
        && Msg::box(parent, QStringLiteral("询问"),
                    QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(QDir::toNativeSeparators(path)),
                    Msg::Icon::Question, Msg::Ok | Msg::Cancel)
            != Msg::Ok)
        return QString();
    const GridTable table = grid->table();
    // The rows go to the file as they are read, under a progress bar that
    // can stop the export; the file is replaced only when complete.
    QProgressDialog progress(QStringLiteral("正在导出数据……"), QStringLiteral("取消"), 0,
                             int(qMin<qint64>(table.rowCount(), INT_MAX)), parent);
    progress.setWindowTitle(QStringLiteral("导出"));
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only if the export looks set to last longer than 400 ms, and with
    // auto-reset off, reaching the maximum neither resets nor hides it.
    progress.setMinimumDuration(400);
    progress.setAutoReset(false);
    QSaveFile file(path);
    QString error;
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok)
        ok = writeTo(&file, table, Format(index), defaultName, &error, [&progress](qint64 done) {
            // Values are capped at the maximum, itself capped at INT_MAX, so more rows than
            // counted never push the bar past its end.
            progress.setValue(int(qMin<qint64>(done, progress.maximum())));
            return !progress.wasCanceled();
        });
    if (ok)
        ok = file.commit();
    progress.close();
    if (!ok) {
        // The file itself failed (could not be opened, written or renamed).
        if (file.error() != QFileDevice::NoError || !file.isOpen())
            error = QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), file.errorString());
        // Drops the temporary file so that any file already at path stays untouched.
        file.cancelWriting();
        if (error.isEmpty())  // cancelled: nothing written, nothing to say
            return QString();
        Msg::box(parent, QStringLiteral("错误"), error, Msg::Icon::Error);
        return QString();
    }
    Msg::autoCloseInfo(parent, QStringLiteral("提示"), QStringLiteral("导出数据成功！"));
    return path;
}
