/*
 * Fills a private catalogue with copies of a parent's items and carries values between the two in
 * either direction through one routine, CopyItemToParent, for which the caller chooses source and
 * target. Write-back and refresh both walk the buffer items with ForEachLinked, which uses an
 * item's position in the buffer's main table as the index into the link list. That pairing is why
 * the constructor orders the parent items first and removes a failed copy at once. The update
 * calls run inside a batch of the catalogue they change.
 */
#include "catalogue/KXDataBaseBuffer.h"
#include "util/LogFile.h"

#include <algorithm>

namespace {

// ForEachLinked reports progress at the first item and at every 1024th after it: 3000 items give
// reports at 0, 1024 and 2048 against a maximum of 2999.
constexpr int kProgressStep = 1024;

// The fixed fields copied as they are.
void CopyBin(TDBFieldBinData& to, const TDBFieldBinData& from)
{
    to.LastChangeListTime = from.LastChangeListTime;
    to.LastPlayedTime = from.LastPlayedTime;
    to.AddedTime = from.AddedTime;
    to.HotPoint = from.HotPoint;
    to.FileCreationTime = from.FileCreationTime;
    to.Time = from.Time;
    to.CUEShift = from.CUEShift;
    to.DiscSN = from.DiscSN;
    to.FileSize = from.FileSize;
    to.BPM = from.BPM;
    to.Gain = from.Gain;
    to.PlayCount = from.PlayCount;
    to.PlayListEntryCnt = from.PlayListEntryCnt;
    to.Rotation = from.Rotation;
    to.BitRate = from.BitRate;
    to.SampleRate = from.SampleRate;
    to.AccessCount = from.AccessCount;
    to.SkipCount = from.SkipCount;
    to.Mark = from.Mark;
    to.Rate = from.Rate;
    to.TrackNo = from.TrackNo;
    to.DriveType = from.DriveType;
}

} // namespace

TKXDataBaseBuffer::TKXDataBaseBuffer(TKXDataBase& aParent, const TDBFieldIDList& items) : FParent(aParent)
{
    TDBFieldIDList links = aParent.UnicList(items);
    const std::vector<int32_t> positions = aParent.GetIndexsList(links);
    // Indexes are sorted instead of IDs because positions runs parallel to links: positions 7, 2,
    // 5 give the order 1, 2, 0, so links[1] is copied first.
    std::vector<size_t> order(links.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return positions[a] < positions[b]; });
    TDBFieldIDList sorted;
    sorted.reserve(links.size());
    for (size_t i : order)
        sorted.push_back(links[i]);
    FParentLink = std::make_unique<TDBIDList>(&aParent, idumSetToNull);

    const int max = int(sorted.size()) - 1;
    for (size_t i = 0; i < sorted.size(); ++i) {
        DoProgress(prBufferUpdate, max, int(i));
        const TDBFieldID item = NewItem();
        try {
            CopyItemToParent(aParent, *this, item, sorted[i]);
        } catch (...) {
            // The half-filled item leaves the table at once instead of staying there marked as
            // deleted. Left in place, it would shift the items behind it by one against
            // FParentLink.
            Del(item);
            PackMainTable();
            continue;
        }
        // Linked only after the copy succeeded, so a dropped item leaves no entry behind.
        FParentLink->List.push_back(sorted[i]);
    }
    OnDataQuery = aParent.OnDataQuery;
    OnGetDiskName = aParent.OnGetDiskName;
    FIsChange = false;
}

TKXDataBaseBuffer::~TKXDataBaseBuffer() = default;

QString TKXDataBaseBuffer::DiskName(uint32_t diskSN)
{
    const QString own = TKXDataBase::DiskName(diskSN);
    return own.isEmpty() ? FParent.DiskName(diskSN) : own;
}

void TKXDataBaseBuffer::CopyFixedPart(TKXDataBase& targetDataBase, TDBFieldID target, TDBFieldID source)
{
    // These stores go straight into the record, so the target's write lock is taken here. The
    // stored path is missing from the string list because the main table is sorted by it;
    // RelocateItem changes it.
    TKXCatalogueLock& lock = targetDataBase.FLock;
    lock.LockWrite();
    CopyBin(target->BinData, source->BinData);
    target->SetState(source->State());
    for (TDynString index : {dsTitle, dsTrack, dsComment, dsURL, dsLirics, dsTrackList, dsAdditional1,
                             dsAdditional2, dsCopyright, dsCUESheet, dsFileNameBuf})
        target->SetStr(index, source->Str(index));
    lock.UnlockWrite();
}

