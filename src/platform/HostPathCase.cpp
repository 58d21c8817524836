#include "HostPathCase.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString MatchWithoutCase(const QString& folder, const QString& name)
{
    QDir dir(folder);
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

} // namespace

QString ResolveHostPathCase(const QString& hostPath)
{
    if (hostPath.isEmpty() || QFileInfo::exists(hostPath))
        return hostPath;
    const bool absolute = hostPath.startsWith(QLatin1Char('/'));
    const QStringList parts = hostPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QStringLiteral(".");
    QString result = absolute ? QStringLiteral("/") : QString();
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        QString name = part;
        const QString exact = current == QLatin1String("/") ? current + part : current + QLatin1Char('/') + part;
        if (part != QLatin1String(".") && part != QLatin1String("..") && !QFileInfo::exists(exact)) {
            name = MatchWithoutCase(current, part);
            if (name.isEmpty()) {
                // Nothing to resolve below here: keep the remaining names as they are.
                QString rest = parts.mid(i).join(QLatin1Char('/'));
                return result.isEmpty() || result.endsWith(QLatin1Char('/')) ? result + rest
                                                                            : result + QLatin1Char('/') + rest;
            }
        }
        result = result.isEmpty() || result.endsWith(QLatin1Char('/')) ? result + name : result + QLatin1Char('/') + name;
        current = current == QLatin1String("/") ? current + name : current + QLatin1Char('/') + name;
    }
    if (hostPath.endsWith(QLatin1Char('/')) && !result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}
