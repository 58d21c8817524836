/*
 * Reads and changes the default PulseAudio sink by turning the asynchronous client API into calls
 * that block for a limited time. Each read first asks the server for the default sink's name and
 * then for that sink's state; a setter does the same and then sends its change to that name.
 * Callbacks store the answers through their userdata pointer while Iterate turns the main loop, so
 * nothing arrives outside a wait. Connect has to succeed before the other calls can give answers.
 */
#include "players/volume/SystemMixer.h"

#include <pulse/pulseaudio.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

namespace {

// How long a call waits for the server before it counts as gone.
constexpr int ServerWaitMs = 1500;

struct TSinkState
{
    bool Done = false;
    bool Found = false;
    pa_cvolume Volume{};
    bool Muted = false;
};

// One connection to the server on a main loop of our own, driven only while a call waits, so
// nothing runs behind the caller's back.
class TPulseMixer final : public ISystemMixer
{
public:
    TPulseMixer() : FLoop(pa_mainloop_new())
    {
        FContext = pa_context_new(pa_mainloop_get_api(FLoop), "Korvex");
    }
    ~TPulseMixer() override
    {
        // The context works through the loop's API, so it must go before the loop is freed.
        if (FContext) {
            pa_context_disconnect(FContext);
            pa_context_unref(FContext);
        }
        pa_mainloop_free(FLoop);
    }
    TPulseMixer(const TPulseMixer&) = delete;
    TPulseMixer& operator=(const TPulseMixer&) = delete;

    bool Connect()
    {
        // The flag keeps the client library from starting a sound server when none is running.
        if (!FContext || pa_context_connect(FContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return false;
        // Failed and terminated states end the wait too, so a refused connection does not use up
        // the whole 1500 ms.
        const bool settled = Iterate([this] {
            const pa_context_state_t state = pa_context_get_state(FContext);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        });
        return settled && pa_context_get_state(FContext) == PA_CONTEXT_READY;
    }

    std::optional<std::vector<uint32_t>> ChannelVolumes() override
    {
        const std::optional<TSinkState> sink = DefaultSink();
        if (!sink)
            return std::nullopt;
        return std::vector<uint32_t>(sink->Volume.values, sink->Volume.values + sink->Volume.channels);
    }

    bool SetChannelVolumes(const std::vector<uint32_t>& volumes) override
    {
        const std::optional<TSinkState> sink = DefaultSink();
        if (!sink || volumes.size() != sink->Volume.channels)
            return false;
        // Starting from the sink's own record keeps its channel count; only the values are
        // replaced, each capped at PA_VOLUME_MAX.
        pa_cvolume volume = sink->Volume;
        for (size_t channel = 0; channel < volumes.size(); ++channel)
            volume.values[channel] = std::min<uint32_t>(volumes[channel], PA_VOLUME_MAX);
        return RunSuccessCall(pa_context_set_sink_volume_by_name(FContext, FSinkName.constData(), &volume,
                                                                 &TPulseMixer::SuccessDone, &FSuccess));
    }

    std::optional<bool> Muted() override
    {
        const std::optional<TSinkState> sink = DefaultSink();
        if (!sink)
            return std::nullopt;
        return sink->Muted;
    }

    bool SetMuted(bool muted) override
    {
        if (!DefaultSink())
            return false;
        return RunSuccessCall(pa_context_set_sink_mute_by_name(FContext, FSinkName.constData(), muted ? 1 : 0,
                                                               &TPulseMixer::SuccessDone, &FSuccess));
    }

private:
    template <typename TDone>
    bool Iterate(TDone done)
    {
        const QDeadlineTimer deadline(ServerWaitMs);
        // The loop is polled without blocking, so the deadline is checked between rounds; the
        // short sleep keeps the polling from occupying a core.
        while (!done()) {
            if (deadline.hasExpired() || pa_mainloop_iterate(FLoop, 0, nullptr) < 0)
                return false;
            if (!done())
                QThread::usleep(500);
        }
        return true;
    }

    // Takes over the caller's reference to the operation. True means only that it stopped running:
    // a lost connection also ends it, without a callback, so callers check the stored answer as
    // well.
    bool Wait(pa_operation* operation)
    {
        if (!operation)
            return false;
        const bool finished = Iterate([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
        // After a timeout the callback must not run later, because its userdata may be a local
        // variable of DefaultSink that no longer exists.
        if (!finished)
            pa_operation_cancel(operation);
        pa_operation_unref(operation);
        return finished;
    }

    static void ServerInfoDone(pa_context*, const pa_server_info* info, void* userdata)
    {
        // The server info lives only during the callback, so the name is copied.
        auto* name = static_cast<QByteArray*>(userdata);
        *name = info && info->default_sink_name ? QByteArray(info->default_sink_name) : QByteArray();
    }

    static void SinkInfoDone(pa_context*, const pa_sink_info* info, int eol, void* userdata)
    {
        auto* state = static_cast<TSinkState*>(userdata);
        // The library calls this once per sink with eol 0, then once more with a nonzero eol for
        // the end or an error, where info holds no sink.
        if (eol != 0 || !info) {
            state->Done = true;
            return;
        }
        state->Found = true;
        state->Volume = info->volume;
        state->Muted = info->mute != 0;
    }

    static void SuccessDone(pa_context*, int success, void* userdata)
    {
        *static_cast<int*>(userdata) = success;
    }

    std::optional<TSinkState> DefaultSink()
    {
        if (pa_context_get_state(FContext) != PA_CONTEXT_READY)
            return std::nullopt;
        // Cleared first, so a request that ends without its callback leaves an empty name instead
        // of the previous one.
        FSinkName.clear();
        if (!Wait(pa_context_get_server_info(FContext, &TPulseMixer::ServerInfoDone, &FSinkName)) || FSinkName.isEmpty())
            return std::nullopt;
        TSinkState state;
        if (!Wait(pa_context_get_sink_info_by_name(FContext, FSinkName.constData(), &TPulseMixer::SinkInfoDone, &state))
            || !state.Found)
            return std::nullopt;
        return state;
    }

    bool RunSuccessCall(pa_operation* operation)
    {
        // The request already exists here, but its callback can run only inside Wait, so this
        // reset cannot erase its answer.
        FSuccess = 0;
        return Wait(operation) && FSuccess != 0;
    }

    pa_mainloop* FLoop;
    pa_context* FContext = nullptr;
    QByteArray FSinkName;
    int FSuccess = 0;
};

} // namespace

std::unique_ptr<ISystemMixer> OpenSystemMixer()
{
    auto mixer = std::make_unique<TPulseMixer>();
    if (!mixer->Connect())
        return nullptr;
    return mixer;
}
