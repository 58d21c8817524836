#pragma once
// How a file is shown in a file manager: the desktop's own (the file selected in its folder),
// or the file manager the user named in the settings, started with the file and, when asked,
// a second folder for its other panel. The program gets its arguments as a list, never
// through a shell, so no path can change what is run.
//
// Thread rules: none (pure functions).

#include <QString>
#include <QStringList>

struct TKXFileManagerSettings
{
    bool UseOwnProgram = false;   // "TotalCmdUse"
    QString Program;              // "TotalCmdPlacement", in the program's path form
    bool SetOtherPanel = false;   // "TotalCmdNeedSetRihtPanel"
    QString OtherPanelFolder;     // the default value of the settings key
};

struct TKXFileManagerCall
{
    QString Program; // host path; empty: the desktop's file manager shows the file
    QStringList Arguments;
};

// hostPath: the file on this machine; the settings' paths are mapped to host paths too.
TKXFileManagerCall FileManagerCall(const TKXFileManagerSettings& settings, const QString& hostPath);
