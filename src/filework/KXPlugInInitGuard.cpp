/*
 * Tracks each library by a file named after a hash of its path and holding a stamp of its build.
 * BeginLoad writes the stamp under one suffix and EndLoad deletes it; CollectCrashes renames
 * leftovers to the other suffix, where Quarantined compares them with a fresh stamp. The folder
 * holds all the state, so CollectCrashes run during a load would take that load for a crash.
 */
#include "filework/KXPlugInInitGuard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const char LoadingSuffix[] = ".loading";
const char CrashedSuffix[] = ".crashed";

// What identifies one build of a library: its path, size and modification time.
QByteArray Stamp(const QString& libraryPath)
{
    const QFileInfo info(libraryPath);
    return libraryPath.toUtf8() + '\n' + QByteArray::number(info.size()) + '\n'
        + QByteArray::number(info.lastModified().toMSecsSinceEpoch());
}

} // namespace

TKXPlugInInitGuard::TKXPlugInInitGuard(const QString& folder) : FFolder(folder) {}

QString TKXPlugInInitGuard::DefaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/korvex/plugin-init");
}

// The hash gives 40 hex digits whatever the path's length or slashes; two spellings of one path
// get separate markers.
QString TKXPlugInInitGuard::MarkerPath(const QString& libraryPath, const char* suffix) const
{
    const QByteArray key = QCryptographicHash::hash(libraryPath.toUtf8(), QCryptographicHash::Sha1).toHex();
    return FFolder + QLatin1Char('/') + QString::fromLatin1(key) + QLatin1String(suffix);
}

void TKXPlugInInitGuard::CollectCrashes()
{
    const QDir dir(FFolder);
    const QStringList pattern{QStringLiteral("*") + QLatin1String(LoadingSuffix)};
    for (const QString& name : dir.entryList(pattern, QDir::Files)) {
        const QString loading = dir.filePath(name);
        QString crashed = loading;
        // sizeof counts the terminating zero: 9 - 1 = 8 characters go, so "ab12.loading" becomes
        // "ab12.crashed".
        crashed.chop(int(sizeof LoadingSuffix) - 1);
        crashed += QLatin1String(CrashedSuffix);
        // QFile::rename refuses to overwrite, so an older entry for the same path has to go first.
        QFile::remove(crashed);
        QFile::rename(loading, crashed);
    }
}

bool TKXPlugInInitGuard::Quarantined(const QString& libraryPath) const
{
    QFile crashed(MarkerPath(libraryPath, CrashedSuffix));
    if (!crashed.open(QIODevice::ReadOnly))
        return false;
    if (crashed.readAll() == Stamp(libraryPath))
        return true;
    crashed.close();
    crashed.remove(); // the library was replaced since: give it another chance
    return false;
}

void TKXPlugInInitGuard::BeginLoad(const QString& libraryPath) const
{
    QDir().mkpath(FFolder);
    QFile marker(MarkerPath(libraryPath, LoadingSuffix));
    if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        marker.write(Stamp(libraryPath));
        marker.flush(); // on disk before the library's code runs
    }
}

void TKXPlugInInitGuard::EndLoad(const QString& libraryPath) const
{
    QFile::remove(MarkerPath(libraryPath, LoadingSuffix));
}
