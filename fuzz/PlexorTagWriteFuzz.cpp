// The tag writers on damaged files: the file is read, one field is changed, the tag is saved
// and read again. Input: byte 0 picks the tag kind and the field, byte 1 the new value, the
// rest is the file. A save may fail, but it must never change the audio (the bytes after the
// ID3v2 tag, before the end tags, after the FLAC metadata or the ASF header), and a failed
// save must leave the whole file as it was. (An Ogg save lays out its pages again, so there
// only a failed save is checked.)
#include "AsfObjects.h"
#include "FileHelpers.h"
#include "FlacMetadata.h"
#include "ID3v2Header.h"
#include "PackedFileName.h"
#include "TagAPE.h"
#include "TagID3v1.h"
#include "TagID3v2.h"
#include "TagVorbis.h"
#include "TagWMA.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

QString& WorkFolder()
{
    static QString folder;
    return folder;
}

void RemoveWorkFolder()
{
    QDir(WorkFolder()).removeRecursively();
}

// A folder in memory when the system has one, removed at exit: every input is written and
// rewritten there.
const QString& WorkFile()
{
    static const QString path = [] {
        char folder[] = "/dev/shm/plexor-write-fuzz-XXXXXX";
        char fallback[] = "/tmp/plexor-write-fuzz-XXXXXX";
        const char* made = mkdtemp(folder);
        if (!made)
            made = mkdtemp(fallback);
        if (!made)
            abort();
        WorkFolder() = QString::fromLocal8Bit(made);
        atexit(RemoveWorkFolder);
        return WorkFolder() + QStringLiteral("/file.mp3");
    }();
    return path;
}

QByteArray Contents(const QString& Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Fail()
{
    __builtin_trap();
}

QByteArray NewValue(uint8_t Choice, const TTagBase& Tag, TTagField Field)
{
    switch (Choice % 8) {
    case 0: return {};
    case 1: return Tag.GetField(Field); // the value it has: nothing may change
    case 2: return "New value";
    case 3: return "Кириллица в тексте";
    case 4: return QByteArray(5000, 'x'); // larger than a tag of 4096 bytes
    case 5: return "1958-02-11T20:30";
    case 6: return "200";
    default: return QByteArray("Zero\0inside", 11);
    }
}

// The bytes of the file that no end tag covers: up to the APE tag, the Lyrics3 block or the
// ID3v1 tag, whichever comes first.
int64_t AudioEnd(const QByteArray& Name)
{
    const TFileHandle file = OpenRead(Name);
    if (!file)
        return 0;
    const int64_t end = LocateLyrics3(file).AudioEnd;
    TTagAPE ape;
    if (ape.ReadFromOpenFile(file) && ape.Exists)
        return end - ape.Size;
    return end;
}

// Where the audio starts and ends for the writer of Kind; Start -1 when the file has none
// that the writer keeps.
struct TAudioPart {
    int64_t Start = 0;
    int64_t End = 0;
};

TAudioPart AudioPart(TTagKind Kind, const QByteArray& Name)
{
    const TFileHandle file = OpenRead(Name);
    if (!file)
        return {-1, 0};
    switch (Kind) {
    case tkID3v2: return {ID3v2SizeOf(Name), file.Size()};
    case tkVorbis: {
        const TFlacMetadata flac = ReadFlacMetadata(file, ID3v2SizeOf(Name));
        return flac.IsFlac && flac.Complete ? TAudioPart{flac.AudioStart, file.Size()} : TAudioPart{-1, 0};
    }
    case tkExWMA: {
        const std::optional<TAsfHeader> header = ReadAsfHeader(file);
        return header ? TAudioPart{header->StoredSize, file.Size()} : TAudioPart{-1, 0};
    }
    default: return {0, AudioEnd(Name)};
    }
}

// Whether the save kept the audio. (For the end tags, what follows the audio may read
// differently: an end tag written behind bytes that end in "TAG" can make them look like an
// ID3v1 tag; the bytes themselves stay.)
bool KeptAudio(TTagKind Kind, const QByteArray& Before, const TAudioPart& Was, const QByteArray& Name)
{
    if (Was.Start < 0)
        return true;
    const QByteArray after = Contents(UnpackFileName(Name));
    const QByteArray audio = Before.mid(Was.Start, Was.End - Was.Start);
    if (Kind == tkID3v1 || Kind == tkAPE)
        return after.left(Was.End) == audio;
    const TAudioPart now = AudioPart(Kind, Name);
    return now.Start >= 0 && after.mid(now.Start) == audio;
}

std::unique_ptr<TTagBase> TagOfKind(uint8_t Choice)
{
    switch (Choice % 5) {
    case 0: return std::make_unique<TTagID3v2>();
    case 1: return std::make_unique<TTagID3v1>();
    case 2: return std::make_unique<TTagAPE>();
    case 3: return std::make_unique<TTagVorbis>();
    default: return std::make_unique<TTagWMA>(true);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 2)
        return 0;
    const QString& path = WorkFile();
    const QByteArray before(reinterpret_cast<const char*>(Data + 2), qsizetype(Size - 2));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(before) != before.size())
            return 0;
    }
    const QByteArray name = PackFileName(path);
    std::unique_ptr<TTagBase> tag = TagOfKind(Data[0]);
    const TTagField field = TTagField((Data[0] / 5) % TagFieldCount);
    const TAudioPart audio = AudioPart(tag->Kind, name);
    tag->ReadFromFile(name);
    tag->SetField(field, NewValue(Data[1], *tag, field));
    const bool saved = tag->SaveTag(name);
    if (!saved && Contents(path) != before)
        Fail();
    if (saved && !KeptAudio(tag->Kind, before, audio, name))
        Fail();
    std::unique_ptr<TTagBase> again = TagOfKind(Data[0]);
    again->ReadFromFile(name);
    for (int i = 0; i < TagFieldCount; ++i)
        again->GetField(TTagField(i));
    if (QFile::exists(path + QLatin1Char('~')))
        Fail(); // a copy left behind
    return 0;
}