void TKXDataBaseBuffer::CopyItemToParent(TKXDataBase& sourceDataBase, TKXDataBase& targetDataBase,
                                         TDBFieldID target, TDBFieldID source)
{
    if (target == nullptr || source == nullptr)
        return;
    const TKXDataBase& from = sourceDataBase;
    TKXDataBase& to = targetDataBase;
    // A newly created item gets its path here too, since NewItem takes none. When the paths
    // already agree the table is left alone.
    if (target->FilePath() != source->FilePath())
        to.RelocateItem(target, source->GetStr(dsFilePath));
    CopyFixedPart(to, target, source);
    to.SetGenre(target, from.Genre(source));
    to.SetLang(target, from.Lang(source));
    to.SetDate(target, from.Date(source));
    to.SetTempo(target, from.Tempo(source));
    to.SetAlbum(target, from.Album(source));
    to.SetTrackMod(target, from.TrackMod(source));
    to.SetFullAlbumName(target, from.FullAlbumName(source));
    to.SetArtist(target, from.Artist(source));
    to.SetAlbumArtist(target, from.AlbumArtist(source));
    // The extra data after the dictionary values, so that it lands on the target's entries.
    for (TFields field : {fkxGenreTree, fkxGenreComment, fkxAlbumComment, fkxAlbumLabel, fkxAlbumType,
                          fkxArtistComment, fkxArtistLang, fkxArtistImgFolder, fkxArtistSame, fkxArtistStartDate,
                          fkxArtistSub, fkxArtistSubOld, fkxArtistAlbums})
        to.SetExtraValue(target, field, from.ExtraValue(source, field));
    to.SetEncoder(target, from.Encoder(source));
    to.SetPublisher(target, from.Publisher(source));
    to.SetComposer(target, from.Composer(source));
    to.SetChanelMode(target, from.ChanelMode(source));
}

template <class TStep> void TKXDataBaseBuffer::ForEachLinked(const TDBFieldIDList& bufferItems, TStep step)
{
    const int max = int(bufferItems.size()) - 1;
    for (size_t i = 0; i < bufferItems.size(); ++i) {
        if (i % kProgressStep == 0)
            DoProgress(prBufferUpdate, max, int(i));
        // Looking up the position of each item lets the caller pass a subset in any order. The
        // range check protects the link list, and a null entry stands for a parent item that has
        // been deleted.
        const int index = IndexOfItem(bufferItems[i]);
        if (index < 0 || index >= FParentLink->Count())
            continue;
        const TDBFieldID parentItem = FParentLink->Items(index);
        if (parentItem == nullptr)
            continue;
        try {
            step(bufferItems[i], parentItem);
        } catch (...) {
            // Swallowing the exception keeps one failing item from ending the run and lets the
            // caller reach its EndUpdate. Values the step stored before it failed stay in the
            // target.
            LogTrace(QStringLiteral("TKXDataBaseBuffer.ForEachLinked: исключение на шаге над элементом буфера пропущено"));
        }
    }
}

void TKXDataBaseBuffer::UpdateParent()
{
    FParent.BeginUpdate();
    ForEachLinked(AllItem(), [&](TDBFieldID item, TDBFieldID parentItem) {
        CopyItemToParent(*this, FParent, parentItem, item);
    });
    FParent.EndUpdate();
    FParent.FieldChanged(fkxNull, nullptr);
    DoProgress(prBufferUpdate, 0, 0);
    // The results are in the parent now, so the buffer no longer counts as changed.
    FIsChange = false;
}

void TKXDataBaseBuffer::UpdateFromParent()
{
    UpdateFromParent(AllItem());
}

void TKXDataBaseBuffer::UpdateFromParent(const TDBFieldIDList& aItems)
{
    BeginUpdate();
    ForEachLinked(aItems, [&](TDBFieldID item, TDBFieldID parentItem) {
        CopyItemToParent(FParent, *this, item, parentItem);
    });
    EndUpdate();
    FieldChanged(fkxNull, nullptr);
    DoProgress(prBufferUpdate, 0, 0);
}

void TKXDataBaseBuffer::UpdateFromParent(const TDBFieldIDList& aItems, const TFieldSet& fields)
{
    BeginUpdate();
    ForEachLinked(aItems, [&](TDBFieldID item, TDBFieldID parentItem) {
        // A text that does not parse leaves its field as it was, because the result is not looked
        // at. A field that raises, as fkxState does, ends the work on this item only; fields set
        // before it keep their new values.
        for (TFields field : fields)
            ChangeFieldValue(field, item, FParent.FieldAsString(field, parentItem, false));
    });
    EndUpdate();
    FieldChanged(fkxNull, nullptr);
    DoProgress(prBufferUpdate, 0, 0);
}
