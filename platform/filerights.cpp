/*
 * Builds Chinese messages for the shop's user when a file cannot be read, or when replacing it
 * would take it from its owner or group. Each message names the owner, the group and the rights,
 * and the account the program runs as. whyNotReadable judges access as the effective user and, on
 * EACCES, names the first folder from the root down that cannot be entered. whyNotTakenOver judges
 * whether a replacement made by this account could keep the file's owner and group. An empty
 * result means nothing needs saying.
 */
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
#include <algorithm>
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
    // With no entry, or one that does not fit the 16384 bytes, the number is given instead: uid
    // 1001 becomes "1001".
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
    // Bit 0400>>i is tested for i from 0 to 8: mode 0750 gives "rwxr-x---".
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
    // When stat fails, only the part about the running account is given.
    return text + QStringLiteral("本程序以用户“%1”运行。请让电脑的管理员给这个用户读写它的权限。").arg(userName(::geteuid()));
}

// Whether the account uid belongs to group gid (its own group or another).
bool memberOf(uid_t uid, gid_t gid)
{
    passwd entry{}, *found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    if (found->pw_gid == gid)
        return true;
    int count = 64;
    std::vector<gid_t> groups(count);
    // When 64 entries are too few, getgrouplist returns -1 and sets count to the number needed;
    // the second call uses a buffer of that size.
    if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
        groups.resize(count);
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0)
            return false;
    }
    // Only the first count entries hold groups.
    return std::find(groups.begin(), groups.begin() + count, gid) != groups.begin() + count;
}

// Whether this process may give a file it owns the group gid.
bool mayGive(gid_t gid)
{
    if (::getegid() == gid)
        return true;
    // A count of 0 means there are no supplementary groups; getgroups(0, nullptr) only asks for
    // that count.
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? count : 0);
    return count > 0 && ::getgroups(count, groups.data()) == count
           && std::find(groups.begin(), groups.end(), gid) != groups.end();
}

}  // namespace

QString whyNotTakenOver(const QString &path, const QString &what)
{
    struct stat st{};
    // A file that cannot be stat'ed has nothing to lose.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    const uid_t me = ::geteuid();
    // Root can give a replacement back both the old owner and the old group.
    if (me == 0)
        return QString();
    // True when this process may give the replacement the file's group, either as its effective
    // group or as one of its supplementary groups.
    const bool groupKept = mayGive(st.st_gid);
    // The owner reaches it through the group once this account owns it.
    const bool ownerKept = st.st_uid == me || !(st.st_mode & S_IWUSR)
                           || (groupKept && (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP)
                               && memberOf(st.st_uid, st.st_gid));
    // The group's accounts keep their rights only with the group.
    const bool othersKept = groupKept || !(st.st_mode & S_IWGRP);
    if (ownerKept && othersKept)
        return QString();
    const QString file = QDir::toNativeSeparators(path);
    const QString rights = QStringLiteral("该%1属于用户“%2”、组“%3”，权限为 %4。")
                               .arg(what, userName(st.st_uid), groupName(st.st_gid), modeText(st.st_mode));
    const QString who = QStringLiteral("本程序以用户“%1”运行").arg(userName(me));
    // A lost group is reported first, even when the owner would lose access as well.
    if (!groupKept)
        return QStringLiteral("%1，不属于组“%2”：换上的%3将不能交给这个组，组里的用户将无法再读写它：%4\n%5"
                              "请用该文件的所有者或属于这个组的用户运行本程序。")
            .arg(who, groupName(st.st_gid), what, file, rights);
    // The remaining case: the group is kept, but the owner could write the file and would not
    // reach the replacement through the group.
    return QStringLiteral("%1，只有系统管理员（root）能把换上的%2交给它原来的所有者“%3”，而用户“%3”不能通过组“%4”读写它：%5\n%6"
                          "请用用户“%3”运行本程序，或让电脑的管理员给组“%4”读写这个文件的权限、把用户“%3”加入这个组。")
        .arg(who, what, userName(st.st_uid), groupName(st.st_gid), file, rights);
}

QString whyNotReadable(const QString &path, const QString &what)
{
    // Only a refusal is explained; a missing file or any other failure gives an empty string.
    if (allowed(path, R_OK) || errno != EACCES)
        return QString();
    // A folder on the way that may not be entered keeps the file out of
    // reach, whatever the file's own rights.
    QStringList folders;
    // /srv/shop/data.db gives "/", "/srv", "/srv/shop" in that order. The loop stops at the root,
    // or where path() no longer shortens the folder.
    for (QString folder = QFileInfo(path).absolutePath();; folder = QFileInfo(folder).path()) {
        folders.prepend(folder);
        if (QDir(folder).isRoot() || folder == QFileInfo(folder).path())
            break;
    }
    const QString file = QDir::toNativeSeparators(path);
    // The folder nearest the root that cannot be entered is named, since it blocks everything
    // below it.
    for (const QString &folder : std::as_const(folders))
        if (!allowed(folder, X_OK))
            return QStringLiteral("本程序没有进入文件夹“%1”的权限，无法读取其中的%2：%3\n")
                       .arg(QDir::toNativeSeparators(folder), what, file)
                   + ownerText(folder, QStringLiteral("文件夹"));
    // Every folder can be entered, so the file's own rights are to blame.
    return QStringLiteral("本程序没有读取%1的权限：%2\n").arg(what, file) + ownerText(path, QStringLiteral("文件"));
}

}  // namespace FileRights
