// The cover cache: the JPEG codec, the loader queue, drawing before and after a load, the
// default cover and the shadow frame, and the frames that catalogue changes drop.

#include "DocumentTestSupport.h"

#include "views/document/KXCoverCashe.h"
#include "views/document/KXCoverPictures.h"
#include "views/document/KXJpegCodec.h"

#include "catalogue/KXNotifications.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QPainter>
#include <QSemaphore>

#include <gtest/gtest.h>

namespace {

QImage Picture(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Keeps the event loop running while it polls, for at most five seconds. The condition is asked
// once more at the end, so one that came true in the last round still counts.
bool WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Files named "*.red" have a red cover, others none; every draw waits for the gate when one is set.
struct TArtSource
{
    QSemaphore* Gate = nullptr;
    // Atomic because the loader's thread increases it while the test reads it.
    std::atomic<int> Calls{0};
    TKXAlbumArtSource Source()
    {
        // The function keeps a pointer to this object, so the object must outlive any cache that
        // uses it. A call is counted before it waits at the gate.
        return [this](const QString& file, QImage& picture, uint32_t width, uint32_t height) {
            ++Calls;
            if (Gate)
                Gate->acquire();
            if (!file.endsWith(QStringLiteral(".red")))
                return false;
            // Half as high as asked, so a request for 128 by 128 gives a cover of 128 by 64.
            picture = Picture(QSize(int(width), int(height) / 2), Qt::red);
            return true;
        };
    }
};

class CoverCache : public ::testing::Test
{
protected:
    TKXDataBase DataBase;
    TArtSource Art;
    // Only its address is used: the cache passes it on in its notices as the sender.
    int Owner = 0;
    // Declared after the database and the art source it works with, so it is destroyed before
    // them.
    std::unique_ptr<TKXCoverCashe> Cache = std::make_unique<TKXCoverCashe>(DataBase, &Owner, Art.Source());
    QImage Canvas = Picture(QSize(200, 200), Qt::white);

    // A gated loader must not hold the cache's end when a check failed half-way.
    void TearDown() override
    {
        if (Art.Gate)
            Art.Gate->release(1000);
    }

    // Album -1 stands for no album. Bit 8 of the state marks an item that has a picture.
    TDBFieldID Item(const QString& path, int32_t album, bool withPicture)
    {
        TKXMultiQueryParam query;
        const TDBFieldID id = DataBase.AddFile(path, query);
        id->BinData.FullAlbumNameID = album;
        if (withPicture)
            id->SetState(uint8_t(id->State() | 8));
        return id;
    }

    // True when the album's frame was already in the cache, even one that holds no picture. False
    // on a first draw, which queues the load, and for items without an album.
    bool Draw(const TDBFieldIDList& items)
    {
        QPainter painter(&Canvas);
        return Cache->DrawPicture(items, painter, Canvas.rect());
    }
};

} // namespace

TEST(JpegCodec, RoundTripScaledDecodeAndDamage)
{
    QImage picture = Picture(QSize(640, 480), QColor(20, 120, 220));
    const QByteArray jpeg = EncodeJpeg(picture, 90);
    ASSERT_FALSE(jpeg.isEmpty());
    EXPECT_EQ(jpeg.left(2), QByteArray("\xFF\xD8"));
    const QImage full = DecodeJpeg(jpeg);
    ASSERT_EQ(full.size(), QSize(640, 480));
    const QColor centre = full.pixelColor(320, 240);
    // JPEG is lossy, so the colours may differ by a few steps.
    EXPECT_NEAR(centre.red(), 20, 6);
    EXPECT_NEAR(centre.blue(), 220, 6);
    // The picture is fitted into the box with its proportions kept: 480 * 128 / 640 gives 96.
    EXPECT_EQ(DecodeJpeg(jpeg, QSize(128, 128)).size(), QSize(128, 96));

    // Transparent parts are laid on white.
    QImage clear(8, 8, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    EXPECT_GT(DecodeJpeg(EncodeJpeg(clear, 90)).pixelColor(4, 4).lightness(), 245);

    // Nothing, plain text, a file cut in its header, and a frame header whose fields are all 0xFF.
    // Each must give a null image.
    for (const QByteArray& damaged : {QByteArray(), QByteArray("not a picture"), jpeg.left(20),
                                       QByteArray("\xFF\xD8\xFF\xC0\x00\x11", 6) + QByteArray(40, '\xFF')})
        EXPECT_TRUE(DecodeJpeg(damaged).isNull());
    EXPECT_TRUE(EncodeJpeg(QImage(), 90).isEmpty());
}

// A few bytes of header can claim a picture of gigabytes: it fails before anything that size
// is allocated or decoded, at the limit Qt's image readers keep.
TEST(JpegCodec, PictureBeyondTheReadersMemoryLimitFails)
{
    QByteArray jpeg = EncodeJpeg(Picture(QSize(8, 8), QColor(20, 120, 220)), 90);
    // The marker that opens the frame header. Two length bytes and one precision byte follow it,
    // then the height at offset 5 and the width at offset 7, high byte first. Changing these makes
    // a tiny file claim any size.
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(frame, 0);
    const auto claim = [&](int width, int height) {
        QByteArray claimed = jpeg;
        claimed[frame + 5] = char(height >> 8);
        claimed[frame + 6] = char(height);
        claimed[frame + 7] = char(width >> 8);
        claimed[frame + 8] = char(width);
        return claimed;
    };
    // The limit is shared by the whole process, so it is remembered here and restored below.
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1); // MB
    EXPECT_TRUE(DecodeJpeg(claim(1024, 512)).isNull()); // 2 MB of pixels
    // At one eighth the picture is 128 by 64 with four bytes a pixel, so the limit applies to the
    // size decoded and not to the size claimed.
    EXPECT_FALSE(DecodeJpeg(claim(1024, 512), QSize(128, 128)).isNull()); // decoded at 1/8: 32 KB
    EXPECT_EQ(DecodeJpeg(claim(256, 256)).size(), QSize(256, 256));
    QImageReader::setAllocationLimit(limit);
    // About 17 GB of pixels, refused under the restored limit as well.
    EXPECT_TRUE(DecodeJpeg(claim(65500, 65500)).isNull());
}

TEST(CoverPictures, DefaultCoverAndShadowFrame)
{
    ASSERT_EQ(DefaultCoverBitmap().size(), QSize(314, 306));
    ASSERT_EQ(ShadowFramePicture().size(), QSize(20, 20));
    // Proportions are kept and fractions dropped: 306 * 128 / 314 gives 124, and in the second
    // case 314 * 100 / 306 gives 102.
    EXPECT_EQ(ScaledDefaultCover(128, 128).size(), QSize(128, 124));
    EXPECT_EQ(ScaledDefaultCover(200, 100).size(), QSize(102, 100));

    // At these sides nothing may be painted, so the canvas must stay fully transparent.
    for (int side : {16, 10}) {
        QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        DrawShadowFrame(painter, QRect(0, 0, side, side));
        painter.end();
        EXPECT_EQ(canvas, [] { QImage c(40, 40, QImage::Format_ARGB32_Premultiplied); c.fill(Qt::transparent); return c; }());
    }
    QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    DrawShadowFrame(painter, QRect(0, 0, 40, 40));
    painter.end();
    EXPECT_GT(qAlpha(canvas.pixel(6, 6)), 0);          // a corner
    EXPECT_GT(qAlpha(canvas.pixel(20, 39 - 6)), 0);    // the bottom edge
    EXPECT_EQ(qAlpha(canvas.pixel(20, 20)), 0);        // the middle stays
}

TEST_F(CoverCache, AlbumIsLoadedOnceThenDrawnFromTheCache)
{
    const TDBFieldID withCover = Item(QStringLiteral("C:\\Музыка\\Кино\\01.red"), 7, true);
    EXPECT_FALSE(Draw({withCover}));
    ASSERT_TRUE(WaitFor([&] { return Cache->Count() == 1; }));
    EXPECT_EQ(Cache->IndexOfItemID(7), 0);
    EXPECT_EQ(Cache->Frame(0).SourceFileName, QStringLiteral("C:\\Музыка\\Кино\\01.red"));

    // Wiped, so the red found below can only come from the second draw.
    Canvas.fill(Qt::white);
    EXPECT_TRUE(Draw({withCover}));
    const QColor centre = Canvas.pixelColor(100, 100);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 60);
    // Still one call: the second draw did not ask the source again.
    EXPECT_EQ(Art.Calls, 1);
    EXPECT_EQ(Cache->Width(), 128);
}

