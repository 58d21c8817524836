#include "ProcAudioFile.h"

#include "AudioFormats.h"
#include "PictureFiles.h"
#include "platform/DriveTable.h"
#include "TagAPE.h"
#include "TagID3v2.h"
#include "TagVorbis.h"

#include <QFileInfo>

QString HostFilePath(const QString& RecordPath)
{
    if (RecordPath.startsWith(QLatin1Char('/')))
        return RecordPath;
    return TDriveTable::Current().ToHostPath(RecordPath);
}

QString GuessHostFilePath(const QString& RecordPath)
{
    struct TLastFolder {
        QString Folder; // "E:\Music\"
        QString Root;   // of its drive when it was looked up
        QString HostFolder;
    };
    thread_local TLastFolder last;
    const qsizetype cut = RecordPath.lastIndexOf(QLatin1Char('\\')) + 1;
    const QStringView name = QStringView(RecordPath).mid(cut);
    const bool plain = !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/'));
    if (cut < 3 || RecordPath.at(1) != QLatin1Char(':') || !plain)
        return HostFilePath(RecordPath);
    const std::optional<TDriveInfo> drive = TDriveTable::Current().Drive(RecordPath.at(0));
    if (!drive || !drive->HasMedium())
        return HostFilePath(RecordPath);
    if (QStringView(RecordPath).left(cut) != last.Folder || drive->HostRoot != last.Root) {
        last.Folder = RecordPath.left(cut);
        last.Root = drive->HostRoot;
        last.HostFolder = TDriveTable::Current().ToHostPath(last.Folder);
    }
    if (!last.HostFolder.endsWith(QLatin1Char('/')))
        return HostFilePath(RecordPath);
    return QString(last.HostFolder).append(name);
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
    if (const auto* id3v2 = dynamic_cast<const TTagID3v2*>(TagOf(AudioFile, tkID3v2)))
        if (id3v2->FrameIndex("APIC") >= 0)
            return true;
    // Cover art in the PICTURE blocks of a FLAC file counts as the file's picture too.
    if (const auto* vorbis = dynamic_cast<const TTagVorbis*>(TagOf(AudioFile, tkVorbis)))
        if (vorbis->FlacPictureCount > 0)
            return true;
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
