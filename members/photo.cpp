#include "members/photo.h"

#include "platform/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace MemberPhoto {
namespace {
QString fileName(const QString &cardNumber) { return cardNumber + QStringLiteral(".JPG"); }

// Every file of the folder that is this card's photo in some letter case.
QStringList photosOf(const QString &cardNumber)
{
    QStringList out;
    const QString wanted = fileName(cardNumber);
    const QDir dir(folder());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            out << dir.filePath(name);
    return out;
}
}  // namespace

QString folder() { return ProgramFolder::file(QStringLiteral("memberphoto")); }

bool isSafeCardNumber(const QString &cardNumber)
{
    if (cardNumber.isEmpty() || cardNumber.contains(QStringLiteral("..")))
        return false;
    for (QChar c : cardNumber) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

std::optional<QStringList> caseSpellings(const QString &name, int limit)
{
    QList<qsizetype> letters;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (name.at(i).toUpper() != name.at(i).toLower())
            letters << i;
    if (letters.size() >= 31 || (1LL << letters.size()) > limit)
        return std::nullopt;
    QStringList out;
    for (qint64 mask = 0; mask < (1LL << letters.size()); ++mask) {
        QString s = name;
        for (qsizetype b = 0; b < letters.size(); ++b) {
            const QChar c = s.at(letters.at(b));
            // Bit set: the other case of the letter as written.
            if (mask & (1LL << b))
                s[letters.at(b)] = c.isUpper() ? c.toLower() : c.toUpper();
        }
        out << s;
    }
    return out;
}

QString find(const QString &cardNumber)
{
    if (!isSafeCardNumber(cardNumber))
        return QString();
    // A shop keeps thousands of photos: ask for the few spellings the name
    // can have instead of listing the folder at every look-up. The two the
    // program writes (".JPG" chosen, ".jpg" camera) come first.
    const QString wanted = fileName(cardNumber);
    const std::optional<QStringList> spellings = caseSpellings(wanted, 256);
    if (!spellings) {
        const QStringList found = photosOf(cardNumber);
        return found.isEmpty() ? QString() : found.first();
    }
    const QDir dir(folder());
    const QString first[] = {wanted, cardNumber + QStringLiteral(".jpg")};
    auto at = [&dir](const QString &name) {
        const QString path = dir.filePath(name);
        return QFileInfo(path).isFile() ? path : QString();
    };
    for (const QString &name : first)
        if (const QString path = at(name); !path.isEmpty())
            return path;
    for (const QString &name : *spellings) {
        if (name == first[0] || name == first[1])
            continue;
        if (const QString path = at(name); !path.isEmpty())
            return path;
    }
    return QString();
}

bool store(const QString &cardNumber, const QString &sourceFile)
{
    if (!isSafeCardNumber(cardNumber) || !QDir().mkpath(folder()))
        return false;
    // Copy beside the target first, so a failed copy leaves the old photo.
    const QDir dir(folder());
    const QString target = dir.filePath(fileName(cardNumber));
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(sourceFile, partial))
        return false;
    for (const QString &old : photosOf(cardNumber))
        QFile::remove(old);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

}  // namespace MemberPhoto
