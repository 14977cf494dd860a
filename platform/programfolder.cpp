/*
 * Resolves the program folder, preferring the cleaned folder given to setPath() over the
 * executable's folder; file() joins relative paths onto it.
 */
#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace ProgramFolder {
namespace {
QString g_override;
}

QString path()
{
    if (!g_override.isEmpty())
        return g_override;
    return QCoreApplication::applicationDirPath();
}

QString file(const QString &relative) { return QDir(path()).filePath(relative); }

void setPath(const QString &folder) { g_override = QDir::cleanPath(folder); }
}  // namespace ProgramFolder
