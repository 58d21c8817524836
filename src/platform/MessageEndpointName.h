#pragma once
// Where a named message endpoint lives: one socket per endpoint in the user's runtime folder,
// named after the class name and the title. Any characters may stand in either; the file name
// holds the class name in hexadecimal and a digest of the title, so finding by class name
// alone lists the folder for one prefix.
//
// Any thread.

#include <QString>
#include <QStringList>

#include <optional>

// Empty when the runtime folder is not usable.
QString MessageEndpointPath(const QString& className, const QString& title);
// The sockets of every endpoint of the class (title nullopt) or of that class and title.
QStringList MessageEndpointCandidates(const QString& className, const std::optional<QString>& title);
