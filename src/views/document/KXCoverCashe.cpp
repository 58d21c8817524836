/*
 * Draws album covers from cached JPEG frames and has missing ones loaded on a background thread. A
 * draw by items that finds no frame shows the default cover and queues a request; run takes the
 * newest, gets and encodes the picture, and HandOver posts StoreFrame to the main thread, which
 * stores and broadcasts it before the loader goes on. Frames belong to the main thread, while the
 * queue and CurID are shared under FLock. Catalogue broadcasts come in through one list for all
 * caches and remove outdated frames.
 */
#include "views/document/KXCoverCashe.h"

#include "views/document/KXCoverPictures.h"
#include "views/document/KXJpegCodec.h"

#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"

#include <QMutexLocker>
#include <QPainter>

#include <algorithm>

namespace {

// Every live cache hears the catalogue's broadcasts through this list.
class TKXCoverCashNotificationList : public TKXDBControlsNotificator
{
public:
    void Add(TKXCoverCashe* cache) { FCaches.push_back(cache); }
    void Remove(TKXCoverCashe* cache) { std::erase(FCaches, cache); }

    void KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void*) override
    {
        // Handling a broadcast can create or destroy caches, so the walk uses a copy and looks
        // each pointer up in the live list before using it. A cache removed meanwhile is skipped,
        // one added meanwhile waits for the next broadcast.
        const std::vector<TKXCoverCashe*> caches = FCaches;
        for (TKXCoverCashe* cache : caches)
            if (std::find(FCaches.begin(), FCaches.end(), cache) != FCaches.end())
                cache->CatalogueNotify(dataBase, reason, data1);
    }

private:
    std::vector<TKXCoverCashe*> FCaches;
};

TKXCoverCashNotificationList& CoverCachesNotificationList()
{
    static TKXCoverCashNotificationList list;
    return list;
}

bool HasPictureBit(TDBFieldID id) { return (id->State() & 8) != 0; }

} // namespace

// --- the loader thread ---

TPicLoaderThread::TPicLoaderThread(TKXCoverCashe& owner, TKXAlbumArtSource source)
    : FOwner(owner), FSource(std::move(source))
{
}

TPicLoaderThread::~TPicLoaderThread()
{
    Stop();
}

void TPicLoaderThread::AddToLoadQue(const QString& fileName, uint32_t itemID)
{
    {
        QMutexLocker lock(&FLock);
        if (itemID != CurID) {
            // Removing the album's older request first keeps one entry per album and makes room:
            // asking again for a queued album at 16 leaves 15, so nothing else is dropped. With 16
            // others waiting, the entry at index 1 goes and the new one makes 16 again.
            std::erase_if(LoadQue, [itemID](const TRequest& r) { return r.ItemID == itemID; });
            if (LoadQue.size() > size_t(KXLoadQueueLimit - 1))
                LoadQue.erase(LoadQue.begin() + 1);
            LoadQue.push_back({fileName, itemID});
        }
        FWake.wakeAll();
    }
    if (!isRunning() && !FStopping)
        start(QThread::IdlePriority);
}

void TPicLoaderThread::Stop()
{
    {
        // The flag changes under the lock, so the loader cannot miss it between its test and its
        // sleep. The lock is released before wait(), because the loader needs it to wake and
        // leave.
        QMutexLocker lock(&FLock);
        FStopping = true;
        FWake.wakeAll();
    }
    wait();
}

std::vector<uint32_t> TPicLoaderThread::QueuedIDs() const
{
    QMutexLocker lock(&FLock);
    std::vector<uint32_t> ids;
    for (const TRequest& request : LoadQue)
        ids.push_back(request.ItemID);
    return ids;
}

uint32_t TPicLoaderThread::CurrentID() const
{
    QMutexLocker lock(&FLock);
    return CurID;
}

bool TPicLoaderThread::TakeNewest(QString& fileName, uint32_t& itemID)
{
    QMutexLocker lock(&FLock);
    while (!FStopping && LoadQue.empty()) {
        CurID = NoCoverID;
        FWake.wait(&FLock);
    }
    if (FStopping)
        return false;
    const TRequest request = LoadQue.back();
    LoadQue.pop_back();
    // Set under the same lock as the pop, so AddToLoadQue finds the album either queued or
    // current, with no gap for a second request.
    CurID = itemID = request.ItemID;
    fileName = request.FileName;
    return true;
}

