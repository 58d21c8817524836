// MP4 tags, the atom walk and the MP4 reader on files built atom by atom.
#include "AudioFile.h"
#include "AudioMP4.h"
#include "FileHelpers.h"
#include "Mp4Atoms.h"
#include "PlexorTestFiles.h"
#include "TagMP4.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// MP4 stores its numbers big-endian, so sizes, counts and rates in the built atoms go through this
// helper or BE16 whatever the machine's byte order.
QByteArray BE32(uint32_t Value)
{
    QByteArray out(4, '\0');
    qToBigEndian(Value, out.data());
    return out;
}

QByteArray BE16(uint16_t Value)
{
    QByteArray out(2, '\0');
    qToBigEndian(Value, out.data());
    return out;
}

// The size field counts its own four bytes and the four of the type: contents "ab" give size 10.
// Type must be exactly four bytes; nothing here checks it.
QByteArray Atom(const QByteArray& Type, const QByteArray& Contents)
{
    return BE32(uint32_t(8 + Contents.size())) + Type + Contents;
}

// An item of the tag list with one "data" atom of the given type.
QByteArray Item(const QByteArray& Key, uint32_t Type, const QByteArray& Value)
{
    // The value follows a type number and four zero bytes, so the data atom holds 8 bytes more
    // than Value. The size checks in the last test count on this.
    return Atom(Key, Atom("data", BE32(Type) + BE32(0) + Value));
}

// Builds the nesting trak, mdia, minf, stbl that leads to the sample description and sizes.
// SampleSizes is the whole content of the stsz atom: version, common sample size, sample count
// and, when the common size is 0, one size per sample.
QByteArray SoundTrack(uint16_t Channels, uint32_t Rate, uint32_t TimeScale, uint32_t Duration,
                      const QByteArray& SampleSizes)
{
    // The sample entry after its size and type: channels at 16, bits at 18, rate at 24.
    QByteArray entry(28, '\0');
    entry.replace(16, 2, BE16(Channels));
    entry.replace(18, 2, BE16(16));
    // The rate is a 16.16 fixed-point number, so it sits in the upper half: 44100 becomes
    // 0xAC440000. Rates of 65536 and more would not fit.
    entry.replace(24, 4, BE32(Rate << 16));
    const QByteArray stsd = Atom("stsd", BE32(0) + BE32(1) + Atom("mp4a", entry));
    // The duration counts units of TimeScale, not samples: 88200 units at 44100 per second are 2
    // s.
    const QByteArray mdhd = Atom("mdhd", BE32(0) + BE32(0) + BE32(0) + BE32(TimeScale) + BE32(Duration) + BE32(0));
    // The handler type "soun" lies 8 bytes into the contents. It is what marks the track as sound;
    // the video track of the reader test differs from it here.
    const QByteArray hdlr = Atom("hdlr", BE32(0) + BE32(0) + "soun" + QByteArray(12, '\0'));
    const QByteArray stbl = Atom("stbl", stsd + Atom("stsz", SampleSizes));
    return Atom("trak", Atom("mdia", mdhd + hdlr + Atom("minf", stbl)));
}

QByteArray Tags(const QByteArray& Items)
{
    // Unlike a plain container, meta has four bytes of version and flags before its first child,
    // hence the BE32(0) ahead of hdlr below.
    const QByteArray hdlr = Atom("hdlr", BE32(0) + BE32(0) + "mdir" + QByteArray(12, '\0'));
    return Atom("udta", Atom("meta", BE32(0) + hdlr + Atom("ilst", Items)));
}

QByteArray Ftyp()
{
    return Atom("ftyp", QByteArray("M4A ") + BE32(0) + "M4A isom");
}

// 8000 bytes of samples over 2 s: 32 kbit/s.
QByteArray M4A(const QByteArray& Items)
{
    // Common size 0 means that a table follows: 4 samples of 2000 bytes each. 8000 bytes x 8 over
    // 2 s give 32000 bit/s.
    const QByteArray sizes = BE32(0) + BE32(0) + BE32(4) + BE32(2000).repeated(4);
    return Ftyp() + Atom("moov", SoundTrack(2, 44100, 44100, 88200, sizes) + Tags(Items))
        + Atom("mdat", FillerBytes(8000));
}

