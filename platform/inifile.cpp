#include "platform/inifile.h"

#include "platform/programfolder.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <unistd.h>

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
    load();
}

static bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void IniFile::load()
{
    m_lines.clear();
    m_unreadable = false;
    QFile f(m_path);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly)) {
        m_unreadable = true;
        return;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        m_unreadable = true;
        return;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QString text;
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes);
        if (utf8.hasError()) {
            QStringDecoder gbk("GBK");
            if (gbk.isValid())
                text = gbk.decode(bytes);
        }
    }
    QString section;
    const QStringList raw = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QString line = raw.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (i == raw.size() - 1 && line.isEmpty())
            break;
        Line l;
        l.text = line;
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            section = t.mid(1, t.size() - 2).trimmed();
        } else if (!t.startsWith(QLatin1Char(';')) && t.contains(QLatin1Char('='))) {
            l.key = t.left(t.indexOf(QLatin1Char('='))).trimmed();
        }
        l.section = section;
        m_lines.append(l);
    }
}

qsizetype IniFile::find(const QString &section, const QString &key) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line &l = m_lines.at(i);
        if (!l.key.isEmpty() && sameName(l.section, section) && sameName(l.key, key))
            return i;
    }
    return -1;
}

// A value with a line break cannot stand on one line as it is, so it is
// written in double quotes with the breaks as \n (and \r), and a backslash
// inside the quotes doubled. Windows itself drops a pair of quotes around a
// value, and files saved on Windows carry no quotes, so they (paths with
// backslashes included) read as they stand. A value that already has quotes at
// both ends gets a second pair, so it comes back with its own quotes.
static bool quoted(const QString &v)
{
    return v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'));
}

static QString escapeValue(const QString &value)
{
    if (!value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')) && !quoted(value.trimmed()))
        return value;
    QString out;
    out.reserve(value.size() + 8);
    out += QLatin1Char('"');
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

static QString unescapeValue(const QString &raw)
{
    if (!quoted(raw))
        return raw;
    const QString inner = raw.mid(1, raw.size() - 2);
    QString out;
    out.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        if (c == QLatin1Char('\\') && i + 1 < inner.size()) {
            const QChar n = inner.at(i + 1);
            if (n == QLatin1Char('n') || n == QLatin1Char('r') || n == QLatin1Char('\\')) {
                out += n == QLatin1Char('n') ? QChar(u'\n') : n == QLatin1Char('r') ? QChar(u'\r') : n;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const qsizetype i = find(section, key);
    if (i < 0)
        return def;
    const QString &t = m_lines.at(i).text;
    return unescapeValue(t.mid(t.indexOf(QLatin1Char('=')) + 1).trimmed());
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    const int v = readString(section, key, QString()).toInt(&ok);
    return ok ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    set(section, key, value);
    return save();
}

bool IniFile::writeStrings(const QString &section, const QList<QPair<QString, QString>> &values)
{
    for (const auto &[key, value] : values)
        set(section, key, value);
    return save();
}

void IniFile::set(const QString &section, const QString &key, const QString &value)
{
    const QString text = key + QLatin1Char('=') + escapeValue(value);
    const qsizetype i = find(section, key);
    if (i >= 0) {
        m_lines[i].text = text;
    } else {
        // Append after the last line of the section, or start the section.
        qsizetype last = -1;
        bool headerSeen = false;
        for (qsizetype j = 0; j < m_lines.size(); ++j) {
            if (sameName(m_lines.at(j).section, section)) {
                last = j;
                headerSeen = true;
            }
        }
        Line l{text, section, key};
        if (!headerSeen) {
            if (!m_lines.isEmpty() && !m_lines.last().text.trimmed().isEmpty())
                m_lines.append(Line{QString(), m_lines.last().section, QString()});
            m_lines.append(Line{QLatin1Char('[') + section + QLatin1Char(']'), section, QString()});
            m_lines.append(l);
        } else {
            // Skip trailing blank lines of the section.
            while (last > 0 && m_lines.at(last).key.isEmpty() && m_lines.at(last).text.trimmed().isEmpty())
                --last;
            m_lines.insert(last + 1, l);
        }
    }
}

QString IniFile::boolValue(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, boolValue(value));
}

bool IniFile::save() const
{
    // Only what was read is written back: a file that could not be read
    // would come back with nothing but the keys of this write.
    if (m_unreadable)
        return false;
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray out;
    for (const Line &l : m_lines) {
        out += l.text.toUtf8();
        out += "\n";
    }
    // Every byte written and on the disk before the new file takes the old
    // one's place (a full disk fails here); otherwise the old file stays whole.
    if (f.write(out) != out.size() || !f.flush() || ::fsync(f.handle()) != 0) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

namespace Settings {
const QString Section = QStringLiteral("程序参数");
const QString WriteFailed = QStringLiteral("设置无法写入设置文件 myini.ini（磁盘已满或没有写入权限），原来的设置没有改变！");
const QString Unreadable = QStringLiteral("设置文件 myini.ini 存在，但无法读取（没有读取权限，或它不是一个文件），"
                                          "为了不丢失其中原来的设置，本次设置没有保存！请检查该文件后再试。");

QString whyNotWritten() { return IniFile(path()).unreadable() ? Unreadable : WriteFailed; }

QString path() { return ProgramFolder::file(QStringLiteral("myini.ini")); }

QString read(const QString &key, const QString &def)
{
    return IniFile(path()).readString(Section, key, def);
}

bool readBool(const QString &key, bool def) { return IniFile(path()).readBool(Section, key, def); }

bool write(const QString &key, const QString &value)
{
    IniFile ini(path());
    return ini.writeString(Section, key, value);
}

bool writeBool(const QString &key, bool value)
{
    IniFile ini(path());
    return ini.writeBool(Section, key, value);
}

bool write(const QList<QPair<QString, QString>> &values)
{
    IniFile ini(path());
    return ini.writeStrings(Section, values);
}
}  // namespace Settings
