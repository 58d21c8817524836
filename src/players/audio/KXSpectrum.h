#pragma once
// The spectrum of what the player delivered last: it keeps the newest samples (mixed to mono)
// and, on request, windows them (Hann) and returns the amplitude of each frequency of an FFT
// of PointsCount points. Bin i stands for the frequency i * SampleRate / PointsCount; bins run
// from 0 to PointsCount / 2 - 1, amplitudes are linear, 1.0 for a full-scale sine.
//
// Thread rules: the player feeds and reads it under its lock.

#include <cstddef>
#include <cstdint>
#include <vector>

class KXSpectrum
{
public:
    // Rounded down to a power of two and held to 32 .. 16384.
    void SetPointsCount(int32_t points);
    int32_t PointsCount() const { return FPoints; }
    void SetSampleRate(int32_t rate) { FRate = rate; }
    int32_t SampleRate() const { return FRate; }

    void Feed(const float* stereo, int32_t frames);
    void Clear();
    std::vector<double> Amplitudes() const;
    double BinFrequency(int32_t bin) const { return double(bin) * FRate / FPoints; }

private:
    int32_t FPoints = 1024;
    int32_t FRate = 44100;
    std::vector<float> FRing = std::vector<float>(16384, 0.0f);
    size_t FWrite = 0;
};
