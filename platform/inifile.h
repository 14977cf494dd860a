#pragma once
// The settings file myini.ini: one section of plain "key=value" lines with
// Chinese keys. Read as UTF-8, or as GBK when the file is not valid UTF-8
// (files written by the Windows original); written as UTF-8, atomically.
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
    // completely, and the file is then left as it was.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeBool(const QString &section, const QString &key, bool value);

private:
    struct Line {
        QString text;     // the raw line
        QString section;  // the section it belongs to
        QString key;      // empty for non key lines
    };
    void load();
    bool save() const;
    qsizetype find(const QString &section, const QString &key) const;

    QString m_path;
    QList<Line> m_lines;
};

// The program's settings file in the program folder, section 程序参数.
namespace Settings {
extern const QString Section;  // "程序参数"
// What the operator is told when a write fails.
extern const QString WriteFailed;
QString path();
QString read(const QString &key, const QString &def);
bool readBool(const QString &key, bool def);
bool write(const QString &key, const QString &value);
bool writeBool(const QString &key, bool value);
}  // namespace Settings
