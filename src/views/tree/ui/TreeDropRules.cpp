/*
 * Decides what a drag over a tree node may do, and carries out two kinds of drop. TreeDragOver
 * only fills in an answer, while AssignValuesAlongPath changes field values and
 * MovePlayListsToFolder renames playlists, each inside an update batch that AtEnd closes.
 * IsDropAssignableField serves both the check and the assignment, so the two agree on which nodes
 * carry a value that can be assigned.
 */
#include "views/tree/ui/TreeDropRules.h"

#include "views/list/KXControlWithDBItems.h"
#include "views/models/KXTreeNodes.h"

#include "catalogue/KXDBUndoList.h"
#include "catalogue/KXDataBase.h"
#include "catalogue/KXPlayLists.h"

#include <QScopeGuard>

#include <algorithm>

namespace {

constexpr int FoldersPage = 0;

// The closing step of a batch, run also when the work in it fails; its own failure is dropped.
template <typename TEnd>
auto AtEnd(TEnd end)
{
    // The closing step runs in a destructor, where an escaping exception would end the program.
    // Callers must keep the guard in a named variable, since a discarded temporary would close the
    // batch at once.
    return qScopeGuard([end] {
        try {
            end();
        } catch (...) {
        }
    });
}

bool AmongSelectedPlayLists(const TTreeDragSource& source, const TKXTreeNode& target)
{
    if (!source.Items || !target.Data.PlayList)
        return false;
    const std::vector<TCustomDBPlayList*> lists = source.Items->SelectedPlayLists();
    return std::find(lists.begin(), lists.end(), target.Data.PlayList) != lists.end();
}

} // namespace

bool IsDropAssignableField(int32_t nodeType)
{
    // A node type missing from this list is refused as a drop target and also ends the walk in
    // AssignValuesAlongPath.
    switch (nodeType) {
    case fkxRate: case fkxPlayCount: case fkxPlayListEntryCnt: case fkxRotation: case fkxAccesCount:
    case fkxSkipCount: case fkxArtist: case fkxAlbumArtist: case fkxAlbum: case fkxCopyright:
    case fkxCUESheet: case fkxTrack: case fkxTitle: case fkxURL: case fkxLirics: case fkxGenre:
    case fkxLang: case fkxDate: case fkxComment: case fkxTempo: case fkxMod: case fkxGenreTree:
    case fkxGenreComment: case fkxFullAlbumName: case fkxAlbumComment: case fkxAlbumLabel:
    case fkxAlbumType: case fkxArtistComment: case fkxArtistLang: case fkxArtistImgFolder:
    case fkxArtistSub: case fkxArtistSubOld: case fkxArtistStartDate: case fkxArtistSame:
    case fkxArtistAlbums: case fkxAdditional1: case fkxAdditional2: case fkxFileName: case fkxBPM:
    case fkxGain: case fkxUserFlag: case fkxHiden: case fkxNL: case fkxFlag4: case fkxFlag5:
    case fkxFlag6: case fkxFlag7: case fkxFlag8: case fkxPublisher: case fkxComposer:
        return true;
    default:
        return false;
    }
}

TTreeDropAnswer TreeDragOver(const TTreeDragSource& source, const TKXTreeNode* target, TTreeDropMode mode,
                             bool shift, int kxPageIndex, bool haveDropFiles, bool filesOffered)
{
    TTreeDropAnswer answer;
    // Without source items only offered files can be dropped, and the target node and the drop
    // mode play no part.
    if (!source.Items) {
        answer.Accept = haveDropFiles && filesOffered;
        return answer;
    }
    if (!target || source.OtherCatalogue || (source.IsThisTree && target->Selected()))
        return answer;
    const bool onto = mode == tdmOnto;
    switch (target->Data.NodeType) {
    case kxtnDriveName:
    case kxtnFolder:
        // A folder takes drops in any mode, a drive only those directly onto it. Move is set even
        // when Accept is false, so the two must be read together.
        answer.Accept = kxPageIndex == FoldersPage && (target->Data.NodeType == kxtnFolder || onto);
        answer.Move = shift;
        break;
    case kxtnPlayList:
        // Dropping beside a playlist is always accepted; dropping onto one is refused if it is
        // among the dragged lists. Playlists dropped beside another move without shift.
        answer.Accept = !onto || !AmongSelectedPlayLists(source, *target);
        answer.Move = (shift && source.IsCatalogueList) || (source.OnlyPlayLists && !onto);
        break;
    case kxtnPlayListFolder:
        answer.Accept = true;
        answer.Move = (shift && source.IsCatalogueList) || source.OnlyPlayLists;
        break;
    default:
        answer.Accept = onto && IsDropAssignableField(target->Data.NodeType);
        break;
    }
    return answer;
}

QString PlayListFolderPath(const TKXTreeNodes& nodes, const TKXTreeNode* node)
{
    if (!node || nodes.IsRoot(node))
        return QStringLiteral("\\");
    QString path;
    // Walking upwards, each title is put in front with its separator, so Jazz inside Rock gives
    // "Rock\Jazz\" with no leading separator. The trailing one lets a name be appended directly.
    for (; node && !nodes.IsRoot(node); node = node->Parent())
        path.prepend(node->Data.Title + QLatin1Char('\\'));
    return path;
}

std::unique_ptr<TKXDBUndoList> AssignValuesAlongPath(TKXDataBase& db, const TKXTreeNodes& nodes,
                                                     const TKXTreeNode* target, const TDBFieldIDList& items)
{
    auto undo = std::make_unique<TKXDBUndoList>(db);
    db.BeginUpdate();
    const auto endUpdate = AtEnd([&db] { db.EndUpdate(); });
    // A drop on an album node below an artist node assigns the album first and then the artist.
    // The walk ends at the first node that is not assignable.
    for (const TKXTreeNode* node = target; node && !nodes.IsRoot(node) && IsDropAssignableField(node->Data.NodeType);
         node = node->Parent()) {
        // The value is read through the node's first item, so a node without items ends the walk
        // instead of being skipped.
        if (node->Data.Item.empty())
            break;
        const auto field = TFields(node->Data.NodeType);
        // The current values must be recorded before the change below, or undo would hold the new
        // ones.
        for (const TDBFieldID id : items)
            undo->AddCurValueOf(field, id);
        const QString value = db.FieldAsString(field, node->Data.Item.front(), false);
        db.ChangeFieldValueInList(field, items, value);
    }
    return undo;
}

int MovePlayListsToFolder(TDBPlayLists& lists, const QString& prefix, const std::vector<TCustomDBPlayList*>& moved)
{
    int skipped = 0;
    lists.BeginUpdate();
    const auto endUpdate = AtEnd([&lists] { lists.EndUpdate(); });
    for (TCustomDBPlayList* list : moved) {
        const QString& name = list->Name();
        // The folder part ends at the last backslash or colon: in "Rock\Best" cut is 4 and "Best"
        // is kept. With neither present cut is -1, so the whole name is kept.
        const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char(':')));
        const QString newName = prefix + name.mid(cut + 1);
        // A list already in the target folder finds its own name taken, so it counts as skipped
        // too.
        if (lists.IndexOfName(newName) < 0)
            list->SetName(newName);
        else
            ++skipped;
    }
    return skipped;
}
