#pragma once
// The built-in player's sound engine: one open stream at a time, played through an output
// (a sound device or the null output), with volume per channel, the ten-band equaliser and
// the spectrum of what was played. These are the calls the built-in player driver makes:
// open with format detection, play, pause, resume, stop, position and length in
// milliseconds, seek, play a range once (a virtual cue track), volume, equaliser with
// preamp, spectrum data and settings, and the choice of output device.
//
// OnStopped is raised only when playing ends by itself (the end of the stream or of the
// range, a seek past the end, a damaged rest of the file), exactly once per end, never after
// Stop, Close or a new Open. It runs on the output's thread with no lock held: a handler
// must hand the event to its own thread before it calls the player again.
//
// Thread rules: the calls come from one thread (the main thread); decoding runs on the
// output's thread, and no call waits on the sound device.

#include "KXAudioOutput.h"
#include "KXAudioDecoder.h"
#include "KXEqualizer.h"
#include "KXSpectrum.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class KXAudioPlayer
{
public:
    // Makes the output for a device index (-1: the default device).
    using TOutputMaker = std::function<std::unique_ptr<KXAudioOutput>(int32_t deviceIndex)>;
    using TDeviceLister = std::function<QStringList()>;

    // Spectrum settings the graph reads; the player keeps them and uses PointsCount.
    enum TSpectrumParameter : int32_t {
        spPointsCount = 1, spGraphType = 2, spLinear = 4, spSubgrid = 5,
        spScaleLeft = 7, spScaleRight = 8, spGridHorizontal = 9, spGridVertical = 10
    };

    KXAudioPlayer();
    KXAudioPlayer(TOutputMaker makeOutput, TDeviceLister listDevices);
    ~KXAudioPlayer();
    KXAudioPlayer(const KXAudioPlayer&) = delete;
    KXAudioPlayer& operator=(const KXAudioPlayer&) = delete;

    std::function<void()> OnStopped;

    // Opens a file whatever its extension says; the old stream is closed first.
    bool OpenFile(const QString& path);
    void Close();
    bool IsOpen() const;
    // The reason of the last failed call or of an early end of the stream, in Russian.
    QString LastError() const;

    bool Play();
    // Plays startMs .. endMs of the stream once and stops there (endMs 0: to the end).
    bool PlayRange(int64_t startMs, int64_t endMs);
    void Pause();
    void Resume();
    void Stop();
    bool IsPlaying() const;
    bool IsPaused() const;

    int64_t PositionMs() const;
    int64_t LengthMs() const;
    bool Seek(int64_t ms);

    // 0 .. 100 per channel; 100 passes the samples unchanged.
    void SetVolume(int32_t left, int32_t right);
    int32_t VolumeLeft() const;
    int32_t VolumeRight() const;

    void EnableEqualizer(bool enabled);
    void SetEqualizerPreamp(int32_t gain);
    void SetEqualizerBandGain(int32_t band, int32_t gain);
    // Sets all ten bands at once, and the preamp.
    void SetEqualizer(int32_t preamp, const std::array<int32_t, KXEqualizer::BandCount>& gains);

    void SetSpectrumParameter(int32_t parameter, int32_t value);
    int32_t SpectrumParameter(int32_t parameter) const;
    // Amplitudes of the newest samples played; see KXSpectrum.
    std::vector<double> Spectrum() const;
    double SpectrumBinFrequency(int32_t bin) const;

    QStringList OutputDevices() const;
    // -1 for the default device; an index out of range also means the default device.
    // Takes effect from the next Play.
    void SelectOutputDevice(int32_t index);

private:
    enum class TState { stStopped, stPlaying, stPaused };
    int32_t Render(float* stereo, int32_t frames);
    bool StartOutput();
    void HaltOutput();
    void EnsureOutput();

    TOutputMaker FMakeOutput;
    TDeviceLister FListDevices;
    std::unique_ptr<KXAudioOutput> FOutput;
    int32_t FDevice = -1;
    bool FDeviceChanged = true;

    mutable std::mutex FLock;
    KXAudioDecoder FDecoder;
    QString FPath;
    KXEqualizer FEqualizer;
    KXSpectrum FSpectrum;
    TState FState = TState::stStopped;
    int64_t FRangeStartMs = 0;
    int64_t FRangeEndFrame = 0; // 0: to the end of the stream
    int32_t FLeft = 100, FRight = 100;
    QString FError;
    std::map<int32_t, int32_t> FSpectrumParameters;
    std::vector<float> FScratch;
};
