#include "filework/KXPlugInManager.h"

#include "filework/KXExportArrayHelper.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

TKXPlugInManager::TKXPlugInManager(TKXDataBase* parent, const QString& initGuardFolder)
    : FParent(parent), FInitGuard(initGuardFolder), FFileSupportPlugInList(this)
{
}

TKXPlugInManager::~TKXPlugInManager()
{
    FPlugList.Clear();
    // Selections that a plug-in never gave back: their records die with the catalogue's
    // plug-ins, without a write-back.
    TKXExportArrayHelper::FreeAbandoned(FParent);
}

QString TKXPlugInManager::DefaultPlugInDir()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(KXPlugInFolder);
}

namespace {

bool HasPrefix(const QString& name, const char* prefix)
{
    return name.startsWith(QLatin1String(prefix), Qt::CaseSensitive);
}

// The order of the kinds: general plug-ins are asked before format-only ones.
const char* const PrefixOrder[] = {"gen_", "fmt_", "pl_", "rep_"};

int PrefixRank(const QString& name)
{
    for (int rank = 0; rank < 4; ++rank) {
        if (HasPrefix(name, PrefixOrder[rank]))
            return rank;
    }
    return -1;
}

// The library names of the folder that carry one of the four prefixes: by kind, then in the
// ordinal order of the names.
QStringList PlugInFileNames(const QDir& dir)
{
    const QStringList pattern{QStringLiteral("*") + QLatin1String(KXPlugInSuffix)};
    QStringList names;
    for (const QString& name : dir.entryList(pattern, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted)) {
        if (!name.endsWith(QLatin1String(KXPlugInSuffix), Qt::CaseSensitive))
            continue; // the name filter ignores case
        if (PrefixRank(name) >= 0)
            names.append(name);
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int rankA = PrefixRank(a), rankB = PrefixRank(b);
        return rankA != rankB ? rankA < rankB : QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    return names;
}

} // namespace

void TKXPlugInManager::LoadPlugIns(const QString& plugInDir)
{
    FInitGuard.CollectCrashes();
    const QDir dir(plugInDir);
    if (!dir.exists())
        return;
    for (const QString& name : PlugInFileNames(dir)) {
        const bool general = HasPrefix(name, "gen_");
        auto owned = std::make_unique<TKXPlugIn>(dir.filePath(name), this, !general);
        TKXPlugIn* plugIn = owned.get();
        FPlugList.Add(std::move(owned));
        if (HasPrefix(name, "fmt_") || plugIn->HasFeature(ptFileSupport))
            FFileSupportPlugInList.Add(plugIn);
    }
}
