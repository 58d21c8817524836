#pragma once
// The program's command line: switches (any parameter beginning with "-", kept sorted without
// regard to case and once each) and the path (the last other non-empty parameter). Two
// switches mean something, "-minimize_to_tray" and "-no_activate"; others are accepted and
// ignored.
//
// Any thread.

#include <QString>
#include <QStringList>

struct TKXCommandLine
{
    QStringList Switches;
    QString Path;

    bool HasSwitch(const QString& name) const;
    bool MinimizeToTray() const { return HasSwitch(QStringLiteral("-minimize_to_tray")); }
    bool NoActivate() const { return HasSwitch(QStringLiteral("-no_activate")); }
};

// arguments: the parameters after the program's own name.
TKXCommandLine ParseCommandLine(const QStringList& arguments);