// The result of ReadFromFile is dropped on purpose of the callers' checks: they look at Exists and
// the fields instead.
std::unique_ptr<TTagMp4> ReadTag(const QByteArray& Name)
{
    auto tag = std::make_unique<TTagMp4>();
    tag->ReadFromFile(Name);
    return tag;
}

} // namespace

TEST(MP4, ItemsGiveTheFields)
{
    // Some keys are split after \xA9 because a hex escape takes in every hex digit that follows:
    // the A of ART, or the first letter of alb, day and cmt, would become part of the number. The
    // n, w and t of the other keys end it by themselves.
    const QByteArray items = Item("\xA9nam", 1, "Название") + Item("\xA9" "ART", 1, "Artist")
        + Item("\xA9" "alb", 1, "Album") + Item("\xA9" "day", 1, "2001-05-17T00:00:00Z")
        + Item("\xA9" "cmt", 1, "Comment") + Item("\xA9wrt", 1, "Composer") + Item("\xA9too", 1, "Lavf")
        + Item("trkn", 0, BE16(0) + BE16(3) + BE16(12) + BE16(0)) + Item("gnre", 0, BE16(18))
        + Item("tmpo", 21, BE16(120)) + Item("cpil", 21, QByteArray(1, '\1'))
        + Item("covr", 13, "\xFF\xD8 picture") + Item("----", 1, "freeform");
    TTestFolder folder;
    const auto tag = ReadTag(folder.Write("a.m4a", M4A(items)));
    EXPECT_TRUE(tag->Exists);
    const std::pair<TTagField, QByteArray> expected[] = {
        {tfTitle, "Название"}, {tfArtist, "Artist"}, {tfAlbum, "Album"}, {tfYear, "2001-05-17T00:00:00Z"},
        {tfComment, "Comment"}, {tfComposer, "Composer"}, {tfEncoder, "Lavf"}, {tfTrack, "3/12"},
        {tfGenre, "Rock"}, // standard genre 18 is ID3v1 genre 17
        {tfPublisher, ""},
    };
    for (const auto& [field, value] : expected)
        EXPECT_EQ(tag->GetField(field), value) << int(field);
    // An assertion, not an expectation, since the lines below dereference these items. They have
    // no field of their own in the table above and are reached by key.
    ASSERT_TRUE(tag->Item("tmpo") && tag->Item("cpil") && tag->Item("covr") && tag->Item("----"));
    // Type 21 is a big-endian integer whose width comes from the data: two bytes for tmpo, one for
    // cpil. A picture has no text form and gives an empty string.
    EXPECT_EQ(TTagMp4::ItemText(*tag->Item("tmpo")), "120");
    EXPECT_EQ(TTagMp4::ItemText(*tag->Item("cpil")), "1");
    EXPECT_EQ(TTagMp4::ItemText(*tag->Item("covr")), "");
    EXPECT_EQ(tag->Item("covr")->DataType, 13);
}

TEST(MP4, TrackTotalGenreTextAndOddItems)
{
    // A total of 0 is left out, giving "3" and not "3/0". Genre numbers count from 1, so 0 names
    // none. The two bytes "ab" are fewer than the 8 that must precede a value. Such items leave
    // their field empty, but the tag still exists.
    const struct {
        const char* What;
        QByteArray Items;
        TTagField Field;
        QByteArray Expected;
    } cases[] = {
        {"track without total", Item("trkn", 0, BE16(0) + BE16(3) + BE16(0) + BE16(0)), tfTrack, "3"},
        {"genre text wins", Item("\xA9gen", 1, "Own") + Item("gnre", 0, BE16(18)), tfGenre, "Own"},
        {"genre number out of the list", Item("gnre", 0, BE16(0)), tfGenre, ""},
        {"text item of another type", Item("\xA9nam", 21, "x"), tfTitle, ""},
        {"data atom too short", Atom("\xA9nam", Atom("data", "ab")), tfTitle, ""},
    };
    TTestFolder folder;
    for (const auto& c : cases) {
        const auto tag = ReadTag(folder.Write("a.m4a", M4A(c.Items)));
        EXPECT_TRUE(tag->Exists) << c.What;
        EXPECT_EQ(tag->GetField(c.Field), c.Expected) << c.What;
    }
}

