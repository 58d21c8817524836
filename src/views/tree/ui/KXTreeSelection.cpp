/*
 * Turns a tree's selection into records and translates between nodes and paths of titles, reading
 * the nodes alone and not the widget. ItemTreePath composes a record's path from the page's
 * levels, and FindTreePath walks such a path down the titles, expanding nodes as it goes because
 * children may not be built yet. Answers that depend on the page come from a TKXTreeBuildSource
 * made anew for the call. Filter nodes and statistics are worked out on demand and kept in the
 * node's Data, so several functions here change the nodes they are asked about.
 */
#include "views/tree/ui/KXTreeSelection.h"

#include "views/document/KXDataSet.h"
#include "views/list/KXList.h"
#include "views/tree/BaseKXTree.h"
#include "views/tree/TreeBuildSource.h"

#include "browse/KXFilterList.h"
#include "browse/KXFilters.h"
#include "catalogue/KXDataBase.h"
#include "catalogue/KXDataBaseStatistics.h"
#include "catalogue/KXPlayLists.h"
#include "util/BroxPathUtils.h"

#include <QSet>

const QString AdTxtFmt = QStringLiteral("Композиций - %7\n(%3, %2)");
const QString MultiSelectionTitle = QStringLiteral("Множественное выделение");

namespace {

// Page indexes as KXPageIndex() returns them. These two pages take their own route: filter nodes
// compute their records late, and folder paths come from the record's file path.
constexpr int FiltersPage = 2;
constexpr int FoldersPage = 0;

// Ignores case, and the first filter wins when several share a name. Gives nil when the document
// has no filter list.
TKXFilter* FilterNamed(TCustomKXDocument& document, const QString& name)
{
    TFilterList* filters = document.FilterList();
    if (!filters)
        return nullptr;
    for (int i = 0; i < filters->Count(); ++i) {
        TKXFilter* filter = filters->GetFilter(i);
        if (filter && filter->FilterName().compare(name, Qt::CaseInsensitive) == 0)
            return filter;
    }
    return nullptr;
}

// Works up to the top level first, so a nested filter narrows what its parent let through: from
// records 1 to 5, a parent keeping 1, 2, 3 and a child passing 2, 3, 5 leaves 2, 3 in the child.
// The tree must have a document.
void ComputeFilterNode(TBaseKXTree& tree, TKXTreeNode* node)
{
    if (node->Data.FilterComputed || tree.Nodes().IsRoot(node))
        return;
    TKXTreeNode* parent = node->Parent();
    const bool topLevel = tree.Nodes().IsRoot(parent);
    if (!topLevel)
        ComputeFilterNode(tree, parent);
    const TDBFieldIDList* source = topLevel ? tree.ItemsPtr() : &parent->Data.Item;
    // A node whose filter is not found stays empty and still counts as computed, so the lookup is
    // not repeated while the flag is set.
    node->Data.Item.clear();
    TKXFilter* filter = FilterNamed(*tree.DataSet(), node->Data.Title);
    if (filter && source) {
        TKXDataBase& db = tree.DataSet()->DataBase();
        db.BeginUpdate();
        try {
            filter->Refresh();
            for (const TDBFieldID id : *source)
                if (filter->Calculate(db, id))
                    node->Data.Item.push_back(id);
        } catch (...) {
            // Balances BeginUpdate when a filter throws. FilterComputed is still false then, so
            // the next call clears the partial result and starts again.
            db.EndUpdate();
            throw;
        }
        db.EndUpdate();
    }
    node->Data.FilterComputed = true;
}

// The titles of parent's children that start path at from and end at a "\" or at its end;
// the longest one, nil when none.
TKXTreeNode* MatchChild(TKXTreeNode* parent, const QString& path, qsizetype from, Qt::CaseSensitivity cs)
{
    TKXTreeNode* best = nullptr;
    for (int row = 0; row < parent->ChildCount(); ++row) {
        TKXTreeNode* child = parent->Child(row);
        const QString& title = child->Data.Title;
        // Titles no longer than the best match are passed over, so of two equally long matches the
        // earlier row stays.
        if (title.isEmpty() || (best && title.size() <= best->Data.Title.size()))
            continue;
        // The title must end where a part can end. In "AC\DC\Album" from 0, "AC" ends at 2 and
        // "AC\DC" at 5, both on a "\", so the longer wins; "AC\D" would end on "C" and is refused.
        const qsizetype end = from + title.size();
        if (end > path.size() || (end < path.size() && path[end] != QLatin1Char('\\')))
            continue;
        if (QStringView(path).mid(from, title.size()).compare(title, cs) == 0)
            best = child;
    }
    return best;
}

Qt::CaseSensitivity LevelCase(const TKXTreeBuildSource& source, bool haveDocument, int depth)
{
    if (!haveDocument || !source.Valid || depth >= int(source.Page.Levels.size()))
        return Qt::CaseSensitive;
    return source.Page.Levels[size_t(depth)].CaseSens ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

QString RecordFolderPath(const TBaseKXTree& tree, const TKXTreeBuildSource& source, TDBFieldID item)
{
    const TKXDataBase& db = tree.DataSet()->DataBase();
    QString p = db.FieldAsString(fkxFilePath, item, true);
    // The empty test protects front(). Paths starting with "[" keep their root as stored.
    if (!p.isEmpty() && !p.startsWith(QLatin1Char('['))) {
        const QChar drive = p.front();
        p = ReplacePathRoot(p, QString(drive) + source.DriveLabelText(drive));
    }
    p.remove(QLatin1Char(':'));
    // Runs of three go before pairs: removing pairs first would leave one "\" of each three.
    p.remove(QStringLiteral("\\\\\\"));
    p.remove(QStringLiteral("\\\\"));
    p = db.DriveTypeStr(item) + QLatin1Char('\\') + p;
    // Cuts the file name and keeps the last "\", so "X\Music\a.mp3" becomes "X\Music\". One "\" is
    // sure to exist because the drive type was just put in front with it.
    p.truncate(p.lastIndexOf(QLatin1Char('\\')) + 1);
    return p + TBaseKXTree::OtherFolderTitleFormat;
}

} // namespace

uint8_t SelectionKindCode(const TKXTreeNodes& nodes)
{
    switch (nodes.SelectedCount()) {
    case 0: return kxlkNewTab;
    case 1: {
        const int32_t type = nodes.Selection().front()->Data.NodeType;
        return type < 0 ? kxlkBranch : uint8_t(type & 0xFF);
    }
    default: return kxlkBranch2;
    }
}

TDBFieldIDList TreeSelectedItems(TBaseKXTree& tree)
{
    const std::vector<TKXTreeNode*>& selection = tree.Nodes().Selection();
    const bool filtersPage = tree.KXPageIndex() == FiltersPage && tree.DataSet();
    TDBFieldIDList items;
    for (TKXTreeNode* node : selection) {
        if (filtersPage && node->Data.NodeType == kxtnFilter)
            ComputeFilterNode(tree, node);
        items.insert(items.end(), node->Data.Item.begin(), node->Data.Item.end());
    }
    // A single ordinary node keeps its records as they are, repeats included.
    const bool unique = selection.size() > 1 || filtersPage
        || (selection.size() == 1 && selection.front()->Data.NodeType == kxtnPlayListFolder);
    if (unique) {
        QSet<TDBFieldID> seen;
        seen.reserve(qsizetype(items.size()));
        TDBFieldIDList once;
        once.reserve(items.size());
        // The first occurrence stays in place: nodes holding 5, 7 and 7, 9 give 5, 7, 9.
        for (const TDBFieldID id : items)
            if (!seen.contains(id)) {
                seen.insert(id);
                once.push_back(id);
            }
        items = std::move(once);
    }
    return items;
}

QString TreeNodePath(const TKXTreeNode* node)
{
    QString path;
    // Stops at the node without a parent, so the root's text stays out of the path.
    for (; node && node->Parent(); node = node->Parent())
        path.prepend(TKXTreeNodes::NodeText(*node) + QLatin1Char('\\'));
    return path;
}

TKXTreeNode* FindTreePath(TBaseKXTree& tree, const QString& path)
{
    TKXTreeBuildSource source;
    if (tree.DataSet())
        source = TKXTreeBuildSource::Make(*tree.DataSet(), tree.KXPageIndex(), TKXTreeBuildSource::bsPage);
    TKXTreeNode* current = tree.Nodes().Root();
    TKXTreeNode* matched = nullptr;
    qsizetype from = 0;
    for (int depth = 0; from < path.size() && path[from] != QLatin1Char('\\'); ++depth) {
        TKXTreeNode* child = MatchChild(current, path, from, LevelCase(source, bool(tree.DataSet()), depth));
        // A part without a match ends the walk, and the node reached so far is returned.
        if (!child)
            break;
        matched = current = child;
        // Steps over the title and its "\". For "Rock\Abba\" from goes 0, 5, 10 and the loop ends
        // at the path's size; without the last "\" it ends one past the size, which the bound
        // tests allow.
        from += child->Data.Title.size() + 1;
        if (from < path.size() && path[from] != QLatin1Char('\\'))
            tree.ExpandNode(current);
    }
    return matched;
}

bool ItemBelongsToTree(TBaseKXTree& tree, TDBFieldID item)
{
    if (!tree.DataSet() || !tree.ItemsPtr())
        return false;
    const TDBFieldIDList& items = *tree.ItemsPtr();
    if (std::find(items.begin(), items.end(), item) == items.end())
        return false;
    const TKXTreeBuildSource source =
        TKXTreeBuildSource::Make(*tree.DataSet(), tree.KXPageIndex(), TKXTreeBuildSource::bsTopLevel);
    return !source.Filter || source.Filter->Calculate(tree.DataSet()->DataBase(), item);
}

QString ItemTreePath(TBaseKXTree& tree, TDBFieldID item)
{
    if (!tree.DataSet())
        return {};
    const TKXTreeBuildSource source =
        TKXTreeBuildSource::Make(*tree.DataSet(), tree.KXPageIndex(), TKXTreeBuildSource::bsTopLevel);
    if (!source.Valid)
        return {};
    if (tree.KXPageIndex() == FoldersPage)
        return RecordFolderPath(tree, source, item);
    const TKXDataBase& db = tree.DataSet()->DataBase();
    QString path;
    for (size_t level = 0; level < source.Page.Levels.size(); ++level) {
        if (level > 0)
            path += QLatin1Char('\\');
        const int32_t field = source.Page.Levels[level].Field;
        // A negative field marks a level titled by a template instead of a single field; a level
        // beyond the templates is formatted with an empty one.
        if (field < 0)
            path += db.Format(level < source.LevelTemplates.size() ? source.LevelTemplates[level] : QString(), item);
        else
            path += db.FieldAsString(TFields(field), item, true);
    }
    return path;
}

QString TreeNodeFilePath(const TKXTreeNodes& nodes, const TKXTreeNode* node)
{
    if (!node || nodes.IsRoot(node))
        return {};
    const int32_t type = node->Data.NodeType;
    if (type == kxtnFolder && node->Data.ImgIdx == 43)
        return TreeNodeFilePath(nodes, node->Parent());
    if (type == kxtnDriveName)
        return node->Data.Title.isEmpty() ? QString() : node->Data.Title.left(1) + QLatin1Char(':');
    // Builds from the drive down: a drive titled "C (Data)" gives "C:", and its folder Music gives
    // "C:\Music", without a closing "\".
    if (type == kxtnFolder)
        return TreeNodeFilePath(nodes, node->Parent()) + QLatin1Char('\\') + node->Data.Title;
    return {};
}

QString AdditionalNodeText(TBaseKXTree& tree, TKXTreeNode* node, const QString& fmt)
{
    if (!node || !tree.DataSet())
        return {};
    TKXDataBaseStatistics statistics(tree.DataSet()->DataBase());
    // While the flag is unset, each call replaces the snapshot; once it is set, the stored one
    // stays.
    if (!node->Data.ItemStatisticsAvaliable)
        node->Data.ItemStatistics =
            std::make_unique<TKXDataBaseStatisticsSnapshot>(statistics.Snapshot(node->Data.Item));
    return statistics.Format(node->Data.Item, &node->Data.Item, fmt, node->Data.Title, QString());
}