void TPicLoaderThread::run()
{
    QString fileName;
    uint32_t itemID = NoCoverID;
    while (TakeNewest(fileName, itemID)) {
        QImage picture;
        bool drawn = false;
        try {
            // The size is read for each request, so a new width or height applies from the next
            // picture. An empty source, a false result and an exception all hand over an empty
            // QByteArray.
            drawn = FSource && FSource(fileName, picture, uint32_t(FWidth.load()), uint32_t(FHeight.load()));
        } catch (...) {
            drawn = false;
        }
        HandOver(fileName, itemID, drawn ? EncodeJpeg(picture, KXCoverQualityJpeg) : QByteArray());
    }
}

// Posts the store step to the main thread and waits for it, so that the album stays "being
// loaded" until its frame stands; a stop ends the wait (the cache then drops the post).
void TPicLoaderThread::HandOver(const QString& fileName, uint32_t itemID, QByteArray picture)
{
    {
        QMutexLocker lock(&FLock);
        // Cleared before the post: cleared afterwards, it could wipe out a store already done and
        // leave the loader waiting.
        FStored = false;
    }
    QMetaObject::invokeMethod(
        &FOwner,
        [this, fileName, itemID, picture = std::move(picture)]() mutable {
            // Runs without FLock, since StoreFrame broadcasts and a listener that draws can reach
            // AddToLoadQue, which takes the same non-recursive lock.
            FOwner.StoreFrame(fileName, itemID, std::move(picture));
            QMutexLocker lock(&FLock);
            CurID = NoCoverID;
            FStored = true;
            FWake.wakeAll();
        },
        Qt::QueuedConnection);
    QMutexLocker lock(&FLock);
    while (!FStored && !FStopping)
        FWake.wait(&FLock);
}

// --- the cache ---

TKXCoverCashe::TKXCoverCashe(TKXDataBase& db, void* owner, TKXAlbumArtSource source)
    : FDataBase(db), FOwner(owner), PicLoader(std::make_unique<TPicLoaderThread>(*this, std::move(source)))
{
    CoverCachesNotificationList().Add(this);
    RebuildDefaultCover();
}

TKXCoverCashe::~TKXCoverCashe()
{
    // The loader stops first, so that no new frame is posted while the cache goes down. Clear
    // still broadcasts each removal, so the catalogue must outlive the cache.
    PicLoader->Stop();
    Clear();
    CoverCachesNotificationList().Remove(this);
}

void TKXCoverCashe::Clear()
{
    while (!FFrames.empty())
        RemoveFrame(int(FFrames.size()) - 1);
}

int TKXCoverCashe::IndexOfItemID(uint32_t itemID) const
{
    for (size_t i = 0; i < FFrames.size(); ++i)
        if (FFrames[i]->ItemID == itemID)
            return int(i);
    return -1;
}

void TKXCoverCashe::RemoveFrame(int index)
{
    // Copied before the erase, which destroys the frame; the broadcast comes last so that
    // listeners find the list without it.
    const uint32_t itemID = FFrames[size_t(index)]->ItemID;
    FFrames.erase(FFrames.begin() + index);
    FDataBase.Notify(kxnCoverCacheChanged, FOwner, NotifyNumber(intptr_t(itemID)));
}

void TKXCoverCashe::StoreFrame(const QString& fileName, uint32_t itemID, QByteArray picture)
{
    const int existing = IndexOfItemID(itemID);
    if (existing >= 0)
        RemoveFrame(existing);
    auto frame = std::make_unique<TCaheFrame>();
    frame->SourceFileName = fileName;
    frame->ItemID = itemID;
    frame->jPicture = std::move(picture);
    FFrames.push_back(std::move(frame));
    FDataBase.Notify(kxnCoverCacheChanged, FOwner, NotifyNumber(intptr_t(itemID)));
}

void TKXCoverCashe::DrawCentred(const QImage& picture, QPainter& target, const QRect& targetRect) const
{
    // A picture 128 wide in a target with left 0 and width 200 lands at 0 + 100 - 64 = 36. The
    // shadow reaches 6 pixels beyond each side but its pieces are 7 thick, so the picture, drawn
    // second, covers their innermost pixel.
    const int left = targetRect.left() + targetRect.width() / 2 - picture.width() / 2;
    const int top = targetRect.top() + targetRect.height() / 2 - picture.height() / 2;
    const QRect placed(left, top, picture.width(), picture.height());
    if (ShowShadow)
        DrawShadowFrame(target, placed.adjusted(-6, -6, 6, 6));
    target.drawImage(placed.topLeft(), picture);
}

