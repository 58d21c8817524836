/*
 * Fills a catalogue tree from a document, two levels at a time, and decides which field changes
 * make it stale. RebuildTree stops a running worker, clears the nodes, builds the top levels
 * inside one reset and puts the saved selection state back; ExpandNode later builds what lies
 * below a node's children. Both go through BuildLevel, which picks the builder for folders, play
 * lists, filters or field groups by the page's Tag. A build reads its settings from one source
 * held by its TPass, and it gives up early once Stopped() reports true.
 */
#include "views/tree/BaseKXTree.h"

#include "views/tree/BuildTreeTread.h"
#include "views/tree/TreeHandOverQueue.h"

#include "browse/KXDBItemsCollecror.h"
#include "browse/KXFilterList.h"
#include "browse/KXFilters.h"
#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"
#include "catalogue/KXPlayLists.h"
#include "util/BroxPathUtils.h"
#include "util/BroxTextUtils.h"
#include "util/KXCollation.h"
#include "util/KXError.h"
#include "views/document/KXDataSet.h"

#include <algorithm>
#include <map>

bool TBaseKXTree::ShowAlbumArtAtLastDirLevel = false;
QString TBaseKXTree::OtherFolderTitleFormat = QStringLiteral("Содержимое \"%s\" без вложений");

namespace {

using TClock = std::chrono::steady_clock;
// A pass that ends sooner does not ask for a wait cursor.
constexpr auto WaitCursorDelay = std::chrono::milliseconds(150);

const QString AllItemsTitle = QStringLiteral("\"Все записи\"");
const QString OtherTitle = QStringLiteral("\"Разное\"");

// Page view flags.
enum : uint32_t { pvfExpandBuilt = 1, pvfAllItemsNode = 4 };

// The image of a drive-type node by the stored drive type of its first record.
int32_t DriveTypeImage(uint8_t driveType)
{
    switch (driveType) {
    case 2: case 6: return 39; // removable, RAM disk
    case 3: return 27;         // local
    case 4: return 42;         // network drive
    case 5: return 40;         // CD-ROM
    case 10: return 41;        // network neighbourhood
    default: return 27;
    }
}

// Texts ordered without regard to case, as the play-list folders and leaves are.
struct TCaseInsensitiveLess
{
    bool operator()(const QString& a, const QString& b) const
    {
        // The second compare only breaks ties of the collation, so texts it holds equal but which
        // differ in more than case stay separate map keys.
        const int order = CollateTexts(a, b, false);
        return order != 0 ? order < 0 : QString::compare(a, b, Qt::CaseInsensitive) < 0;
    }
};

} // namespace

// State shared by all levels built in one go: the delay counts from the start of the pass and the
// wait cursor is asked for once. Source is a reference, so the source must outlive the pass.
struct TBaseKXTree::TPass
{
    const TKXTreeBuildSource& Source;
    TClock::time_point Start = TClock::now();
    bool WaitCursorShown = false;
};

TBaseKXTree::TBaseKXTree(TKind kind) : FKind(kind)
{
    // Only a visible tree receives finished builds, so a buffer tree has no queue.
    if (kind == tkVisible)
        FHandOvers = std::make_unique<TTreeHandOverQueue>(
            [this](const std::shared_ptr<TBuildTreeTread>& finished) { BuildFinished(finished); });
}

TBaseKXTree::~TBaseKXTree()
{
    // Without a document BuildLevel returns at once and Broadcast stays silent while the builds
    // are waited for.
    FDataSet = nullptr;
    WaitForAllBuilds();
    // Destroying a std::thread that is still joinable ends the program.
    if (FDisposer.joinable())
        FDisposer.join();
}

// Frees the nodes on a background thread so that a large tree does not hold up the caller. There
// is one such thread at a time: a second call waits until the first has finished, since assigning
// to a joinable std::thread would end the program.
void TBaseKXTree::DisposeNodes(std::vector<std::unique_ptr<TKXTreeNode>> nodes)
{
    if (FDisposer.joinable())
        FDisposer.join();
    if (nodes.empty())
        return;
    // Nodes hold their own records and texts only; freeing them touches nothing shared.
    FDisposer = std::thread([doomed = std::move(nodes)]() mutable { doomed.clear(); });
}