TEST(MP4, WalkEndsOnEveryDamagedSize)
{
    const QByteArray moov = Atom("moov", Tags(Item("\xA9nam", 1, "T")));
    // Atoms is the number listed before the walk stops. Where a whole moov follows the damaged
    // atom, a count of 1 shows that the walk does not resume behind it. Size 1 announces a 64-bit
    // size after the type, which makes the header 16 bytes long, so 8 is too small there. In the
    // last case moov itself counts, but its child, claiming 64 bytes of the 8 available, does not.
    const struct {
        const char* What;
        QByteArray Bytes;
        size_t Atoms;
    } cases[] = {
        {"size 0 runs to the end", Ftyp() + BE32(0) + "free" + FillerBytes(40), 2},
        {"size below the header", Ftyp() + BE32(4) + "free" + moov, 1},
        {"size past the end", Ftyp() + BE32(100000) + "free" + moov, 1},
        {"64-bit size past the end", Ftyp() + BE32(1) + "free" + BE32(0x7FFFFFFF) + BE32(0) + moov, 1},
        {"64-bit size below the header", Ftyp() + BE32(1) + "free" + BE32(0) + BE32(8) + moov, 1},
        {"truncated header", Ftyp() + BE32(20) + "fr", 1},
        {"child past its parent", Ftyp() + Atom("moov", BE32(64) + "trak"), 2},
    };
    TTestFolder folder;
    for (const auto& c : cases) {
        const QByteArray name = folder.Write("a.mp4", c.Bytes);
        const TFileHandle file = OpenRead(name);
        TMp4AtomList atoms;
        ReadAtomTree(file, atoms, -1, 0, file.Size());
        EXPECT_EQ(atoms.size(), c.Atoms) << c.What;
        // Damage after the leading ftyp does not cost the file its tag; it only has no items from
        // the part not reached.
        EXPECT_TRUE(ReadTag(name)->Exists) << c.What;
    }
    // The media data is never walked as atoms.
    const QByteArray name = folder.Write("b.mp4", Ftyp() + Atom("mdat", Atom("moov", {})));
    const TFileHandle file = OpenRead(name);
    TMp4AtomList atoms;
    ReadAtomTree(file, atoms, -1, 0, file.Size());
    // The two are ftyp and mdat. Stepping into mdat would list the moov inside it as a third.
    EXPECT_EQ(atoms.size(), 2u);
}

TEST(MP4, WithoutFtypFirstThereIsNoTag)
{
    TTestFolder folder;
    // The atoms are intact and only their order is wrong, so it is the missing ftyp at the start
    // that makes both the tag and the reader refuse the file.
    const QByteArray name = folder.Write("a.m4a", Atom("moov", Tags(Item("\xA9nam", 1, "T"))) + Ftyp());
    TTagMp4 tag;
    EXPECT_FALSE(tag.ReadFromFile(name));
    EXPECT_FALSE(tag.Exists);
    EXPECT_EQ(tag.GetField(tfTitle), "");
    auto file = CreateAudioFile(afMP4);
    EXPECT_FALSE(ReadMP4(name, *file));
}

TEST(MP4, SavingNeverHappensNorClaimsTo)
{
    TTestFolder folder;
    const QByteArray old = M4A(Item("\xA9nam", 1, "Old"));
    const QByteArray name = folder.Write("a.m4a", old);
    TTagMp4 tag;
    ASSERT_TRUE(tag.ReadFromFile(name));
    // SetField has no effect on this tag: the title read from the file stays, so a caller never
    // sees a value that could not be saved.
    tag.SetField(tfTitle, "New");
    EXPECT_EQ(tag.GetField(tfTitle), "Old");
    EXPECT_FALSE(tag.CanSave());
    EXPECT_FALSE(tag.SaveTag(name));
    EXPECT_FALSE(tag.RemoveTag(name));
    EXPECT_EQ(TTestFolder::Contents(name), old);
}

