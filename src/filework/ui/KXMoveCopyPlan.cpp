/*
 * Works out a destination path for each item of a move or copy. PlanMoveCopy chooses between
 * placing items straight into one folder and grouping them through TPlacer, while PlanByLeaves
 * follows the folders of a tree page. The flat and leaf plans grow item by item through PlanInto,
 * and the smart plan takes its finished lists from the placer. ResolveDiscDestination is not
 * called by the planners, so a caller that needs a drive letter runs it first and puts the result
 * into Destination.
 */
#include "filework/ui/KXMoveCopyPlan.h"

#include "catalogue/KXDataBase.h"
#include "filework/KXAutoPlacer.h"
#include "util/BroxPathUtils.h"
#include "util/BroxShellUtils.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

namespace {

bool LessCI(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// Adds the item's unique path in folder to the plan, keeping the paths sorted.
void PlanInto(TMoveCopyPlan& plan, TKXDataBase& db, TDBFieldID id, const QString& folder, const TMoveCopyOptions& options)
{
    // Each insertion keeps Paths sorted because UniqueFileName searches it for the next item. With
    // "E:\M\a.mp3" planned, a second "a.mp3" becomes "E:\M\a_(2).mp3" and goes in at index 1.
    const QString name = MoveCopyFileName(db, id, options.RenameFiles, options.Naming);
    const QString path = folder + UniqueFileName(folder, name, plan.Paths);
    const auto at = std::upper_bound(plan.Paths.begin(), plan.Paths.end(), path, LessCI);
    const auto index = at - plan.Paths.begin();
    plan.Paths.insert(index, path);
    // The same index is used in both lists, so Items[i] stays the item of Paths[i].
    plan.Items.insert(plan.Items.begin() + index, id);
}

TMoveCopyPlan PlanFlat(TKXDataBase& db, const TDBFieldIDList& items, const TMoveCopyOptions& options)
{
    TMoveCopyPlan plan;
    const QString folder = AddBackslash(options.Destination);
    for (const TDBFieldID id : items)
        PlanInto(plan, db, id, folder, options);
    plan.DriveType = PathDriveType(folder);
    return plan;
}

TMoveCopyPlan PlanSmart(TKXDataBase& db, const TDBFieldIDList& items, const TMoveCopyOptions& options,
                        const std::function<void(const QString&)>& progress)
{
    TPlacer placer;
    placer.Root = options.Destination;
    placer.OtherDirName = options.OtherFolder;
    placer.ArtistPrefere = options.ArtistPref;
    placer.AlbumLimit = options.AlbumLimit;
    placer.ArtistLimit = options.ArtistLimit;
    // The callbacks hold references to this function's parameters, so they are valid only while it
    // runs; Exec is called before it returns.
    placer.OnGetFileName = [&](TPlacer*, QString& s, TDBFieldID id) {
        s = MoveCopyFileName(db, id, options.RenameFiles, options.Naming);
    };
    placer.OnFolderNameProcess = [&](const QString& s) {
        return MoveCopyFolderName(s, options.FolderStrProcess, options.Naming);
    };
    if (progress)
        placer.OnProgress = [&](TPlacer* sender) { progress(sender->FufelString()); };
    placer.Exec(db, items);
    TMoveCopyPlan plan;
    plan.Paths = placer.NewFileNames();
    plan.Items = placer.NewFileList();
    plan.DriveType = placer.RootDriveType();
    return plan;
}

} // namespace

TMoveCopyPlan PlanByLeaves(TKXDataBase& db, const TDBFieldIDList& items, const std::vector<TMoveCopyLeaf>& leaves,
                           const TMoveCopyOptions& options, const std::function<void(const QString&)>& progress)
{
    constexpr int ProgressEvery = 1024;
    TMoveCopyPlan plan;
    const QString root = AddBackslash(options.Destination);
    // Leaves may hold items that were not asked for, or the same item more than once. wanted drops
    // the former and planned the latter, so the first leaf in order wins.
    const std::unordered_set<TDBFieldID> wanted(items.begin(), items.end());
    std::unordered_set<TDBFieldID> planned;
    db.BeginUpdate();
    try {
        for (const TMoveCopyLeaf& leaf : leaves) {
            QString folder = root;
            for (const QString& title : leaf.Titles) {
                const QString name = MoveCopyFolderName(title, options.FolderStrProcess, options.Naming);
                folder += AddBackslash(name.isEmpty() ? QStringLiteral("_") : name); // never "" or ".."
            }
            // Counts planned items within one leaf, so progress is reported at its 1st, 1025th,
            // 2049th item and so on. A leaf with nothing to plan reports nothing.
            int done = 0;
            for (const TDBFieldID id : leaf.Items) {
                if (!wanted.contains(id) || planned.contains(id))
                    continue;
                if (progress && done++ % ProgressEvery == 0)
                    progress(folder);
                planned.insert(id);
                PlanInto(plan, db, id, folder, options);
            }
        }
    } catch (...) {
        // The batch has to be closed on failure too, or BeginUpdate would stay unmatched.
        db.EndUpdate();
        throw;
    }
    db.EndUpdate();
    plan.DriveType = PathDriveType(root);
    plan.Complete = plan.Paths.size() == qsizetype(items.size()) && !items.empty();
    return plan;
}

QString ResolveDiscDestination(TKXDataBase& db, const QString& destination, void* owner)
{
    if (!destination.startsWith(u'['))
        return destination;
    const QString root = PathRoot(destination);
    TDBFieldID onDisc = nullptr;
    // Stops at the first item whose path starts with the disc's root; its serial number then
    // identifies the disc in the drive list.
    for (int i = 0; i < db.Count() && !onDisc; ++i)
        if (db.FilePath(db.Items(i)).startsWith(root, Qt::CaseInsensitive))
            onDisc = db.Items(i);
    if (!onDisc)
        return destination;
    const uint32_t serial = db.DiscSN(onDisc);
    TKXMultiQueryParam query;
    query.Data = owner;
    auto drive = db.DriveList().ItemOfSN(serial);
    // Asks again after each answer until the disc turns up or the handler sets one of the query's
    // flags. Without a handler nothing is asked, and the destination comes back unchanged if no
    // drive holds the disc.
    while (!drive && db.OnDataQuery && !query.SkipCurrent && !query.SkipAll && !query.AbortAction) {
        TDiskQueryData question{root, serial, owner};
        db.OnDataQuery(&db, kxqInsertDisc, query, &question);
        drive = db.DriveList().ItemOfSN(serial);
    }
    return drive ? ReplacePathRoot(destination, QString(drive->DriveChar)) : destination;
}

TMoveCopyPlan PlanMoveCopy(TKXDataBase& db, const TDBFieldIDList& items, const TMoveCopyOptions& options,
                           const std::function<void(const QString&)>& progress)
{
    db.BeginUpdate();
    TMoveCopyPlan plan;
    try {
        plan = options.SortFiles ? PlanSmart(db, items, options, progress) : PlanFlat(db, items, options);
    } catch (...) {
        db.EndUpdate();
        throw;
    }
    db.EndUpdate();
    // An empty selection is never complete, although its counts match at zero.
    plan.Complete = plan.Paths.size() == qsizetype(items.size()) && !items.empty();
    return plan;
}
