// The full read of a file's tag as the add run does it (through the host and the delivered
// plug-in: the path guess, the folder-picture check, the record fill and its take-back into a
// fresh item), beside TagLib's FileRef reading the same fields with average audio properties.
// Both read the same real files (bench/corpus/make-corpus.sh: lame, flac, oggenc, ffmpeg,
// eyeD3, mid3v2, id3v2, metaflac, vorbiscomment, AtomicParsley; JPEG and PNG covers of 70 to
// 310 kB on most files), format by format, interleaved in rounds; each format prints its CPU per
// file on both sides and the median ratio beside its target.
#include "BenchCorpus.h"

#include "catalogue/KXDataBase.h"
#include "filework/KXPlugInManager.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Rounds = 7;
constexpr double Target = 0.5;

volatile size_t Sink = 0;

struct TFormat {
    const char* Name;
    QStringList WindowsPaths;
    std::vector<std::string> HostPaths;
    std::vector<double> Ratios;
    double Ours = 0;
    double TagLib = 0;
};

double OurPass(TKXPlugInManager& Manager, const TFormat& Format)
{
    TKXDataBase dataBase;
    std::vector<TDBFieldID> items;
    items.reserve(size_t(Format.WindowsPaths.size()));
    for (int i = 0; i < Format.WindowsPaths.size(); ++i)
        items.push_back(dataBase.NewItem());
    TFileSupportPlugInList& support = Manager.FileSupport();
    const double start = ProcessCpuNow();
    for (int i = 0; i < Format.WindowsPaths.size(); ++i)
        if (support.ReadTag(items[size_t(i)], Format.WindowsPaths[i], &dataBase) != 0)
            std::fprintf(stderr, "not read: %s\n", qPrintable(Format.WindowsPaths[i]));
    return ProcessCpuNow() - start;
}

double TagLibPass(const TFormat& Format)
{
    const double start = ProcessCpuNow();
    for (const std::string& path : Format.HostPaths) {
        TagLib::FileRef file(path.c_str(), true, TagLib::AudioProperties::Average);
        if (file.isNull() || !file.tag() || !file.audioProperties()) {
            std::fprintf(stderr, "TagLib did not read %s\n", path.c_str());
            continue;
        }
        const TagLib::Tag* tag = file.tag();
        size_t sum = tag->title().to8Bit(true).size() + tag->artist().to8Bit(true).size()
            + tag->album().to8Bit(true).size() + tag->genre().to8Bit(true).size()
            + tag->comment().to8Bit(true).size() + tag->year() + tag->track();
        const TagLib::AudioProperties* audio = file.audioProperties();
        sum += size_t(audio->lengthInMilliseconds() + audio->bitrate() + audio->sampleRate() + audio->channels());
        Sink = Sink + sum;
    }
    return ProcessCpuNow() - start;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir settings;
    TKXDataBase owner;
    TKXPlugInManager manager(&owner, settings.path());
    manager.LoadPlugIns(QStringLiteral(KORVEX_BINARY_DIR "/plugins"));

    // Formats named on the command line alone, for profiling one of them.
    QStringList only = app.arguments().mid(1);
    std::vector<TFormat> formats;
    for (const char* name : {"mp3", "flac", "ogg", "m4a", "wma"}) {
        if (!only.isEmpty() && !only.contains(QLatin1String(name)))
            continue;
        TFormat format{name, {}, {}, {}};
        for (const QString& path : BenchCorpusFiles(QString::fromLatin1(name))) {
            format.WindowsPaths.append(WindowsPathOf(path));
            format.HostPaths.push_back(path.toStdString());
        }
        if (!format.HostPaths.empty())
            formats.push_back(std::move(format));
    }
    // One pass each first, so that both sides find the files and their libraries warm.
    for (TFormat& format : formats) {
        OurPass(manager, format);
        TagLibPass(format);
    }
    for (int round = 0; round < Rounds; ++round) {
        for (TFormat& format : formats) {
            double ours = 0, tagLib = 0;
            if (round % 2) {
                tagLib = TagLibPass(format);
                ours = OurPass(manager, format);
            } else {
                ours = OurPass(manager, format);
                tagLib = TagLibPass(format);
            }
            format.Ours += ours;
            format.TagLib += tagLib;
            format.Ratios.push_back(ours / tagLib);
        }
    }
    for (TFormat& format : formats) {
        std::sort(format.Ratios.begin(), format.Ratios.end());
        const double files = double(format.HostPaths.size()) * Rounds;
        std::printf("%s, %zu files: CPU per file: full read through the host %.1f us, TagLib FileRef %.1f us\n",
                    format.Name, format.HostPaths.size(), format.Ours / files * 1e6, format.TagLib / files * 1e6);
        const std::string what = std::string(format.Name) + " full tag read / TagLib (median of "
            + std::to_string(Rounds) + " rounds)";
        PrintRatio(what.c_str(), format.Ratios[format.Ratios.size() / 2], Target);
    }
    return 0;
}
