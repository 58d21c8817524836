// Reads the tags and technical data of 2,000 generated MP3 files through the plug-in's tag core
// and through TagLib, same files, same run, and prints the ratio of CPU time (target: at most
// 0.5, twice as fast as TagLib). The files mix ID3v2.3 in UTF-16 and ID3v2.4 in UTF-8, with an
// ID3v1 tag, comments, user texts and on every tenth file a picture; their audio comes from
// lame (constant and variable bit rate) when it is installed, else from byte-built frames.
#include "PackedFileName.h"
#include "PlexorTagLibRead.h"
#include "TagID3v2.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <cstdio>

namespace {

// Measures the CPU time two readers need for the same MP3 files, whose tags are put together here
// byte by byte. Tag builds an ID3v2 tag from Frame, Text and SyncSafe, and TCorpus writes each
// file as that tag, an audio stream and an ID3v1 block. The audio comes from LameStream, or from
// BuiltStream if an encoder fails. Each benchmark reads the whole list per pass and stores its CPU
// time, and main prints the ratio once both have run.
constexpr int FileCount = 2000;

// Spreads the value over four bytes of seven bits, leaving each top bit clear so that a size
// cannot look like an MPEG sync. 300 becomes 00 00 02 2C. Values of 2^28 and above lose their
// upper bits.
QByteArray SyncSafe(uint32_t Value)
{
    const char bytes[4] = {char((Value >> 21) & 0x7F), char((Value >> 14) & 0x7F), char((Value >> 7) & 0x7F),
                           char(Value & 0x7F)};
    return QByteArray(bytes, 4);
}

// ID has to be four characters, giving a ten-byte header with two zero flag bytes. The size
// excludes that header and is sync-safe in version 4 but plain big-endian in version 3: 300 is 00
// 00 02 2C in one and 00 00 01 2C in the other.
QByteArray Frame(int Version, const QByteArray& ID, const QByteArray& Data)
{
    QByteArray size(4, '\0');
    if (Version == 4)
        size = SyncSafe(uint32_t(Data.size()));
    else
        qToBigEndian(uint32_t(Data.size()), size.data());
    return ID + size + QByteArray(2, '\0') + Data;
}

// The first byte names the encoding: 3 for UTF-8, 1 for UTF-16 with a byte order mark. The mark
// written is little-endian while utf16() gives the machine's own order, so the two agree on
// little-endian machines.
QByteArray Text(int Version, const QString& Value)
{
    if (Version == 4)
        return '\x03' + Value.toUtf8();
    QByteArray out("\x01\xFF\xFE", 3);
    out.append(reinterpret_cast<const char*>(Value.utf16()), Value.size() * 2);
    return out;
}

QByteArray Tag(int Index, int Version)
{
    const QString n = QString::number(Index);
    QByteArray body;
    body += Frame(Version, "TIT2", Text(Version, QStringLiteral("Песня номер ") + n));
    body += Frame(Version, "TPE1", Text(Version, QStringLiteral("Исполнитель ") + QString::number(Index % 97)));
    body += Frame(Version, "TALB", Text(Version, QStringLiteral("Альбом ") + QString::number(Index % 31)));
    body += Frame(Version, Version == 4 ? "TDRC" : "TYER", Text(Version, QString::number(1960 + Index % 60)));
    body += Frame(Version, "TRCK", Text(Version, QString::number(Index % 20 + 1) + QStringLiteral("/20")));
    body += Frame(Version, "TCON", Text(Version, QStringLiteral("Rock")));
    body += Frame(Version, "TPE2", Text(Version, QStringLiteral("Various")));
    body += Frame(Version, "TCOM", Text(Version, QStringLiteral("Композитор")));
    body += Frame(Version, "TENC", Text(Version, QStringLiteral("LAME 3.100")));
    QByteArray comment = Text(Version, QStringLiteral("Комментарий ") + n);
    // A comment frame has a language and a short description between the encoding byte and the
    // text, hence position 1. The description is empty: one zero byte in UTF-8, or a mark and two
    // zero bytes in UTF-16. The explicit lengths keep the zeros in the literals.
    comment.insert(1, Version == 4 ? QByteArray("rus\0", 4) : QByteArray("rus\xFF\xFE\0\0", 7));
    body += Frame(Version, "COMM", comment);
    // The terminator after the description is as wide as a character of the encoding; the value
    // behind it is empty.
    body += Frame(Version, "TXXX", Text(Version, QStringLiteral("REPLAYGAIN")) + QByteArray(Version == 4 ? 1 : 2, '\0'));
    if (Index % 10 == 0)
        body += Frame(Version, "APIC", QByteArray("\0image/jpeg\0\x03\0", 14) + QByteArray(20000, 'j'));
    // The padding is part of body, so the size in the tag header covers it and a reader skipping
    // that size lands on the audio.
    body += QByteArray(1024, '\0');
    // The tag size is sync-safe in both versions, unlike the frame sizes.
    return "ID3" + QByteArray(1, char(Version)) + QByteArray(2, '\0') + SyncSafe(uint32_t(body.size())) + body;
}

// Fills a fixed 128-byte block. Replacing as many bytes as the title has keeps that length, and
// the zero left at 125 marks byte 126 as a track number.
QByteArray ID3v1(int Index)
{
    QByteArray tag = "TAG" + QByteArray(125, '\0');
    const QByteArray title = "Song " + QByteArray::number(Index);
    tag.replace(3, title.size(), title);
    tag[126] = char(Index % 20 + 1);
    tag[127] = 17;
    return tag;
}

// Returns an empty array on failure. Calls share tone.wav, made only once, and overwrite tone.mp3,
// so the stream is read into memory before the next call.
QByteArray LameStream(const QTemporaryDir& Dir, const QStringList& Options)
{
    const QString wav = Dir.filePath(QStringLiteral("tone.wav"));
    const QString mp3 = Dir.filePath(QStringLiteral("tone.mp3"));
    if (!QFile::exists(wav)
        && QProcess::execute(QStringLiteral("sox"), {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "4", "sine", "440"}) != 0)
        return {};
    if (QProcess::execute(QStringLiteral("lame"), QStringList{"--quiet"} + Options + QStringList{wav, mp3}) != 0)
        return {};
    QFile file(mp3);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray BuiltStream()
{
    // The header says MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, no padding: 144 * 128000 / 44100
    // gives 417 bytes a frame, header included.
    QByteArray frame("\xFF\xFB\x90\x00", 4);
    frame.append(417 - 4, '\x55');
    return frame.repeated(150);
}

struct TCorpus {
    QTemporaryDir Dir;
    std::vector<std::string> Paths;
    std::vector<QByteArray> PackedNames;

    TCorpus()
    {
        QByteArray cbr = LameStream(Dir, {"-b", "192"});
        QByteArray vbr = LameStream(Dir, {"-V", "2"});
        // One failed encoding replaces both streams, so real and built audio are never mixed.
        if (cbr.isEmpty() || vbr.isEmpty()) {
            std::fprintf(stderr, "lame or sox missing: byte-built streams instead\n");
            cbr = vbr = BuiltStream();
        }
        for (int i = 0; i < FileCount; ++i) {
            const QString path = Dir.filePath(QStringLiteral("track%1.mp3").arg(i, 4, 10, QLatin1Char('0')));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                std::abort();
            // Odd files get version 4 and multiples of 3 the variable-rate stream. Pictures fall
            // on multiples of 10, which are even, so they all sit in version 3 tags.
            file.write(Tag(i, i % 2 ? 4 : 3) + (i % 3 ? cbr : vbr) + ID3v1(i));
            Paths.push_back(QFile::encodeName(path).toStdString());
            PackedNames.push_back(PackFileName(path));
        }
    }
};

TCorpus& Corpus()
{
    static TCorpus corpus;
    return corpus;
}

double OursCpu = 0, TagLibCpu = 0;

void ReadWithPlexor(benchmark::State& State)
{
    TCorpus& corpus = Corpus();
    OursCpu = CpuSecondsPerPass(State, [&] {
        for (const QByteArray& name : corpus.PackedNames)
            ReadPlexorFile(State, afMPEG, tkID3v2, name);
    });
    State.SetItemsProcessed(int64_t(State.iterations()) * FileCount);
}

void ReadWithTagLib(benchmark::State& State)
{
    TCorpus& corpus = Corpus();
    TagLibCpu = CpuSecondsPerPass(State, [&] {
        for (const std::string& path : corpus.Paths)
            ReadTagLibFile<TagLib::MPEG::File>(State, path);
    });
    State.SetItemsProcessed(int64_t(State.iterations()) * FileCount);
}

BENCHMARK(ReadWithPlexor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ReadWithTagLib)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Built before the benchmarks run, so making the files stays out of the measured passes.
    Corpus();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintCpuRatio("MP3", FileCount, OursCpu, TagLibCpu);
    return 0;
}
