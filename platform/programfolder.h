#pragma once
// The folder the program runs in: the executable's folder, which holds the
// database, the settings file, pictures, photos and backups.
#include <QString>

namespace ProgramFolder {
QString path();                       // without trailing slash
QString file(const QString &relative);  // path() + "/" + relative
void setPath(const QString &folder);  // tests only
}  // namespace ProgramFolder
