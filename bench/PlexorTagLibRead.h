#pragma once
// What the plug-in's benchmarks against TagLib share: the process CPU clock they compare, the
// timed pass and the closing ratio line, and one file read each way, taking the technical data
// and the seven fields every format has.

#include "AudioFile.h"

#include <QByteArray>
#include <benchmark/benchmark.h>
#include <taglib/tag.h>
#include <taglib/audioproperties.h>
#include <cstdio>
#include <ctime>
#include <string>

inline double ProcessCpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

// Runs Pass once per iteration of State and returns the process CPU seconds of one pass.
template <class TPass>
double CpuSecondsPerPass(benchmark::State& State, TPass Pass)
{
    double cpu = 0;
    for (auto _ : State) {
        const double start = ProcessCpuSeconds();
        Pass();
        cpu += ProcessCpuSeconds() - start;
    }
    return cpu / State.iterations();
}

// The closing line of a comparison: CPU time of one pass over Files files, ours against
// TagLib's, once both have run.
inline void PrintCpuRatio(const char* Format, int Files, double Ours, double TagLib)
{
    if (Ours > 0 && TagLib > 0)
        std::printf("%s: CPU time of %d files: ours %.1f ms, TagLib %.1f ms, ratio %.3f (target at most 0.5)\n",
                    Format, Files, Ours * 1000, TagLib * 1000, Ours / TagLib);
}

// The main of a benchmark comparing two formats: makes the corpus, runs the benchmarks and
// prints each format's ratio of our CPU time to TagLib's.
template <class TMakeCorpus>
int RunFormatComparison(int argc, char** argv, TMakeCorpus MakeCorpus, const char* const (&Names)[2],
                        int Files, const double (&Ours)[2], const double (&TagLib)[2])
{
    benchmark::Initialize(&argc, argv);
    MakeCorpus();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (int format = 0; format < 2; ++format)
        PrintCpuRatio(Names[format], Files, Ours[format], TagLib[format]);
    return 0;
}

// The named (packed) file of Format through the tag core, with the fields of its tag of Kind.
inline void ReadPlexorFile(benchmark::State& State, TAudioFormat Format, TTagKind Kind, const QByteArray& Name)
{
    auto file = CreateAudioFile(Format);
    if (!ReadAudioFile(*file, Name))
        State.SkipWithError("not read");
    const TTagBase* tag = TagOf(*file, Kind);
    for (TTagField field : {tfTitle, tfArtist, tfAlbum, tfYear, tfTrack, tfGenre, tfComment})
        benchmark::DoNotOptimize(tag->GetField(field));
    benchmark::DoNotOptimize(file->Duration + file->BitRate + file->SampleRate + file->Channels);
}

// The file at Path through TagLib's file class of its format.
template <class TFile>
void ReadTagLibFile(benchmark::State& State, const std::string& Path)
{
    TFile file(Path.c_str());
    if (!file.isValid() || !file.audioProperties())
        State.SkipWithError("not read");
    const TagLib::Tag* tag = file.tag();
    benchmark::DoNotOptimize(tag->title().to8Bit(true));
    benchmark::DoNotOptimize(tag->artist().to8Bit(true));
    benchmark::DoNotOptimize(tag->album().to8Bit(true));
    benchmark::DoNotOptimize(tag->year());
    benchmark::DoNotOptimize(tag->track());
    benchmark::DoNotOptimize(tag->genre().to8Bit(true));
    benchmark::DoNotOptimize(tag->comment().to8Bit(true));
    const TagLib::AudioProperties* audio = file.audioProperties();
    benchmark::DoNotOptimize(audio->lengthInMilliseconds() + audio->bitrate() + audio->sampleRate() + audio->channels());
}
