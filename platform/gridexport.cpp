#include "platform/gridexport.h"

#include "platform/formwidgets.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "platform/textutil.h"
#include "platform/xlswriter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

namespace GridExport {
namespace {

using Xls::isNumber;

SaveDialog g_dialog;

std::optional<SaveChoice> realSaveDialog(QWidget *parent, const QString &filter, const QString &defaultName)
{
    const QStringList filters = nameFilters(filter);
    QFileDialog d(parent, QStringLiteral("另存为"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    d.setNameFilters(filters);
    if (filters.size() >= 5)
        d.selectNameFilter(filters.at(4));
    Form::sizeFileDialog(&d);
    d.selectFile(defaultName);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return std::nullopt;
    return SaveChoice{d.selectedFiles().constFirst(), int(filters.indexOf(d.selectedNameFilter())) + 1};
}

QByteArray gb18030(const QString &s)
{
    QStringEncoder enc("GB18030");
    if (!enc.isValid())
        return s.toUtf8();
    return enc.encode(s);
}

// Every line of the file: titles, rows, footer.
QList<QVariantList> allLines(const GridTable &t)
{
    QList<QVariantList> lines;
    QVariantList titles;
    for (const QString &s : t.titles)
        titles.append(s);
    lines.append(titles);
    lines.append(t.rows);
    if (!t.footer.isEmpty())
        lines.append(t.footer);
    return lines;
}

// Width of a text in character cells (Chinese characters take two).
int displayWidth(const QString &s)
{
    int w = 0;
    for (QChar c : s)
        w += c.unicode() >= 0x1100 ? 2 : 1;
    return w;
}

QList<int> columnWidths(const QList<QVariantList> &lines)
{
    QList<int> widths;
    for (const QVariantList &line : lines) {
        for (int c = 0; c < line.size(); ++c) {
            if (widths.size() <= c)
                widths.append(0);
            widths[c] = qMax(widths[c], displayWidth(cellText(line.at(c))));
        }
    }
    return widths;
}

// Lines of cells joined by a separator, lines by CR LF (none after the
// last), encoded GB18030.
QByteArray delimited(const GridTable &t, QChar separator, const std::function<QString(QString)> &cell)
{
    QStringList lines;
    for (const QVariantList &line : allLines(t)) {
        QStringList cells;
        for (const QVariant &v : line)
            cells.append(cell(cellText(v)));
        lines.append(cells.join(separator));
    }
    return gb18030(lines.join(QStringLiteral("\r\n")));
}

QString rtfEscape(const QString &s)
{
    QString out;
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (c == u'\\' || c == u'{' || c == u'}')
            out += QLatin1Char('\\') + c;
        else if (c == u'\n')
            out += QLatin1String("\\line ");
        else if (c == u'\t')
            out += QLatin1String("\\tab ");
        else if (u < 0x20)
            continue;
        else if (u < 0x80)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
    }
    return out;
}

}  // namespace

QString standardFilter() { return QStringLiteral("文本|*.TXT|CSV|*.CSV|HTML|*.HTM|RTF|*.RTF|EXCEL表格|*.XLS"); }
QString alternateFilter() { return QStringLiteral("文本|*.TXT|CSV|*.CSV|HTLM|*.HTM|RTF|*.RTF|XLS|*.XLS"); }

QStringList nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out.append(parts.at(i) + QStringLiteral(" (") + parts.at(i + 1) + QLatin1Char(')'));
    return out;
}

void setSaveDialog(SaveDialog dialog) { g_dialog = std::move(dialog); }

QString extension(int filterIndex)
{
    static const char *const ext[] = {"txt", "csv", "htm", "rtf", "xls"};
    return QLatin1String(ext[qBound(1, filterIndex, 5) - 1]);
}

QString completeFileName(const QString &chosen, int filterIndex)
{
    const QString ext = extension(filterIndex);
    if (chosen.right(3).compare(ext, Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen + QLatin1Char('.') + ext;
}

QString cellText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    if (isNumber(v))
        return Text::number(v.toDouble());
    return v.toString();
}

QByteArray toText(const GridTable &t)
{
    return delimited(t, QLatin1Char('\t'), [](QString s) {
        // A tab or line break inside a cell would split it.
        for (QChar &c : s)
            if (c == u'\t' || c == u'\r' || c == u'\n')
                c = u' ';
        return s;
    });
}

QByteArray toCsv(const GridTable &t)
{
    return delimited(t, QLatin1Char(';'), [](QString s) {
        s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + s + QLatin1Char('"');
    });
}

QByteArray toHtml(const GridTable &t, const QString &title)
{
    QString h;
    h += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>")
        + title.toHtmlEscaped() + QStringLiteral("</title>\n")
        + QStringLiteral("<style>table{border-collapse:collapse}th,td{border:1px solid #808080;padding:2px 4px}"
                         "td.t{mso-number-format:\"\\@\"}td.n{text-align:right}tfoot td{background:#ffffc0}</style>\n")
        + QStringLiteral("</head>\n<body>\n<table>\n<thead>\n<tr>");
    for (const QString &s : t.titles)
        h += QStringLiteral("<th>") + s.toHtmlEscaped() + QStringLiteral("</th>");
    h += QStringLiteral("</tr>\n</thead>\n");
    auto row = [&h](const QVariantList &cells) {
        h += QStringLiteral("<tr>");
        for (const QVariant &v : cells) {
            h += isNumber(v) ? QStringLiteral("<td class=\"n\">") : QStringLiteral("<td class=\"t\">");
            h += cellText(v).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
            h += QStringLiteral("</td>");
        }
        h += QStringLiteral("</tr>\n");
    };
    h += QStringLiteral("<tbody>\n");
    for (const QVariantList &r : t.rows)
        row(r);
    h += QStringLiteral("</tbody>\n");
    if (!t.footer.isEmpty()) {
        h += QStringLiteral("<tfoot>\n");
        row(t.footer);
        h += QStringLiteral("</tfoot>\n");
    }
    h += QStringLiteral("</table>\n</body>\n</html>\n");
    return h.toUtf8();
}

QByteArray toRtf(const GridTable &t)
{
    const QList<QVariantList> lines = allLines(t);
    const QList<int> widths = columnWidths(lines);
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
    QString r = QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 ") + fontName
        + QStringLiteral(";}}\n\\uc1\\f0\\fs20\n");
    int columns = int(widths.size());
    for (int i = 0; i < lines.size(); ++i) {
        r += QStringLiteral("\\trowd\\trgaph60\\trleft0");
        int edge = 0;
        for (int c = 0; c < columns; ++c) {
            edge += qBound(700, widths.at(c) * 110 + 240, 6000);
            r += QStringLiteral("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                                "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx")
                + QString::number(edge);
        }
        r += QLatin1Char('\n');
        const QVariantList &line = lines.at(i);
        for (int c = 0; c < columns; ++c) {
            const QVariant v = line.value(c);
            r += QStringLiteral("\\pard\\intbl") + (isNumber(v) ? QStringLiteral("\\qr") : QStringLiteral("\\ql"));
            r += i == 0 ? QStringLiteral("{\\b ") : QStringLiteral("{");
            r += rtfEscape(cellText(v)) + QStringLiteral("}\\cell\n");
        }
        r += QStringLiteral("\\row\n");
    }
    r += QStringLiteral("\\pard\\par\n}\n");
    return r.toLatin1();
}

QByteArray toXls(const GridTable &t, const QString &sheetName, QString *error)
{
    Xls::Sheet sheet;
    sheet.name = sheetName.isEmpty() ? QStringLiteral("Sheet1") : sheetName;
    sheet.rows = allLines(t);
    sheet.boldRows = {0};
    for (int w : columnWidths(sheet.rows))
        sheet.columnWidths.append(qBound(6, w + 2, 60));
    return Xls::workbook(sheet, error);
}

QByteArray write(const GridTable &t, Format format, const QString &title, QString *error)
{
    switch (format) {
    case Format::Text: return toText(t);
    case Format::Csv: return toCsv(t);
    case Format::Html: return toHtml(t, title);
    case Format::Rtf: return toRtf(t);
    case Format::Excel: return toXls(t, title, error);
    }
    return QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile f(path);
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
    QString error;
    const QByteArray bytes = write(grid->table(), Format(index), defaultName, &error);
    if ((bytes.isEmpty() && !error.isEmpty()) || !writeFile(path, bytes, &error)) {
        Msg::box(parent, QStringLiteral("错误"), error, Msg::Icon::Error);
        return QString();
    }
    Msg::autoCloseInfo(parent, QStringLiteral("提示"), QStringLiteral("导出数据成功！"));
    return path;
}
