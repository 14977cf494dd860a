/*
 * Opens a path through the test hook when one is set, otherwise through QDesktopServices as a
 * local-file URL.
 */
#include "platform/shellopen.h"

#include <QDesktopServices>
#include <QUrl>

namespace Shell {
namespace {
bool (*g_opener)(const QString &) = nullptr;
}

bool open(const QString &path)
{
    if (g_opener)
        return g_opener(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setOpenerForTests(bool (*opener)(const QString &)) { g_opener = opener; }
}  // namespace Shell
