#pragma once
// What every window of the program shares and sets up once on the
// application: the Chinese locale (dates, month and day names, Qt's own
// dialogs), Qt's Chinese translation for its buttons and dialogs, the
// program's font and icon, and the keyboard rule that Enter presses a
// focused button.
// The program calls it at start; the tests call it too, so windows are
// measured and driven as the shop sees them.
class QApplication;

namespace DesktopSetup {
void install(QApplication *app);
}
