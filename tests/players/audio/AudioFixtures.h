#pragma once
// The sample files made by scripts/make-audio-layer-fixtures.sh: a 3-second 1 kHz sine at
// half scale, 44.1 kHz stereo, in several formats, and two damaged files.

#include <QString>

#include <cstdint>

inline QString AudioFixture(const char* name)
{
    return QStringLiteral(KORVEX_AUDIO_FIXTURES "/") + QString::fromUtf8(name);
}

constexpr int32_t FixtureRate = 44100;
constexpr int64_t FixtureFrames = 3 * FixtureRate;
constexpr double FixtureFrequency = 1000.0;
constexpr double FixtureAmplitude = 0.5;
