// The Monkey's Audio and WavPack readers on headers built byte by byte: the older Monkey
// header with its blocks-per-frame rule and sample-size flags, and WavPack blocks whose flags
// give mono, 24-bit samples and the sample-rate index.
#include "AudioFile.h"
#include "LittleEndianBytes.h"
#include "PlexorTestFiles.h"

namespace {

// "MAC ", a version below 3980 and its 30-byte header.
QByteArray OldMonkey(uint16_t Version, uint16_t Compression, uint16_t Flags, uint32_t Frames, uint32_t Final)
{
    return "MAC " + LE(Version) + LE(Compression) + LE(Flags) + LE<uint16_t>(1) + LE<uint32_t>(22050) + LE<uint32_t>(0)
        + LE<uint32_t>(0) + LE(Frames) + LE(Final) + LE<uint32_t>(0) + FillerBytes(5000);
}

QByteArray WavPackBlock(uint32_t Samples, uint32_t Flags)
{
    return "wvpk" + LE<uint32_t>(5000) + LE<uint16_t>(0x410) + QByteArray(2, '\0') + LE(Samples) + LE<uint32_t>(0)
        + LE(Samples) + LE(Flags) + LE<uint32_t>(0) + FillerBytes(5000);
}

} // namespace

TEST(ApeContainerReaders, HeaderValues)
{
    const struct {
        const char* What;
        TAudioFormat Format;
        QByteArray File;
        uint16_t Channels;
        uint16_t Bits;
        uint32_t SampleRate;
        double Duration;
    } cases[] = {
        // 3950 and later: 294912 blocks a frame
        {"Monkey 3950", afMonkey, OldMonkey(3950, 2000, 0, 2, 5000), 1, 16, 22050, (294912.0 + 5000) / 22050},
        // 3800 with extra high compression: 73728; flag 8 makes 24-bit samples
        {"Monkey 3800 extra high", afMonkey, OldMonkey(3800, 4000, 8, 3, 100), 1, 24, 22050, (2 * 73728.0 + 100) / 22050},
        {"Monkey 3800 8-bit", afMonkey, OldMonkey(3800, 2000, 1, 1, 9000), 1, 8, 22050, 9000.0 / 22050},
        // flags: bits 0-1 bytes per sample - 1, bit 2 mono, bits 23-27 the rate index (9: 44100)
        {"WavPack mono 24-bit", afWAVPack, WavPackBlock(88200, 2 | 4 | 9u << 23), 1, 24, 44100, 2.0},
        {"WavPack stereo 48 kHz", afWAVPack, WavPackBlock(96000, 1 | 10u << 23), 2, 16, 48000, 2.0},
        {"WavPack rate index out of the table", afWAVPack, WavPackBlock(44100, 1 | 15u << 23), 2, 16, 44100, 1.0},
    };
    TTestFolder folder;
    for (const auto& c : cases) {
        std::unique_ptr<TAudioFile> file = CreateAudioFile(c.Format);
        ASSERT_TRUE(ReadAudioFile(*file, folder.Write("a", c.File))) << c.What;
        EXPECT_EQ(file->Channels, c.Channels) << c.What;
        EXPECT_EQ(file->BitsPerSample, c.Bits) << c.What;
        EXPECT_EQ(file->SampleRate, c.SampleRate) << c.What;
        EXPECT_DOUBLE_EQ(file->Duration, c.Duration) << c.What;
        EXPECT_GT(file->BitRate, 0u) << c.What;
    }
    for (TAudioFormat format : {afMonkey, afWAVPack}) {
        std::unique_ptr<TAudioFile> file = CreateAudioFile(format);
        EXPECT_FALSE(ReadAudioFile(*file, folder.Write("b", FillerBytes(100))));
        EXPECT_FALSE(ReadAudioFile(*file, folder.Write("c", QByteArray("MAC \xA6\x0F", 6))));   // short header
    }
}
