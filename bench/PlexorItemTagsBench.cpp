// Reads the Vorbis comments and technical data of 1,000 FLAC and 1,000 Ogg Vorbis files through
// the plug-in's tag core and through TagLib, same files, same run, and prints the ratio of CPU
// time per format (target: at most 0.5 each). The files come from one tone encoded by flac and
// oggenc, each given its own comment of a dozen items (Cyrillic texts, a cue sheet) by the
// plug-in's writer; every tenth FLAC file carries a picture block.
#include "PackedFileName.h"
#include "PlexorTagLibRead.h"
#include "TagVorbis.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <taglib/flacfile.h>
#include <taglib/tag.h>
#include <taglib/vorbisfile.h>
#include <cstdio>

namespace {

// Measures how much CPU time two readers spend on the same FLAC and Ogg Vorbis files. Encode makes
// one base file per format plus a FLAC with a picture; TCorpus copies them, has Tag write a
// separate comment into each copy and records its path for TagLib and its packed name for the
// plug-in. Each benchmark takes the format number as its argument, reads that format's whole list
// per pass and leaves the CPU time in OursCpu or TagLibCpu for main's comparison. The number is 0
// for FLAC and 1 for Ogg in the arguments, the result arrays and the names.
constexpr int FilesPerFormat = 1000;

// Paths and PackedNames run in parallel: the same index names the same file in both.
struct TFormatCorpus {
    TAudioFormat Format;
    std::vector<std::string> Paths;
    std::vector<QByteArray> PackedNames;
};

// The steps are chained with && because later ones read what earlier ones wrote: the encoders need
// the wav, and metaflac needs both picture.flac and the jpg. The first failure stops the chain and
// returns false.
bool Encode(const QTemporaryDir& Dir)
{
    const QString wav = Dir.filePath(QStringLiteral("tone.wav"));
    const QString jpg = Dir.filePath(QStringLiteral("cover.jpg"));
    return QProcess::execute(QStringLiteral("sox"), {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "3", "sine", "440"}) == 0
        && QProcess::execute(QStringLiteral("flac"), {"--totally-silent", "-o", Dir.filePath("base.flac"), wav}) == 0
        && QProcess::execute(QStringLiteral("flac"), {"--totally-silent", "-o", Dir.filePath("picture.flac"), wav}) == 0
        && QProcess::execute(QStringLiteral("oggenc"), {"-Q", "-o", Dir.filePath("base.ogg"), wav}) == 0
        && QProcess::execute(QStringLiteral("ffmpeg"), {"-loglevel", "error", "-f", "lavfi", "-i", "color=c=red:s=300x300", "-frames:v", "1", jpg}) == 0
        && QProcess::execute(QStringLiteral("metaflac"), {"--import-picture-from=" + jpg, Dir.filePath("picture.flac")}) == 0;
}

// Loads the file's present tag, sets the new values on that object and saves it back to the same
// file. The remainders make values repeat at different rates: index 100 gives artist 3, album 7,
// year 2000 and track 1.
void Tag(const QByteArray& Name, int Index)
{
    TTagVorbis tag;
    if (!tag.ReadFromFile(Name))
        std::abort();
    const QByteArray n = QByteArray::number(Index);
    tag.SetField(tfTitle, "Песня номер " + n);
    tag.SetField(tfArtist, "Исполнитель " + QByteArray::number(Index % 97));
    tag.SetField(tfAlbum, "Альбом " + QByteArray::number(Index % 31));
    tag.SetField(tfYear, QByteArray::number(1960 + Index % 60));
    tag.SetField(tfTrack, QByteArray::number(Index % 20 + 1));
    tag.SetField(tfGenre, "Rock");
    tag.SetField(tfAlbumArtist, "Various");
    tag.SetField(tfComposer, "Композитор");
    tag.SetField(tfComment, "Комментарий " + n);
    tag.SetField(tfPublisher, "Лейбл");
    // These two items are set by their comment names directly rather than through a tf field. The
    // cue sheet's value holds line breaks.
    tag.Items.Set("REPLAYGAIN_TRACK_GAIN", "-7.1 dB");
    tag.Items.Set("CUESHEET", "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    if (!tag.SaveTag(Name))
        std::abort();
}

struct TCorpus {
    QTemporaryDir Dir;
    TFormatCorpus Flac{afFLAC, {}, {}};
    TFormatCorpus Ogg{afOGG, {}, {}};

    TCorpus()
    {
        // Encode reports a single bool, so the message lists every tool it may have failed on.
        if (!Encode(Dir)) {
            std::fprintf(stderr, "sox, flac, oggenc, metaflac or ffmpeg missing\n");
            std::abort();
        }
        for (int i = 0; i < FilesPerFormat; ++i) {
            // The remainder is zero for 0, 10, 20 and so on, so 100 of the 1,000 FLAC files start
            // from the one with the picture.
            Add(Flac, Dir.filePath(i % 10 ? "base.flac" : "picture.flac"), QStringLiteral("track%1.flac").arg(i), i);
            Add(Ogg, Dir.filePath("base.ogg"), QStringLiteral("track%1.ogg").arg(i), i);
        }
    }

    void Add(TFormatCorpus& Corpus, const QString& Base, const QString& Name, int Index)
    {
        const QString path = Dir.filePath(Name);
        if (!QFile::copy(Base, path))
            std::abort();
        // QFile::copy carries over the base file's permissions, so write access is set before Tag
        // has to save into the copy.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        Tag(PackFileName(path), Index);
        Corpus.Paths.push_back(QFile::encodeName(path).toStdString());
        Corpus.PackedNames.push_back(PackFileName(path));
    }
};

TCorpus& Corpus()
{
    static TCorpus corpus;
    return corpus;
}

// CPU seconds of one pass, ours and TagLib's, per format: 0 FLAC, 1 Ogg.
double OursCpu[2] = {0, 0};
double TagLibCpu[2] = {0, 0};

// Any number other than 0 selects Ogg. The reference stays valid because the corpus is a static
// object.
const TFormatCorpus& FormatCorpus(int Format)
{
    return Format == 0 ? Corpus().Flac : Corpus().Ogg;
}

void ReadWithPlexor(benchmark::State& State)
{
    const int format = int(State.range(0));
    // Fetched before the measured lambda, so a first call that builds the corpus stays out of the
    // pass.
    const TFormatCorpus& corpus = FormatCorpus(format);
    OursCpu[format] = CpuSecondsPerPass(State, [&] {
        for (const QByteArray& name : corpus.PackedNames)
            ReadPlexorFile(State, corpus.Format, tkVorbis, name);
    });
    State.SetItemsProcessed(int64_t(State.iterations()) * FilesPerFormat);
}

void ReadWithTagLib(benchmark::State& State)
{
    const int format = int(State.range(0));
    const TFormatCorpus& corpus = FormatCorpus(format);
    TagLibCpu[format] = CpuSecondsPerPass(State, [&] {
        for (const std::string& path : corpus.Paths) {
            // The TagLib class is a template argument and cannot come from a run-time number,
            // hence the branch.
            if (format == 0)
                ReadTagLibFile<TagLib::FLAC::File>(State, path);
            else
                ReadTagLibFile<TagLib::Ogg::Vorbis::File>(State, path);
        }
    });
    State.SetItemsProcessed(int64_t(State.iterations()) * FilesPerFormat);
}

// Each Arg is one run: 0 reads the FLAC list, 1 the Ogg list.
BENCHMARK(ReadWithPlexor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ReadWithTagLib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    const char* const names[2] = {"FLAC", "Ogg Vorbis"};
    return RunFormatComparison(argc, argv, [] { Corpus(); }, names, FilesPerFormat, OursCpu, TagLibCpu);
}
