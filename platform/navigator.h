#pragma once
// What a work window asks of the program's frame without knowing it: open
// the window behind a menu item or a name, hand a pre-filtered list over to
// a history window, and the history windows' shared auto-query flag. The
// main window installs itself; without one (tests of a single window) the
// requests do nothing.
#include <QString>

class QAction;

class Navigator
{
public:
    virtual ~Navigator();

    // The frame of this run, or nullptr.
    static Navigator *current();
    // Opens the window behind a menu item, a tool button or a window's name;
    // false when there is no frame or nothing is wired to it.
    static bool openWindow(const QString &item);

    // A menu item by its name; nullptr when unknown.
    virtual QAction *action(const QString &name) const = 0;
    // A click on a menu item made by program code; a disabled item does nothing.
    virtual void click(const QString &name) = 0;
    // Hand-over to a history window that should show pre-loaded rows: the
    // flag is cleared only when the item may be used, so a refused hand-over
    // leaves the next history window its own default query.
    virtual bool handOverPreFiltered(const QString &name) = 0;
    virtual bool open(const QString &item) = 0;

    // True when the next history window runs its own default query; false
    // while a pre-filtered list is being handed over to it.
    bool HistoryAutoQuery = true;

protected:
    Navigator();
};