void TBaseKXTree::SetDataSet(TCustomKXDocument* document)
{
    if (document == FDataSet)
        return;
    // A worker reads the document it started with; it must not outlive it.
    KillBuildTread(true);
    FDataSet = document;
}

void TBaseKXTree::SetKXPageIndex(int value)
{
    // A negative index is accepted: BuildLevel builds nothing for it, so the rebuild leaves the
    // tree empty.
    if (value == FKXPageIndex)
        return;
    FKXPageIndex = value;
    RebuildTree();
}

void TBaseKXTree::EndUpdate()
{
    // The count stops at 0, so a surplus call does not make it negative.
    if (FUpdateCount > 0)
        --FUpdateCount;
}

void TBaseKXTree::ScrollTo(QPoint offset)
{
    OffsetXY = offset;
    if (OnScrollTo)
        OnScrollTo(this, offset);
}

void TBaseKXTree::Broadcast(uint32_t reason, void* data2)
{
    // A buffer tree tells nobody about its changes; only the visible tree notifies through the
    // database.
    if (FDataSet && !IsBufferTree())
        FDataSet->DataBase().Notify(reason, static_cast<void*>(FDataSet), data2);
}

TKXTreeBuildSource TBaseKXTree::CurrentSource(unsigned parts) const
{
    if (!FDataSet)
        return {};
    return TKXTreeBuildSource::Make(*FDataSet, FKXPageIndex, parts);
}

// --- rebuilding ---

void TBaseKXTree::RebuildTree()
{
    // A worker still running for an older request would otherwise deliver over this build.
    if (!IsBufferTree())
        KillBuildTread(false);
    // The old value is put back on both ways out, so a rebuild inside another internal change does
    // not end that change's flag early.
    const bool wasInternal = IsInternalChange;
    IsInternalChange = true;
    try {
        // Clear also takes the snapshot of the old nodes' state, which UpdateTree applies to the
        // new ones below.
        if (FNodes.TopCount() > 0)
            Clear();
        BeginUpdate();
        // The view gets one reset instead of an insert for each node built.
        FNodes.BeginReset();
        try {
            RebuildNode(FNodes.Root(), 0);
        } catch (...) {
            // The reset and the update count are closed on failure too; otherwise the model would
            // stay in a reset for good. The exception then passes on and kxnTreeRebuilt is not
            // sent.
            FNodes.EndReset();
            EndUpdate();
            throw;
        }
        FNodes.EndReset();
        EndUpdate();
        // This must follow EndReset, because node changes are not reported while a reset is open.
        if (!IsBufferTree())
            FSelectionState.UpdateTree(*this, false);
    } catch (...) {
        IsInternalChange = wasInternal;
        throw;
    }
    IsInternalChange = wasInternal;
    Broadcast(kxnTreeRebuilt, this);
}

// Builds below root, where null means the tree's own root. buildedLevels is the starting depth,
// and the builders stop at depth 2: 0 builds two levels, 1 builds one, 2 builds nothing.
void TBaseKXTree::RebuildNode(TKXTreeNode* root, int buildedLevels)
{
    if (!root)
        root = FNodes.Root();
    if (FFixedSource) {
        TPass pass{*FFixedSource};
        BuildLevel(pass, root, buildedLevels);
        return;
    }
    // Only a build from the root asks for the top-level parts of the source.
    const TKXTreeBuildSource source = CurrentSource(FNodes.IsRoot(root) ? unsigned(TKXTreeBuildSource::bsTopLevel) : 0u);
    TPass pass{source};
    BuildLevel(pass, root, buildedLevels);
}

