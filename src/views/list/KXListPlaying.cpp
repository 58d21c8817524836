// TKXList: playing rows, the now-playing row and its colours, and the hot search's "the same"
// listing.
#include "views/list/KXList.h"

#include "browse/KXFinder.h"
#include "catalogue/KXDataBase.h"
#include "views/list/KXProfileColors.h"
#include "views/models/KXListModel.h"

bool TKXList::IsNowPlayingRow(const QModelIndex& index) const
{
    // FNPIdxBuf is compared with an entry number and not with the view row, so the mark stays with
    // its entry when filtering or sorting moves rows.
    return index.isValid() && IsActivePlaylist() && FModel->EntryOfRow(index.row()) == FNPIdxBuf;
}

void TKXList::UpdateColors()
{
    TFixVirtualStringTree::UpdateColors();
    const TKXProfileColors& colors = ListProfileColors();
    FHighLightGroupColor = colors.clKXGroupHightLight;
    FNPHighLightColor = colors.clKXPlayningBackGround;
    viewport()->update();
}

int TKXList::HotSearchColumn() const
{
    return FHotState.FULNodeBuf.isValid() ? FHotState.FULNodeBuf.column() : -1;
}

void TKXList::DoPlayNode(const QModelIndex& node)
{
    // An unset CanUsePlayer counts as a refusal.
    if (!CanUsePlayer || !CanUsePlayer())
        return;
    if (!FDataBase || FModel->rowCount() == 0)
        return;
    // An invalid node, such as a double click below the last row, plays the first row.
    const QModelIndex row = node.isValid() ? node : FModel->index(0, 0);
    const int entry = FModel->EntryOfRow(row.row());
    const TDBFieldID item = FModel->EntryItem(entry);
    if (item)
        FDataBase->SetAccesCount(item, uint16_t(FDataBase->AccesCount(item) + 1));
    // The player already works on this list, so passing the entry is enough and the list's kind
    // and title stay untouched.
    if (IsActivePlaylist()) {
        if (PlayPlayerIndex)
            PlayPlayerIndex(entry);
        return;
    }
    FNPIdxBuf = -1;
    // A stored play list is handed over as it is, without the disc question that other lists ask
    // for.
    if (FItemType == kxlkPlayList && FData) {
        if (PlayPlayList)
            PlayPlayList(FData, entry);
        return;
    }
    if (item && AskForDisc && !AskForDisc(item))
        return;
    if (PlayItems)
        PlayItems(FModel->Items(), entry);
    // Fetched after PlayItems, because from here on the list shows itself as the player's play
    // list, with that list's name as its title.
    TCustomDBPlayList* playerList = PlayerPlayList ? PlayerPlayList() : nullptr;
    if (!playerList)
        return;
    // The old kind and title stay, so the list reverts when the player moves on.
    FItemType = kxlkPlayList;
    FData = playerList;
    FTitle = playerList->Name();
    FImageIndex = 35;
    DoItemChanged();
}

void TKXList::ScrolToNowPlayning(bool center)
{
    if (!IsActivePlaylist() || FViewType == tvtAlbums)
        return;
    const int row = FModel->RowOfEntry(CurrentNowPlayingIndex());
    // An entry that has no row at present gives a negative row, and the view stays where it is.
    if (row >= 0)
        scrollTo(FModel->index(row, 0), center ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
}

void TKXList::RepaintPlayingRow(int index)
{
    if (!IsActivePlaylist())
        return;
    // A negative index stands for the entry remembered as now playing.
    FModel->RepaintEntry(index < 0 ? FNPIdxBuf : index);
}

bool TKXList::FindSameInDB(TDBFieldID itemID, TFields field)
{
    if (!FDataBase || !itemID)
        return false;
    TKXFinder finder(*FDataBase);
    const TDBFieldIDList found = finder.FindSame(itemID, field, nullptr);
    // Nothing found leaves the present contents in place.
    if (found.empty())
        return false;
    // Without a redirect the result replaces the contents of this list.
    TKXList* target = InternalSerchRedirect ? InternalSerchRedirect : this;
    const QString title = FDataBase->FieldAsString(field, itemID, true);
    target->SetItems(found, kxlkFound, nullptr, title, false, 104, itemID);
    return true;
}