bool TKXCoverCashe::DrawPicture(uint32_t itemID, QPainter& target, const QRect& targetRect)
{
    const int index = IndexOfItemID(itemID);
    if (index >= 0 && !FFrames[size_t(index)]->jPicture.isEmpty()) {
        const QImage picture = DecodeJpeg(FFrames[size_t(index)]->jPicture);
        if (!picture.isNull()) {
            DrawCentred(picture, target, targetRect);
            return true;
        }
    }
    DrawCentred(FDefCover, target, targetRect);
    // Also true for an empty or undecodable frame, so the default cover shown here does not lead
    // to another load.
    return index >= 0;
}

bool TKXCoverCashe::DrawPicture(const TDBFieldIDList& items, QPainter& target, const QRect& targetRect)
{
    FDataBase.BeginUpdate();
    struct TEndUpdate
    {
        TKXDataBase& DB;
        ~TEndUpdate() { DB.EndUpdate(); }
    } endUpdate{FDataBase};

    auto drawAndQueue = [&](TDBFieldID id) {
        const uint32_t album = FDataBase.FullAlbumNameID(id);
        const bool known = DrawPicture(album, target, targetRect);
        if (!known)
            PicLoader->AddToLoadQue(FDataBase.AbsPath(id), album);
        return known;
    };
    for (TDBFieldID id : items)
        if (HasPictureBit(id) && FDataBase.FullAlbumNameID(id) != NoCoverID)
            return drawAndQueue(id);
    if (!items.empty() && FDataBase.FullAlbumNameID(items.front()) != NoCoverID)
        return drawAndQueue(items.front());
    DrawCentred(FDefCover, target, targetRect);
    return false;
}

void TKXCoverCashe::InvalidateCahe(const TDBFieldIDList& items)
{
    if (items.empty())
        return;
    InvalidateCahe(FDataBase.FullAlbumNameID(items.front()));
    TDBFieldID source = items.front();
    for (TDBFieldID id : items)
        if (HasPictureBit(id)) {
            source = id;
            break;
        }
    const uint32_t album = FDataBase.FullAlbumNameID(source);
    if (album != NoCoverID)
        PicLoader->AddToLoadQue(FDataBase.AbsPath(source), album);
}

void TKXCoverCashe::InvalidateCahe(uint32_t fullAlbumNameID)
{
    const int index = IndexOfItemID(fullAlbumNameID);
    if (index >= 0)
        RemoveFrame(index);
}

void TKXCoverCashe::SetWidth(int32_t value)
{
    // Frames of the old size go before the new width is set. FWidth is atomic because the loader
    // reads it without the lock.
    Clear();
    PicLoader->FWidth = value;
    RebuildDefaultCover();
}

void TKXCoverCashe::SetHeight(int32_t value)
{
    Clear();
    PicLoader->FHeight = value;
    RebuildDefaultCover();
}

void TKXCoverCashe::RebuildDefaultCover()
{
    FDefCover = ScaledDefaultCover(Width(), Height());
}

void TKXCoverCashe::CatalogueNotify(TKXDataBase* dataBase, uint32_t reason, void* data1)
{
    if (dataBase != &FDataBase || data1 == nullptr)
        return;
    if (reason == kxnItemsDeleted) {
        for (TDBFieldID id : *static_cast<const TDBFieldIDList*>(data1))
            InvalidateCahe(FDataBase.FullAlbumNameID(id));
    } else if (reason == kxnFieldsChanged && !FFrames.empty()) {
        // What data1 points to depends on the reason, so the cast must stay behind that test. The
        // walk over the whole catalogue is kept to a change of State alone while frames exist.
        const auto& fields = *static_cast<const TFieldSet*>(data1);
        if (fields.size() != 1 || fields.front() != fkxState)
            return;
        for (TDBFieldID id : FDataBase.AllItem())
            if (FDataBase.IsChanged(id))
                InvalidateCahe(FDataBase.FullAlbumNameID(id));
    }
}
