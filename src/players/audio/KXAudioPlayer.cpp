/*
 * Plays one decoded stream through a replaceable output. The caller's thread changes the state and
 * starts or stops the output, while Render, on the output's thread, reads the decoder and applies
 * equaliser, volume and spectrum; FLock guards what both use. The output is stopped with FLock
 * released, because Stop must outlast a running Render, which may be waiting for that lock.
 * FOutput, FDevice and FDeviceChanged stay outside the lock, as Render doesn't touch them.
 */
#include "KXAudioPlayer.h"

#include "KXAudioDevices.h"

#include <algorithm>
#include <cstring>

KXAudioPlayer::KXAudioPlayer() : KXAudioPlayer(&MakeAudioOutput, &AudioOutputDeviceNames) {}

KXAudioPlayer::KXAudioPlayer(TOutputMaker makeOutput, TDeviceLister listDevices)
    : FMakeOutput(std::move(makeOutput)), FListDevices(std::move(listDevices))
{
    // Seeds the setting with the spectrum's real size, so a reader gets it before anyone sets it.
    FSpectrumParameters[spPointsCount] = FSpectrum.PointsCount();
}

KXAudioPlayer::~KXAudioPlayer()
{
    // FOutput is declared before the decoder and so destroyed after it; stopping first keeps
    // Render off members already gone.
    HaltOutput();
}

// Builds the output on first use, as FDeviceChanged starts true, and again after another device
// was selected.
void KXAudioPlayer::EnsureOutput()
{
    if (FOutput && !FDeviceChanged)
        return;
    HaltOutput();
    FOutput = FMakeOutput(FDevice);
    FDeviceChanged = false;
}

void KXAudioPlayer::HaltOutput()
{
    if (FOutput)
        FOutput->Stop();
}

bool KXAudioPlayer::OpenFile(const QString& path)
{
    // EnsureOutput stops the output only when replacing it, so an unchanged one must be stopped
    // here before the decoder is reopened.
    HaltOutput();
    EnsureOutput();
    std::lock_guard guard(FLock);
    FState = TState::stStopped;
    FRangeStartMs = 0;
    FRangeEndFrame = 0;
    // The decoder resamples to the output's rate, so the equaliser and spectrum must be given the
    // same one.
    const int32_t rate = FOutput->SampleRate();
    FPath = path;
    const bool opened = FDecoder.Open(path, rate);
    FError = FDecoder.LastError();
    FEqualizer.SetSampleRate(rate);
    FSpectrum.SetSampleRate(rate);
    FSpectrum.Clear();
    return opened;
}

void KXAudioPlayer::Close()
{
    HaltOutput();
    std::lock_guard guard(FLock);
    FState = TState::stStopped;
    FDecoder.Close();
}

bool KXAudioPlayer::IsOpen() const
{
    std::lock_guard guard(FLock);
    return FDecoder.IsOpen();
}

QString KXAudioPlayer::LastError() const
{
    std::lock_guard guard(FLock);
    return FError;
}

bool KXAudioPlayer::StartOutput()
{
    {
        std::lock_guard guard(FLock);
        if (!FDecoder.IsOpen()) {
            FError = QStringLiteral("Файл не открыт");
            return false;
        }
        // After the stream ran out, playing again begins at the start of the range, or at 0 for a
        // whole file.
        if (FDecoder.AtEnd())
            FDecoder.SeekMs(FRangeStartMs);
        // Must be set before Start: in the stopped state Render returns 0, which tells the output
        // to end.
        FState = TState::stPlaying;
    }
    FOutput->Start([this](float* stereo, int32_t frames) { return Render(stereo, frames); });
    return true;
}

bool KXAudioPlayer::Play()
{
    if (IsPlaying())
        return true;
    if (IsPaused()) {
        Resume();
        return true;
    }
    // Reached only from the stopped state; resuming a pause keeps the present output.
    if (FDeviceChanged) {
        EnsureOutput();
        std::lock_guard guard(FLock);
        const int32_t rate = FOutput->SampleRate();
        if (FDecoder.IsOpen() && rate != FDecoder.SampleRate()) {
            // The new device runs at another rate: resample from where the stream stood.
            const int64_t at = FDecoder.PositionFrames() * 1000 / FDecoder.SampleRate();
            // The range end is kept in frames, so it must follow the rate: 441000 at 44100 is
            // 10000 ms, which becomes 480000 at 48000. 0, meaning no end, stays 0.
            const int64_t endMs = FRangeEndFrame * 1000 / FDecoder.SampleRate();
            if (!FDecoder.Open(FPath, rate) || !FDecoder.SeekMs(at)) {
                FError = FDecoder.LastError();
                return false;
            }
            FRangeEndFrame = endMs * rate / 1000;
            FEqualizer.SetSampleRate(rate);
            FSpectrum.SetSampleRate(rate);
        }
    }
    return StartOutput();
}

