#pragma once
// Desktop entry files (".desktop"), the shortcuts of this desktop: writing them, with the
// quoting that the freedesktop desktop-entry format demands of the Exec key, so that a program path with
// blanks, quotes, dollar signs or percent signs starts that very program and nothing else.
// Any thread.

#include <QString>
#include <QStringList>

struct TDesktopEntry {
    QString Name;
    QString Comment;
    QString Program;         // host path of the program
    QStringList Arguments;   // each quoted on its own; field codes such as "%f" pass unquoted
    QString WorkingFolder;   // host path, may be empty
    QString Icon;
    QStringList MimeTypes;
};

// One argument for the Exec key, before the file's own escaping: quoted when it holds a
// reserved character, with " ` $ \ escaped inside, and every % doubled.
QString DesktopExecQuote(const QString& argument);
// A value as the file stores it: \ as \\, line ends as \n, \r, tabs as \t.
QString DesktopEntryEscape(const QString& value);

QString DesktopEntryText(const TDesktopEntry& entry);
// Writes the entry atomically, executable by its owner (launchers ask that of shortcuts).
bool WriteDesktopEntry(const QString& hostFile, const TDesktopEntry& entry);

// A shortcut to a program in folder (Windows form or host path): the link name's ".lnk"
// becomes ".desktop" ("Korvex.lnk" -> "Korvex.desktop"); the working folder is the program's.
bool CreateShortcut(const QString& targetProgram, const QString& folder, const QString& linkName);
