#include "members/photo.h"

#include "platform/programfolder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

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

QString cardNumberProblem(const QString &cardNumber)
{
    if (cardNumber.isEmpty())
        return QStringLiteral("会员卡号是空的，无法保存照片！");
    bool unsafe = cardNumber.contains(QStringLiteral(".."));
    for (QChar c : cardNumber)
        unsafe = unsafe || c == u'/' || c == u'\\' || c.category() == QChar::Other_Control;
    if (unsafe)
        return QStringLiteral("会员卡号中含有不能用于照片文件名的字符（/、\\、..或控制字符），无法保存照片！");
    // Room for the name while it is copied (".JPG.part") within the usual
    // limit of 255 bytes per file name.
    if (QFile::encodeName(fileName(cardNumber) + QStringLiteral(".part")).size() > 255)
        return QStringLiteral("会员卡号太长，不能用作照片文件名，无法保存照片！");
    return QString();
}

bool isSafeCardNumber(const QString &cardNumber) { return cardNumberProblem(cardNumber).isEmpty(); }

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
    const QString first[] = {wanted, cardNumber + QStringLiteral(".jpg")};
    // Plain stat calls: a card without a photo asks for every spelling.
    const QString base = folder() + QLatin1Char('/');
    const QByteArray encodedBase = QFile::encodeName(base);
    auto at = [&](const QString &name) {
        struct stat st;
        const QByteArray path = encodedBase + QFile::encodeName(name);
        return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) ? base + name : QString();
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

bool store(const QString &cardNumber, const QString &sourceFile, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const QString problem = cardNumberProblem(cardNumber);
    if (!problem.isEmpty())
        return fail(problem);
    if (!QDir().mkpath(folder()))
        return fail(QStringLiteral("无法创建照片文件夹“%1”，照片没有保存！").arg(QDir::toNativeSeparators(folder())));
    // Copy beside the target first, so a failed copy leaves the old photo.
    const QDir dir(folder());
    const QString target = dir.filePath(fileName(cardNumber));
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    QFile source(sourceFile);
    if (!source.copy(partial)) {
        QFile::remove(partial);  // a copy cut short (disk full) leaves nothing behind
        return fail(QStringLiteral("照片没有保存！复制图片文件“%1”失败：%2")
                        .arg(QDir::toNativeSeparators(sourceFile), source.errorString()));
    }
    for (const QString &old : photosOf(cardNumber))
        QFile::remove(old);
    QFile copied(partial);
    if (!copied.rename(target)) {
        const QString why = copied.errorString();
        QFile::remove(partial);
        return fail(QStringLiteral("照片没有保存！无法写入照片文件“%1”：%2").arg(QDir::toNativeSeparators(target), why));
    }
    return true;
}

}  // namespace MemberPhoto
