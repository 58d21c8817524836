#pragma once
// The output used when the machine has no sound device (and by the tests): it pulls samples
// on its own thread at the pace of a real device and drops them. With a pace of 0 it pulls as
// fast as rendering goes, so a test plays a track in a moment; a tap sees every block pulled.

#include "KXAudioOutput.h"

#include <condition_variable>
#include <mutex>
#include <thread>

class KXNullAudioOutput final : public KXAudioOutput
{
public:
    using TTap = std::function<void(const float* stereo, int32_t frames)>;

    explicit KXNullAudioOutput(int32_t sampleRate = 44100, double pace = 1.0, TTap tap = {});
    ~KXNullAudioOutput() override;

    int32_t SampleRate() const override { return FRate; }
    void Start(TRender render) override;
    void Suspend() override;
    void Resume() override;
    void Stop() override;

private:
    void Run(TRender render);
    void Join();

    const int32_t FRate;
    const double FPace;
    const TTap FTap;
    std::mutex FLock;
    std::condition_variable FWake;
    std::thread FThread;
    bool FRunning = false;
    bool FSuspended = false;
};
