#include "platform/xlswriter.h"

#include <QHash>
#include <QtEndian>
#include <cstring>

namespace Xls {
namespace {

// Little-endian byte buffer.
struct Bytes
{
    QByteArray b;
    void u8(quint8 v) { b.append(char(v)); }
    void u16(quint16 v)
    {
        char x[2];
        qToLittleEndian(v, x);
        b.append(x, 2);
    }
    void u32(quint32 v)
    {
        char x[4];
        qToLittleEndian(v, x);
        b.append(x, 4);
    }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char x[8];
        qToLittleEndian(bits, x);
        b.append(x, 8);
    }
    void utf16(const QString &s)
    {
        for (QChar c : s)
            u16(c.unicode());
    }
    int size() const { return int(b.size()); }
};

// Record types of the workbook stream.
enum : quint16 {
    BOF = 0x0809, EOF_ = 0x000A, CODEPAGE = 0x0042, DATEMODE = 0x0022, WINDOW1 = 0x003D,
    FONT = 0x0031, XF = 0x00E0, STYLE = 0x0293, BOUNDSHEET = 0x0085, SST = 0x00FC,
    CONTINUE = 0x003C, EXTSST = 0x00FF, DIMENSIONS = 0x0200, COLINFO = 0x007D,
    WINDOW2 = 0x023E, LABELSST = 0x00FD, NUMBER = 0x0203,
};

// Largest record body; longer data goes on in CONTINUE records.
constexpr int MaxRecordData = 8224;
constexpr int MaxCellText = 32767;

// Cell formats (XF indexes) written after the fifteen style formats.
constexpr quint16 XfGeneral = 15;
constexpr quint16 XfText = 16;
constexpr quint16 XfBoldText = 17;
constexpr quint16 XfBoldNumber = 18;

void record(Bytes &out, quint16 type, const QByteArray &data)
{
    out.u16(type);
    out.u16(quint16(data.size()));
    out.b.append(data);
}

QByteArray bof(quint16 kind)
{
    Bytes d;
    d.u16(0x0600);  // BIFF8
    d.u16(kind);    // 0x0005 workbook globals, 0x0010 worksheet
    d.u16(0x0DBB);
    d.u16(0x07CC);
    d.u32(0);
    d.u32(0x00000006);
    return d.b;
}

QByteArray font(bool bold)
{
    static const QString name = QStringLiteral("宋体");
    Bytes d;
    d.u16(220);                 // height in twentieths of a point (11 pt)
    d.u16(0);                   // no italic, strike-out
    d.u16(0x7FFF);              // automatic colour
    d.u16(bold ? 700 : 400);    // weight
    d.u16(0);                   // no super/subscript
    d.u8(0);                    // no underline
    d.u8(0);                    // family
    d.u8(134);                  // GB2312 character set
    d.u8(0);
    d.u8(quint8(name.size()));
    d.u8(1);                    // 16-bit characters
    d.utf16(name);
    return d.b;
}

QByteArray xf(quint16 fontIndex, quint16 format, bool style, quint8 usedAttributes)
{
    Bytes d;
    d.u16(fontIndex);
    d.u16(format);
    d.u16(style ? 0xFFF5 : 0x0001);  // locked; a style format has no parent
    d.u8(0x20);                      // vertical alignment bottom
    d.u8(0);
    d.u8(0);
    d.u8(usedAttributes);
    d.u32(0);                        // no borders
    d.u32(0);
    d.u16(0x20C0);                   // default pattern colours
    return d.b;
}

QByteArray shortName(const QString &s)
{
    Bytes d;
    d.u8(quint8(s.size()));
    d.u8(1);
    d.utf16(s);
    return d.b;
}

// A sheet name Excel accepts: at most 31 characters, none of []:*?/\ .
QString sheetName(QString s)
{
    static const QString bad = QStringLiteral("[]:*?/\\");
    for (QChar &c : s)
        if (bad.contains(c) || c.unicode() < 0x20)
            c = u'_';
    s = s.left(31);
    return s.isEmpty() ? QStringLiteral("Sheet1") : s;
}

// The shared string table split into record bodies, with where each string
// starts (for the EXTSST index).
struct StringTable
{
    QList<QByteArray> chunks;
    struct Place { int chunk; int offset; };
    QList<Place> places;
};

StringTable buildStringTable(const QStringList &strings, quint32 total)
{
    StringTable t;
    Bytes first;
    first.u32(total);
    first.u32(quint32(strings.size()));
    t.chunks.append(first.b);
    auto room = [&t] { return MaxRecordData - int(t.chunks.last().size()); };
    for (const QString &s : strings) {
        // The three header bytes and the first character stay together.
        if (room() < 5)
            t.chunks.append(QByteArray());
        t.places.append({int(t.chunks.size()) - 1, int(t.chunks.last().size())});
        Bytes h;
        h.u16(quint16(s.size()));
        h.u8(1);
        t.chunks.last().append(h.b);
        int done = 0;
        while (done < s.size()) {
            if (room() < 2) {
                // A string goes on in the next record, which repeats the flags.
                t.chunks.append(QByteArray(1, char(1)));
            }
            const int n = qMin(int(s.size()) - done, room() / 2);
            Bytes c;
            c.utf16(s.mid(done, n));
            t.chunks.last().append(c.b);
            done += n;
        }
    }
    return t;
}

}  // namespace

