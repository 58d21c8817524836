/*
 * Shapes interleaved stereo in place by running each sample through the preamp and then through
 * one filter per band in turn. SetSampleRate and SetBandGain compute the coefficients ahead of
 * time through Design, and Process only applies them. Each filter keeps the last two inputs and
 * outputs of each channel, so successive blocks join without a break until Reset.
 */
#include "KXEqualizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void KXEqualizer::SetSampleRate(int32_t rate)
{
    FRate = rate > 0 ? rate : 44100;
    // Coefficients depend on the rate, so all bands are designed again and samples remembered at
    // the old rate are dropped.
    for (int32_t band = 0; band < BandCount; ++band)
        Design(band);
    Reset();
}

void KXEqualizer::SetBandGain(int32_t band, int32_t gain)
{
    if (band < 0 || band >= BandCount)
        return;
    FGains[size_t(band)] = gain;
    Design(band);
}

int32_t KXEqualizer::BandGain(int32_t band) const
{
    return band >= 0 && band < BandCount ? FGains[size_t(band)] : 0;
}

void KXEqualizer::Reset()
{
    for (TBiquad& f : FFilters)
        f.X1 = f.X2 = f.Y1 = f.Y2 = {};
}

// A peaking filter of the usual audio cookbook form, one octave wide.
void KXEqualizer::Design(int32_t band)
{
    TBiquad& f = FFilters[size_t(band)];
    const double nyquist = FRate / 2.0;
    // Keeps the centre below half the sample rate: at 22050 Hz the 16000 band moves to 9922.5.
    const double centre = std::min(BandFrequencies[size_t(band)], nyquist * 0.9);
    // The divisor is 40, not 20, because the filter applies this factor twice at its centre: 6000
    // is 6 dB, gives about 1.41, and the peak is its square, about 2.
    const double gain = std::pow(10.0, FGains[size_t(band)] / 1000.0 / 40.0);
    const double omega = 2 * std::numbers::pi * centre / FRate;
    const double alpha = std::sin(omega) * std::sinh(std::log(2.0) / 2 * omega / std::sin(omega));
    // All coefficients are divided by a0, so Process needs no division.
    const double a0 = 1 + alpha / gain;
    f.B0 = (1 + alpha * gain) / a0;
    f.B1 = -2 * std::cos(omega) / a0;
    f.B2 = (1 - alpha * gain) / a0;
    f.A1 = f.B1;
    f.A2 = (1 - alpha / gain) / a0;
}

bool KXEqualizer::IsFlat() const
{
    if (FPreamp != 0)
        return false;
    for (int32_t gain : FGains)
        if (gain != 0)
            return false;
    return true;
}

void KXEqualizer::Process(float* samples, int32_t frames)
{
    if (!FEnabled || IsFlat())
        return;
    const double preamp = std::pow(10.0, FPreamp / 1000.0 / 20.0);
    for (int32_t i = 0; i < frames; ++i) {
        for (size_t channel = 0; channel < 2; ++channel) {
            double x = samples[size_t(i) * 2 + channel] * preamp;
            for (size_t band = 0; band < size_t(BandCount); ++band) {
                // At gain 0 the numerator and denominator are equal, so skipping the band changes
                // nothing in the sound.
                if (FGains[band] == 0)
                    continue;
                TBiquad& f = FFilters[band];
                const double y = f.B0 * x + f.B1 * f.X1[channel] + f.B2 * f.X2[channel]
                                 - f.A1 * f.Y1[channel] - f.A2 * f.Y2[channel];
                f.X2[channel] = f.X1[channel];
                f.X1[channel] = x;
                f.Y2[channel] = f.Y1[channel];
                f.Y1[channel] = y;
                // The output of this band is the input of the next.
                x = y;
            }
            samples[size_t(i) * 2 + channel] = float(x);
        }
    }
}