TEST(MP4, ReaderMeasuresTheSoundTracks)
{
    // The first sound track fixes the bit rate; the last gives the other values. The second
    // track's media time scale (1000) differs from its sample rate.
    const QByteArray first = SoundTrack(2, 44100, 44100, 88200, BE32(0) + BE32(0) + BE32(4) + BE32(2000).repeated(4));
    // Common size 100 for 10 samples, so no table follows. Its 1000 bytes over 4 s would give 2
    // kbit/s, which tells its bit rate from the first track's 32. Dividing 4000 by the sample rate
    // instead of the time scale would give about 0.18 s.
    const QByteArray second = SoundTrack(1, 22050, 1000, 4000, BE32(100) + BE32(10));
    // The video track stands between the sound tracks and has no mdhd or stbl, so the read fails
    // if it is measured instead of passed over.
    const QByteArray video = Atom("trak", Atom("mdia", Atom("hdlr", BE32(0) + BE32(0) + "vide")));
    TTestFolder folder;
    auto file = CreateAudioFile(afMP4);
    ASSERT_TRUE(ReadMP4(folder.Write("a.mp4", Ftyp() + Atom("moov", first + video + second)), *file));
    EXPECT_EQ(file->BitRate, 32u);
    EXPECT_EQ(file->Channels, 1);
    EXPECT_EQ(file->SampleRate, 22050u);
    EXPECT_EQ(file->BitsPerSample, 16);
    EXPECT_DOUBLE_EQ(file->Duration, 4.0);

    // A sound track without a single sample description cannot be measured.
    const QByteArray noStsd = Atom("trak", Atom("mdia", Atom("hdlr", BE32(0) + BE32(0) + "soun")));
    EXPECT_FALSE(ReadMP4(folder.Write("b.mp4", Ftyp() + Atom("moov", noStsd)), *file));
    // No track at all: read, with nothing measured.
    ASSERT_TRUE(ReadMP4(folder.Write("c.mp4", Ftyp() + Atom("moov", {})), *file));
    // The same object held 4.0 s after the first file, so -1 also shows that an earlier duration
    // does not survive later reads.
    EXPECT_EQ(file->Duration, -1.0);
}

TEST(MP4, AMovieAtomLargerThanItsKeptPiecesReadsAsAWhole)
{
    // The movie atom is read in pieces of 32 KiB: a sample-size table larger than a piece,
    // items across a piece's end (the filler's length moves it) and a cover whose bytes only a
    // read of the pictures takes.
    const QByteArray sizes = BE32(0) + BE32(0) + BE32(10000) + BE32(3).repeated(10000);
    const QByteArray cover = "\xFF\xD8" + FillerBytes(100000);
    TTestFolder folder;
    // The freeform item takes 24 bytes besides its filler (two atom headers, type and zero bytes):
    // 30024, 32724, 32781 and 32814 bytes, on both sides of the 32768 of a piece.
    for (const int filler : {30000, 32700, 32757, 32790}) {
        SCOPED_TRACE(filler);
        const QByteArray items = Item("\xA9nam", 1, "До обложки") + Item("----", 1, FillerBytes(filler))
            + Item("covr", 13, cover) + Item("\xA9" "ART", 1, "После") + Item("\xA9" "alb", 1, "Альбом");
        const QByteArray name = folder.Write("big.m4a", Ftyp() + Atom("moov", SoundTrack(2, 44100, 44100, 88200, sizes)
                                                                           + Tags(items)) + Atom("mdat", FillerBytes(3000)));
        for (const bool pictures : {true, false}) {
            auto file = CreateAudioFile(afMP4);
            // This has to come before ReadMP4, as it changes what that read takes from the file.
            if (!pictures)
                LeavePictureDataUnread(*file);
            ASSERT_TRUE(ReadMP4(name, *file));
            EXPECT_EQ(file->BitRate, 120u); // 30000 bytes over 2 s
            const auto* tag = static_cast<const TTagMp4*>(TagOf(*file, tkMp4));
            EXPECT_EQ(tag->GetField(tfTitle), "До обложки");
            EXPECT_EQ(tag->GetField(tfArtist), "После");
            EXPECT_EQ(tag->GetField(tfAlbum), "Альбом");
            ASSERT_TRUE(tag->Item("covr") && tag->Item("----"));
            EXPECT_EQ(tag->Item("----")->Data.size(), 8 + filler);
            // DataSize gives the full length in the file even when the cover's bytes were left
            // unread, so it is checked in both passes and the bytes only in the first.
            EXPECT_EQ(tag->Item("covr")->DataSize, uint32_t(8 + cover.size()));
            if (pictures)
                EXPECT_EQ(tag->Item("covr")->Data.mid(8), cover);
        }
    }
}