bool KXAudioPlayer::PlayRange(int64_t startMs, int64_t endMs)
{
    HaltOutput();
    {
        std::lock_guard guard(FLock);
        if (!FDecoder.IsOpen())
            return false;
        // Without this, Play would take the earlier state for a running or paused stream and
        // return without starting the halted output.
        FState = TState::stStopped;
        FRangeStartMs = std::max<int64_t>(0, startMs);
        // A range of 2000 to 5000 ms at 44100 ends at frame 220500.
        FRangeEndFrame = endMs > 0 ? endMs * FDecoder.SampleRate() / 1000 : 0;
        if (!FDecoder.SeekMs(FRangeStartMs)) {
            FError = FDecoder.LastError();
            return false;
        }
        FEqualizer.Reset();
    }
    return Play();
}

void KXAudioPlayer::Pause()
{
    {
        std::lock_guard guard(FLock);
        if (FState != TState::stPlaying)
            return;
        // Set before Suspend, so a block requested in between gets silence and the stream doesn't
        // move on.
        FState = TState::stPaused;
    }
    FOutput->Suspend();
}

void KXAudioPlayer::Resume()
{
    {
        std::lock_guard guard(FLock);
        if (FState != TState::stPaused)
            return;
        // Set before the output resumes, or its first block would still be silence.
        FState = TState::stPlaying;
    }
    FOutput->Resume();
}

void KXAudioPlayer::Stop()
{
    {
        std::lock_guard guard(FLock);
        // Comes before the halt: a Render that gets the lock from here on returns 0 without
        // raising OnStopped.
        FState = TState::stStopped;
    }
    HaltOutput();
    std::lock_guard guard(FLock);
    // Rewinds only once the output is halted, so the next Play starts at the beginning of the
    // range.
    if (FDecoder.IsOpen())
        FDecoder.SeekMs(FRangeStartMs);
    FEqualizer.Reset();
}

bool KXAudioPlayer::IsPlaying() const
{
    std::lock_guard guard(FLock);
    return FState == TState::stPlaying;
}

bool KXAudioPlayer::IsPaused() const
{
    std::lock_guard guard(FLock);
    return FState == TState::stPaused;
}

int64_t KXAudioPlayer::PositionMs() const
{
    std::lock_guard guard(FLock);
    if (!FDecoder.IsOpen())
        return 0;
    // Counts frames handed to the output, which may be ahead of what is heard by whatever the
    // output buffers.
    return FDecoder.PositionFrames() * 1000 / FDecoder.SampleRate();
}

int64_t KXAudioPlayer::LengthMs() const
{
    std::lock_guard guard(FLock);
    return FDecoder.LengthMs();
}

// Works during playback without halting the output, as the lock keeps Render away from the
// decoder. The range end stays in force: a seek beyond it makes the next Render finish.
bool KXAudioPlayer::Seek(int64_t ms)
{
    std::lock_guard guard(FLock);
    if (!FDecoder.SeekMs(ms)) {
        FError = FDecoder.LastError();
        return false;
    }
    FEqualizer.Reset();
    return true;
}

void KXAudioPlayer::SetVolume(int32_t left, int32_t right)
{
    std::lock_guard guard(FLock);
    FLeft = std::clamp(left, 0, 100);
    FRight = std::clamp(right, 0, 100);
}

int32_t KXAudioPlayer::VolumeLeft() const
{
    std::lock_guard guard(FLock);
    return FLeft;
}

int32_t KXAudioPlayer::VolumeRight() const
{
    std::lock_guard guard(FLock);
    return FRight;
}

void KXAudioPlayer::EnableEqualizer(bool enabled)
{
    std::lock_guard guard(FLock);
    FEqualizer.SetEnabled(enabled);
}