TEST_F(CoverCache, AlbumWithoutPictureIsKnownAndNotAskedAgain)
{
    const TDBFieldID item = Item(QStringLiteral("C:\\Музыка\\02.mp3"), 9, false);
    EXPECT_FALSE(Draw({item}));
    ASSERT_TRUE(WaitFor([&] { return Cache->Count() == 1; }));
    // The frame without picture data is the record that the album has no cover. The next draw
    // finds it and queues nothing.
    EXPECT_TRUE(Cache->Frame(0).jPicture.isEmpty());
    EXPECT_TRUE(Draw({item}));
    EXPECT_TRUE(Cache->Loader().QueuedIDs().empty());
    EXPECT_EQ(Art.Calls, 1);

    // No album at all: the default cover, nothing queued.
    const TDBFieldID lone = Item(QStringLiteral("C:\\Музыка\\03.mp3"), -1, true);
    EXPECT_FALSE(Draw({lone}));
    EXPECT_FALSE(Draw({}));
    EXPECT_TRUE(Cache->Loader().QueuedIDs().empty());
}

TEST_F(CoverCache, ItemWithPictureBitChoosesTheAlbum)
{
    const TDBFieldID plain = Item(QStringLiteral("C:\\a\\1.mp3"), 1, false);
    const TDBFieldID pictured = Item(QStringLiteral("C:\\b\\2.red"), 2, true);
    // The item without a picture comes first, yet the album of the second one is loaded.
    Draw({plain, pictured});
    ASSERT_TRUE(WaitFor([&] { return Cache->Count() == 1; }));
    EXPECT_EQ(Cache->Frame(0).ItemID, 2u);
}

