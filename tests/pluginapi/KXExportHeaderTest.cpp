#include "pluginapi/KXExportHeader.h"

#include "items/KXFields.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

// The record carries the catalogue's state bits under its own names, since a plug-in may
// not include the catalogue; they must stay the same numbers.
static_assert(int(esDiffersFromTag) == KXStateDiffersFromTag);
static_assert(int(esMayBeDamaged) == KXStateMayBeDamaged);
static_assert(int(esNoTag) == KXStateNoTag);
static_assert(int(esHasPicture) == KXStateHasPicture);
static_assert(int(esVirtual) == KXStateVirtual);
static_assert(int(esBrokenLink) == KXStateBrokenLink);

extern "C" uint32_t CPlugInInit(KXNativeUInt Handler, TKXPluginCallBackProc CallBack);

namespace {

// The least of a host: keeps registrations and hands out blocks of its own memory.
struct FakeHost {
    KXNativeUInt SeenHandler = 0;
    TExportDataProc ReadTag = nullptr;
    TKXDrawAlbumArt DrawAlbumArt = nullptr;
    TKXEditFilesEditProc AlbumArtEdit = nullptr;
    std::u16string Extensions, Name;
    std::set<KXNativeUInt> Blocks;

    KXNativeUInt Alloc(std::size_t bytes)
    {
        const auto block = reinterpret_cast<KXNativeUInt>(std::calloc(1, bytes));
        Blocks.insert(block);
        return block;
    }
    void Free(KXNativeUInt block)
    {
        ASSERT_EQ(Blocks.erase(block), 1u) << "a block freed twice or not the host's";
        std::free(reinterpret_cast<void*>(block));
    }
    ~FakeHost()
    {
        for (const KXNativeUInt block : Blocks)
            std::free(reinterpret_cast<void*>(block));
    }
};

FakeHost* Host = nullptr;

uint32_t HostCallBack(KXNativeUInt Handler, uint32_t kxAction, KXNativeUInt data, KXNativeUInt* aResult)
{
    switch (kxAction) {
    case hcSetReadTag:
        Host->SeenHandler = Handler;
        Host->ReadTag = reinterpret_cast<TExportDataProc>(data);
        return prDone;
    case hcSetDrawAlbumArt:
        Host->DrawAlbumArt = reinterpret_cast<TKXDrawAlbumArt>(data);
        return prDone;
    case hcSetAlbumArtEdit:
        Host->AlbumArtEdit = reinterpret_cast<TKXEditFilesEditProc>(data);
        return prDone;
    case hcSetExtensions:
        Host->Extensions = reinterpret_cast<const char16_t*>(data);
        return prDone;
    case hcSetName:
        Host->Name = reinterpret_cast<const char16_t*>(data);
        return prDone;
    case hcAllocMem:
        KXSetCell(aResult, Host->Alloc(data));
        return prDone;
    case hcFreeMem:
        Host->Free(KXGetCell(aResult));
        return prDone;
    default:
        return prFailed;
    }
}

char16_t* StringField(const TKXExportData& record, int index)
{
    char16_t* value = nullptr;
    std::memcpy(&value, reinterpret_cast<const char*>(&record) + offsetof(TKXExportData, rwArtist)
                            + index * sizeof value, sizeof value);
    return value;
}

void SetStringField(TKXExportData& record, int index, char16_t* value)
{
    std::memcpy(reinterpret_cast<char*>(&record) + offsetof(TKXExportData, rwArtist) + index * sizeof value,
                &value, sizeof value);
}

class KXExportHeader : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host = &host;
        features = CPlugInInit(reinterpret_cast<KXNativeUInt>(this), HostCallBack);
    }
    void TearDown() override { Host = nullptr; }

    // A record as the host fills it: every string field its own block, empty or a copy.
    TKXExportData NewRecord(uint32_t operationFlags)
    {
        TKXExportData record{};
        record.roDataSize = sizeof(TKXExportData);
        record.roHandler = 0x1234;
        record.rwOperationFlags = operationFlags;
        record.rwRate = 7;
        for (int i = 0; i < KXExportStringCount; ++i)
            SetStringField(record, i, reinterpret_cast<char16_t*>(host.Alloc(sizeof(char16_t))));
        const char16_t path[] = u"/music/a.mp3";
        host.Free(reinterpret_cast<KXNativeUInt>(record.roFilePath));
        record.roFilePath = reinterpret_cast<char16_t*>(host.Alloc(sizeof path));
        std::memcpy(record.roFilePath, path, sizeof path);
        return record;
    }

    FakeHost host;
    uint32_t features = 0;
};