bool isNumber(const QVariant &v)
{
    if (v.isNull())
        return false;
    const int type = v.typeId();
    return type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int
        || type == QMetaType::LongLong || type == QMetaType::UInt || type == QMetaType::ULongLong;
}

QByteArray workbook(const Sheet &sheet, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    int columns = 0;
    for (const QVariantList &r : sheet.rows)
        columns = qMax(columns, int(r.size()));
    if (sheet.rows.size() > MaxRows)
        return fail(QStringLiteral("数据共 %1 行，超过了 Excel 97-2003 表格每页 %2 行的上限，请改用其他文件类型导出。")
                        .arg(sheet.rows.size())
                        .arg(MaxRows));
    if (columns > MaxColumns)
        return fail(QStringLiteral("数据共 %1 列，超过了 Excel 97-2003 表格每页 %2 列的上限，请改用其他文件类型导出。")
                        .arg(columns)
                        .arg(MaxColumns));

    // Cells first: they decide the shared strings.
    QStringList strings;
    QHash<QString, quint32> stringIndex;
    quint32 textCells = 0;
    Bytes cells;
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const bool bold = sheet.boldRows.contains(r);
        const QVariantList &row = sheet.rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            const QVariant &v = row.at(c);
            if (v.isNull() || !v.isValid())
                continue;
            const bool number = isNumber(v);
            Bytes d;
            d.u16(quint16(r));
            d.u16(quint16(c));
            if (number) {
                d.u16(bold ? XfBoldNumber : XfGeneral);
                d.f64(v.toDouble());
                record(cells, NUMBER, d.b);
                continue;
            }
            const QString s = v.toString().left(MaxCellText);
            if (s.isEmpty())
                continue;
            auto it = stringIndex.constFind(s);
            if (it == stringIndex.constEnd()) {
                it = stringIndex.insert(s, quint32(strings.size()));
                strings.append(s);
            }
            d.u16(bold ? XfBoldText : XfText);
            d.u32(it.value());
            record(cells, LABELSST, d.b);
            ++textCells;
        }
    }

    // Workbook globals.
    Bytes g;
    record(g, BOF, bof(0x0005));
    {
        Bytes d;
        d.u16(1200);  // texts are UTF-16
        record(g, CODEPAGE, d.b);
    }
    {
        Bytes d;
        d.u16(0);  // dates count from 1900
        record(g, DATEMODE, d.b);
    }
    {
        Bytes d;
        d.u16(0);
        d.u16(0);
        d.u16(0x4000);
        d.u16(0x2000);
        d.u16(0x0038);  // scroll bars and sheet tabs shown
        d.u16(0);
        d.u16(0);
        d.u16(1);
        d.u16(0x0258);
        record(g, WINDOW1, d.b);
    }
    // Fonts 0 to 3 plain; index 4 does not exist in this format, so the fifth
    // record is font 5, the bold one.
    for (int i = 0; i < 4; ++i)
        record(g, FONT, font(false));
    record(g, FONT, font(true));
    record(g, XF, xf(0, 0, true, 0x00));
    for (int i = 1; i < 15; ++i)
        record(g, XF, xf(0, 0, true, 0xF4));
    record(g, XF, xf(0, 0, false, 0x00));    // 15 general
    record(g, XF, xf(0, 49, false, 0x04));   // 16 text ("@")
    record(g, XF, xf(5, 49, false, 0x0C));   // 17 bold text
    record(g, XF, xf(5, 0, false, 0x08));    // 18 bold number
    {
        Bytes d;
        d.u16(0x8000);  // built-in style "Normal" on format 0
        d.u8(0);
        d.u8(0xFF);
        record(g, STYLE, d.b);
    }
    const int boundSheetAt = g.size();
    {
        Bytes d;
        d.u32(0);  // the sheet's position, filled in below
        d.u8(0);   // visible
        d.u8(0);   // worksheet
        d.b.append(shortName(sheetName(sheet.name)));
        record(g, BOUNDSHEET, d.b);
    }
    const StringTable sst = buildStringTable(strings, textCells);
    QList<int> chunkStart;
    for (int i = 0; i < sst.chunks.size(); ++i) {
        chunkStart.append(g.size());
        record(g, i == 0 ? SST : CONTINUE, sst.chunks.at(i));
    }
    {
        // Index into the string table: every eighth string's position (more
        // per bucket when there would be over 128 buckets).
        const int n = int(strings.size());
        const int perBucket = qMax(8, (n + 127) / 128);
        Bytes d;
        d.u16(quint16(perBucket));
        for (int i = 0; i < n; i += perBucket) {
            const StringTable::Place p = sst.places.at(i);
            d.u32(quint32(chunkStart.at(p.chunk) + 4 + p.offset));
            d.u16(quint16(4 + p.offset));
            d.u16(0);
        }
        record(g, EXTSST, d.b);
    }
    record(g, EOF_, QByteArray());

    // The worksheet.
    const quint32 sheetAt = quint32(g.size());
    qToLittleEndian(sheetAt, g.b.data() + boundSheetAt + 4);
    record(g, BOF, bof(0x0010));
    {
        Bytes d;
        d.u32(0);
        d.u32(quint32(sheet.rows.size()));
        d.u16(0);
        d.u16(quint16(columns));
        d.u16(0);
        record(g, DIMENSIONS, d.b);
    }
    for (int c = 0; c < qMin(int(sheet.columnWidths.size()), MaxColumns); ++c) {
        Bytes d;
        d.u16(quint16(c));
        d.u16(quint16(c));
        d.u16(quint16(qBound(1, sheet.columnWidths.at(c), 255) * 256));
        d.u16(XfGeneral);
        d.u16(0);
        d.u16(0);
        record(g, COLINFO, d.b);
    }
    {
        Bytes d;
        d.u16(0x06B6);  // grid lines, headings, zeros, selected sheet
        d.u16(0);
        d.u16(0);
        d.u32(64);
        d.u16(0);
        d.u16(0);
        d.u32(0);
        record(g, WINDOW2, d.b);
    }
    g.b.append(cells.b);
    record(g, EOF_, QByteArray());

    return compoundFile(QStringLiteral("Workbook"), g.b);
}

