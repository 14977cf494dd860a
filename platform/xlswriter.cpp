#include "platform/xlswriter.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>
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

// Each text of the shared string table once, numbered in the order first
// met: the characters one after another, and an open-addressing table from
// a hash of the text to its number. A big export looks up every text cell
// here, so a look-up compares stored hashes and touches the characters only
// on a match.
class TextTable
{
public:
    // The number of the text, added when new.
    quint32 indexOf(QStringView s)
    {
        if ((size() + 1) * 2 > m_slots.size())
            grow();
        const size_t full = qHash(s);
        const quint32 hash = quint32(full) ^ quint32(full >> 32);
        const qsizetype mask = m_slots.size() - 1;
        for (qsizetype i = hash & mask;; i = (i + 1) & mask) {
            const quint64 slot = m_slots.at(i);
            if (slot == 0) {
                const quint32 index = quint32(size());
                m_chars.append(s);
                m_starts.append(m_chars.size());
                m_slots[i] = quint64(hash) << 32 | (index + 1);
                return index;
            }
            if (quint32(slot >> 32) == hash && at(quint32(slot) - 1) == s)
                return quint32(slot) - 1;
        }
    }
    qsizetype size() const { return m_starts.size() - 1; }
    QStringView at(qsizetype i) const
    {
        return QStringView(m_chars).mid(m_starts.at(i), m_starts.at(i + 1) - m_starts.at(i));
    }

private:
    void grow()
    {
        QList<quint64> table(qMax<qsizetype>(1024, m_slots.size() * 2), 0);
        const qsizetype mask = table.size() - 1;
        for (quint64 slot : std::as_const(m_slots)) {
            if (slot == 0)
                continue;
            qsizetype i = quint32(slot >> 32) & mask;
            while (table.at(i) != 0)
                i = (i + 1) & mask;
            table[i] = slot;
        }
        m_slots.swap(table);
    }

    QString m_chars;
    QList<qsizetype> m_starts{0};
    QList<quint64> m_slots;  // hash << 32 | number + 1; 0 when free
};

