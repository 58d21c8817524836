#pragma once
// TKXCoverCashe: one small JPEG thumbnail per album, filled in the background by its loader
// thread and drawn centred in a rectangle, with the default cover while an album's own is not
// known and an optional shadow frame around it.
//
// An album is the catalogue's lookup ID of an item's full album name; NoCoverID means no
// album and is never cached or queued. A frame with no picture records that the plug-ins
// found none, so the album is not asked for again until the frame goes.
//
// Loader queue: the newest request is served first; a request for the album being loaded now
// adds nothing, one for an album already queued moves it to the newest end, and with more
// than 15 queued the second oldest gives way, so at most 16 wait.
//
// Every frame added or removed broadcasts notification 30 through the catalogue (Data1 the
// owner document, Data2 the album ID). The cache drops the frames of deleted items' albums
// and, after a change of State alone, those of the changed items.
//
// Memory: a frame holds only its JPEG (quality 90, a few kB for 128 x 128); drawing decodes it.
//
// Thread rules: main thread, except the album-art source, which the loader thread calls.
// Frames are added and removed on the main thread only (the store step is posted there), so
// drawing takes no lock; one lock guards the queue and the album being loaded.

#include "items/KXIDLists.h"

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QRect>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class TKXDataBase;
class TKXCoverCashe;

constexpr uint32_t NoCoverID = 0xFFFFFFFF;
constexpr int KXCoverQualityJpeg = 90;
constexpr int KXLoadQueueLimit = 16;

// Draws the picture of fileName fitted into width x height; false when there is none. Runs
// on the loader thread.
using TKXAlbumArtSource = std::function<bool(const QString& fileName, QImage& picture, uint32_t width, uint32_t height)>;

struct TCaheFrame
{
    QString SourceFileName;
    uint32_t ItemID = NoCoverID;
    QByteArray jPicture; // the thumbnail as JPEG; empty when the album has no picture
};

class TPicLoaderThread : public QThread
{
public:
    TPicLoaderThread(TKXCoverCashe& owner, TKXAlbumArtSource source);
    ~TPicLoaderThread() override;

    // Queues a request by the rule above and wakes the thread (starting it the first time).
    void AddToLoadQue(const QString& fileName, uint32_t itemID);
    // Asks the thread to end, wakes it and waits for it.
    void Stop();

    // The queued album IDs, oldest first, and the album being loaded now.
    std::vector<uint32_t> QueuedIDs() const;
    uint32_t CurrentID() const;

    std::atomic<int32_t> FWidth{128}, FHeight{128};

protected:
    void run() override;

private:
    struct TRequest
    {
        QString FileName;
        uint32_t ItemID;
    };
    bool TakeNewest(QString& fileName, uint32_t& itemID);
    void HandOver(const QString& fileName, uint32_t itemID, QByteArray picture);

    TKXCoverCashe& FOwner;
    TKXAlbumArtSource FSource;
    mutable QMutex FLock;
    QWaitCondition FWake;
    std::vector<TRequest> LoadQue;
    uint32_t CurID = NoCoverID;
    bool FStopping = false;
    bool FStored = false;
};

class TKXCoverCashe : public QObject
{
public:
    // db: the catalogue the cache follows and notifies through; owner: Data1 of its
    // notifications (the document).
    TKXCoverCashe(TKXDataBase& db, void* owner, TKXAlbumArtSource source);
    ~TKXCoverCashe() override;

    int Count() const { return int(FFrames.size()); }
    const TCaheFrame& Frame(int index) const { return *FFrames[size_t(index)]; }
    void Clear();
    int IndexOfItemID(uint32_t itemID) const;

    // True when the cache knows the album (its picture or that it has none).
    bool DrawPicture(uint32_t itemID, QPainter& target, const QRect& targetRect);
    // The album of the first item with a picture (State bit 8), else of the first item; queues
    // a load when that album is not cached.
    bool DrawPicture(const TDBFieldIDList& items, QPainter& target, const QRect& targetRect);

    void InvalidateCahe(const TDBFieldIDList& items);
    void InvalidateCahe(uint32_t fullAlbumNameID);

    int32_t Width() const { return PicLoader->FWidth; }
    int32_t Height() const { return PicLoader->FHeight; }
    // Clears the cache and rescales the default cover.
    void SetWidth(int32_t value);
    void SetHeight(int32_t value);
    int32_t WidthWShadow() const { return ShowShadow ? Width() + 6 : Width(); }
    int32_t HeightWShadow() const { return ShowShadow ? Height() + 6 : Height(); }
    const QImage& DefCover() const { return FDefCover; }

    TPicLoaderThread& Loader() { return *PicLoader; }
    TKXDataBase& DataBase() const { return FDataBase; }
    void* Owner() const { return FOwner; }

    bool ShowShadow = true;

    // The catalogue's broadcasts, passed on by the caches' notification list.
    void CatalogueNotify(TKXDataBase* dataBase, uint32_t reason, void* data1);

private:
    friend class TPicLoaderThread;
    void StoreFrame(const QString& fileName, uint32_t itemID, QByteArray picture);
    void RemoveFrame(int index);
    void DrawCentred(const QImage& picture, QPainter& target, const QRect& targetRect) const;
    void RebuildDefaultCover();

    TKXDataBase& FDataBase;
    void* FOwner;
    std::vector<std::unique_ptr<TCaheFrame>> FFrames; // newest last
    QImage FDefCover;
    std::unique_ptr<TPicLoaderThread> PicLoader;
};
