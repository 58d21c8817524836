// What the built-in player costs per second of music: decoding an MP3 of song length,
// equalising it on all ten bands and keeping the spectrum fed (one graph every 50 ms), beside
// a plain FFmpeg decode of the same file, the floor any player on FFmpeg stands on.
// "audio_s" is seconds of audio handled per second of CPU: above 50 the player needs under
// 2 % of one core.
#include "players/audio/KXAudioDecoder.h"
#include "players/audio/KXEqualizer.h"
#include "players/audio/KXSpectrum.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

// Used twice: as the length sox generates and as the seconds each iteration counts in audio_s, so
// the two stay in step when it changes.
constexpr double SongSeconds = 180.0;

// A three-minute stereo MP3 of chords and noise, made once by sox and lame.
const QString& SongFile()
{
    // Declared before mp3, whose initialiser builds its paths in this folder. Being static, it
    // keeps the files until the program exits and then removes them.
    static QTemporaryDir folder;
    static const QString mp3 = [] {
        const QString wav = folder.filePath(QStringLiteral("song.wav"));
        const QString out = folder.filePath(QStringLiteral("song.mp3"));
        // QProcess::execute waits for the tool to end, so lame starts on a finished WAV. The 44100
        // Hz here is the rate the equaliser and the decoder are given below.
        QProcess::execute(QStringLiteral("sox"),
                          {QStringLiteral("-V1"), QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                           QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), wav,
                           QStringLiteral("synth"), QString::number(SongSeconds), QStringLiteral("sine"),
                           QStringLiteral("220"), QStringLiteral("sine"), QStringLiteral("277"),
                           QStringLiteral("pinknoise"), QStringLiteral("vol"), QStringLiteral("0.3")});
        QProcess::execute(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-b"),
                                                   QStringLiteral("192"), wav, out});
        return out;
    }();
    return mp3;
}

// Opens, decodes and closes the whole song in each iteration, so the cost of opening is counted
// here as it is for the player. The frames are only counted, not converted or copied.
void PlainFFmpegDecode(benchmark::State& state)
{
    // Fetched ahead of the loop, so making the song is not timed.
    const QByteArray path = SongFile().toLocal8Bit();
    for (auto _ : state) {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, path.constData(), nullptr, nullptr) < 0) {
            state.SkipWithError("cannot open the song");
            return;
        }
        avformat_find_stream_info(format, nullptr);
        const AVCodec* codec = nullptr;
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        AVCodecContext* context = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
        avcodec_open2(context, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        int64_t samples = 0;
        while (av_read_frame(format, packet) >= 0) {
            // Packets of other streams are skipped. One packet may give no frame or several, so
            // frames are taken until the decoder has none ready.
            if (packet->stream_index == stream && avcodec_send_packet(context, packet) >= 0)
                while (avcodec_receive_frame(context, frame) == 0)
                    samples += frame->nb_samples;
            // av_read_frame hands over a reference with each packet; it is released for skipped
            // packets too, or their data would leak.
            av_packet_unref(packet);
        }
        benchmark::DoNotOptimize(samples);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        avformat_close_input(&format);
    }
    // An iteration-invariant rate is multiplied by the iterations and divided by CPU time: 1.5 s
    // of CPU per iteration gives 180 / 1.5 = 120.
    state.counters["audio_s"] = benchmark::Counter(SongSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

// Runs each block through decoder, equaliser and spectrum in turn. The decoder is new in every
// iteration, while the equaliser and spectrum are set up once and carry on from song to song.
void PlayerDecodeEqualiseAnalyse(benchmark::State& state)
{
    KXEqualizer eq;
    eq.SetSampleRate(44100);
    eq.SetEnabled(true);
    // Odd bands are raised and even ones lowered, so no band is left at zero gain.
    for (int32_t band = 0; band < KXEqualizer::BandCount; ++band)
        eq.SetBandGain(band, (band % 2 ? 3000 : -2000));
    eq.SetPreamp(-1000);
    KXSpectrum spectrum;
    spectrum.SetPointsCount(1024);
    std::vector<float> block;
    for (auto _ : state) {
        KXAudioDecoder decoder;
        if (!decoder.Open(SongFile(), 44100)) {
            state.SkipWithError("cannot open the song");
            return;
        }
        int32_t sinceGraph = 0;
        for (;;) {
            // Clearing keeps the vector's capacity, so the same memory can serve block after
            // block.
            block.clear();
            const int32_t frames = decoder.Read(block, 1024);
            if (frames == 0)
                break;
            // The equaliser goes first on the same buffer that the spectrum is then fed from.
            eq.Process(block.data(), frames);
            spectrum.Feed(block.data(), frames);
            sinceGraph += frames;
            // 2205 frames are 50 ms at 44100 Hz. The test comes after a whole block: with blocks
            // of 1024 frames the third one, at 3072, triggers the graph, and the count restarts
            // from zero.
            if (sinceGraph >= 2205) {
                benchmark::DoNotOptimize(spectrum.Amplitudes());
                sinceGraph = 0;
            }
        }
    }
    state.counters["audio_s"] = benchmark::Counter(SongSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(PlainFFmpegDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(PlayerDecodeEqualiseAnalyse)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
