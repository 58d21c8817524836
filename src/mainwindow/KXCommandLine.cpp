/*
 * Sorts parameters into switches and a path in one pass, then orders the switches.
 */
#include "mainwindow/KXCommandLine.h"

#include <algorithm>

bool TKXCommandLine::HasSwitch(const QString& name) const
{
    return Switches.contains(name, Qt::CaseInsensitive);
}

TKXCommandLine ParseCommandLine(const QStringList& arguments)
{
    TKXCommandLine result;
    for (const QString& argument : arguments) {
        if (argument.startsWith(u'-')) {
            // The first spelling of a switch is kept: "-B a.mp3 -a -b c.mp3" gives the switches
            // "-a", "-B" and the path "c.mp3".
            if (!result.HasSwitch(argument))
                result.Switches << argument;
        } else if (!argument.isEmpty()) {
            result.Path = argument;
        }
    }
    std::sort(result.Switches.begin(), result.Switches.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return result;
}
