/*
 * Walks the path from its start, keeping each name that exists and looking up the others in the
 * folder resolved so far. Each step builds on the one before, so "/data/MUSIC/A.mp3" first becomes
 * "/data/Music" and only then is the file searched for there.
 */
#include "platform/HostPathCase.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString MatchWithoutCase(const QString& folder, const QString& name)
{
    QDir dir(folder);
    // Hidden and system entries are included, as a name with a leading dot must be found too.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QString found;
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!found.isEmpty())
            return QString(); // ambiguous: Windows could not have told them apart either
        found = entry;
    }
    return found;
}

QString Join(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

QString ResolveHostPathCase(const QString& hostPath)
{
    // An exact path needs no folder listing and is never replaced by a look-alike.
    if (hostPath.isEmpty() || QFileInfo::exists(hostPath))
        return hostPath;
    const QStringList parts = hostPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString resolved = hostPath.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString name = parts.at(i);
        // The listing leaves out "." and "..", so they are passed on unsearched.
        const bool dotName = name == QLatin1String(".") || name == QLatin1String("..");
        if (!dotName && !QFileInfo::exists(Join(resolved, name))) {
            name = MatchWithoutCase(resolved.isEmpty() ? QStringLiteral(".") : resolved, name);
            if (name.isEmpty()) {
                // Nothing to resolve below here: the remaining names stay as they are.
                resolved = Join(resolved, parts.mid(i).join(QLatin1Char('/')));
                break;
            }
        }
        resolved = Join(resolved, name);
    }
    // Splitting dropped a trailing slash; it is put back.
    if (hostPath.endsWith(QLatin1Char('/')) && !resolved.endsWith(QLatin1Char('/')))
        resolved += QLatin1Char('/');
    return resolved;
}
