#pragma once
// The program's start: one instance per user. The named lock decides which start is first;
// a later start hands its command line to the running program and ends, and never opens a
// second catalogue writer, also when the running program does not answer.
//
// Thread rules: the GUI thread, once.

class QApplication;

// Runs the program; the result is the process's exit code.
int RunProgram(QApplication& app);

// Registers the player drivers, in their fixed order, and the players' notification list,
// before any window exists.
void RegisterPlayerDrivers();
