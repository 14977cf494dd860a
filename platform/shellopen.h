#pragma once
// Opens a document or folder with the desktop's default handler.
#include <QString>

namespace Shell {
// Returns false when no handler took it; callers may ignore it.
bool open(const QString &path);
// Tests replace the opener to see what would be opened.
void setOpenerForTests(bool (*opener)(const QString &path));
}  // namespace Shell