void KXAudioPlayer::SetEqualizerPreamp(int32_t gain)
{
    std::lock_guard guard(FLock);
    FEqualizer.SetPreamp(gain);
}

void KXAudioPlayer::SetEqualizerBandGain(int32_t band, int32_t gain)
{
    std::lock_guard guard(FLock);
    FEqualizer.SetBandGain(band, gain);
}

void KXAudioPlayer::SetEqualizer(int32_t preamp,
                                 const std::array<int32_t, KXEqualizer::BandCount>& gains)
{
    std::lock_guard guard(FLock);
    FEqualizer.SetPreamp(preamp);
    for (int32_t band = 0; band < KXEqualizer::BandCount; ++band)
        FEqualizer.SetBandGain(band, gains[size_t(band)]);
}

void KXAudioPlayer::SetSpectrumParameter(int32_t parameter, int32_t value)
{
    std::lock_guard guard(FLock);
    FSpectrumParameters[parameter] = value;
    if (parameter == spPointsCount) {
        FSpectrum.SetPointsCount(value);
        // Stores the count the spectrum reports after the call, not the one asked for.
        FSpectrumParameters[parameter] = FSpectrum.PointsCount();
    }
}

int32_t KXAudioPlayer::SpectrumParameter(int32_t parameter) const
{
    std::lock_guard guard(FLock);
    const auto found = FSpectrumParameters.find(parameter);
    // A setting never stored reads as 0.
    return found == FSpectrumParameters.end() ? 0 : found->second;
}

std::vector<double> KXAudioPlayer::Spectrum() const
{
    std::lock_guard guard(FLock);
    return FSpectrum.Amplitudes();
}

double KXAudioPlayer::SpectrumBinFrequency(int32_t bin) const
{
    std::lock_guard guard(FLock);
    return FSpectrum.BinFrequency(bin);
}

QStringList KXAudioPlayer::OutputDevices() const
{
    return FListDevices ? FListDevices() : QStringList();
}

void KXAudioPlayer::SelectOutputDevice(int32_t index)
{
    const int32_t count = int32_t(OutputDevices().size());
    // With three devices, index 3 becomes -1, the default.
    const int32_t device = index >= 0 && index < count ? index : -1;
    if (device == FDevice && FOutput)
        return;
    FDevice = device;
    // Only marks the change; the present output keeps playing until EnsureOutput replaces it.
    FDeviceChanged = true;
}

int32_t KXAudioPlayer::Render(float* stereo, int32_t frames)
{
    bool finished = false;
    int32_t made = 0;
    {
        std::lock_guard guard(FLock);
        if (FState == TState::stPaused) {
            // A block asked for just as the pause began: silence keeps the output alive.
            std::fill(stereo, stereo + size_t(frames) * 2, 0.0f);
            // Returning 0 here would end the output instead of holding it.
            return frames;
        }
        if (FState != TState::stPlaying)
            return 0;
        int32_t wanted = frames;
        // With the end at 220500 and the position at 220000, a request for 1024 frames is cut to
        // 500; the next one gets 0 and finishes.
        if (FRangeEndFrame > 0)
            wanted = int32_t(std::clamp<int64_t>(FRangeEndFrame - FDecoder.PositionFrames(), 0, frames));
        // Read appends, so the old block must go first.
        FScratch.clear();
        made = wanted > 0 ? FDecoder.Read(FScratch, wanted) : 0;
        // A short block is not yet the end; only an empty one is. Leaving the playing state here
        // makes further calls return early, so OnStopped is raised once.
        if (made == 0) {
            FState = TState::stStopped;
            FError = FDecoder.LastError();
            finished = true;
        } else {
            std::memcpy(stereo, FScratch.data(), size_t(made) * 2 * sizeof(float));
            FEqualizer.Process(stereo, made);
            if (FLeft != 100 || FRight != 100) {
                const float left = FLeft / 100.0f, right = FRight / 100.0f;
                for (int32_t i = 0; i < made; ++i) {
                    stereo[2 * i] *= left;
                    stereo[2 * i + 1] *= right;
                }
            }
            // Fed last, so the spectrum shows the sound after equaliser and volume.
            FSpectrum.Feed(stereo, made);
        }
    }
    // Raised after the locked block, since FLock is not recursive and a handler's call into the
    // player would block on it.
    if (finished && OnStopped)
        OnStopped();
    return made;
}
