// Files on removable and optical discs are stored under the disc's name, not the letter they
// had when they were added: "[Rock 01]:\\Albums\\a.mp3", with the disc's 32-bit volume serial in
// the item's DiscSN. A disc's name lives in the stored paths of its items and play lists and,
// while it is mounted, in the catalogue's drive list entry. The TKXDataBase members here find
// names, make new ones unique, turn stored paths back into usable ones (asking, through the
// catalogue's data query 2, for a disc that is not in a drive), delete items with their files,
// and find items and play lists by location.
//
// Thread rules: main thread, except SetBrokenLinkSilent (one atomic bit, no broadcast), which
// workers call on the main catalogue.

#include "catalogue/KXDataBase.h"
#include "catalogue/KXFileRemoveThread.h"
#include "catalogue/KXPlayLists.h"
#include "platform/DriveTable.h"
#include "templates/KXTemplates.h"
#include "util/BroxPathUtils.h"
#include "util/BroxShellUtils.h"
#include "util/LogFile.h"

#include <QFileInfo>

namespace {

// The disc name inside the brackets of a stored path's root: "[Rock]:\a.mp3" gives Rock.
QString BracketedName(const QString& storedPath)
{
    const QString root = PathRoot(storedPath);
    return root.size() >= 2 ? root.mid(1, root.size() - 2) : QString();
}

// The stored paths of the table that begin with "[": the table is in path order, so they lie
// together.
template <class TVisit> void ForEachDiscPath(TKXDataBase& db, TVisit&& visit)
{
    bool found = false;
    const int first = std::max(db.FindFileEx(QStringLiteral("["), found), 0);
    for (int i = first; i < db.Count(); ++i) {
        const QStringView path = db.Items(i)->FilePath();
        if (!path.startsWith(u'['))
            return;
        if (visit(path))
            return;
    }
}

} // namespace

// --- disc names ---

QString TKXDataBase::DiskName(uint32_t diskSN)
{
    const auto storedName = [&]() -> QString {
        for (int i = 0; i < Count(); ++i)
            if (Items(i)->BinData.DiscSN == diskSN)
                return BracketedName(Items(i)->FilePath().toString());
        for (int i = 0; i < FPlayLists->Count(); ++i)
            if (FPlayLists->GetItem(i)->DiskSN() == diskSN)
                return BracketedName(FPlayLists->GetItem(i)->M3UFileName());
        return QString();
    };
    const std::optional<TDriveListItem> drive = FDriveList.ItemOfSN(diskSN);
    if (!drive)
        return storedName();
    if (!drive->DriveName.isEmpty())
        return drive->DriveName;
    const QString name = storedName();
    if (!name.isEmpty())
        FDriveList.SetDriveNameOfSN(diskSN, name);
    return name;
}

QString TKXDataBase::DiskNameOfFile(const QString& fileName)
{
    if (fileName.isEmpty())
        return QString();
    const std::optional<TDriveListItem> drive = FDriveList.ItemOfChar(fileName.at(0));
    return drive ? DiskName(drive->DriveSN) : QString(fileName.at(0));
}

bool TKXDataBase::DiskNameTaken(const QString& name)
{
    const QString prefix = u'[' + name.toUpper() + QStringLiteral("]:");
    bool taken = false;
    ForEachDiscPath(*this, [&](QStringView path) {
        taken = path.toString().toUpper().startsWith(prefix);
        return taken;
    });
    return taken;
}

// Whether the template numbers its names: a "#" escaped as "%#" is plain text, and a
// template without a real counter would give the same taken name for ever.
static bool HasNumberCounter(const QString& fmtStr)
{
    return FormatNumberTemplate(QString(), fmtStr, 1) != FormatNumberTemplate(QString(), fmtStr, 2);
}

QString TKXDataBase::ValidDiskName(const QString& aDiskName, int32_t& couner, const QString& fmtStr)
{
    const QString templ = HasNumberCounter(fmtStr) ? fmtStr : fmtStr + QStringLiteral(" (####)");
    QString result = aDiskName;
    while (DiskNameTaken(result)) {
        result = FormatNumberTemplate(aDiskName, templ, couner);
        ++couner;
    }
    return result;
}

bool TKXDataBase::IsValidDiskName(const QString& aDiskName, QString& validName)
{
    int32_t counter = 1;
    validName = ValidDiskName(aDiskName, counter, QStringLiteral("%l (####)"));
    return validName == aDiskName;
}

bool TKXDataBase::IsValidDiskName(const QString& aDiskName)
{
    QString validName;
    return IsValidDiskName(aDiskName, validName);
}

// --- usable paths ---

