#pragma once
// The sending side of the single-instance hand-over: a later start tells the running program
// to come to the front and, with a switch, to open the file of its command line, then ends.
// Without a switch no path is handed over: the file association starts the program with the
// path alone, so a double-click on a catalogue file while the program runs only brings the
// running window forward.
//
// Thread rules: the start's thread, before any event loop; blocking.

#include "mainwindow/KXCommandLine.h"

#include <QString>

#include <functional>
#include <vector>

struct THandOverStep
{
    enum TKind { hsRestore, hsOpenFile } Kind;
    QString Path; // hsOpenFile: the path in the program's form
};

// The messages a second start sends, in order. pathExists tells whether the command line's
// path names an existing file.
std::vector<THandOverStep> HandOverSteps(const TKXCommandLine& commandLine, const QString& programPath,
                                         bool pathExists);

// The command line's path in the program's form (absolute, Windows form); empty for none.
QString ProgramPathOf(const QString& commandLinePath);

enum class THandOverResult {
    hrDone,     // every message was answered
    hrNoAnswer, // the running program did not appear or did not answer in time
};

struct THandOverTimes
{
    int FindMs = 10000; // how long a program that is still starting may take to listen
    int AnswerMs = 5000;
};

THandOverResult HandOver(const TKXCommandLine& commandLine, const THandOverTimes& times = {});

// What a second start tells the user when the running program does not answer.
QString NoAnswerText();
