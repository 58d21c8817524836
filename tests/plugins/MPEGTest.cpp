/*
 * Builds MPEG audio streams frame by frame, writes them to a temporary file and checks what the
 * reader measures. Frames lays out equal frames behind a chosen header, the tests put tags, filler
 * or damage around them, and Measure writes the result and reads it into a new audio file object.
 * Without a usable variable-rate header the expected duration is the audio bytes x 8 / bit rate;
 * with one it comes from the frame count. The rest covers streams that must be refused and first
 * frames that do not lie at the start.
 */
#include "AudioMPEG.h"
#include "ID3v2TestTags.h"
#include "PlexorTestFiles.h"

#include <cmath>

namespace {

// Count frames of Length bytes, each a header followed by zero bytes; the first frame may
// carry FirstBody after its header instead.
QByteArray Frames(const QByteArray& Header, int Length, int Count, const QByteArray& FirstBody = {})
{
    // Length must match what the header implies, or the next header is not where a reader looks
    // for it. Header and FirstBody together must fit in Length, as the padding only fills up and
    // never cuts.
    QByteArray out;
    for (int i = 0; i < Count; ++i) {
        QByteArray frame = Header + (i == 0 ? FirstBody : QByteArray());
        frame.append(Length - frame.size(), '\0');
        out += frame;
    }
    return out;
}

// An ID3v1 tag is always 128 bytes: the mark and 125 more, here all zero.
QByteArray ID3v1Tag()
{
    return "TAG" + QByteArray(125, '\0');
}

// File is filled in whether or not the read succeeded, so Read has to be checked before the
// measured values mean anything.
struct TMeasured {
    bool Read;
    std::unique_ptr<TAudioFile> File;
};

// Every call writes to the same name, so a folder holds only the latest stream, while each result
// has its own audio file object.
TMeasured Measure(const TTestFolder& Folder, const QByteArray& Bytes)
{
    const QByteArray name = Folder.Write(QStringLiteral("m.mp3"), Bytes);
    auto file = CreateAudioFile(afMPEG);
    const bool read = ReadAudioFile(*file, name);
    return {read, std::move(file)};
}

} // namespace

TEST(MPEG, ConstantBitRateStreamsOfEveryVersionAndLayer)
{
    const struct {
        const char* What;
        QByteArray Header;
        int Length;
        uint32_t BitRate, SampleRate;
        uint16_t Channels;
        const char* Mode;
    } cases[] = {
        {"MPEG 1 Layer III", QByteArray("\xFF\xFB\x90\x00", 4), 417, 128, 44100, 2, "Stereo"},
        {"MPEG 1 Layer III padded joint", QByteArray("\xFF\xFB\x92\x40", 4), 418, 128, 44100, 2, "Joint Stereo"},
        {"MPEG 2 Layer III mono", QByteArray("\xFF\xF3\x80\xC0", 4), 208, 64, 22050, 1, "Mono"},
        {"MPEG 2.5 Layer III", QByteArray("\xFF\xE3\x40\x40", 4), 208, 32, 11025, 2, "Joint Stereo"},
        {"MPEG 1 Layer II dual", QByteArray("\xFF\xFD\xA4\x80", 4), 576, 192, 48000, 2, "Dual Channel"},
        {"MPEG 1 Layer I", QByteArray("\xFF\xFF\xC0\x00", 4), 416, 384, 44100, 2, "Stereo"},
        {"MPEG 1 Layer I padded", QByteArray("\xFF\xFF\xC2\x00", 4), 420, 384, 44100, 2, "Stereo"},
    };
    TTestFolder folder;
    for (const auto& c : cases) {
        // A 4000-byte ID3v2 tag, the frames, an ID3v1 tag.
        const QByteArray tag = ID3v2Tag(3, Frame3("TIT2", Text(0, "t")), 4000 - 22);
        const QByteArray audio = Frames(c.Header, c.Length, 30);
        const TMeasured m = Measure(folder, tag + audio + ID3v1Tag());
        ASSERT_TRUE(m.Read) << c.What;
        EXPECT_EQ(m.File->BitRate, c.BitRate) << c.What;
        EXPECT_EQ(m.File->SampleRate, c.SampleRate) << c.What;
        EXPECT_EQ(m.File->Channels, c.Channels) << c.What;
        EXPECT_EQ(m.File->ChannelModeText, QString::fromLatin1(c.Mode)) << c.What;
        EXPECT_EQ(m.File->BitsPerSample, 16) << c.What;
        EXPECT_EQ(m.File->FileSize, 4000 + audio.size() + 128);
        // FileSize includes the tags, so 4000 + 128 bytes come off first. For 30 frames of 417
        // bytes at 128 kbit/s that leaves 12510 x 8 / 128000, about 0.782 s.
        EXPECT_DOUBLE_EQ(m.File->Duration, double(m.File->FileSize - 4128) * 8 / (c.BitRate * 1000.0)) << c.What;
        EXPECT_TRUE(TagOf(*m.File, tkID3v2)->Exists);
        EXPECT_TRUE(TagOf(*m.File, tkID3v1)->Exists);
    }
}