TEST_F(KXExportHeader, PlugInWrittenInCRegistersThroughTheCallBack)
{
    EXPECT_EQ(features & KXPlugInFeatureMask, 3u);
    EXPECT_EQ(host.SeenHandler, reinterpret_cast<KXNativeUInt>(this));
    EXPECT_EQ(host.Extensions, u"mp3,ogg");
    EXPECT_EQ(host.Name, u"Пример на C");
}

// The bitmap comes back in one host block that the host then owns, pixels after the counts.
TEST_F(KXExportHeader, CoverDrawnInCArrivesAsAHostBlockOfPixels)
{
    ASSERT_NE(host.DrawAlbumArt, nullptr);
    TKXBitmap* bitmap = reinterpret_cast<TKXBitmap*>(1);
    EXPECT_FALSE(host.DrawAlbumArt(u"/music/a.mp3", &bitmap, 1, 1));
    EXPECT_EQ(bitmap, nullptr);

    ASSERT_TRUE(host.DrawAlbumArt(u"/music/a.mp3", &bitmap, 100, 100));
    ASSERT_EQ(host.Blocks.count(reinterpret_cast<KXNativeUInt>(bitmap)), 1u);
    const QImage image(reinterpret_cast<const uchar*>(KXBitmapPixels(bitmap)), int(bitmap->Width),
                       int(bitmap->Height), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.size(), QSize(2, 1));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(1, 0).alpha(), 0);
}

// A selection is lent with a release procedure of the host's, which the plug-in calls when
// it is done, after saying how many records the host takes back.
TEST_F(KXExportHeader, SelectionEndsWithTheHostsReleaseProcedure)
{
    struct ReleaseCounter {
        TKXFinalFlag Flag{&ReleaseCounter::Release};
        int Calls = 0;
        static void Release(TKXFinalFlag* flag) { ++reinterpret_cast<ReleaseCounter*>(flag)->Calls; }
    } counter;
    TKXExportData first = NewRecord(0), second = NewRecord(0);
    TKXExportData* items[] = {&first, &second};
    TKXExportArray selection{items, 2, &counter.Flag, -1, 1};

    ASSERT_NE(host.AlbumArtEdit, nullptr);
    host.AlbumArtEdit(&selection);

    EXPECT_EQ(counter.Calls, 1);
    const int32_t takeBack = selection.CancelCount;
    EXPECT_EQ(takeBack, 1);
}

// The title field lies at an unaligned offset: the host stores the new block's address
// through the cell and the C side writes the text into it, with every other field intact.
TEST_F(KXExportHeader, ReadReplacesOnlyTheChangedStringWithANewHostBlock)
{
    for (const uint32_t flags : {0u, uint32_t(ofFirstReading)}) {
        SCOPED_TRACE(flags);
        TKXExportData record = NewRecord(flags);
        const TKXExportData saved = record;
        const std::size_t blocksBefore = host.Blocks.size();
        const int title = (offsetof(TKXExportData, rwTitle) - offsetof(TKXExportData, rwArtist)) / sizeof(char16_t*);

        ASSERT_NE(host.ReadTag, nullptr);
        ASSERT_EQ(host.ReadTag(&record), prDone);

        // Fields are read into locals: the test macros bind references, which an unaligned
        // field does not allow.
        char16_t* const newTitle = record.rwTitle;
        const uint32_t bpm = record.rwBPM;
        EXPECT_EQ(host.Blocks.size(), blocksBefore + 1) << "one new block; the scratch one given back";
        EXPECT_NE(newTitle, StringField(saved, title));
        EXPECT_EQ(host.Blocks.count(reinterpret_cast<KXNativeUInt>(newTitle)), 1u);
        EXPECT_EQ(std::u16string(newTitle), u"Новое название");
        for (int i = 0; i < KXExportStringCount; ++i)
            if (i != title) {
                EXPECT_EQ(StringField(record, i), StringField(saved, i)) << "string field " << i;
            }
        EXPECT_EQ(bpm, 120u);
        EXPECT_EQ(record.rwState, esHasPicture);
        EXPECT_EQ(record.rwOperationFlags, flags | ofStateChanged);
        EXPECT_EQ(record.rwRate, flags & ofFirstReading ? 200 : 7) << "the rating only on a first reading";
        EXPECT_EQ(record.roHandler, 0x1234u);
    }
}

} // namespace
