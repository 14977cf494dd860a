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

}  // namespace FileRights
