#pragma once
// Program start-up up to the message loop, and the end of the program.

// Creates the data module and the main window, opens the database, runs the
// log-in and creates the windows that live for the run. False: the program
// must end without entering the message loop.
bool startProgram();
// Frees everything startProgram created.
void endProgram();
