#pragma once
// The one place that knows every window of the program: it creates the
// windows that live for the run and opens the window behind a menu item.
// Each window is wired here when it is built; items whose window does not
// exist yet open nothing.
#include <QString>

class QWidget;

namespace Registry {
// Creates the windows that live for the whole run, once, after the log-in.
void createRunWindows();
// Frees them again (end of the program, tests).
void destroyRunWindows();
// Opens the modal window behind a menu item or tool button; false when
// nothing is wired to it.
bool open(const QString &item);
// Creates the work window behind a child-window menu item, or nullptr.
QWidget *createChild(const QString &item);
}  // namespace Registry
