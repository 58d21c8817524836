#pragma once
// One opened audio file, decoded by FFmpeg into interleaved 32-bit float stereo at a rate the
// caller chooses. The container's format is detected from the file's contents, not its
// extension. Seeking is sample-accurate: after the container's seek the decoder drops the
// samples before the target. A damaged stretch ends decoding there: what came before plays,
// and LastError tells why the stream ended early.
//
// Thread rules: one thread at a time (the player serialises calls under its lock).

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class KXAudioDecoder
{
public:
    static constexpr int32_t Channels = 2;

    KXAudioDecoder();
    ~KXAudioDecoder();
    KXAudioDecoder(const KXAudioDecoder&) = delete;
    KXAudioDecoder& operator=(const KXAudioDecoder&) = delete;

    // Opens the file and resamples it to outputRate; False with LastError set on failure.
    bool Open(const QString& path, int32_t outputRate);
    void Close();
    bool IsOpen() const;

    int32_t SampleRate() const { return FOutputRate; }
    int64_t LengthMs() const;
    // The stream position of the next frame Read returns, in frames of SampleRate.
    int64_t PositionFrames() const { return FPositionFrames < 0 ? FSkipFrames : FPositionFrames; }
    bool SeekMs(int64_t ms);

    // Appends up to frames frames to out; 0 at the end of the stream (or at a damaged stretch).
    int32_t Read(std::vector<float>& out, int32_t frames);
    bool AtEnd() const { return FAtEnd; }
    const QString& LastError() const { return FLastError; }

private:
    struct TState;
    bool DecodeMore();
    bool FlushResampler();
    void Fail(const QString& text, int code);

    std::unique_ptr<TState> FState;
    int32_t FOutputRate = 44100;
    int64_t FPositionFrames = 0;
    int64_t FSkipFrames = 0;
    bool FAtEnd = false;
    QString FLastError;
    std::vector<float> FPending;
    size_t FPendingStart = 0;
};
