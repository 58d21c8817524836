/*
 * Turns the audio stream of a media file into interleaved stereo floats by pulling: Read calls
 * DecodeMore until FPending holds enough, and DecodeMore reads a packet only when the codec has no
 * frame ready, then resamples each frame it gets. After a container seek the exact position is
 * still open, marked by a negative FPositionFrames with the target in FSkipFrames; the first
 * decoded block that reaches the target settles it. At the end of the file the codec and then the
 * resampler are emptied before Read runs dry.
 */
#include "KXAudioDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <QFile>

#include <algorithm>
#include <cstring>

// Owns the FFmpeg objects of one open file. Open fills it step by step through a local pointer, so
// an early return there frees what exists so far; the free functions accept null for the rest.
struct KXAudioDecoder::TState
{
    AVFormatContext* Format = nullptr;
    AVCodecContext* Codec = nullptr;
    SwrContext* Resampler = nullptr;
    AVPacket* Packet = nullptr;
    AVFrame* Frame = nullptr;
    int Stream = -1;
    // Set once the codec has been sent the null packet; from then on no packet is read until a
    // seek.
    bool Draining = false;
    // Set once the resampler's tail has been asked for, so that it is taken at most once between
    // seeks.
    bool Flushed = false;

    ~TState()
    {
        av_frame_free(&Frame);
        av_packet_free(&Packet);
        swr_free(&Resampler);
        avcodec_free_context(&Codec);
        avformat_close_input(&Format);
    }
};

