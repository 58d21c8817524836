/*
 * Turns the latest mono samples into FFT amplitudes. Feed writes into a ring at FWrite; Amplitudes
 * copies the FPoints samples that end there, windows them and transforms the copy, so a reading
 * leaves the ring as it was.
 */
#include "KXSpectrum.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

// An iterative radix-2 FFT. The length must be a power of two, which SetPointsCount ensures.
void TransformInPlace(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    // Bit-reversal order: j counts with its bits mirrored, so for n = 8, i = 1 meets j = 4.
    // Testing i < j swaps each pair once.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * std::numbers::pi / double(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

} // namespace

void KXSpectrum::SetPointsCount(int32_t points)
{
    // 3000 gives 2048 and 10 gives 32. The upper limit equals the ring's length, so a window
    // always fits in it.
    int32_t size = 32;
    while (size * 2 <= std::min(points, 16384))
        size *= 2;
    FPoints = size;
}

void KXSpectrum::Feed(const float* stereo, int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i) {
        FRing[FWrite] = (stereo[2 * i] + stereo[2 * i + 1]) * 0.5f;
        FWrite = (FWrite + 1) % FRing.size();
    }
}

void KXSpectrum::Clear()
{
    std::fill(FRing.begin(), FRing.end(), 0.0f);
}

std::vector<double> KXSpectrum::Amplitudes() const
{
    const size_t n = size_t(FPoints);
    std::vector<std::complex<double>> data(n);
    // The ring's size is added first because the subtraction is unsigned: FWrite 100 with n 1024
    // starts at 15460.
    const size_t start = (FWrite + FRing.size() - n) % FRing.size();
    for (size_t i = 0; i < n; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n - 1));
        data[i] = FRing[(start + i) % FRing.size()] * window;
    }
    TransformInPlace(data);
    std::vector<double> result(n / 2);
    // The Hann window halves a sine's peak; scale so that a full-scale sine reads 1.0.
    for (size_t i = 0; i < n / 2; ++i)
        result[i] = std::abs(data[i]) * 4.0 / double(n);
    return result;
}