QByteArray compoundFile(const QString &streamName, QByteArray stream)
{
    constexpr int Sector = 512;
    constexpr quint32 FreeSect = 0xFFFFFFFF, EndOfChain = 0xFFFFFFFE, FatSect = 0xFFFFFFFD,
                      DifSect = 0xFFFFFFFC, NoStream = 0xFFFFFFFF;
    // Streams under 4096 bytes would belong in the mini stream; padding the
    // stream to that size keeps one simple layout for every file.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    const quint32 streamSize = quint32(stream.size());
    const int dataSectors = int((stream.size() + Sector - 1) / Sector);
    stream.append(QByteArray(dataSectors * Sector - stream.size(), '\0'));

    // Sectors: the stream, one directory sector, the FAT, the DIFAT.
    int fat = 1, difat = 0;
    for (;;) {
        const int total = dataSectors + 1 + fat + difat;
        const int needFat = (total + 127) / 128;
        const int needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fat && needDifat == difat)
            break;
        fat = needFat;
        difat = needDifat;
    }
    const quint32 dirSector = quint32(dataSectors);
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDifat = firstFat + quint32(fat);

    QList<quint32> table(fat * 128, FreeSect);
    for (int i = 0; i < dataSectors; ++i)
        table[i] = i + 1 < dataSectors ? quint32(i + 1) : EndOfChain;
    table[dirSector] = EndOfChain;
    for (int i = 0; i < fat; ++i)
        table[firstFat + i] = FatSect;
    for (int i = 0; i < difat; ++i)
        table[firstDifat + i] = DifSect;

    Bytes h;
    h.b.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    h.b.append(QByteArray(16, '\0'));
    h.u16(0x003E);
    h.u16(0x0003);
    h.u16(0xFFFE);
    h.u16(9);   // 512-byte sectors
    h.u16(6);   // 64-byte mini sectors
    h.b.append(QByteArray(6, '\0'));
    h.u32(0);
    h.u32(quint32(fat));
    h.u32(dirSector);
    h.u32(0);
    h.u32(4096);
    h.u32(EndOfChain);
    h.u32(0);
    h.u32(difat ? firstDifat : EndOfChain);
    h.u32(quint32(difat));
    for (int i = 0; i < 109; ++i)
        h.u32(i < fat ? firstFat + quint32(i) : FreeSect);

    Bytes dir;
    auto entry = [&dir](const QString &name, quint8 type, quint32 child, quint32 start, quint32 size) {
        Bytes e;
        e.utf16(name);
        e.b.append(QByteArray(64 - e.size(), '\0'));
        e.u16(name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        e.u8(type);
        e.u8(1);  // black
        e.u32(NoStream);
        e.u32(NoStream);
        e.u32(child);
        e.b.append(QByteArray(16 + 4 + 16, '\0'));  // class id, state, times
        e.u32(start);
        e.u32(size);
        e.u32(0);
        dir.b.append(e.b);
    };
    entry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    entry(streamName, 2, NoStream, 0, streamSize);
    entry(QString(), 0, NoStream, 0, 0);
    entry(QString(), 0, NoStream, 0, 0);

    Bytes out;
    out.b = h.b;
    out.b.append(stream);
    out.b.append(dir.b);
    for (quint32 v : table)
        out.u32(v);
    for (int i = 0; i < difat; ++i) {
        for (int j = 0; j < 127; ++j) {
            const int k = 109 + i * 127 + j;
            out.u32(k < fat ? firstFat + quint32(k) : FreeSect);
        }
        out.u32(i + 1 < difat ? firstDifat + quint32(i + 1) : EndOfChain);
    }
    return out.b;
}

}  // namespace Xls