namespace {

QString AvErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace

// Constructor and destructor are defined here because unique_ptr needs the complete TState to
// delete it.
KXAudioDecoder::KXAudioDecoder() = default;
KXAudioDecoder::~KXAudioDecoder() = default;

bool KXAudioDecoder::IsOpen() const
{
    return FState != nullptr;
}

void KXAudioDecoder::Close()
{
    FState.reset();
    FPending.clear();
    FPendingStart = 0;
    FPositionFrames = 0;
    FSkipFrames = 0;
    FAtEnd = false;
}

// Code 0 means that FFmpeg gave no error number, so the text stands alone.
void KXAudioDecoder::Fail(const QString& text, int code)
{
    FLastError = code == 0 ? text : text + QStringLiteral(": ") + AvErrorText(code);
}

bool KXAudioDecoder::Open(const QString& path, int32_t outputRate)
{
    // FFmpeg's own notes about odd streams would go to the program's standard error.
    static const bool quiet = (av_log_set_level(AV_LOG_ERROR), true);
    (void)quiet;
    // Closing first means that a failed Open leaves the decoder closed: FState is assigned only
    // after the last step.
    Close();
    FLastError.clear();
    FOutputRate = outputRate > 0 ? outputRate : 44100;
    auto state = std::make_unique<TState>();
    const QByteArray name = QFile::encodeName(path);
    int code = avformat_open_input(&state->Format, name.constData(), nullptr, nullptr);
    if (code < 0) {
        Fail(QStringLiteral("Невозможно открыть файл"), code);
        return false;
    }
    code = avformat_find_stream_info(state->Format, nullptr);
    if (code < 0) {
        Fail(QStringLiteral("Не удалось прочитать формат файла"), code);
        return false;
    }
    const AVCodec* codec = nullptr;
    state->Stream = av_find_best_stream(state->Format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (state->Stream < 0 || !codec) {
        Fail(QStringLiteral("В файле нет звука, который можно воспроизвести"), 0);
        return false;
    }
    state->Codec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(state->Codec, state->Format->streams[state->Stream]->codecpar);
    code = avcodec_open2(state->Codec, codec, nullptr);
    if (code < 0) {
        Fail(QStringLiteral("Не удалось открыть декодер"), code);
        return false;
    }
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    // Some streams give only a channel count. The resampler needs a real layout to mix from, so
    // the default one for that count is used, stereo for 2.
    if (state->Codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&state->Codec->ch_layout, state->Codec->ch_layout.nb_channels);
    code = swr_alloc_set_opts2(&state->Resampler, &stereo, AV_SAMPLE_FMT_FLT, FOutputRate,
                               &state->Codec->ch_layout, state->Codec->sample_fmt,
                               state->Codec->sample_rate, 0, nullptr);
    if (code < 0 || swr_init(state->Resampler) < 0) {
        Fail(QStringLiteral("Не удалось преобразовать звук"), code);
        return false;
    }
    state->Packet = av_packet_alloc();
    state->Frame = av_frame_alloc();
    FState = std::move(state);
    return true;
}

int64_t KXAudioDecoder::LengthMs() const
{
    if (!FState)
        return 0;
    const AVStream* stream = FState->Format->streams[FState->Stream];
    // The stream's own duration is preferred, in its time base: 441000 ticks of 1/44100 s give
    // 10000 ms. The container's is the fallback, in microseconds. 0 means that neither is known.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000});
    if (FState->Format->duration > 0)
        return av_rescale(FState->Format->duration, 1000, AV_TIME_BASE);
    return 0;
}

bool KXAudioDecoder::SeekMs(int64_t ms)
{
    if (!FState)
        return false;
    ms = std::max<int64_t>(0, ms);
    const AVStream* stream = FState->Format->streams[FState->Stream];
    // Stream timestamps count from start_time, which need not be 0. With a time base of 1/44100,
    // 1500 ms becomes 66150 plus that start.
    const int64_t target = av_rescale_q(ms, AVRational{1, 1000}, stream->time_base)
                           + (stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0);
    // Backward lands at or before the target, since samples can be dropped up to it but not
    // recovered once passed.
    const int code = av_seek_frame(FState->Format, FState->Stream, target, AVSEEK_FLAG_BACKWARD);
    if (code < 0 && LengthMs() > 0 && ms >= LengthMs()) {
        // Past the end: the stream simply has nothing more to give.
        FPending.clear();
        FPendingStart = 0;
        FAtEnd = true;
        FPositionFrames = av_rescale(LengthMs(), FOutputRate, 1000);
        return true;
    }
    if (code < 0) {
        Fail(QStringLiteral("Не удалось перейти к позиции"), code);
        return false;
    }
    avcodec_flush_buffers(FState->Codec);
    // Initialising again discards samples the resampler still held from the old place, which would
    // otherwise come out at the new one.
    swr_init(FState->Resampler);
    FPending.clear();
    FPendingStart = 0;
    FState->Draining = false;
    FState->Flushed = false;
    FAtEnd = false;
    // The frames before the target are dropped as they are decoded (see DecodeMore).
    FPositionFrames = -1;
    FSkipFrames = av_rescale(ms, FOutputRate, 1000);
    return true;
}

// Decodes one more frame into FPending; False at the end of the stream or on an error.
bool KXAudioDecoder::DecodeMore()
{
    TState& s = *FState;
    for (;;) {
        int code = avcodec_receive_frame(s.Codec, s.Frame);
        if (code == 0) {
            // An upper bound that includes samples the resampler has buffered; the count really
            // made comes from swr_convert.
            const int capacity = swr_get_out_samples(s.Resampler, s.Frame->nb_samples);
            std::vector<float> converted(size_t(std::max(capacity, 0)) * Channels);
            uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(converted.data())};
            const int made = swr_convert(s.Resampler, outPlanes, capacity,
                                         const_cast<const uint8_t**>(s.Frame->extended_data),
                                         s.Frame->nb_samples);
            int64_t framePos = -1;
            if (FPositionFrames < 0 && s.Frame->best_effort_timestamp != AV_NOPTS_VALUE) {
                const AVStream* stream = s.Format->streams[s.Stream];
                // Takes off the start that SeekMs added, so the frame's position and FSkipFrames
                // share one scale, frames at the output rate.
                const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
                framePos = av_rescale_q(s.Frame->best_effort_timestamp - start, stream->time_base,
                                        AVRational{1, FOutputRate});
            }
            av_frame_unref(s.Frame);
            // The resampler may keep a short input for itself; the loop then feeds it the next
            // frame.
            if (made <= 0)
                continue;
            converted.resize(size_t(made) * Channels);
            size_t drop = 0;
            if (FPositionFrames < 0) {
                // First frame after a seek: drop what lies before the target.
                const int64_t at = framePos < 0 ? FSkipFrames : framePos;
                // With a target of 66150, a block of 1024 at 65536 loses its first 614 frames and
                // the position becomes 66150; a block at 64512 lies wholly before it and is
                // skipped. A block past the target loses nothing and sets the position to its own
                // start. Without a timestamp the block is taken to begin at the target.
                const int64_t skip = std::clamp<int64_t>(FSkipFrames - at, 0, made);
                if (skip >= made && at + made <= FSkipFrames)
                    continue;
                drop = size_t(skip);
                FPositionFrames = std::max(at, int64_t(0)) + skip;
                FSkipFrames = 0;
            }
            FPending.insert(FPending.end(), converted.begin() + drop * Channels, converted.end());
            return true;
        }
        // The codec is drained. The first call takes the resampler's tail; the next one gets the
        // same code and ends the stream.
        if (code == AVERROR_EOF)
            return FlushResampler();
        if (code != AVERROR(EAGAIN)) {
            Fail(QStringLiteral("Ошибка декодирования"), code);
            return false;
        }
        if (s.Draining)
            return false;
        code = av_read_frame(s.Format, s.Packet);
        // The null packet makes the codec give out the frames it still holds back; later passes of
        // the loop collect them.
        if (code == AVERROR_EOF) {
            s.Draining = true;
            avcodec_send_packet(s.Codec, nullptr);
            continue;
        }
        // A read error drains in the same way, so sound decoded before it is still delivered.
        if (code < 0) {
            Fail(QStringLiteral("Ошибка чтения файла"), code);
            s.Draining = true;
            avcodec_send_packet(s.Codec, nullptr);
            continue;
        }
        if (s.Packet->stream_index == s.Stream) {
            code = avcodec_send_packet(s.Codec, s.Packet);
            if (code < 0 && code != AVERROR(EAGAIN)) {
                // A damaged packet: keep what was decoded, report, and go on with the next one.
                Fail(QStringLiteral("Повреждённые данные в файле"), code);
            }
        }
        av_packet_unref(s.Packet);
    }
}

// At the end of the stream the resampler still holds its last few samples.
bool KXAudioDecoder::FlushResampler()
{
    TState& s = *FState;
    if (s.Flushed)
        return false;
    s.Flushed = true;
    const int capacity = swr_get_out_samples(s.Resampler, 0);
    // A negative position means that no block has reached the seek target, so the tail is not
    // delivered either.
    if (capacity <= 0 || FPositionFrames < 0)
        return false;
    std::vector<float> tail(size_t(capacity) * Channels);
    uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(tail.data())};
    // Null input asks the resampler for what it has buffered.
    const int made = swr_convert(s.Resampler, outPlanes, capacity, nullptr, 0);
    if (made <= 0)
        return false;
    FPending.insert(FPending.end(), tail.begin(), tail.begin() + ptrdiff_t(made) * Channels);
    return true;
}

// Returns fewer frames than asked only when the stream has ended. Surplus stays for the next call:
// asking 1000 of a decoded 1024 leaves 24 in FPending.
int32_t KXAudioDecoder::Read(std::vector<float>& out, int32_t frames)
{
    if (!FState || frames <= 0)
        return 0;
    while ((FPending.size() - FPendingStart) / Channels < size_t(frames) && !FAtEnd) {
        if (!DecodeMore())
            FAtEnd = true;
    }
    const size_t available = (FPending.size() - FPendingStart) / Channels;
    const size_t taken = std::min(available, size_t(frames));
    out.insert(out.end(), FPending.begin() + FPendingStart,
               FPending.begin() + FPendingStart + taken * Channels);
    // Counts floats, not frames. Moving this offset avoids shifting the vector on each call; the
    // storage is reset once all of it is read.
    FPendingStart += taken * Channels;
    if (FPendingStart == FPending.size()) {
        FPending.clear();
        FPendingStart = 0;
    }
    // Still negative only if the stream ended before the seek target; the position then settles at
    // the target.
    if (FPositionFrames < 0)
        FPositionFrames = FSkipFrames;
    FPositionFrames += int64_t(taken);
    return int32_t(taken);
}
