// The Ogg reader on streams built page by page: the duration from the granule position of the
// last page, or from the nominal bit rate when no page carries one.
#include "AudioFile.h"
#include "LittleEndianBytes.h"
#include "OggPages.h"
#include "PlexorTestFiles.h"
#include "TagVorbis.h"

namespace {

// Identification header: 2 channels, 44100 Hz, nominal 128000 bit/s.
QByteArray Ident()
{
    return "\x01vorbis" + LE<uint32_t>(0) + char(2) + LE<uint32_t>(44100) + LE<uint32_t>(0) + LE<uint32_t>(128000)
        + LE<uint32_t>(0) + QByteArray("\xB8\x01", 2);
}

QByteArray Comment()
{
    return "\x03vorbis" + LE<uint32_t>(1) + "v" + LE<uint32_t>(1) + LE<uint32_t>(7) + "TITLE=T" + char(1);
}

QByteArray Page(uint32_t Sequence, uint64_t Granule, const QByteArray& Packet)
{
    return BuildOggPage(Sequence == 0 ? 2 : 0, Granule, 9, Sequence, OggLacing(Packet.size()), Packet);
}

QByteArray Stream(uint64_t MiddleGranule, uint64_t LastGranule, int LastSize)
{
    return Page(0, 0, Ident()) + Page(1, 0, Comment()) + Page(2, MiddleGranule, FillerBytes(3000))
        + Page(3, LastGranule, FillerBytes(LastSize));
}

} // namespace

TEST(OggReader, DurationFromTheLastPageOrTheNominalBitRate)
{
    const struct {
        const char* What;
        QByteArray File;
        double Duration;
    } cases[] = {
        // the last page lies in the final 251 bytes: its granule, not the one before
        {"short last page", Stream(44100, 88200, 100), 2.0},
        {"long last page", Stream(44100, 132300, 2000), 3.0},
        // a capture mark with no room for a page header after it, and capture letters in the
        // last ten bytes, which the search leaves out: still the last real page
        {"marks after the last page", Stream(44100, 88200, 100) + "OggS" + QByteArray(20, 'O'), 2.0},
        // no granule anywhere: bytes after the tags x 8 / 128 / 2 channels / 1000 x 2
        {"no granule", Stream(0, 0, 100), -1},
    };
    TTestFolder folder;
    for (const auto& c : cases) {
        std::unique_ptr<TAudioFile> file = CreateAudioFile(afOGG);
        ASSERT_TRUE(ReadAudioFile(*file, folder.Write("a.ogg", c.File))) << c.What;
        EXPECT_EQ(file->Channels, 2) << c.What;
        EXPECT_EQ(file->SampleRate, 44100u) << c.What;
        const double duration = c.Duration > 0
            ? c.Duration
            : double(c.File.size() - TagOf(*file, tkVorbis)->Size) * 8 / 128 / 2 / 1000 * 2;
        EXPECT_DOUBLE_EQ(file->Duration, duration) << c.What;
        EXPECT_GT(file->BitRate, 0u) << c.What;
        EXPECT_EQ(TagOf(*file, tkVorbis)->GetField(tfTitle), "T") << c.What;
    }
}
