#pragma once
// The output on a real sound device: a QAudioSink in pull mode, 16-bit stereo at the device's
// preferred rate, living on a thread of its own so that neither opening the device nor its
// buffering ever holds up the caller. Commands reach that thread as queued calls.

#include "KXAudioOutput.h"

#include <QAudioDevice>
#include <QThread>

#include <memory>
#include <mutex>

class KXSinkAudioOutput final : public KXAudioOutput
{
public:
    explicit KXSinkAudioOutput(const QAudioDevice& device);
    ~KXSinkAudioOutput() override;

    int32_t SampleRate() const override { return FRate; }
    void Start(TRender render) override;
    void Suspend() override;
    void Resume() override;
    void Stop() override;

    // Called on the sink's thread: fills up to frames frames, 0 when not started.
    int32_t Pull(float* stereo, int32_t frames);

private:
    class TWorker;
    QAudioDevice FDevice;
    int32_t FRate = 44100;
    QThread FThread;
    TWorker* FWorker = nullptr; // lives on FThread, deleted when it finishes
    std::mutex FRenderLock;
    TRender FRender;
};