TEST(MPEG, VariableBitRateHeaders)
{
    const QByteArray stereo("\xFF\xFB\x90\x00", 4);
    // The 32 bytes are the side information of an MPEG 1 stereo frame. Flags 3 say that a frame
    // count and a byte count follow, in this order; VBRI below has the byte count first.
    const QByteArray xing = QByteArray(32, '\0') + "Xing" + BE32(3) + BE32(1000) + BE32(1000 * 300);
    // A count of 0 frames gives no duration, so the stream has to be measured as one of constant
    // bit rate.
    const QByteArray xingNoFrames = QByteArray(32, '\0') + "Xing" + BE32(3) + BE32(0) + BE32(5000);
    const QByteArray vbri = QByteArray(32, '\0') + "VBRI" + QByteArray(6, '\0') + BE32(1000 * 300) + BE32(1000);
    // byte counts that give no sensible rate: the rate is unknown, the duration still counts frames
    const QByteArray xingNegative = QByteArray(32, '\0') + "Xing" + BE32(3) + BE32(1000) + BE32(0xFFFFFF00);
    const QByteArray vbriMisplaced = QByteArray(17, '\0') + "VBRI" + QByteArray(6, '\0') + BE32(1000 * 300) + BE32(1000);
    const struct {
        const char* What;
        QByteArray Body;
        bool Vbr;
    } cases[] = {
        {"Xing", xing, true}, {"Xing without frames", xingNoFrames, false}, {"VBRI", vbri, true},
        {"VBRI where mono streams keep it", vbriMisplaced, false}, {"Xing with a negative byte count", xingNegative, true},
    };
    TTestFolder folder;
    for (const auto& c : cases) {
        // The file really has 20 frames, 8340 bytes, while the headers claim 1000 frames. The
        // expected 26.12 s can therefore only come from the header, and 0.52 s only from the file
        // size.
        const QByteArray audio = Frames(stereo, 417, 20, c.Body);
        const TMeasured m = Measure(folder, audio);
        ASSERT_TRUE(m.Read) << c.What;
        if (c.Vbr) {
            EXPECT_NEAR(m.File->Duration, 26.12, 0.005) << c.What;
            EXPECT_DOUBLE_EQ(m.File->Duration, 1000 * 1152 / 44100.0) << c.What;
            // 300000 bytes in 1000 frames average 300 per frame, and 300 x 44100 / 144 is 91875
            // bit/s, rounded to 92. 0xFFFFFF00 is -256 as a signed number and gives rate 0.
            const uint32_t rate = c.Body == xingNegative ? 0 : uint32_t(std::nearbyint(300.0 * 44100 / 144 / 1000)); // 92
            EXPECT_EQ(m.File->BitRate, rate) << c.What;
        } else {
            EXPECT_EQ(m.File->BitRate, 128u) << c.What;
            EXPECT_DOUBLE_EQ(m.File->Duration, audio.size() * 8 / 128000.0) << c.What;
        }
    }
}

TEST(MPEG, FilesWithoutARecognisableFirstFrameAreNotRead)
{
    // Bit rate index 0 means free format, where the header does not tell the frame length. In the
    // emphasis stream below, the last two header bits hold the reserved value 2.
    const QByteArray freeFormat = Frames(QByteArray("\xFF\xFB\x00\x00", 4), 417, 20);
    const QByteArray lone = QByteArray("\xFF\xFB\x90\x00", 4) + FillerBytes(5000); // no successor
    const QByteArray shortStream = Frames(QByteArray("\xFF\xFB\x90\x00", 4), 417, 4); // 1668 bytes
    const QByteArray emphasis = Frames(QByteArray("\xFF\xFB\x90\x02", 4), 417, 20);
    TTestFolder folder;
    for (const QByteArray& bytes : {freeFormat, lone, shortStream, emphasis, FillerBytes(9000), QByteArray()})
        EXPECT_FALSE(Measure(folder, bytes).Read);
    auto file = CreateAudioFile(afMPEG);
    EXPECT_FALSE(ReadAudioFile(*file, PackFileName(folder.Path(QStringLiteral("missing.mp3")))));
}

TEST(MPEG, FirstFrameIsFoundInLaterWindowsAndAfterDamage)
{
    const QByteArray header("\xFF\xFB\x90\x00", 4);
    TTestFolder folder;
    // The search goes on window by window; the last, short window still counts from its start.
    const QByteArray lead = FillerBytes(3458 * 2 + 100);
    const QByteArray audio = Frames(header, 417, 5);
    // The lead fills two windows of 3458 bytes and 100 bytes of a third, which ends after 2185.
    // Only the 2085 bytes of frames count towards the duration.
    TMeasured m = Measure(folder, lead + audio);
    ASSERT_TRUE(m.Read);
    EXPECT_DOUBLE_EQ(m.File->Duration, audio.size() * 8 / 128000.0);

    // A damaged first frame: the stream is measured from the first pair of valid headers.
    const QByteArray damaged = header + QByteArray(100, '\0') + Frames(header, 417, 10);
    // The header at 0 promises the next one at 417, where there are only zero bytes. Those at 104
    // and 521 confirm each other, so the first 104 bytes are left out.
    m = Measure(folder, damaged);
    ASSERT_TRUE(m.Read);
    EXPECT_DOUBLE_EQ(m.File->Duration, (damaged.size() - 104) * 8 / 128000.0);
}

TEST(MPEG, EndTagsAreLeftOutOfTheAudio)
{
    const QByteArray audio = Frames(QByteArray("\xFF\xFB\x90\x00", 4), 417, 20);
    const QByteArray body = "LYRICSBEGINETT00002Hi";
    // The six digits count from LYRICSBEGIN up to the digits themselves: 21 here, written 000021.
    // With the end mark the block is 36 bytes; counting it and the ID3v1 tag as audio would give
    // 0.5315 s instead of 0.52125.
    const QByteArray lyrics = body + QByteArray::number(body.size()).rightJustified(6, '0') + "LYRICS200";
    TTestFolder folder;
    const TMeasured m = Measure(folder, audio + lyrics + ID3v1Tag());
    ASSERT_TRUE(m.Read);
    EXPECT_DOUBLE_EQ(m.File->Duration, audio.size() * 8 / 128000.0);
}
