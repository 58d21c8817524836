#include "ProcAudioFile.h"

#include "AudioFormats.h"
#include "DriveTable.h"
#include "PictureFiles.h"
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

TAudioFormat FormatOfPath(const QString& Path)
{
    const qsizetype separator = std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = Path.lastIndexOf(QLatin1Char('.'));
    if (dot <= separator)
        return afUnknown;
    return FormatByExtension(Path.mid(dot));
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
    return FolderHasPictures(QFileInfo(FileName).absolutePath());
}

std::optional<QByteArray> CueSheetOf(const TTagBase& Tag)
{
    switch (Tag.Kind) {
    case tkAPE: return static_cast<const TTagAPE&>(Tag).GetItem("CUESHEET");
    case tkVorbis: return static_cast<const TTagVorbis&>(Tag).GetItem("CUESHEET");
    default: return std::nullopt;
    }
}
