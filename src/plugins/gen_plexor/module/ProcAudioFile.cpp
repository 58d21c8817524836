#include "ProcAudioFile.h"

#include "AudioFormats.h"
#include "PictureFiles.h"
#include "platform/DriveTable.h"
#include "TagAPE.h"
#include "TagID3v2.h"
#include "TagVorbis.h"

#include <QFileInfo>
#include <algorithm>

QString HostFilePath(const QString& RecordPath)
{
    if (RecordPath.startsWith(QLatin1Char('/')))
        return RecordPath;
    return TDriveTable::Current().ToHostPath(RecordPath);
}

namespace {

// What a thread of a run keeps between its reads.
struct TGuessedFolder {
    uint64_t Generation = 0; // of the drive table when the drive was looked up (0: never)
    QChar Letter;            // upper case
    bool HasMedium = false;
    QString Root; // the drive's host root
    QString Folder;     // "E:\Music\"
    QString FolderRoot; // the drive's root when the folder was looked up
    QString HostFolder;
    bool WithoutCase = false; // HostFolder was looked up without letter case
};

// The kept folder of a record path with the file name in it, up to date with the drive table;
// nullptr where the path is not a plain file name in a folder of a drive with its medium.
// Out of line, so that a caller asks for the thread's folder once rather than at every use.
[[gnu::noinline]] TGuessedFolder& LastGuessedFolder()
{
    thread_local TGuessedFolder last;
    return last;
}

TGuessedFolder* GuessedFolder(QStringView RecordPath, QStringView& Name)
{
    TGuessedFolder& last = LastGuessedFolder();
    // One look from the end finds where the name begins and whether a "/" stands in it.
    qsizetype cut = RecordPath.size();
    bool slashInName = false;
    for (; cut > 0 && RecordPath[cut - 1] != QLatin1Char('\\'); --cut)
        slashInName = slashInName || RecordPath[cut - 1] == QLatin1Char('/');
    Name = RecordPath.mid(cut);
    const bool plain = !Name.isEmpty() && Name != QLatin1String(".") && Name != QLatin1String("..") && !slashInName;
    if (cut < 3 || RecordPath.at(1) != QLatin1Char(':') || !plain)
        return nullptr;
    // The drive is looked up again only when the table changed (a drive remapped, a disc
    // changed) or another letter comes: not for every file.
    const TDriveTable& table = TDriveTable::Current();
    const uint64_t generation = table.Generation();
    const QChar letter = RecordPath.at(0).toUpper();
    if (generation != last.Generation || letter != last.Letter) {
        const std::optional<TDriveInfo> drive = table.Drive(letter);
        last.Generation = generation;
        last.Letter = letter;
        last.HasMedium = drive && drive->HasMedium();
        last.Root = last.HasMedium ? drive->HostRoot : QString();
    }
    if (!last.HasMedium)
        return nullptr;
    if (RecordPath.left(cut) != last.Folder || last.Root != last.FolderRoot) {
        last.Folder = RecordPath.left(cut).toString();
        last.FolderRoot = last.Root;
        // A run's paths mostly name their folders as the folders were read: taken as named, a
        // folder costs the file system nothing. One named in another letter case is looked up
        // when a read misses (GuessHostFilePathWithoutCase).
        last.HostFolder = table.ToHostPathAsGiven(last.Folder);
        last.WithoutCase = false;
    }
    return &last;
}

QString PathInFolder(const TGuessedFolder* Folder, QStringView Name, QStringView RecordPath)
{
    if (!Folder || !Folder->HostFolder.endsWith(QLatin1Char('/')))
        return HostFilePath(RecordPath.toString());
    // Made in one block of its final size: every read of a run names its file here.
    const QString& folder = Folder->HostFolder;
    QString path(folder.size() + Name.size(), Qt::Uninitialized);
    QChar* out = path.data();
    std::copy(folder.cbegin(), folder.cend(), out);
    std::copy(Name.begin(), Name.end(), out + folder.size());
    return path;
}

} // namespace

QString GuessHostFilePath(QStringView RecordPath)
{
    QStringView name;
    const TGuessedFolder* folder = GuessedFolder(RecordPath, name);
    return PathInFolder(folder, name, RecordPath);
}

QString GuessHostFilePathWithoutCase(QStringView RecordPath)
{
    QStringView name;
    TGuessedFolder* folder = GuessedFolder(RecordPath, name);
    if (folder && !folder->WithoutCase) {
        folder->HostFolder = TDriveTable::Current().ToHostPath(folder->Folder);
        folder->WithoutCase = true;
    }
    return PathInFolder(folder, name, RecordPath);
}

TAudioFormat FormatOfPath(const QString& Path)
{
    // The extension is what follows the last dot, when no separator follows that dot: one
    // look from the end finds which of them comes last.
    for (qsizetype i = Path.size() - 1; i >= 0; --i) {
        const char16_t c = Path[i].unicode();
        if (c == u'.')
            return FormatByExtension(QStringView(Path).mid(i));
        if (c == u'/' || c == u'\\')
            return afUnknown;
    }
    return afUnknown;
}

bool HasPicture(const TAudioFile& AudioFile, const QString& FileName)
{
    // A slot holds the tag object of its own kind (CreateTag), which its kind names: no run-time
    // look-up of the type is needed for every file.
    const TTagBase* id3v2 = TagOf(AudioFile, tkID3v2);
    if (id3v2 && id3v2->Kind == tkID3v2 && static_cast<const TTagID3v2*>(id3v2)->FrameIndex("APIC") >= 0)
        return true;
    // Cover art in the PICTURE blocks of a FLAC file counts as the file's picture too.
    const TTagBase* vorbis = TagOf(AudioFile, tkVorbis);
    if (vorbis && vorbis->Kind == tkVorbis && static_cast<const TTagVorbis*>(vorbis)->FlacPictureCount > 0)
        return true;
    // The folder of an absolute path is a view of it, without a text of its own per file.
    const qsizetype separator = FileName.lastIndexOf(QLatin1Char('/'));
    if (FileName.startsWith(QLatin1Char('/')) && separator > 0)
        return FolderHasPictures(QStringView(FileName).first(separator));
    return FolderHasPictures(FolderOfHostPath(FileName));
}

QString FolderOfHostPath(const QString& FileName)
{
    // The read's path is absolute: its folder is what stands before the last separator (the
    // system takes the path as it is), without building a file information object per file.
    const qsizetype separator = FileName.lastIndexOf(QLatin1Char('/'));
    if (!FileName.startsWith(QLatin1Char('/')) || separator < 0)
        return QFileInfo(FileName).absolutePath();
    return separator == 0 ? QStringLiteral("/") : FileName.left(separator);
}

std::optional<QByteArray> CueSheetOf(const TTagBase& Tag)
{
    switch (Tag.Kind) {
    case tkAPE: return static_cast<const TTagAPE&>(Tag).GetItem("CUESHEET");
    case tkVorbis: return static_cast<const TTagVorbis&>(Tag).GetItem("CUESHEET");
    default: return std::nullopt;
    }
}
