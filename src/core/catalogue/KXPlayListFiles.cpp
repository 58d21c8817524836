// The link between a play list and its play-list file: linking, resolving the file on a disc
// that may be in any drive, and reading and writing it.
#include "catalogue/KXPlayLists.h"

#include "catalogue/KXDataBase.h"
#include "platform/DriveTable.h"
#include "playlists/M3UPlayList.h"
#include "util/BroxPathUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString UnreachableEntry = QStringLiteral("файл недоступен");

QString HostPath(const QString& windowsPath)
{
    return windowsPath.isEmpty() ? QString() : TDriveTable::Current().ToHostPath(windowsPath);
}

// The list file's bytes are read and written here; the file layer names the host file, while
// the list keeps the program's own form of the path, which relative entries depend on.
bool ReadListFile(TM3UPlayList& list, const QString& windowsPath)
{
    QFile file(HostPath(windowsPath));
    if (!file.open(QIODevice::ReadOnly) || file.size() > TM3UPlayList::kMaxFileBytes)
        return false;
    return list.LoadFromBytes(file.readAll(), windowsPath);
}

bool WriteListFile(TM3UPlayList& list, const QString& windowsPath)
{
    const std::optional<QByteArray> bytes = list.SaveToBytes(windowsPath);
    const QString host = HostPath(windowsPath);
    if (!bytes || host.isEmpty())
        return false;
    QSaveFile file(host);
    return file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size() && file.commit();
}

} // namespace

bool TCustomDBPlayList::SetM3UFileName(const QString& value)
{
    TKXMultiQueryParam fresh;
    return SetM3UFileName(value, fresh);
}

bool TCustomDBPlayList::SetM3UFileName(const QString& value, TKXMultiQueryParam& multiQueryParam)
{
    if (value == FM3UFileName)
        return true;
    if (multiQueryParam.AbortAction || multiQueryParam.SkipAll)
        return false;
    multiQueryParam.SkipCurrent = false;
    const std::optional<TDriveListItem> drive =
        FParent && !value.isEmpty() ? FParent->DriveList().ItemOfChar(value.at(0)) : std::nullopt;
    if (!drive) {
        FM3UFileName = value;
        FDiskSN = 0;
        return true;
    }
    QString name = FParent->DiskName(drive->DriveSN);
    if (name.isEmpty()) {
        TDiskNameQueryData query{value, multiQueryParam.Data};
        if (!FParent->OnDataQuery) {
            multiQueryParam.SkipCurrent = true;
        } else {
            try {
                FParent->OnDataQuery(FParent, kxqNameNewDisc, multiQueryParam, &query);
            } catch (...) {
                multiQueryParam.SkipCurrent = true;
            }
        }
        // An empty name would store "[]:": it counts as no answer.
        if (multiQueryParam.SkipCurrent || multiQueryParam.AbortAction || multiQueryParam.SkipAll ||
            query.DiskName.isEmpty())
            return false;
        name = query.DiskName;
        FParent->NameDisc(drive->DriveSN, name);
    }
    // The serial changes only together with the path, so a failed link leaves the old one.
    FDiskSN = drive->DriveSN;
    FM3UFileName = ReplacePathRoot(value, u'[' + name + u']');
    return true;
}

QString TCustomDBPlayList::GetRealM3UFileName(void* monitorForm)
{
    if (FDiskSN == 0)
        return FM3UFileName;
    if (!FParent)
        return QString();
    std::optional<TDriveListItem> drive = FParent->DriveList().ItemOfSN(FDiskSN);
    while (!drive && FParent->OnDataQuery && !QueryParam.SkipCurrent && !QueryParam.SkipAll && !QueryParam.AbortAction) {
        TDiskQueryData query{FM3UFileName, FDiskSN, monitorForm};
        try {
            FParent->OnDataQuery(FParent, kxqInsertDisc, QueryParam, &query);
        } catch (...) {
            return QString();
        }
        drive = FParent->DriveList().ItemOfSN(FDiskSN);
    }
    return drive ? ReplacePathRoot(FM3UFileName, drive->DriveChar) : QString();
}

bool TCustomDBPlayList::UpdateFromFile(const QString& fileName, void* monitorForm)
{
    if (!FParent)
        return false;
    if (!fileName.isEmpty() && !SetM3UFileName(fileName))
        return false;
    const QString path = GetRealM3UFileName(nullptr);
    if (path.isEmpty() || !QFileInfo(HostPath(path)).isFile())
        return false;
    TM3UPlayList file;
    if (!ReadListFile(file, path))
        return false;
    TDBFieldIDList found;
    found.reserve(size_t(file.Count()));
    for (int i = 0; i < file.Count(); ++i) {
        QString entry = file.GetFile(i); // already absolute against the list file
        uint32_t serial = 0;
        if (FParent->RemovableDriveOfPath(entry, serial)) {
            const QString name = FParent->DiskName(serial);
            if (!name.isEmpty())
                entry = ReplacePathRoot(entry, u'[' + name + u']');
        }
        if (const TDBFieldID id = FParent->FindFile(entry))
            found.push_back(id);
    }
    List = std::move(found);
    FDiffFromM3U = false;
    Broadcast(kxnPlayListChanged, this, FOwner);
    return true;
}

bool TCustomDBPlayList::SaveAsM3U(const QString& fileName, void* monitorForm)
{
    if (!fileName.isEmpty() && !SetM3UFileName(fileName))
        return false;
    const bool saved = _SaveAsM3U(GetRealM3UFileName(monitorForm), monitorForm, false);
    // Only a written file matches the list; a failed save leaves the list marked as differing.
    if (saved)
        FDiffFromM3U = false;
    AttributeChanged();
    return saved;
}

bool TCustomDBPlayList::_SaveAsM3U(const QString& fileName, void* monitorForm, bool silent)
{
    if (!FParent || fileName.isEmpty())
        return false;
    TM3UPlayList file;
    TKXMultiQueryParam param;
    param.SkipAll = silent;
    FParent->BeginUpdate();
    bool aborted = false;
    try {
        for (TDBFieldID id : List) {
            if (!id)
                continue; // the place of a deleted item
            QString path;
            FParent->GetRealFileName(id, param, path, monitorForm);
            const bool skipped = param.SkipCurrent || param.SkipAll || param.AbortAction;
            if (!skipped || !path.isEmpty())
                file.Add(path, FParent->Format(FParent->FM3UTitleFmtStr, id), FParent->Time(id));
            else
                file.Add(UnreachableEntry, QString(), 0);
            if (param.AbortAction) {
                aborted = true;
                break;
            }
        }
    } catch (...) {
        FParent->EndUpdate();
        throw;
    }
    FParent->EndUpdate();
    return !aborted && WriteListFile(file, fileName);
}