// Builds below those children of node that are not built yet, so that a view can tell which of
// them can be expanded. As each build goes two levels deep, only every other step down has work:
// after a rebuild, levels 0 and 1 exist; expanding a node of level 0 builds levels 2 and 3,
// expanding one of level 1 finds everything there, and expanding one of level 2 builds again.
void TBaseKXTree::BuildChildrenOf(TKXTreeNode* node)
{
    if (!node)
        return;
    // Checked first, so that expanding a finished node does not make a new source.
    const bool anyToBuild = [node] {
        for (int row = 0; row < node->ChildCount(); ++row)
            if (!node->Child(row)->Data.SubLevelIsBuided)
                return true;
        return false;
    }();
    if (!anyToBuild)
        return;
    // Declared outside the pass because the pass keeps a reference to it.
    TKXTreeBuildSource own;
    if (!FFixedSource)
        own = CurrentSource(0);
    TPass pass{FFixedSource ? *FFixedSource : own};
    BeginUpdate();
    try {
        for (int row = 0; row < node->ChildCount(); ++row)
            if (!node->Child(row)->Data.SubLevelIsBuided)
                BuildLevel(pass, node->Child(row), 0);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TBaseKXTree::ExpandNode(TKXTreeNode* node)
{
    if (!node || FNodes.IsRoot(node))
        return;
    // Children come first, so a handler told of the expansion finds the rows below them already
    // built.
    BuildChildrenOf(node);
    FNodes.SetExpanded(node, true);
}

void TBaseKXTree::Clear()
{
    // An empty tree keeps its earlier snapshot; taking a new one here would replace it with that
    // of a tree without nodes.
    if (FNodes.TopCount() == 0)
        return;
    KillBuildTread(false);
    // The state must be read before the nodes are detached below.
    if (!IsBufferTree())
        FSelectionState.Snapshot(*this);
    const bool wasInternal = IsInternalChange;
    IsInternalChange = true;
    // The nodes leave the tree at once, with a reset for the view; only freeing them is put off.
    DisposeNodes(FNodes.DetachAll());
    IsInternalChange = wasInternal;
    Broadcast(kxnTreeCleared, NotifyNumber(FKXPageIndex));
}

// --- building one level ---

void TBaseKXTree::BuildLevel(TPass& pass, TKXTreeNode* node, int depth)
{
    // Levels cut short by a stop stay incomplete; the callers do not undo what was added.
    if (Stopped() || !FDataSet || FKXPageIndex < 0 || !pass.Source.Valid)
        return;
    switch (pass.Source.Page.Tag) {
    case 0: BuildFolderLevel(pass, node, depth); return;
    case 1: BuildPlayListLevel(pass, node, depth); return;
    case 2: BuildFilterLevel(pass, node, depth); return;
    case 3: BuildGroupLevel(pass, node, depth); return;
    default:
        // Tags above 3 are grouped by their levels just like 3; a negative tag builds nothing.
        if (pass.Source.Page.Tag > 3)
            BuildGroupLevel(pass, node, depth);
        return;
    }
}

// Called from inside a running collector, and so the place where a long collection can be
// interrupted. The builders check Stopped() again after Execute, since an aborted collector may
// hold only part of the groups.
void TBaseKXTree::BuildProgress(TPass& pass, TKXDBItemsCollecror& collector)
{
    if (Stopped()) {
        collector.AbortAction();
        return;
    }
    if (!pass.WaitCursorShown && !IsBufferTree() && TClock::now() - pass.Start > WaitCursorDelay) {
        pass.WaitCursorShown = true;
        if (OnWaitCursor)
            OnWaitCursor(this);
    }
}

// Appends a child and moves items into it. Callers that still need the list must copy or append it
// elsewhere first.
TKXTreeNode* TBaseKXTree::AddGroupNode(TKXTreeNode* parent, int32_t nodeType, const QString& title, TDBFieldIDList&& items)
{
    TKXTreeNode* child = FNodes.AddChild(parent);
    child->Data.NodeType = nodeType;
    child->Data.Title = title;
    child->Data.Item = std::move(items);
    return child;
}

// Prepares node for a fresh build and returns the records to split, which is never null: the root
// gives FItems or a static empty list, another node its own records. level becomes the index of
// the level to build: 0 for the root, 1 for a top-level node. The old children go first, so
// building twice does not double them. The node is marked built up front, so a level that turns
// out empty is not tried again on each expansion.
const TDBFieldIDList* TBaseKXTree::StartLevel(TKXTreeNode* node, int& level)
{
    FNodes.DeleteChildren(node);
    static const TDBFieldIDList NoItems;
    if (FNodes.IsRoot(node)) {
        level = 0;
        return FItems ? FItems : &NoItems;
    }
    level = node->Level() + 1;
    node->Data.SubLevelIsBuided = true;
    node->Data.ItemStatisticsAvaliable = false;
    return &node->Data.Item;
}

void TBaseKXTree::BuildGroupLevel(TPass& pass, TKXTreeNode* node, int depth)
{
    // Returning before StartLevel leaves the node unmarked, which is how BuildChildrenOf later
    // finds it.
    if (depth >= 2)
        return;
    const bool isRoot = FNodes.IsRoot(node);
    const TKXTreePagePropertys& page = pass.Source.Page;
    int level = 0;
    const TDBFieldIDList* source = StartLevel(node, level);
    // Below the last level the node is already marked built and stays a leaf.
    if (level >= int(page.Levels.size()))
        return;
    const TKXTreeLevelPropertys& L = page.Levels[size_t(level)];

    TKXDBItemsCollecror collector(FDataSet->DataBase());
    collector.OnProgress = [this, &pass, &collector](int32_t, int32_t) { BuildProgress(pass, collector); };
    // Deeper levels split records that have already passed the filter at the top.
    if (level == 0)
        collector.SetFilter(pass.Source.Filter.get());
    // A positive Field is a field code; otherwise the level groups by the text of a template.
    if (L.Field > 0) {
        if (L.Field >= fkxNull)
            return; // a code that names no field groups nothing
        collector.Execute(*source, TFields(L.Field), L.OtherGroupCount, L.CaseSens);
    } else {
        const QString& templ = pass.Source.LevelTemplates[size_t(level)];
        if (templ.isEmpty())
            return; // the template is gone
        collector.Execute(*source, templ, L.OtherGroupCount, L.CaseSens);
    }
    if (L.SortedField != fkxNull)
        collector.SortBy(L.SortedField, 1);
    const TCollectorItem& other = *collector.Other();
    // A level that would show one group and no leftovers is left out unless ShowSingleItem is set.
    // One group beside leftover records is still shown.
    if (Stopped() || (!L.ShowSingleItem && collector.Count() <= 1 && other.Data.empty()))
        return;

    TKXTreeNode* allItems = nullptr;
    // Added before the groups so that it becomes the first row. It is marked built, so it gets no
    // children, and it gathers its records in the loop below.
    if (isRoot && (page.PageViewFlag & pvfAllItemsNode)) {
        allItems = AddGroupNode(node, kxtnAllItems, AllItemsTitle, {});
        allItems->Data.SubLevelIsBuided = true;
        allItems->Data.ImgIdx = FieldImageIndex(kxtnAllItems);
    }
    const int count = collector.Count();
    for (int i = 0; i < count && !Stopped(); ++i) {
        // For descending order the index is mirrored: with 3 groups, i = 0, 1, 2 takes items 2, 1,
        // 0.
        TCollectorItem& group = *collector.GetItem(L.SortDirection == -1 ? count - 1 - i : i);
        try {
            // This must come before AddGroupNode, which moves the records out of the group.
            if (allItems)
                IDListAppend(allItems->Data.Item, group.Data);
            TKXTreeNode* child = AddGroupNode(node, L.Field, group.Title, std::move(group.Data));
            group.Data = {};
            child->Data.LevelViewFlags = L.ViewFlags;
            child->Data.ImgIdx = pass.Source.LevelImages[size_t(level)];
            BuildLevel(pass, child, depth + 1);
            if (L.ViewFlags & lvfCoverRow)
                child->Data.Height = CoverRowHeight();
        } catch (const std::exception&) {
            // One group that fails to build leaves the others standing.
        }
    }
    // Leftover records get a node only beside real groups; if there are none, they simply remain
    // in the parent's own records.
    if (!Stopped() && node->HasChildren() && !other.Data.empty()) {
        if (allItems)
            IDListAppend(allItems->Data.Item, other.Data);
        TKXTreeNode* child = AddGroupNode(node, kxtnOther, OtherTitle, TDBFieldIDList(other.Data));
        child->Data.ImgIdx = FieldImageIndex(kxtnOther);
        // Records without a group at this level may still be grouped by the next one.
        BuildLevel(pass, child, depth + 1);
    }
    // ExpandNode builds the children that the depth limit left out, and their builds come back to
    // this line. With this flag a branch is therefore built and expanded down to its last level in
    // one go.
    if (!isRoot && (page.PageViewFlag & pvfExpandBuilt))
        ExpandNode(node);
}

void TBaseKXTree::BuildFolderLevel(TPass& pass, TKXTreeNode* node, int depth)
{
    if (depth >= 2)
        return;
    const bool isRoot = FNodes.IsRoot(node);
    int level = 0;
    const TDBFieldIDList* source = StartLevel(node, level);
    TKXDBItemsCollecror collector(FDataSet->DataBase());
    collector.OnProgress = [this, &pass, &collector](int32_t, int32_t) { BuildProgress(pass, collector); };
    // The top level groups by drive type. Those nodes keep LevelLen 0, so their children are split
    // from the start of the path with path level 0; each deeper node passes the position where its
    // own part ended.
    if (level == 0) {
        collector.SetFilter(pass.Source.Filter.get());
        collector.Execute(*source, fkxDriveType, 0, true);
    } else {
        collector.Execute(*source, level - 1, node->Data.LevelLen);
    }
    if (Stopped())
        return;
    // A folder without subfolders becomes a cover row itself when the source asks for it.
    if (pass.Source.ShowAlbumArtAtLastDirLevel && collector.Count() == 0 && !isRoot) {
        node->Data.LevelViewFlags = lvfCoverRow;
        node->Data.Height = CoverRowHeight();
    }
    for (int i = 0; i < collector.Count() && !Stopped(); ++i) {
        TCollectorItem& group = *collector.GetItem(i);
        try {
            int32_t image = 14;
            int32_t nodeType = kxtnFolder;
            if (level == 0) {
                nodeType = kxtnDriveType;
                // The first record speaks for the whole group; the check keeps front() off an
                // empty list.
                image = group.Data.empty() ? 27 : DriveTypeImage(group.Data.front()->BinData.DriveType);
            } else if (level == 1) {
                // A drive takes over its parent's image, and the next level reads it as a mark of
                // the kind. Drive type 10 gives image 41, the nodes below it take 41 too, and
                // theirs become drives with image 42. One level further the parent shows 42, not
                // 41, so ordinary folders with image 14 follow.
                nodeType = kxtnDriveName;
                image = node->Data.ImgIdx;
            } else if (level == 2 && node->Data.ImgIdx == 41) {
                nodeType = kxtnDriveName; // a share of a network server counts as a drive
                image = 42;
            }
            QString title = group.Title;
            // Only local and network drives get a label, looked up by the first character of the
            // title; the title must not be empty for front().
            if (level == 1 && (image == 27 || image == 42) && !title.isEmpty())
                title += pass.Source.DriveLabelText(title.front());
            TKXTreeNode* child = AddGroupNode(node, nodeType, title, std::move(group.Data));
            group.Data = {};
            child->Data.ImgIdx = image;
            if (level > 0)
                child->Data.LevelLen = group.levelLen;
            BuildFolderLevel(pass, child, depth + 1);
        } catch (const std::exception&) {
            // One folder that fails to build leaves the others standing.
        }
    }
    const TCollectorItem& other = *collector.Other();
    // Files lying directly in a folder get a first row of their own only when subfolders stand
    // beside them. That row is marked built, as its records are not split further.
    if (!Stopped() && node->HasChildren() && !other.Data.empty()) {
        TKXTreeNode* files = FNodes.InsertFirstChild(node);
        files->Data.NodeType = kxtnFolder;
        files->Data.Title = QString(OtherFolderTitleFormat).replace(QStringLiteral("%s"), node->Data.Title);
        files->Data.Item = other.Data;
        files->Data.SubLevelIsBuided = true;
        files->Data.ImgIdx = 43;
    }
}

void TBaseKXTree::BuildPlayListLevel(TPass& pass, TKXTreeNode* node, int depth)
{
    if (depth >= 2)
        return;
    FNodes.DeleteChildren(node);
    const TKXTreeBuildSource& source = pass.Source;
    const bool isRoot = FNodes.IsRoot(node);
    int level = 0;
    int32_t pos = -1;
    std::vector<TCustomDBPlayList*> candidates;
    if (isRoot) {
        // Lists carried by the source are preferred to the live ones of the database.
        if (source.HavePlayLists) {
            for (const auto& copy : source.PlayLists)
                candidates.push_back(copy.List);
        } else if (TDBPlayLists* lists = FDataSet->DataBase().PlayLists()) {
            for (int i = 0; i < lists->Count(); ++i)
                candidates.push_back(lists->GetItem(i));
        }
    } else {
        level = node->Level() + 1;
        node->Data.SubLevelIsBuided = true;
        node->Data.ItemStatisticsAvaliable = false;
        // Only folder nodes carry lists to split; any other node is done once marked.
        if (!node->Data.PlFolder)
            return;
        candidates = node->Data.PlFolder->PLList();
        pos = node->Data.PlFolder->LevelLen();
    }

    // Sorting comes from the maps: all folders in order, then all leaves. Folder names that differ
    // only in case share one folder.
    std::map<QString, std::unique_ptr<TPlTreeAditionalData>, TCaseInsensitiveLess> folders;
    std::map<QString, TCustomDBPlayList*, TCaseInsensitiveLess> leaves;
    for (TCustomDBPlayList* list : candidates) {
        if (Stopped())
            return;
        const QString name = EnsureFirstChar(QLatin1Char('\\'), source.PlayListName(list));
        if (FindPathDelimiter(name, level + 1, level, pos)) {
            // PathPart advances this copy to the end of the folder's part, while pos stays at the
            // parent's end for the next list. The advanced position is kept as the folder's
            // LevelLen, where its own children continue.
            int32_t partPos = pos;
            const QString folderName = PathPart(name, level + 1, partPos);
            auto& folder = folders[folderName];
            if (!folder)
                folder = std::make_unique<TPlTreeAditionalData>();
            folder->FPLList.push_back(list);
            folder->FLevelLen = partPos;
            IDListAppend(folder->FItem, source.PlayListItems(list));
        } else {
            leaves.emplace(name, list);
        }
    }
    for (auto& [folderName, folder] : folders) {
        if (Stopped())
            return;
        TKXTreeNode* child = AddGroupNode(node, kxtnPlayListFolder, folderName, std::move(folder->FItem));
        // The records now live in the node alone; the folder object moved in below keeps just its
        // lists and the position.
        folder->FItem = {};
        child->Data.ImgIdx = FieldImageIndex(kxtnPlayListFolder);
        child->Data.PlFolder = std::move(folder);
        BuildPlayListLevel(pass, child, depth + 1);
    }
    for (const auto& [name, list] : leaves) {
        // A leaf shows the text after its last backslash or colon, so \Rock\Live appears as Live.
        const int cut = std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char(':')));
        TKXTreeNode* child = AddGroupNode(node, kxtnPlayList, name.mid(cut + 1), TDBFieldIDList(source.PlayListItems(list)));
        child->Data.ImgIdx = FieldImageIndex(kxtnPlayList);
        child->Data.PlayList = list;
        child->Data.SubLevelIsBuided = true;
    }
}

