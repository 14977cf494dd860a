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

QString find(const QString &cardNumber)
{
    if (!isSafeCardNumber(cardNumber))
        return QString();
    const QString exact = QDir(folder()).filePath(fileName(cardNumber));
    if (QFileInfo(exact).isFile())
        return exact;
    const QStringList found = photosOf(cardNumber);
    return found.isEmpty() ? QString() : found.first();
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
