#pragma once
// The ten-band equaliser with preamp over interleaved float stereo. Gains are in thousandths
// of a decibel (1000 = +1 dB), as the player stores them. Each band is a peaking filter at
// its centre frequency, an octave wide; a band at 0 is left out, and a flat equaliser (every
// gain 0, preamp 0) or a disabled one passes the samples through untouched.
//
// Thread rules: the player calls it under its lock.

#include <array>
#include <cstdint>

class KXEqualizer
{
public:
    static constexpr int32_t BandCount = 10;
    static constexpr std::array<double, BandCount> BandFrequencies = {
        31.25, 62.5, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

    void SetSampleRate(int32_t rate);
    void SetEnabled(bool enabled) { FEnabled = enabled; }
    bool Enabled() const { return FEnabled; }
    void SetPreamp(int32_t gain) { FPreamp = gain; }
    int32_t Preamp() const { return FPreamp; }
    // Indexes outside 0..9 are ignored.
    void SetBandGain(int32_t band, int32_t gain);
    int32_t BandGain(int32_t band) const;
    // Drops the filters' memory, so a seek does not carry the old signal's ringing over.
    void Reset();

    void Process(float* samples, int32_t frames);

private:
    struct TBiquad
    {
        double B0 = 1, B1 = 0, B2 = 0, A1 = 0, A2 = 0;
        std::array<double, 2> X1{}, X2{}, Y1{}, Y2{};
    };
    void Design(int32_t band);
    bool IsFlat() const;

    int32_t FRate = 44100;
    bool FEnabled = false;
    int32_t FPreamp = 0;
    std::array<int32_t, BandCount> FGains{};
    std::array<TBiquad, BandCount> FFilters{};
};
