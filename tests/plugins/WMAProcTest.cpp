// WMA and MP4 files through the read and write procedures, in process: which of the two WMA
// kinds a read takes its values and codec text from, and what writes with NeedDelTag do.
#include "AsfTestFiles.h"
#include "HostBinding.h"
#include "PlexorTestHost.h"
#include "ReadTagProc.h"
#include "TagSettings.h"
#include "TagWMA.h"
#include "WriteTagProc.h"

#include <gtest/gtest.h>

using namespace AsfTest;

namespace {

// Byte offsets stand for the record's text fields: NewRecord takes pairs of offset and text, and
// Host.Text reads a field back by the same offset.
constexpr size_t Title = offsetof(TKXExportData, rwTitle);
constexpr size_t Artist = offsetof(TKXExportData, rwArtist);
constexpr size_t Album = offsetof(TKXExportData, rwAlbum);
constexpr size_t Encoder = offsetof(TKXExportData, rwEncoder);

class WMAProcTest : public ::testing::Test {
protected:
    // The current settings are shared by the whole process, so every test starts from the built-in
    // ones. Without this, the NeedDelTag set in one test would still hold in the next.
    void SetUp() override
    {
        SetCurrentTagSettings(BuiltInTagSettings());
        BindHost(Host.Handler(), &TPlexorTestHost::CallBack);
    }

    // The two fixed objects come first and the tag objects follow in the order given. 20,000,000
    // units of 100 ns make the 2.0 s, and 128000 bit/s the 128, that the read test expects in
    // every case.
    QString Wma(const QString& Name, const std::vector<QByteArray>& Tags)
    {
        std::vector<QByteArray> children{FileProperties(20000000, 0, 128000), StreamProperties(2, 44100)};
        children.insert(children.end(), Tags.begin(), Tags.end());
        Files.Write(Name, Header(children) + Audio());
        return Files.Path(Name);
    }

    TPlexorTestHost Host;
    TTestFolder Files;
};

} // namespace

TEST_F(WMAProcTest, ReadTakesTheExtendedKindOrTheFirstKindPresent)
{
    const QByteArray encoder = ExtendedDescription({Text("WM/AlbumTitle", "Album"), Text("WM/Encoder", "enc")});
    // The album is stored only in the extended description, so a filled Album shows that the
    // extended kind was read and an empty one that the plain kind was. The encoder name enters the
    // codec text only in the case without a description, although the first two files carry it as
    // well.
    const struct {
        const char* What;
        std::vector<QByteArray> Tags;
        const char* Artist;
        const char* Album;
        const char* Codec;
    } cases[] = {
        {"titled: the preferred kind", {ContentDescription({"Title", "Artist"}), encoder}, "Artist", "Album",
         "WMA, 16 bit, 2 ch"},
        {"untitled with a description: the plain kind", {ContentDescription({"", "Artist"}), encoder}, "Artist", "",
         "WMA, 16 bit, 2 ch"},
        {"only extended attributes", {encoder}, "", "Album", "WMA (enc), 16 bit, 2 ch"},
        {"no attributes", {}, "", "", "WMA, 16 bit, 2 ch"},
    };
    for (const auto& c : cases) {
        TKXExportData* record = Host.NewRecord(Wma("a.wma", c.Tags));
        ASSERT_EQ(PluginReadTag(record), prDone) << c.What;
        EXPECT_EQ(Host.Text(*record, Artist), QString::fromUtf8(c.Artist)) << c.What;
        EXPECT_EQ(Host.Text(*record, Album), QString::fromUtf8(c.Album)) << c.What;
        EXPECT_EQ(Host.Text(*record, Encoder), QString::fromUtf8(c.Codec)) << c.What;
        EXPECT_EQ(double(record->rwTime), 2.0) << c.What;
        EXPECT_EQ(int(record->rwBitRate), 128) << c.What;
    }
}

TEST_F(WMAProcTest, NeedDelTagKeepsWhatTheExtendedKindWrote)
{
    TTagSettings settings = BuiltInTagSettings();
    settings.NeedDelTag = true;
    SetCurrentTagSettings(settings);
    const QString path = Wma("a.wma", {ContentDescription({"Old", "Old artist"})});
    TKXExportData* record = Host.NewRecord(path, {{Title, QStringLiteral("Новое")}, {Artist, QStringLiteral("Автор")}});
    ASSERT_EQ(PluginWriteTag(record), prDone);
    // The file is read again from disk, so the values checked are what the removal step left
    // there.
    TTagWMA tag(true);
    ASSERT_TRUE(tag.ReadFromFile(PackFileName(path)));
    EXPECT_EQ(tag.GetField(tfTitle), "Новое");
    EXPECT_EQ(tag.GetField(tfArtist), "Автор");
    EXPECT_EQ(tag.GetField(tfRating), "0"); // the rating is always written

    // An MP4 file with nothing selected to write: the removal of its read-only tag changes
    // nothing, and nothing was asked that failed.
    settings.TagToWrite[afMP4] = 0;
    // NeedDelTag is still true here, so only the choice of kinds to write differs from the first
    // half.
    SetCurrentTagSettings(settings);
    // The length is given because the bytes contain zeros: a 16-byte ftyp box and an 8-byte moov
    // box make 24. The literal is split after \x10 because the f of ftyp is a hex digit and would
    // become part of the escape.
    const QByteArray mp4("\0\0\0\x10" "ftypM4A \0\0\0\0" "\0\0\0\x08moov", 24);
    Files.Write("b.m4a", mp4);
    EXPECT_EQ(PluginWriteTag(Host.NewRecord(Files.Path("b.m4a"), {{Title, QStringLiteral("x")}})), prDone);
    EXPECT_EQ(TTestFolder::Contents(PackFileName(Files.Path("b.m4a"))), mp4);
}
