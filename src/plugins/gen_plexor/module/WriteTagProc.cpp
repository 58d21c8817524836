#include "WriteTagProc.h"

#include "AudioFile.h"
#include "AudioFormats.h"
#include "ExportStrings.h"
#include "FileHelpers.h"
#include "PackedFileName.h"
#include "ProcAudioFile.h"
#include "TagFieldMap.h"
#include "TagSettings.h"

#include <exception>
#include <sys/stat.h>

namespace {

constexpr uint32_t OwnerReadWrite = S_IRUSR | S_IWUSR;

QByteArray NumberText(uint32_t Value)
{
    return QByteArray::number(Value);
}

// Saves the selected kinds and removes the others (with NeedDelTag); prFailed when a selected
// kind could not be saved. A save that raises ends the loop.
int32_t WriteTags(const TKXExportData& Record, TAudioFile& AudioFile, const QByteArray& Name)
{
    int32_t result = prDone;
    const TTagKindSet selected = TagToWrite(AudioFile.Format);
    const TTagKindSet carried = TagKindsOfFormat(AudioFile.Format);
    for (int slot = 0; slot < TagSlotCount; ++slot) {
        const TTagKind kind = TTagKind(slot);
        TTagBase* tag = TagOf(AudioFile, kind);
        if (selected & KindBit(kind) & carried) {
            if (!tag) {
                result = prFailed;
                continue;
            }
            if (!tag->CanSave()) {
                if (result == prDone)
                    result = prNotSupported;
                continue;
            }
            ExportDataToTag(Record, *tag);
            try {
                if (!tag->SaveTag(Name))
                    result = prFailed;
            } catch (...) {
                return prFailed;
            }
        } else if (NeedDelTag() && tag) {
            tag->RemoveTag(Name);
        }
    }
    return result;
}

// While a file is written it is writable by its owner; afterwards it gets its permission bits
// back and its times: the kept ones, or the time of writing as its last-write time.
class TWrittenFile {
public:
    TWrittenFile(const QByteArray& Name, const TFileTimes& Times)
        : FName(Name), FTimes(Times), FAttributes(GetAttrP(Name))
    {
        if (FAttributes != InvalidAttributes)
            SetAttrP(FName, FAttributes | OwnerReadWrite);
    }
    ~TWrittenFile()
    {
        if (FAttributes != InvalidAttributes)
            SetAttrP(FName, FAttributes);
        if (!SaveOriginalWriteTime())
            FTimes.Write = timespec{0, UTIME_NOW};
        SetFileTimesP(FName, FTimes);
    }
    TWrittenFile(const TWrittenFile&) = delete;
    TWrittenFile& operator=(const TWrittenFile&) = delete;

private:
    QByteArray FName;
    TFileTimes FTimes;
    uint32_t FAttributes;
};

} // namespace

void ExportDataToTag(const TKXExportData& Record, TTagBase& Tag)
{
    for (const TTagFieldMapRow& row : TagFieldMap) {
        const QByteArray value = RecordText(Record, row.Offset).toUtf8();
        if (row.Always)
            Tag.SetField(row.Field, value);
        else if (Tag.Supports(row.Field) && value != Tag.GetField(row.Field))
            Tag.SetField(row.Field, value);
    }
    if (Tag.Supports(tfBPM)) {
        // A BPM of 0 is no BPM: it clears the tag's value instead of writing "0".
        const QByteArray bpm = Record.rwBPM ? NumberText(Record.rwBPM) : QByteArray();
        if (bpm != Tag.GetField(tfBPM))
            Tag.SetField(tfBPM, bpm);
    }
    if (Tag.Supports(tfRating))
        Tag.SetField(tfRating, NumberText(Record.rwRate));
}

int32_t PluginWriteTag(PKXExportData data)
{
    if (!data)
        return prFailed;
    try {
        const QString path = HostFilePath(RecordText(*data, offsetof(TKXExportData, roFilePath)));
        std::unique_ptr<TAudioFile> file = CreateAudioFile(FormatOfPath(path));
        if (!file)
            return prFailed;
        const QByteArray name = PackFileName(path);
        const TFileTimes times = GetFileTimesP(name);
        if (!ReadAudioFile(*file, name))
            return prFailed;
        TWrittenFile written(name, times);
        return WriteTags(*data, *file, name);
    } catch (...) {
        return prFailed;
    }
}