// Appends the shared string table to the stream as an SST record and as
// many CONTINUE records as it needs, then its EXTSST index.
void appendStringTable(Bytes &out, const TextTable &texts, quint32 textCells)
{
    const qsizetype n = texts.size();
    // Where every eighth string starts (more per bucket when there would be
    // over 128 buckets): in the stream, and within its record.
    const int perBucket = int(qMax<qsizetype>(8, (n + 127) / 128));
    QList<QPair<quint32, quint16>> buckets;
    qsizetype recordAt = out.size();
    auto beginRecord = [&](quint16 type) {
        recordAt = out.size();
        out.u16(type);
        out.u16(0);  // the length, set when the record ends
    };
    auto endRecord = [&] { qToLittleEndian(quint16(out.size() - recordAt - 4), out.b.data() + recordAt + 2); };
    auto room = [&] { return MaxRecordData - int(out.size() - recordAt - 4); };
    beginRecord(SST);
    out.u32(textCells);
    out.u32(quint32(n));
    for (qsizetype i = 0; i < n; ++i) {
        const QStringView s = texts.at(i);
        // The three header bytes and the first character stay together.
        if (room() < 5) {
            endRecord();
            beginRecord(CONTINUE);
        }
        if (i % perBucket == 0)
            buckets.append({quint32(out.size()), quint16(out.size() - recordAt)});
        out.u16(quint16(s.size()));
        out.u8(1);  // 16-bit characters
        qsizetype done = 0;
        while (done < s.size()) {
            if (room() < 2) {
                // A string goes on in the next record, which repeats the flags.
                endRecord();
                beginRecord(CONTINUE);
                out.u8(1);
            }
            const qsizetype count = qMin(s.size() - done, qsizetype(room() / 2));
            const qsizetype at = out.b.size();
            out.b.resize(at + count * 2);
            qToLittleEndian<quint16>(s.utf16() + done, count, out.b.data() + at);
            done += count;
        }
    }
    endRecord();
    Bytes x;
    x.u16(quint16(perBucket));
    for (const auto &[inStream, inRecord] : buckets) {
        x.u32(inStream);
        x.u16(inRecord);
        x.u16(0);
    }
    record(out, EXTSST, x.b);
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

struct Book::Data
{
    struct SheetData
    {
        QString name;
        QList<int> columnWidths;
        int rows = 0;
        int columns = 0;
        QByteArray cells;  // NUMBER and LABELSST records
    };
    QList<SheetData> sheets;
    TextTable texts;
    quint32 textCells = 0;
};

Book::Book() : d(new Data) {}
Book::~Book() { delete d; }

void Book::beginSheet(const QString &name, const QList<int> &columnWidths)
{
    Data::SheetData s;
    s.name = name;
    s.columnWidths = columnWidths;
    d->sheets.append(s);
}

int Book::rowsInSheet() const { return d->sheets.isEmpty() ? 0 : d->sheets.constLast().rows; }
void Book::setColumnWidths(const QList<int> &widths)
{
    for (Data::SheetData &s : d->sheets)
        s.columnWidths = widths;
}

int Book::sheetCount() const { return int(d->sheets.size()); }

bool Book::addRow(const QVariantList &row, bool bold, QString *error)
{
    if (d->sheets.isEmpty())
        beginSheet(QStringLiteral("Sheet1"));
    Data::SheetData &sheet = d->sheets.last();
    if (sheet.rows >= MaxRows) {
        if (error)
            *error = QStringLiteral("数据超过了 Excel 97-2003 表格每页 %1 行的上限，请改用其他文件类型导出。").arg(MaxRows);
        return false;
    }
    if (row.size() > MaxColumns) {
        if (error)
            *error = QStringLiteral("数据共 %1 列，超过了 Excel 97-2003 表格每页 %2 列的上限，请改用其他文件类型导出。")
                         .arg(row.size())
                         .arg(MaxColumns);
        return false;
    }
    const int r = sheet.rows++;
    sheet.columns = qMax(sheet.columns, int(row.size()));
    // Each cell's record is put together here and appended whole.
    char cell[18];
    qToLittleEndian(quint16(r), cell + 4);
    for (int c = 0; c < row.size(); ++c) {
        const QVariant &v = row.at(c);
        if (v.isNull() || !v.isValid())
            continue;
        qToLittleEndian(quint16(c), cell + 6);
        if (isNumber(v)) {
            qToLittleEndian(quint16(NUMBER), cell);
            qToLittleEndian(quint16(14), cell + 2);
            qToLittleEndian(bold ? XfBoldNumber : XfGeneral, cell + 8);
            const double number = v.toDouble();
            quint64 bits;
            std::memcpy(&bits, &number, 8);
            qToLittleEndian(bits, cell + 10);
            sheet.cells.append(cell, 18);
            continue;
        }
        const QString text = v.toString();
        const QStringView s = QStringView(text).left(MaxCellText);
        if (s.isEmpty())
            continue;
        qToLittleEndian(quint16(LABELSST), cell);
        qToLittleEndian(quint16(10), cell + 2);
        qToLittleEndian(bold ? XfBoldText : XfText, cell + 8);
        qToLittleEndian(d->texts.indexOf(s), cell + 10);
        sheet.cells.append(cell, 14);
        ++d->textCells;
    }
    return true;
}

bool Book::write(QIODevice *out, QString *error) const
{
    QList<Data::SheetData> sheets = d->sheets;
    if (sheets.isEmpty())
        sheets.append(Data::SheetData{QStringLiteral("Sheet1"), {}, 0, 0, {}});

    // Workbook globals.
    Bytes g;
    record(g, BOF, bof(0x0005));
    {
        Bytes x;
        x.u16(1200);  // texts are UTF-16
        record(g, CODEPAGE, x.b);
    }
    {
        Bytes x;
        x.u16(0);  // dates count from 1900
        record(g, DATEMODE, x.b);
    }
    {
        Bytes x;
        x.u16(0);
        x.u16(0);
        x.u16(0x4000);
        x.u16(0x2000);
        x.u16(0x0038);  // scroll bars and sheet tabs shown
        x.u16(0);       // first sheet active
        x.u16(0);
        x.u16(1);
        x.u16(0x0258);
        record(g, WINDOW1, x.b);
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
        Bytes x;
        x.u16(0x8000);  // built-in style "Normal" on format 0
        x.u8(0);
        x.u8(0xFF);
        record(g, STYLE, x.b);
    }
    QList<int> boundSheetAt;
    for (const Data::SheetData &sheet : sheets) {
        boundSheetAt.append(g.size());
        Bytes x;
        x.u32(0);  // the sheet's position, filled in below
        x.u8(0);   // visible
        x.u8(0);   // worksheet
        x.b.append(shortName(sheetName(sheet.name)));
        record(g, BOUNDSHEET, x.b);
    }
    appendStringTable(g, d->texts, d->textCells);
    record(g, EOF_, QByteArray());

    // The worksheets: each one's head, its cells as they were built, its end.
    QList<QByteArray> heads;
    Bytes end;
    record(end, EOF_, QByteArray());
    qint64 at = g.size();
    for (int i = 0; i < sheets.size(); ++i) {
        const Data::SheetData &sheet = sheets.at(i);
        qToLittleEndian(quint32(at), g.b.data() + boundSheetAt.at(i) + 4);
        Bytes h;
        record(h, BOF, bof(0x0010));
        {
            Bytes x;
            x.u32(0);
            x.u32(quint32(sheet.rows));
            x.u16(0);
            x.u16(quint16(sheet.columns));
            x.u16(0);
            record(h, DIMENSIONS, x.b);
        }
        for (int c = 0; c < qMin(int(sheet.columnWidths.size()), MaxColumns); ++c) {
            Bytes x;
            x.u16(quint16(c));
            x.u16(quint16(c));
            x.u16(quint16(qBound(1, sheet.columnWidths.at(c), 255) * 256));
            x.u16(XfGeneral);
            x.u16(0);
            x.u16(0);
            record(h, COLINFO, x.b);
        }
        {
            Bytes x;
            // Grid lines, headings, zeros; the first sheet is the selected one.
            x.u16(i == 0 ? 0x06B6 : 0x00B6);
            x.u16(0);
            x.u16(0);
            x.u32(64);
            x.u16(0);
            x.u16(0);
            x.u32(0);
            record(h, WINDOW2, x.b);
        }
        heads.append(h.b);
        at += h.size() + sheet.cells.size() + end.size();
    }
    QList<QByteArray> stream{g.b};
    for (int i = 0; i < sheets.size(); ++i)
        stream << heads.at(i) << sheets.at(i).cells << end.b;
    if (!writeCompoundFile(out, QStringLiteral("Workbook"), stream)) {
        if (error)
            *error = out->errorString();
        return false;
    }
    return true;
}

QByteArray workbook(const Sheet &sheet, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    if (sheet.rows.size() > MaxRows)
        return fail(QStringLiteral("数据共 %1 行，超过了 Excel 97-2003 表格每页 %2 行的上限，请改用其他文件类型导出。")
                        .arg(sheet.rows.size())
                        .arg(MaxRows));
    Book book;
    book.beginSheet(sheet.name, sheet.columnWidths);
    QString why;
    for (int r = 0; r < sheet.rows.size(); ++r)
        if (!book.addRow(sheet.rows.at(r), sheet.boldRows.contains(r), &why))
            return fail(why);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!book.write(&buffer, &why))
        return fail(why);
    return buffer.data();
}