TEST_F(CoverCache, QueueServesNewestFirstAndHoldsSixteen)
{
    QSemaphore gate;
    Art.Gate = &gate;
    TPicLoaderThread& loader = Cache->Loader();
    loader.AddToLoadQue(QStringLiteral("C:\\0.mp3"), 100);
    // The loader now waits at the closed gate with 100 in hand, so the queue holds still while the
    // test fills and inspects it.
    ASSERT_TRUE(WaitFor([&] { return loader.CurrentID() == 100; }));
    for (uint32_t id = 1; id <= 16; ++id)
        loader.AddToLoadQue(QStringLiteral("C:\\%1.mp3").arg(id), id);
    EXPECT_EQ(loader.QueuedIDs().size(), 16u);

    loader.AddToLoadQue(QStringLiteral("C:\\17.mp3"), 17);
    // The queue was full with 1 to 16. Adding 17 drops 2 and keeps 1.
    std::vector<uint32_t> expected{1};
    for (uint32_t id = 3; id <= 17; ++id)
        expected.push_back(id);
    EXPECT_EQ(loader.QueuedIDs(), expected); // the second oldest gave way

    // Already queued, so it moves to the newest end instead of being added twice.
    loader.AddToLoadQue(QStringLiteral("C:\\5.mp3"), 5);
    EXPECT_EQ(loader.QueuedIDs().back(), 5u);
    EXPECT_EQ(loader.QueuedIDs().size(), 16u);
    loader.AddToLoadQue(QStringLiteral("C:\\0.mp3"), 100); // being loaded now
    EXPECT_EQ(loader.QueuedIDs().size(), 16u);

    // Released one at a time, the newest goes first.
    gate.release();
    ASSERT_TRUE(WaitFor([&] { return loader.CurrentID() == 5; }));
    gate.release(100);
    // The 100 loaded first plus the sixteen that were queued.
    ASSERT_TRUE(WaitFor([&] { return Cache->Count() == 17; }));
    EXPECT_EQ(Cache->Frame(1).ItemID, 5u);
}

