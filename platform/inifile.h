#pragma once
// The settings file myini.ini: one section of plain "key=value" lines with
// Chinese keys. Read as UTF-8, or as GBK when the file is not valid UTF-8
// (settings files saved on Windows in the GBK code page); written as UTF-8,
// atomically.
#include <QList>
#include <QPair>
#include <QString>

class IniFile
{
public:
    explicit IniFile(QString path);

    QString readString(const QString &section, const QString &key, const QString &def) const;
    // 0 is false, any other integer true; missing or not a number gives def.
    bool readBool(const QString &section, const QString &key, bool def) const;
    int readInteger(const QString &section, const QString &key, int def) const;

    // Each write updates the file at once; false when it cannot be written
    // completely, and the file is then left as it was. A file that exists but
    // cannot be read is never written: its other keys would be lost.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeBool(const QString &section, const QString &key, bool value);
    // Several keys in one replacement of the file: all of them or none.
    bool writeStrings(const QString &section, const QList<QPair<QString, QString>> &values);
    // How writeBool stores a flag, for a flag written among other keys.
    static QString boolValue(bool value);

    // The file exists but could not be read (no permission, not a file, a
    // read error); reads then give the defaults.
    bool unreadable() const { return m_unreadable; }

private:
    struct Line {
        QString text;     // the raw line
        QString section;  // the section it belongs to
        QString key;      // empty for non key lines
    };
    void load();
    void set(const QString &section, const QString &key, const QString &value);
    bool save() const;
    qsizetype find(const QString &section, const QString &key) const;

    QString m_path;
    QList<Line> m_lines;
    bool m_unreadable = false;
};

// The program's settings file in the program folder, section 程序参数.
namespace Settings {
extern const QString Section;  // "程序参数"
// What the operator is told when a write fails: the disk or the folder
// refused it.
extern const QString WriteFailed;
// The file exists but cannot be read, so it was not written.
extern const QString Unreadable;
// Which of the two explains a write that just failed.
QString whyNotWritten();
QString path();
QString read(const QString &key, const QString &def);
bool readBool(const QString &key, bool def);
bool write(const QString &key, const QString &value);
bool writeBool(const QString &key, bool value);
// Several keys in one replacement of the file: all of them or none.
bool write(const QList<QPair<QString, QString>> &values);
}  // namespace Settings