void TKXDataBase::GetRealFileName(TDBFieldID itemId, TKXMultiQueryParam& multiQueryParam, QString& result,
                                  void* ownerDlg)
{
    try {
        const QString stored = itemId->FilePath().toString();
        const uint32_t serial = itemId->BinData.DiscSN;
        if (serial == 0) {
            result = stored;
            return;
        }
        multiQueryParam.SkipCurrent = false;
        std::optional<TDriveListItem> drive = FDriveList.ItemOfSN(serial);
        while (!drive && !multiQueryParam.SkipAll && !multiQueryParam.SkipCurrent && !multiQueryParam.AbortAction) {
            if (!OnDataQuery) {
                multiQueryParam.SkipCurrent = true;
                break;
            }
            TDiskQueryData query{PathRoot(stored), serial, ownerDlg};
            OnDataQuery(this, kxqInsertDisc, multiQueryParam, &query);
            drive = FDriveList.ItemOfSN(serial);
        }
        result = drive ? ReplacePathRoot(stored, drive->DriveChar) : QString();
    } catch (...) {
        LogTrace(QStringLiteral("TKXDataBase.GetRealFileName: исключение при поиске файла на съёмном диске пропущено"));
    }
}

void TKXDataBase::DellItemsFromDrive(const TDBFieldIDList& idList, void* monitor)
{
    QStringList files;
    TDBFieldIDList deleted;
    TKXMultiQueryParam param;
    for (TDBFieldID id : idList) {
        switch (id->BinData.DriveType) {
        case dtRemovable: case dtFixed: case dtRemote: case dtRamDisk: {
            QString path;
            GetRealFileName(id, param, path, monitor);
            if (param.AbortAction)
                return; // the user cancelled: nothing is deleted at all
            if (path.isEmpty())
                continue; // the disc was not inserted: the item stays with its file
            files << path;
            break;
        }
        default: // optical discs, network paths, unknown drives: the catalogue item only
            break;
        }
        deleted.push_back(id);
    }
    BeginUpdate();
    try {
        DelItems(deleted);
    } catch (...) {
        EndUpdate();
        TFileRemoveThread::Start(*this, files);
        throw;
    }
    EndUpdate();
    if (!files.isEmpty())
        TFileRemoveThread::Start(*this, files);
}

// --- lookups by location ---

TDBFieldIDList TKXDataBase::FolderItems(const QString& path)
{
    const QString folder = AddBackslash(path);
    bool found = false;
    const int start = std::max(FindFileEx(folder + QStringLiteral(u"\u0000\u0000"), found), 0);
    TDBFieldIDList result;
    for (int i = start; i < Count(); ++i) {
        const QStringView stored = Items(i)->FilePath();
        if (stored.size() <= folder.size() || stored.left(folder.size()).compare(folder, Qt::CaseInsensitive) != 0)
            break;
        result.push_back(Items(i));
    }
    return result;
}

TCustomDBPlayList* TKXDataBase::FindPlayList(const QString& fileName)
{
    for (int i = 0; i < FPlayLists->Count(); ++i)
        if (FPlayLists->GetItem(i)->M3UFileName().compare(fileName, Qt::CaseInsensitive) == 0)
            return FPlayLists->GetItem(i);
    return nullptr;
}

void TKXDataBase::CheckFSRegistry(TDBFieldID aItem)
{
    const QString stored = aItem->FilePath().toString();
    if (stored.isEmpty() || stored.startsWith(u'[') || stored.startsWith(u'\\'))
        return;
    // The file layer resolves the letter case folder by folder as the file system spells it;
    // only a path that exists there, and that differs from the stored one in case alone, is
    // taken.
    const TDriveTable& drives = TDriveTable::Current();
    const QString host = drives.ToHostPath(stored);
    if (host.isEmpty() || !QFileInfo::exists(host))
        return;
    QString rebuilt = drives.ToWindowsPath(host);
    if (rebuilt.size() >= 2 && rebuilt.at(1) == u':')
        rebuilt[0] = rebuilt.at(0).toUpper();
    if (rebuilt == stored || rebuilt.compare(stored, Qt::CaseInsensitive) != 0)
        return;
    // Straight into the record: nothing is recorded or broadcast, and the item keeps its
    // place because the table's order ignores case.
    WriteLock().LockWrite();
    aItem->SetStr(dsFilePath, rebuilt);
    WriteLock().UnlockWrite();
}

void TKXDataBase::SetBrokenLinkSilent(TDBFieldID id, bool value)
{
    if (value)
        id->SetStateBits(KXStateBrokenLink);
    else
        id->ClearStateBits(KXStateBrokenLink);
}

// --- the worker's child catalogue asks its parent first ---

QString TKXDataBaseUpdates::DiskNameOfFile(const QString& fileName)
{
    QString name;
    {
        const auto lock = FParentDataBase.ReadLock();
        name = FParentDataBase.DiskNameOfFile(fileName);
    }
    return name.isEmpty() ? TKXDataBase::DiskNameOfFile(fileName) : name;
}

// A worker's new disc name must be free in both catalogues; the numbering starts from the
// name asked for, so a name taken here never gets a second number appended.
bool TKXDataBaseUpdates::DiskNameTaken(const QString& name)
{
    {
        const auto lock = FParentDataBase.ReadLock();
        if (FParentDataBase.DiskNameTaken(name))
            return true;
    }
    return TKXDataBase::DiskNameTaken(name);
}

TCustomDBPlayList* TKXDataBaseUpdates::FindPlayList(const QString& fileName)
{
    {
        const auto lock = FParentDataBase.ReadLock();
        if (TCustomDBPlayList* list = FParentDataBase.FindPlayList(fileName))
            return list;
    }
    return TKXDataBase::FindPlayList(fileName);
}