TEST_F(CoverCache, ResizingClearsBroadcastingEveryFrameAndRescalesTheDefault)
{
    for (int32_t album : {1, 2})
        Cache->Loader().AddToLoadQue(QStringLiteral("C:\\%1.red").arg(album), uint32_t(album));
    ASSERT_TRUE(WaitFor([&] { return Cache->Count() == 2; }));

    struct TListener : TKXDBControlsNotificator
    {
        std::vector<std::pair<void*, intptr_t>> Heard;
        void KXDB_Notify(TKXDataBase*, uint32_t reason, void* d1, void* d2) override
        {
            if (reason == kxnCoverCacheChanged)
                Heard.emplace_back(d1, NotifyNumberOf(d2));
        }
    } listener;
    // The listener exists only since both covers were loaded, so it hears just the notices of this
    // resize, one for each dropped frame.
    Cache->SetWidth(64);
    EXPECT_EQ(Cache->Count(), 0);
    ASSERT_EQ(listener.Heard.size(), 2u);
    EXPECT_EQ(listener.Heard[0].first, &Owner);
    // 306 * 64 / 314 gives 62, rounded down.
    EXPECT_EQ(Cache->DefCover().size(), QSize(64, 62));
    // The shadow adds 6 to the width; without it the two widths are equal.
    EXPECT_EQ(Cache->WidthWShadow(), 70);
    Cache->ShowShadow = false;
    EXPECT_EQ(Cache->WidthWShadow(), 64);
}

TEST_F(CoverCache, DeletedAndStateChangedItemsDropTheirAlbums)
{
    const TDBFieldID first = Item(QStringLiteral("C:\\a\\1.red"), 1, true);
    const TDBFieldID second = Item(QStringLiteral("C:\\b\\2.red"), 2, true);
    for (TDBFieldID id : {first, second})
        Cache->Loader().AddToLoadQue(DataBase.AbsPath(id), DataBase.FullAlbumNameID(id));
    ASSERT_TRUE(WaitFor([&] { return Cache->Count() == 2; }));

    DataBase.Del(first);
    EXPECT_EQ(Cache->IndexOfItemID(1), -1);
    EXPECT_EQ(Cache->Count(), 1);

    DataBase.BeginUpdate();
    // Flips the picture bit off. The cache is checked after EndUpdate, when the grouped change has
    // been announced.
    DataBase.SetState(second, uint8_t(second->State() ^ 8));
    DataBase.EndUpdate();
    EXPECT_EQ(Cache->Count(), 0);
}

TEST_F(CoverCache, InvalidationReloadsFromThePicturedItem)
{
    const TDBFieldID plain = Item(QStringLiteral("C:\\a\\1.mp3"), 3, false);
    const TDBFieldID pictured = Item(QStringLiteral("C:\\a\\2.red"), 3, true);
    // Both items belong to album 3. The file is taken from the one with the picture bit, though it
    // comes second.
    Cache->InvalidateCahe(TDBFieldIDList{plain, pictured});
    ASSERT_TRUE(WaitFor([&] { return Cache->Count() == 1; }));
    EXPECT_EQ(Cache->Frame(0).SourceFileName, DataBase.AbsPath(pictured));
    // The unsigned argument picks the form that takes an album number; it drops the frame at once.
    Cache->InvalidateCahe(3u);
    EXPECT_EQ(Cache->Count(), 0);
}