QByteArray compoundFile(const QString &streamName, QByteArray stream)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeCompoundFile(&buffer, streamName, {stream});
    return buffer.data();
}

bool writeCompoundFile(QIODevice *out, const QString &streamName, const QList<QByteArray> &stream)
{
    constexpr int Sector = 512;
    constexpr quint32 FreeSect = 0xFFFFFFFF, EndOfChain = 0xFFFFFFFE, FatSect = 0xFFFFFFFD,
                      DifSect = 0xFFFFFFFC, NoStream = 0xFFFFFFFF;
    qint64 length = 0;
    for (const QByteArray &piece : stream)
        length += piece.size();
    // Streams under 4096 bytes would belong in the mini stream; padding the
    // stream to that size keeps one simple layout for every file.
    const qint64 padded = qMax<qint64>(length, 4096);
    const quint32 streamSize = quint32(padded);
    const int dataSectors = int((padded + Sector - 1) / Sector);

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

    Bytes tail;
    tail.b = QByteArray(qint64(dataSectors) * Sector - length, '\0');
    tail.b.append(dir.b);
    for (quint32 v : table)
        tail.u32(v);
    for (int i = 0; i < difat; ++i) {
        for (int j = 0; j < 127; ++j) {
            const int k = 109 + i * 127 + j;
            tail.u32(k < fat ? firstFat + quint32(k) : FreeSect);
        }
        tail.u32(i + 1 < difat ? firstDifat + quint32(i + 1) : EndOfChain);
    }
    if (out->write(h.b) != h.b.size())
        return false;
    for (const QByteArray &piece : stream)
        if (out->write(piece) != piece.size())
            return false;
    return out->write(tail.b) == tail.b.size();
}

}  // namespace Xls
