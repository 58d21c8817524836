/*
 * Plays rendered float stereo by letting a QAudioSink pull it as 16-bit samples. Start and Stop
 * swap the render callback under FRenderLock and then post a call to the worker, whose sink lives
 * on FThread. The sink reads TPullSource, which asks Pull, which runs the callback. The callback
 * is shared between the caller's thread and the sink's, so it is touched only under the lock.
 */
#include "KXSinkAudioOutput.h"

#include <QAudioSink>
#include <QIODevice>

#include <algorithm>
#include <vector>

namespace {

// The bytes the sink pulls: float samples from the output, turned into 16-bit integers.
class TPullSource final : public QIODevice
{
public:
    explicit TPullSource(KXSinkAudioOutput& output) : FOutput(output) {}
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // A frame is two 16-bit samples, 4 bytes: a request for 4096 bytes asks for 1024 frames.
        // The cap limits one read to 32768 bytes.
        const int32_t frames = int32_t(std::min<qint64>(maxSize / 4, 8192));
        FBuffer.resize(size_t(frames) * 2);
        const int32_t made = FOutput.Pull(FBuffer.data(), frames);
        auto* out = reinterpret_cast<int16_t*>(data);
        // Clamping comes first because a float outside the int16_t range has no defined
        // conversion. The fraction is cut off: 0.5 becomes 16383.
        for (size_t i = 0; i < size_t(made) * 2; ++i)
            out[i] = int16_t(std::clamp(FBuffer[i], -1.0f, 1.0f) * 32767.0f);
        return qint64(made) * 4;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    KXSinkAudioOutput& FOutput;
    std::vector<float> FBuffer;
};

} // namespace

class KXSinkAudioOutput::TWorker final : public QObject
{
public:
    TWorker(KXSinkAudioOutput& output, const QAudioDevice& device, const QAudioFormat& format)
        : FSource(output), FDevice(device), FFormat(format)
    {
    }

    void Start()
    {
        // Created on the first start, not in the constructor, so that the sink belongs to FThread,
        // where this runs.
        if (!FSink)
            FSink = std::make_unique<QAudioSink>(FDevice, FFormat);
        // A restart stops the sink before its source is closed and reopened, so it never reads
        // from a closed device.
        FSink->stop();
        FSource.close();
        FSource.open(QIODevice::ReadOnly);
        FSink->start(&FSource);
    }
    void Suspend()
    {
        if (FSink)
            FSink->suspend();
    }
    void Resume()
    {
        if (FSink)
            FSink->resume();
    }
    void Stop()
    {
        if (FSink)
            FSink->stop();
    }

private:
    TPullSource FSource;
    QAudioDevice FDevice;
    QAudioFormat FFormat;
    std::unique_ptr<QAudioSink> FSink;
};

KXSinkAudioOutput::KXSinkAudioOutput(const QAudioDevice& device) : FDevice(device)
{
    QAudioFormat format;
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    format.setSampleRate(device.preferredFormat().sampleRate() > 0
                             ? device.preferredFormat().sampleRate() : 44100);
    FRate = format.sampleRate();
    FWorker = new TWorker(*this, device, format);
    FWorker->moveToThread(&FThread);
    QObject::connect(&FThread, &QThread::finished, FWorker, &QObject::deleteLater);
    FThread.start();
}

KXSinkAudioOutput::~KXSinkAudioOutput()
{
    Stop();
    FThread.quit();
    // The worker holds a reference to this output, so the members must outlive the thread.
    FThread.wait();
}

int32_t KXSinkAudioOutput::Pull(float* stereo, int32_t frames)
{
    // Held through the render call, so the callback cannot be replaced while it runs. It must not
    // call Start or Stop itself: the mutex is not recursive.
    std::lock_guard guard(FRenderLock);
    if (!FRender)
        return 0;
    const int32_t made = FRender(stereo, frames);
    // Zero or a negative count ends the stream: later pulls return 0 until Start sets a new
    // callback.
    if (made <= 0)
        FRender = nullptr;
    return std::max(made, 0);
}

void KXSinkAudioOutput::Start(TRender render)
{
    {
        // Set before the start is queued, so that the sink's first pull already finds it.
        std::lock_guard guard(FRenderLock);
        FRender = std::move(render);
    }
    QMetaObject::invokeMethod(FWorker, [worker = FWorker] { worker->Start(); });
}

void KXSinkAudioOutput::Suspend()
{
    QMetaObject::invokeMethod(FWorker, [worker = FWorker] { worker->Suspend(); });
}

void KXSinkAudioOutput::Resume()
{
    QMetaObject::invokeMethod(FWorker, [worker = FWorker] { worker->Resume(); });
}

void KXSinkAudioOutput::Stop()
{
    {
        std::lock_guard guard(FRenderLock);
        // Waits for a running render call. After this block the old callback is not called again,
        // even though the sink itself stops later.
        FRender = nullptr;
    }
    QMetaObject::invokeMethod(FWorker, [worker = FWorker] { worker->Stop(); });
}
