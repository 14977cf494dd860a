#pragma once
// Program start-up up to the message loop, and the end of the program.

// Creates the data module and the main window, opens the database, runs the
// log-in and creates the windows that live for the run. False: the program
// must end without entering the message loop.
bool startProgram();
// Frees everything startProgram created.
void endProgram();

namespace Startup {

// Opens shopDb on the program's database before the log-in: the quick
// checks (a database of this program, writable), with the boxes for a busy,
// unreadable or foreign file (an unreadable one with the offer of the backup
// folder's copies). Then starts SQLite's check of every page on a connection
// of its own, which runs while the log-in waits for the operator. False:
// the program must end.
bool openDatabase();

// After the log-in: waits for that check (the operator can do nothing in
// the meantime) and says what it found. End: the program must end (the
// log-in was left, the operator quit a busy database, or a backup was put
// in place); Damaged: only the restore may run.
enum class Checked { End, Intact, Damaged };
Checked finishCheck(bool loggedIn);

}  // namespace Startup
