#include "platform/filerights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace FileRights {
namespace {

bool allowed(const QString &path, int right)
{
    // As the file system judges this process (its effective user).
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), right, AT_EACCESS) == 0;
}

QString userName(uid_t uid)
{
    passwd entry{}, *found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

QString groupName(gid_t gid)
{
    group entry{}, *found = nullptr;
    std::vector<char> buffer(16384);
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(gid);
}

// "rwxr-x---"
QString modeText(mode_t mode)
{
    static const char letters[] = "rwxrwxrwx";
    QString out;
    for (int i = 0; i < 9; ++i)
        out += (mode & (0400 >> i)) ? QLatin1Char(letters[i]) : QLatin1Char('-');
    return out;
}

// Whose the file or folder is and what its rights are, and who asks.
QString ownerText(const QString &path, const QString &what)
{
    struct stat st{};
    QString text;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        text = QStringLiteral("该%1属于用户“%2”、组“%3”，权限为 %4；")
                   .arg(what, userName(st.st_uid), groupName(st.st_gid), modeText(st.st_mode));
    return text + QStringLiteral("本程序以用户“%1”运行。请让电脑的管理员给这个用户读写它的权限。").arg(userName(::geteuid()));
}

}  // namespace

QString whyNotReadable(const QString &path, const QString &what)
{
    if (allowed(path, R_OK) || errno != EACCES)
        return QString();
    // A folder on the way that may not be entered keeps the file out of
    // reach, whatever the file's own rights.
    QStringList folders;
    for (QString folder = QFileInfo(path).absolutePath();; folder = QFileInfo(folder).path()) {
        folders.prepend(folder);
        if (QDir(folder).isRoot() || folder == QFileInfo(folder).path())
            break;
    }
    const QString file = QDir::toNativeSeparators(path);
    for (const QString &folder : std::as_const(folders))
        if (!allowed(folder, X_OK))
            return QStringLiteral("本程序没有进入文件夹“%1”的权限，无法读取其中的%2：%3\n")
                       .arg(QDir::toNativeSeparators(folder), what, file)
                   + ownerText(folder, QStringLiteral("文件夹"));
    return QStringLiteral("本程序没有读取%1的权限：%2\n").arg(what, file) + ownerText(path, QStringLiteral("文件"));
}

}  // namespace FileRights