// Puts the filters below each other without any records yet, leaving out those already on the
// path. With 4 filters the top level has 4 nodes and the next 12, and a third would have 24; the
// depth limit keeps that growth to what is expanded.
void TBaseKXTree::BuildFilterLevel(TPass& pass, TKXTreeNode* node, int depth)
{
    if (depth > 1)
        return;
    FNodes.DeleteChildren(node);
    if (!FNodes.IsRoot(node)) {
        node->Data.SubLevelIsBuided = true;
        node->Data.ItemStatisticsAvaliable = false;
    }
    for (const QString& name : pass.Source.FilterNames) {
        if (Stopped())
            return;
        bool onPath = false;
        // The walk starts at node itself, so its own name counts as well.
        for (const TKXTreeNode* up = node; up && !FNodes.IsRoot(up); up = up->Parent())
            onPath = onPath || up->Data.Title == name;
        if (onPath)
            continue; // a filter is never shown below itself
        try {
            TKXTreeNode* child = AddGroupNode(node, kxtnFilter, name, {});
            child->Data.ImgIdx = 144;
            BuildFilterLevel(pass, child, depth + 1);
        } catch (const std::exception&) {
            // One filter that fails leaves the others standing.
        }
    }
}

// --- which changes need a rebuild ---

bool TBaseKXTree::FieldSetInTreeLevels(const TFieldSet& fieldSet)
{
    // Returns true when a change of these fields can move records between nodes or in and out of
    // the page. An index outside the page list has nothing to rebuild.
    if (!FDataSet || FKXPageIndex < 0 || FKXPageIndex >= FDataSet->TreePagesList().Count())
        return false;
    const TKXTreePagePropertys& page = *FDataSet->TreePagesList().GetItem(FKXPageIndex);
    const TKXDataBase& db = FDataSet->DataBase();
    // Such a flag matters only while the records it marks are kept out of view; when they are
    // shown, changing it moves nothing.
    const auto hidingField = [&db](TFields field) {
        return (field == fkxHiden && !db.ShowHiden()) || (field == fkxNL && !db.ShowCensured());
    };
    // Play-list pages are built from lists and their names, so no field change alters them; on a
    // filter page any field may.
    if (page.Tag == 1)
        return false;
    if (page.Tag == 2)
        return true;
    if (page.Tag == 0)
        for (TFields field : fieldSet)
            if (hidingField(field) || field == fkxFilePath || field == fkxFileType || field == fkxFileName)
                return true;
    const TDSFormatStrList& templates = FDataSet->TreePagesList().FormatStrList();
    bool repaint = false;
    for (TFields field : fieldSet)
        for (const TKXTreeLevelPropertys& level : page.Levels) {
            // A new rating changes how a cover row is drawn, not where its records belong, so a
            // repaint is enough unless a rebuild is called for.
            if (field == fkxRate && (level.ViewFlags & lvfCoverRow))
                repaint = true;
            // Hidden and censored records leave every level while they are not shown.
            if (hidingField(field) || field == fkxNull)
                return true;
            if (level.Field < 0) {
                // A template that is gone groups nothing, so no field can affect its level.
                if (templates.ItemIDToListIdx(level.Field) >= 0
                    && TemplateUsesField(field, templates.GetFormatString(level.Field)))
                    return true;
            } else if (int(field) == level.Field) {
                return true;
            }
        }
    if (repaint && OnRepaint)
        OnRepaint(this);
    // With a page filter, a change of a field it tests can bring records in or drop them, even if
    // no level groups by that field.
    if (!page.FilterName.isEmpty() && FDataSet->FilterList())
        if (const TKXFilter* filter = FDataSet->FilterList()->Filter(page.FilterName))
            for (int i = 0; i < filter->Count(); ++i)
                if (std::find(fieldSet.begin(), fieldSet.end(), filter->GetItem(i)->Field) != fieldSet.end())
                    return true;
    return false;
}
