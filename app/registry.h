#pragma once
// The one place that knows every window of the program: it creates the
// windows that live for the run, opens the window behind a menu item and
// makes the work windows that open inside the main window. Each window is
// wired here when it is built; items whose window does not exist yet open
// nothing.
#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace Registry {
// Creates the windows that live for the whole run, once, after the log-in.
void createRunWindows();
// Frees them again (end of the program, tests).
void destroyRunWindows();
// The windows that live for the run, in the order they were created.
QList<QWidget *> runWindows();

// Opens the window behind a menu item, a tool button or a key that one
// window uses to open another; false when nothing is wired to it.
bool open(const QString &item);
void setOpener(const QString &item, std::function<void()> opener);

// Creates the work window behind a child-window menu item, or nullptr.
QWidget *createChild(const QString &item);
void setChildFactory(const QString &item, std::function<QWidget *()> factory);
}  // namespace Registry
