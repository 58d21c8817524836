/*
 * Sends a sine through KXEqualizer and compares the result with the input, sample by sample where
 * nothing may change and by level where a gain is set. Buffers hold interleaved stereo floats, and
 * Process changes them in place and takes a count of frames, not of floats. Band gains and the
 * preamp are given in thousandths of a decibel, so 6000 is 6 dB.
 */
#include "players/audio/KXEqualizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Writes the same value to both channels. The amplitude of 0.25 leaves headroom: the largest boost
// of the tone, 9 dB, brings it to about 0.7.
std::vector<float> Sine(double frequency, int32_t frames, int32_t rate = 44100)
{
    std::vector<float> samples(size_t(frames) * 2);
    for (int32_t i = 0; i < frames; ++i) {
        const float v = float(0.25 * std::sin(2 * std::numbers::pi * frequency * i / rate));
        samples[size_t(i) * 2] = samples[size_t(i) * 2 + 1] = v;
    }
    return samples;
}

// The level in decibels of the second half (the filters have settled by then).
double LevelDb(const std::vector<float>& samples)
{
    double sum = 0;
    // For 44100 frames this skips the first 22050, half a second.
    const size_t from = samples.size() / 2;
    for (size_t i = from; i < samples.size(); ++i)
        sum += double(samples[i]) * samples[i];
    // Ten times the logarithm of the mean square, so doubling the amplitude adds about 6 dB.
    return 10 * std::log10(sum / double(samples.size() - from));
}

struct TBandCase
{
    int32_t Band;
    int32_t Gain;
    int32_t Preamp;
    double Frequency;
    double ExpectedDb;
};

} // namespace

// The comparison is exact, so even a rounding error from a filter at zero gain would fail it.
TEST(KXEqualizer, FlatOrDisabledLeavesEverySampleAsItWas)
{
    const std::vector<float> original = Sine(1000, 4096);
    KXEqualizer flat;
    flat.SetSampleRate(44100);
    flat.SetEnabled(true);
    std::vector<float> samples = original;
    flat.Process(samples.data(), 4096);
    EXPECT_EQ(samples, original);

    // SetEnabled is not called here: an equalizer starts disabled, and then neither gain nor
    // preamp may have an effect.
    KXEqualizer disabled;
    disabled.SetSampleRate(44100);
    disabled.SetBandGain(5, 12000);
    disabled.SetPreamp(-3000);
    samples = original;
    disabled.Process(samples.data(), 4096);
    EXPECT_EQ(samples, original);
}

TEST(KXEqualizer, GainsChangeTheEnergyOfTheirBandOnly)
{
    const TBandCase cases[] = {
        {5, 6000, 0, 1000, 6.0},    // the 1 kHz band raised on a 1 kHz tone
        {5, -6000, 0, 1000, -6.0},  // and lowered
        {0, 12000, 0, 1000, 0.0},   // the lowest band leaves 1 kHz alone
        {9, -12000, 0, 1000, 0.0},  // so does the highest
        {0, 0, -6000, 1000, -6.0},  // the preamp scales everything
        {7, 9000, 0, 4000, 9.0},    // another band at its own centre
    };
    for (const TBandCase& c : cases) {
        const std::vector<float> original = Sine(c.Frequency, 44100);
        std::vector<float> samples = original;
        // A new equalizer for each case, so that no gain or filter history carries over.
        KXEqualizer eq;
        eq.SetSampleRate(44100);
        eq.SetEnabled(true);
        eq.SetBandGain(c.Band, c.Gain);
        eq.SetPreamp(c.Preamp);
        eq.Process(samples.data(), 44100);
        EXPECT_NEAR(LevelDb(samples) - LevelDb(original), c.ExpectedDb, 0.5)
            << "band " << c.Band << " gain " << c.Gain << " preamp " << c.Preamp;
    }
}
