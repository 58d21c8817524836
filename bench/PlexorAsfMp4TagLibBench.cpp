// Reads the tags and technical data of 1,000 generated WMA files and 1,000 M4A files through
// the plug-in's tag core and through TagLib, same files, same run, and prints the ratio of CPU
// time per format (target: at most 0.5, twice as fast as TagLib). The audio of each format is
// one tone encoded by ffmpeg; mutagen gives every file its own tags: titles, artists, albums,
// years, track numbers, genres and comments in Cyrillic and Latin, and on every tenth file a
// picture.
#include "PackedFileName.h"
#include "PlexorTagLibRead.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <taglib/asffile.h>
#include <taglib/mp4file.h>
#include <cstdio>

namespace {

// Compares the CPU time two readers need for the same files, one format at a time. TCorpus encodes
// one tone per format, copies it FileCount times and has a Python script tag the copies, listing
// each file twice: as an encoded path for TagLib and as a packed name for the plug-in's core. The
// benchmark functions hand one read of a format's whole list to CpuSecondsPerPass and store the
// result in OursCpu or TagLibCpu, which main passes to the comparison. TFormat indexes all these
// arrays, so 0 has to mean WMA and 1 M4A throughout.
constexpr int FileCount = 1000;

// The literal is raw so that Python, not C++, reads the \x and \0 escapes; a real zero byte here
// would end the C string early. The paths arrive with the two formats alternating, so n = i // 2
// gives both files of a pair the same number: i = 14 and i = 15 both get n = 7.
const char TaggerScript[] = R"(
import sys
from mutagen.asf import ASF, ASFByteArrayAttribute, ASFDWordAttribute
from mutagen.mp4 import MP4, MP4Cover
for i, path in enumerate(sys.argv[1:]):
    n = i // 2
    texts = ("Песня номер %d" % n, "Исполнитель %d" % (n % 97), "Альбом %d" % (n % 31),
             str(1960 + n % 60), "Rock", "Комментарий %d" % n)
    if path.endswith(".wma"):
        f = ASF(path)
        for key, value in zip(("Title", "Author", "WM/AlbumTitle", "WM/Year", "WM/Genre", "Description"), texts):
            f[key] = value
        f["WM/TrackNumber"] = [ASFDWordAttribute(n % 20 + 1)]
        f["WM/AlbumArtist"] = "Various"
        if n % 10 == 0:
            f["WM/Picture"] = [ASFByteArrayAttribute(b"\x03" + b"\0" * 4 + b"j" * 20000)]
    else:
        f = MP4(path)
        for key, value in zip(("\xa9nam", "\xa9ART", "\xa9alb", "\xa9day", "\xa9gen", "\xa9cmt"), texts):
            f[key] = value
        f["trkn"] = [(n % 20 + 1, 20)]
        f["aART"] = "Various"
        if n % 10 == 0:
            f["covr"] = [MP4Cover(b"\xff\xd8" + b"j" * 20000, MP4Cover.FORMAT_JPEG)]
    f.save()
)";

struct TCorpus {
    QTemporaryDir Dir;
    std::vector<std::string> Paths[2];
    std::vector<QByteArray> PackedNames[2];

    TCorpus()
    {
        const char* extensions[2] = {"wma", "m4a"};
        const char* codecs[2] = {"wmav2", "aac"};
        QStringList all;
        for (int format = 0; format < 2; ++format) {
            const QString tone = Dir.filePath(QStringLiteral("tone.") + extensions[format]);
            if (QProcess::execute(QStringLiteral("ffmpeg"),
                                  {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=4",
                                   "-ac", "2", "-c:a", codecs[format], "-b:a", "128k", "-map_metadata", "-1", tone})
                != 0)
                Fail("ffmpeg failed");
            for (int i = 0; i < FileCount; ++i) {
                const QString path = Dir.filePath(QStringLiteral("track%1.%2").arg(i, 4, 10, QLatin1Char('0')).arg(extensions[format]));
                // Copying the tone means ffmpeg runs once per format, while the tagger can still
                // give every file its own tags.
                if (!QFile::copy(tone, path))
                    Fail("copy failed");
                Paths[format].push_back(QFile::encodeName(path).toStdString());
                PackedNames[format].push_back(PackFileName(path));
            }
        }
        // Alternates the formats (WMA 0, M4A 0, WMA 1, M4A 1), the order the script's i // 2
        // depends on.
        for (int i = 0; i < FileCount; ++i)
            for (int format = 0; format < 2; ++format)
                all << QString::fromStdString(Paths[format][size_t(i)]);
        if (QProcess::execute(QStringLiteral("/usr/bin/python3"), QStringList{"-c", TaggerScript} + all) != 0)
            Fail("mutagen failed");
    }

    // Ends the process, so no benchmark runs on a partly built corpus.
    [[noreturn]] static void Fail(const char* What)
    {
        std::fprintf(stderr, "%s\n", What);
        std::abort();
    }
};

TCorpus& Corpus()
{
    static TCorpus corpus;
    return corpus;
}

enum TFormat { fmWMA, fmM4A };
// The library may call a benchmark function several times while settling the iteration count; each
// call assigns, so the last result stays.
double OursCpu[2] = {0, 0};
double TagLibCpu[2] = {0, 0};

void ReadWithPlexor(benchmark::State& State, TFormat Format)
{
    const TAudioFormat format = Format == fmWMA ? afWMA : afMP4;
    const TTagKind kind = Format == fmWMA ? tkExWMA : tkMp4;
    OursCpu[Format] = CpuSecondsPerPass(State, [&] {
        for (const QByteArray& name : Corpus().PackedNames[Format])
            ReadPlexorFile(State, format, kind, name);
    });
    // One iteration reads the whole list, so 8 iterations count as 8,000 files.
    State.SetItemsProcessed(State.iterations() * FileCount);
}

template <class TFile>
void ReadWithTagLib(benchmark::State& State, TFormat Format)
{
    TagLibCpu[Format] = CpuSecondsPerPass(State, [&] {
        for (const std::string& path : Corpus().Paths[Format])
            ReadTagLibFile<TFile>(State, path);
    });
    State.SetItemsProcessed(State.iterations() * FileCount);
}

// Fixes the template argument, so the registration macro gets a plain function name. File class
// and Format are given separately and have to agree.
void ReadWmaWithTagLib(benchmark::State& State, TFormat Format)
{
    ReadWithTagLib<TagLib::ASF::File>(State, Format);
}

void ReadM4aWithTagLib(benchmark::State& State, TFormat Format)
{
    ReadWithTagLib<TagLib::MP4::File>(State, Format);
}

BENCHMARK_CAPTURE(ReadWithPlexor, WMA, fmWMA)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(ReadWmaWithTagLib, WMA, fmWMA)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(ReadWithPlexor, M4A, fmM4A)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(ReadM4aWithTagLib, M4A, fmM4A)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    const char* const names[2] = {"WMA", "M4A"};
    // The benchmark lambdas call Corpus() themselves, so a corpus not built by this callback
    // beforehand would be built inside the first pass.
    return RunFormatComparison(argc, argv, [] { Corpus(); }, names, FileCount, OursCpu, TagLibCpu);
}
