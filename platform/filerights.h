#pragma once
// What keeps this process from reading a file: the file's own rights or a
// folder on the way, said in Chinese for the operator.
#include <QString>

namespace FileRights {

// Why this process may not read the file at path (named as what, e.g.
// "数据库文件"): which file (or which
// folder on the way to it) lacks which right, its owner, group and rights
// and the user the program runs as. Empty when it may read it, and when
// the file is missing or cannot be reached for another reason (those are
// said where the file is opened).
QString whyNotReadable(const QString &path, const QString &what);

// Why a file this process makes cannot take the place of the file at path
// (named as what) without shutting out an account that may write it now:
// it gets path's group and rights, but only root may give it path's owner,
// who then reaches it through the group alone. Empty when nobody loses a
// right (this process is root or owns path, or the owner is a member of
// path's group and the group may read and write it) or path is missing.
QString whyNotTakenOver(const QString &path, const QString &what);

}  // namespace FileRights
