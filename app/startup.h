#pragma once
// Program start-up up to the message loop, and the end of the program.

class FileCheck;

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

// After the log-in: while that check still runs, its window shows how far
// it has got, with 退出; then says what it found. Only a file that passed
// gets the tables and indexes it lacks. End: the program must end (the
// log-in or the check's window was left, the operator quit a busy
// database, the file could not be read, or a backup was put in place);
// Damaged: only the restore may run.
enum class Checked { End, Intact, Damaged };
Checked finishCheck(bool loggedIn);

// The check of every page that the start runs (tests restart it on a file
// another program holds, to see its window).
FileCheck &fileCheck();

}  // namespace Startup
