/*
 * Checks the decoder on sample files of known length: opening, decoding to the end, seeking,
 * resampling and refusal. Samples come as interleaved stereo floats, so a vector's size is halved
 * to get frames, while positions are counted in frames and lengths in milliseconds. The format
 * cases decode a whole file first and then use it as the reference for what a seek should give.
 * The last test repeats the length checks over a larger set of files when that set has been built.
 */
#include "players/audio/KXAudioDecoder.h"

#include "AudioFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Read adds to the end of the vector and returns the frames it added; 0 ends the loop, both at the
// end of a file and on a decoder that is not open.
std::vector<float> DecodeAll(KXAudioDecoder& decoder)
{
    std::vector<float> samples;
    while (decoder.Read(samples, 4096) > 0) {
    }
    return samples;
}

// One sample file and how closely it must match the 3-second tone.
struct TFormatCase
{
    const char* File;
    int64_t LengthSlackMs; // lossy encoders pad and trim a little
    bool ExactSeek;        // the seek lands on the very sample a full decode has there
};

class DecoderFormats : public ::testing::TestWithParam<TFormatCase>
{
};

} // namespace

TEST_P(DecoderFormats, OpensByContentsAndReportsLengthAndSeeks)
{
    const TFormatCase& c = GetParam();
    KXAudioDecoder decoder;
    ASSERT_TRUE(decoder.Open(AudioFixture(c.File), FixtureRate)) << decoder.LastError().toStdString();
    EXPECT_NEAR(decoder.LengthMs(), 3000, c.LengthSlackMs);

    const std::vector<float> whole = DecodeAll(decoder);
    // The slack in milliseconds is turned into frames: 60 ms allows 60 * 44100 / 1000 = 2646
    // frames, and 0 demands the exact count.
    EXPECT_NEAR(double(whole.size() / 2), double(FixtureFrames), c.LengthSlackMs * FixtureRate / 1000.0);
    EXPECT_TRUE(decoder.AtEnd());

    ASSERT_TRUE(decoder.SeekMs(1500));
    // 1500 ms at 44100 Hz is frame 66150, a whole number, so no rounding enters the comparison.
    EXPECT_EQ(decoder.PositionFrames(), 1500 * FixtureRate / 1000);
    std::vector<float> after;
    ASSERT_EQ(decoder.Read(after, 256), 256);
    // Two samples per frame, so frame 66150 begins at index 132300 of the full decode.
    const size_t at = size_t(1500 * FixtureRate / 1000) * 2;
    // Without ExactSeek only the frame count and the position are checked, not the sample values.
    if (c.ExactSeek) {
        for (size_t i = 0; i < after.size(); ++i)
            ASSERT_FLOAT_EQ(after[i], whole[at + i]) << "sample " << i;
    }
    EXPECT_EQ(decoder.PositionFrames(), 1500 * FixtureRate / 1000 + 256);
}

// flac-named.mp3 is held to the same exact limits as the FLAC file, whatever its extension says.
INSTANTIATE_TEST_SUITE_P(Fixtures, DecoderFormats,
                         ::testing::Values(TFormatCase{"tone1k.wav", 0, true},
                                           TFormatCase{"tone1k.flac", 0, true},
                                           TFormatCase{"flac-named.mp3", 0, true},
                                           TFormatCase{"tone1k.mp3", 60, false}));

TEST(KXAudioDecoder, ResamplesToTheRateAsked)
{
    KXAudioDecoder decoder;
    ASSERT_TRUE(decoder.Open(AudioFixture("tone1k.wav"), 48000));
    const std::vector<float> whole = DecodeAll(decoder);
    // Three seconds become 144000 frames at the new rate, give or take 2 for the resampler's
    // rounding; the length in milliseconds does not change.
    EXPECT_NEAR(double(whole.size() / 2), 3 * 48000.0, 2.0);
    EXPECT_EQ(decoder.LengthMs(), 3000);
}

TEST(KXAudioDecoder, RefusesWhatIsNoSoundWithAReason)
{
    for (const char* name : {"garbage.mp3", "no such file.flac"}) {
        KXAudioDecoder decoder;
        EXPECT_FALSE(decoder.Open(AudioFixture(name), FixtureRate)) << name;
        EXPECT_FALSE(decoder.LastError().isEmpty()) << name;
        EXPECT_FALSE(decoder.IsOpen()) << name;
        std::vector<float> none;
        // Reading after a failed Open is allowed and gives 0 frames.
        EXPECT_EQ(decoder.Read(none, 100), 0);
    }
}

TEST(KXAudioDecoder, ACutFileGivesWhatItHoldsAndEnds)
{
    KXAudioDecoder decoder;
    ASSERT_TRUE(decoder.Open(AudioFixture("cut.flac"), FixtureRate));
    const std::vector<float> part = DecodeAll(decoder);
    // More than 26460 frames, 0.6 seconds, but less than the full 132300. Running out early counts
    // as a normal end.
    EXPECT_GT(part.size() / 2, size_t(FixtureFrames / 5));
    EXPECT_LT(part.size() / 2, size_t(FixtureFrames));
    EXPECT_TRUE(decoder.AtEnd());
}

TEST(KXAudioDecoder, SeekPastTheEndLeavesNothingToRead)
{
    KXAudioDecoder decoder;
    ASSERT_TRUE(decoder.Open(AudioFixture("tone1k.flac"), FixtureRate));
    // The file lasts 3000 ms, yet a seek to 10000 succeeds; it is the next Read that shows the
    // end.
    ASSERT_TRUE(decoder.SeekMs(10000));
    std::vector<float> none;
    EXPECT_EQ(decoder.Read(none, 100), 0);
}

#include <QFile>

// Every file the encoders made for the tag plug-in's format readers (ffprobe.tsv: name,
// duration in seconds, ...) opens by its contents and decodes to its whole length.
TEST(KXAudioDecoder, DecodesEveryFormatTheEncodersMade)
{
    QFile list(QStringLiteral(KORVEX_FORMAT_FIXTURES "/ffprobe.tsv"));
    if (!list.exists())
        GTEST_SKIP() << "the plug-in's format fixtures are not built";
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    int files = 0;
    while (!list.atEnd()) {
        const QList<QByteArray> fields = list.readLine().trimmed().split('\t');
        // Skips blank lines and those without a duration.
        if (fields.size() < 2)
            continue;
        const QString name = QString::fromUtf8(fields[0]);
        const double seconds = fields[1].toDouble();
        KXAudioDecoder decoder;
        ASSERT_TRUE(decoder.Open(QStringLiteral(KORVEX_FORMAT_FIXTURES "/") + name, 44100))
            << name.toStdString() << ": " << decoder.LastError().toStdString();
        EXPECT_NEAR(decoder.LengthMs(), seconds * 1000, 100) << name.toStdString();
        const std::vector<float> samples = DecodeAll(decoder);
        // ffprobe guesses an ADTS stream's length from its bit rate, which the encoder only
        // holds on average.
        const double share = name.endsWith(QStringLiteral(".aac")) ? 0.1 : 0.05;
        // The share is in seconds: 0.1 allows 4410 frames for .aac and 0.05 allows 2205 for the
        // rest.
        EXPECT_NEAR(double(samples.size() / 2), seconds * 44100, share * 44100) << name.toStdString();
        ++files;
    }
    // An empty or cut list would otherwise pass without decoding anything.
    EXPECT_GT(files, 10);
}
