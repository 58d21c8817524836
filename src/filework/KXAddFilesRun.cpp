#include "filework/KXAddFilesRun.h"

#include "browse/KXAutoFill.h"
#include "browse/KXFilterList.h"
#include "browse/KXFilters.h"
#include "catalogue/KXPlayLists.h"
#include "filework/KXFolderPrefetch.h"
#include "filework/KXPlugInManager.h"
#include "filework/KXTagReadAhead.h"
#include "filework/KXViewServices.h"
#include "filework/KXWalkReadAhead.h"
#include "platform/DriveTable.h"
#include "playlists/KXCueSheet.h"
#include "playlists/M3UPlayList.h"
#include "templates/FileNameToTagProcessor.h"
#include "util/BroxPathUtils.h"
#include "util/BroxShellUtils.h"
#include "util/KXError.h"
#include "util/KXFormatUtils.h"
#include "util/KXTaskGroup.h"
#include "util/LogFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <iterator>
#include <string_view>

#include <sys/stat.h>

namespace {

constexpr std::u16string_view PlayListExtensionNames[] = {u"m3u", u"m3u8", u"cue", u"pls", u"aimppl"};

QStringList MakePlayListExtensions()
{
    QStringList list;
    for (const std::u16string_view name : PlayListExtensionNames)
        list << QString::fromUtf16(name.data(), qsizetype(name.size()));
    return list;
}

const QStringList PlayListExtensions = MakePlayListExtensions();

// A play list's extension, in lower case already.
bool IsLowerPlayListExtension(std::u16string_view lower)
{
    return std::find(std::begin(PlayListExtensionNames), std::end(PlayListExtensionNames), lower) !=
           std::end(PlayListExtensionNames);
}

bool InsideFolder(const QString& path, const QString& folder)
{
    if (!path.startsWith(folder, Qt::CaseInsensitive))
        return false;
    return folder.endsWith(QLatin1Char('\\')) || path.at(folder.size()) == QLatin1Char('\\');
}

QString WithBackslash(const QString& path)
{
    return path.endsWith(QLatin1Char('\\')) ? path : path + QLatin1Char('\\');
}

QString WithoutExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > path.lastIndexOf(QLatin1Char('\\')) ? path.left(dot) : path;
}

// The extension of a file name without its dot, as TFileSupportPlugInList::FileExt finds it,
// without copying it: the walk asks it of every file.
QStringView ExtensionOf(QStringView fileName)
{
    const qsizetype nameStart =
        std::max(fileName.lastIndexOf(QLatin1Char('\\')), fileName.lastIndexOf(QLatin1Char('/'))) + 1;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < nameStart ? QStringView() : fileName.mid(dot + 1);
}

bool IsPlayListExtension(QStringView ext)
{
    // Asked of every file found: an ASCII extension is compared in lower case at once, one of
    // other letters as Qt folds it.
    char lower[8];
    if (ext.size() > qsizetype(sizeof lower))
        return false; // longer than every play list extension
    bool ascii = true;
    for (qsizetype i = 0; i < ext.size() && ascii; ++i) {
        const char16_t unit = ext[i].unicode();
        ascii = unit < 0x80;
        lower[i] = char(unit >= 'A' && unit <= 'Z' ? unit + ('a' - 'A') : unit);
    }
    if (ascii)
        return std::any_of(PlayListExtensions.begin(), PlayListExtensions.end(), [&](const QString& known) {
            return known.size() == ext.size() && QLatin1StringView(lower, ext.size()) == known;
        });
    return std::any_of(PlayListExtensions.begin(), PlayListExtensions.end(),
                       [ext](const QString& known) { return ext.compare(known, Qt::CaseInsensitive) == 0; });
}

constexpr qsizetype LowerExtensionRoom = 16;

struct TLowerExtension
{
    std::u16string_view Text;
    bool Ascii = false;     // else Text is empty: the extension is one Qt maps
    bool Separator = false; // it holds a path separator
};

// Asked of every file a listing finds: an ASCII extension is put in lower case where it
// stands, where one of other letters or a longer one is left to Qt.
TLowerExtension LowerAsciiExtension(QStringView ext, char16_t (&lower)[LowerExtensionRoom])
{
    if (ext.size() > LowerExtensionRoom)
        return {};
    bool separator = false;
    for (qsizetype i = 0; i < ext.size(); ++i) {
        const char16_t unit = ext[i].unicode();
        if (unit >= 0x80)
            return {};
        separator = separator || unit == u'\\' || unit == u'/';
        lower[i] = unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
    }
    return {std::u16string_view(lower, size_t(ext.size())), true, separator};
}

bool ContainsLower(const QSet<QString>& set, std::u16string_view lower)
{
    return set.contains(QString::fromRawData(reinterpret_cast<const QChar*>(lower.data()), qsizetype(lower.size())));
}

uint64_t NextExtensionsSerial()
{
    static std::atomic<uint64_t> serial{0};
    return ++serial;
}

// The last ASCII extension a listing thread looked up, with what it is to the run: the files
// of a folder mostly share theirs.
struct TLastExtension
{
    uint64_t ExtensionsSerial = 0; // none
    char16_t Text[LowerExtensionRoom];
    size_t Size = 0;
    int Kind = 0;

    bool Holds(uint64_t serial, std::u16string_view text) const
    {
        return ExtensionsSerial == serial && std::u16string_view(Text, Size) == text;
    }
    void Keep(uint64_t serial, std::u16string_view text, int kind)
    {
        ExtensionsSerial = serial;
        std::copy(text.begin(), text.end(), Text);
        Size = text.size();
        Kind = kind;
    }
};

bool FileExists(const QString& path)
{
    const QString host = TDriveTable::Current().ToHostPath(path);
    return !host.isEmpty() && QFileInfo::exists(host);
}

struct THostFileTimes
{
    double LastAccess = 0;
    double LastWrite = 0;
};

THostFileTimes FileTimesOf(const QString& hostPath)
{
    struct stat status {};
    if (::stat(QFile::encodeName(hostPath).constData(), &status) != 0)
        return {};
    return {FileTimeToLocalDateTime(status.st_atim), FileTimeToLocalDateTime(status.st_mtim)};
}

} // namespace

QStringList RemoveNestedPaths(const QStringList& paths)
{
    QStringList sorted = paths;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return a.size() < b.size(); });
    QStringList result;
    for (const QString& path : sorted) {
        const bool covered = std::any_of(result.begin(), result.end(), [&](const QString& kept) {
            return path.compare(kept, Qt::CaseInsensitive) == 0 || InsideFolder(path, kept);
        });
        if (!covered)
            result << path;
    }
    return result;
}

TDBAddFilesThread::TDBAddFilesThread(QObject* owner)
    : TDBBaseUpdateThread(owner)
{
}

TDBAddFilesThread::~TDBAddFilesThread()
{
    Abort();
    wait();
    JoinWalkReadsFreeing();
}

void TDBAddFilesThread::SetDataSet(TCustomKXDataSet* dataSet)
{
    TDBBaseUpdateThread::SetDataSet(dataSet);
    FDBUpdates.reset();
    if (!dataSet)
        return;
    FDBUpdates = std::make_unique<TKXDataBaseUpdates>(dataSet->DataBase());
    FDBUpdates->OnDataQuery = dataSet->DataBase().OnDataQuery;
}

TDBFieldIDList TDBAddFilesThread::MergeResults()
{
    if (ActionIsAborted() || !FDBUpdates)
        return {};
    FDBUpdates->PackMainTable();
    const TDBFieldIDList added = FDBUpdates->AllItem();
    FDataSet->DataBase().Append(*FDBUpdates);
    return added;
}

void TDBAddFilesThread::UpdateStatus()
{
    const bool everyCall = FMode == wmReadTag || FMode == wmWriteTag || FMode == wmM3UListImport;
    const bool due = FUpdateCount == 24;
    FUpdateCount = FUpdateCount >= 25 ? 0 : FUpdateCount + 1;
    if (!due && !everyCall)
        return;
    const int count = FDBUpdates->Count();
    switch (FMode) {
    case wmFindFiles:
    case wmM3UImport: Report(CurDir, 0, count); break;
    case wmAddFiles: Report(CurFile, 0, count); break;
    case wmReadTag: Report(CurFile, count, count - std::max(FDBUpdates->AbsIndex(TempID), 0)); break;
    case wmM3UListImport: Report(CurFile, int(FM3UList.size()), int(CurIdx)); break;
    default: break;
    }
}

void TDBAddFilesThread::PrepareExtensions()
{
    RunOnOwner([this] {
        TFileSupportPlugInList& support = FDataSet->PluginManager().FileSupport();
        support.Resume();
        const TKXExtList valid = support.ValidExt(); // a copy: the loop must not outlive it
        for (const QString& ext : valid.Items())
            FExtensions.insert(ext.toLower());
        for (const QString& ext : support.SupportedExt().Items())
            if (!TFileSupportPlugInList::IsPlayListExt(ext))
                FAudioExtensions << ext;
        if (FOptions & kxaForcePlayLists)
            for (const QString& ext : PlayListExtensions)
                FExtensions.insert(ext);
        FExtensionsSerial = NextExtensionsSerial();
        FTagFormats = FDataSet->TagFormatList();
        FFilterObj = nullptr;
        if (!FFilter.isEmpty() && FDataSet->FilterList()) {
            FFilterObj = FDataSet->FilterList()->Filter(FFilter);
            if (FFilterObj)
                FFilterObj->Refresh();
        }
    });
}

void TDBAddFilesThread::run()
{
    try {
        PrepareExtensions();
        if (ActionIsAborted())
            return;
        FDBUpdates->BeginUpdate();
        // One folder helper stays free for the listings the walk waits for.
        if (const int readers = TKXTaskGroup::MachineHelpers() - 1; readers > 0)
            FWalkReads = std::make_unique<TKXWalkReadAhead>(FDataSet->PluginManager().FileSupport(), *FDBUpdates,
                                                            ofFirstReading, [this] { return AbortRequested(); },
                                                            readers);
        for (const QString& path : FFileList) {
            if (ActionIsAborted())
                break;
            const QString host = TDriveTable::Current().ToHostPath(path);
            if (!host.isEmpty() && QFileInfo(host).isDir())
                WalkFolder(WithBackslash(path));
            else
                AddSingleFile(path);
        }
        if (!FM3UList.isEmpty() && !ActionIsAborted())
            AddPlayListEntries();
        if (!ActionIsAborted())
            ReadTags();
        FDBUpdates->EndUpdate();
        if (!ActionIsAborted())
            ImportPlayLists();
        if (!ActionIsAborted())
            CheckLinks();
    } catch (...) {
        LogTrace(QStringLiteral("TDBAddFilesThread.run: исключение при добавлении файлов, работа окончена"));
    }
    FWalkReads.reset();
    JoinWalkReadsFreeing();
}

void TDBAddFilesThread::WalkFolder(const QString& folder)
{
    // Each file of a folder costs the file system more than the run: the folders to come are
    // read ahead, and the tags of the files found meanwhile.
    TKXWalkReadAhead* reads = FWalkReads.get();
    TKXFolderPrefetch prefetch([this](QStringView name) { return int(KindOfFound(name)); },
                               TKXTaskGroup::MachineHelpers(), [reads] { return reads && reads->ReadSome(); },
                               [reads] { return reads && reads->FillSome(); });
    std::vector<TWalkEntry> stack;
    stack.push_back({folder, QString(), false, nullptr});
    while (!stack.empty() && !ActionIsAborted()) {
        FMode = wmFindFiles;
        TWalkEntry entry = std::move(stack.back());
        stack.pop_back();
        CurDir = std::move(entry.Folder);
        UpdateStatus();
        TKXFolderListing listing = entry.Listing ? std::move(*entry.Listing) : prefetch.Take(CurDir, entry.RealPath);
        ListFolder(CurDir, listing, stack);
        prefetch.Dispose(std::move(listing));
        AskAhead(prefetch, stack);
    }
    // What was read along and not walked goes back to its reader.
    for (TWalkEntry& left : stack)
        if (left.Listing)
            prefetch.Dispose(std::move(*left.Listing));
}

// The top of the stack is walked next; what is not asked yet of it is asked now.
void TDBAddFilesThread::AskAhead(TKXFolderPrefetch& prefetch, std::vector<TWalkEntry>& stack)
{
    constexpr size_t Ahead = 16;
    QStringList folders, realPaths;
    std::vector<TWalkEntry*> asked;
    for (size_t i = stack.size(); i > 0 && stack.size() - i < Ahead; --i) {
        if (!stack[i - 1].Asked) {
            folders << stack[i - 1].Folder;
            realPaths << stack[i - 1].RealPath;
            asked.push_back(&stack[i - 1]);
        }
    }
    if (folders.isEmpty())
        return;
    const int taken = prefetch.Ask(folders, realPaths);
    for (int i = 0; i < taken; ++i)
        asked[size_t(i)]->Asked = true;
}

namespace {

// The path of a file of the walk, in the run's own text for it: the walk makes one for every
// file, and the text keeps its block from file to file while nobody else holds it.
void SetFilePath(QString& path, const QString& folder, QStringView name)
{
    const qsizetype size = folder.size() + name.size();
    if (!path.isDetached() || path.capacity() < size) {
        constexpr qsizetype NameRoom = 64; // for the longer names to come
        path = QString();
        path.reserve(size + NameRoom);
    }
    path.resize(size);
    QChar* text = path.data();
    std::copy_n(folder.constData(), folder.size(), text);
    std::copy_n(name.data(), name.size(), text + folder.size());
}

} // namespace

// Adds the files of a folder listed once: its sub-folders go onto the stack.
void TDBAddFilesThread::ListFolder(const QString& folder, TKXFolderListing& listing,
                                   std::vector<TWalkEntry>& subFolders)
{
    if (listing.Canonical.isEmpty() || FVisited.contains(listing.Canonical))
        return; // not there, or a link back into a folder already walked
    FVisited.insert(listing.Canonical);
    for (qsizetype i = 0; i < listing.SubFolders.size(); ++i) {
        subFolders.push_back(
            {folder + listing.SubFolders.at(i) + QLatin1Char('\\'), listing.SubFolderRealPaths.at(i), false, nullptr});
        UpdateStatus();
    }
    // What was read along belongs to the last sub-folders pushed, the last first.
    for (size_t i = 0; i < listing.ReadAlong.size(); ++i) {
        TWalkEntry& entry = subFolders[subFolders.size() - 1 - i];
        entry.Listing = std::move(listing.ReadAlong[i]);
        entry.Asked = true;
    }
    const TDriveKind drive = OnRemovableDrive(folder) ? dkRemovable : dkFixed;
    for (const TKXFolderListing::TFile& file : listing.Files) {
        if (ActionIsAborted())
            return;
        SetFilePath(CurFile, folder, listing.Name(file));
        NewItemID = nullptr;
        // A broken link has no status: its item goes at the tag step.
        if (file.Kind == fkPlayList)
            AddFoundFile(file.Size, file.LastAccess, file.LastWrite, drive);
        else
            AddFoundItem(file.Size, file.LastAccess, file.LastWrite, drive);
        if (NewItemID && drive == dkFixed && FWalkReads)
            FWalkReads->Add(NewItemID);
    }
}

// Asked of every file a listing finds, on the listing threads.
TDBAddFilesThread::TFoundKind TDBAddFilesThread::KindOfFound(QStringView fileName) const
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return fkSkipped;
    char16_t buffer[LowerExtensionRoom];
    const TLowerExtension lower = LowerAsciiExtension(fileName.mid(dot + 1), buffer);
    if (!lower.Ascii) {
        if (!ValidExt(fileName))
            return fkSkipped;
        return IsPlayListExtension(ExtensionOf(fileName)) ? fkPlayList : fkItem;
    }
    // An extension with a separator is none of the file's own: no play list's.
    if (lower.Separator)
        return ContainsLower(FExtensions, lower.Text) ? fkItem : fkSkipped;
    thread_local TLastExtension last;
    if (last.Holds(FExtensionsSerial, lower.Text))
        return TFoundKind(last.Kind);
    const TFoundKind kind = !ContainsLower(FExtensions, lower.Text)   ? fkSkipped
                            : IsLowerPlayListExtension(lower.Text) ? fkPlayList
                                                                   : fkItem;
    last.Keep(FExtensionsSerial, lower.Text, kind);
    return kind;
}

bool TDBAddFilesThread::ValidExt(QStringView fileName) const
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QStringView ext = fileName.mid(dot + 1);
    char16_t buffer[LowerExtensionRoom];
    const TLowerExtension lower = LowerAsciiExtension(ext, buffer);
    return lower.Ascii ? ContainsLower(FExtensions, lower.Text) : FExtensions.contains(ext.toString().toLower());
}

void TDBAddFilesThread::AddSingleFile(const QString& path)
{
    const QString name = path.trimmed();
    const QFileInfo info(TDriveTable::Current().ToHostPath(name));
    if (!info.isFile())
        return;
    CurFile = name;
    if (ValidExt(name) && !ActionIsAborted()) {
        const THostFileTimes times = FileTimesOf(info.filePath());
        AddFoundFile(uint32_t(info.size()), times.LastAccess, times.LastWrite);
    }
}

bool TDBAddFilesThread::OnRemovableDrive(const QString& path) const
{
    const int32_t type = PathDriveType(path);
    return type == dtRemovable || type == dtCDRom;
}

void TDBAddFilesThread::AddFoundFile(uint32_t size, double lastAccess, double lastWrite, TDriveKind drive)
{
    const QStringView ext = ExtensionOf(CurFile);
    if (IsPlayListExtension(ext)) {
        if (ext.compare(QLatin1String("cue"), Qt::CaseInsensitive) == 0)
            ImportCueFile();
        else
            FM3UList << CurFile;
        return;
    }
    AddFoundItem(size, lastAccess, lastWrite, drive);
}

void TDBAddFilesThread::AddFoundItem(uint32_t size, double lastAccess, double lastWrite, TDriveKind drive)
{
    try {
        NewItemID = nullptr;
        if (drive == dkLookUp)
            drive = OnRemovableDrive(CurFile) ? dkRemovable : dkFixed;
        if (drive == dkFixed) {
            NewItemID = FDBUpdates->AddFile(CurFile, QueryParam);
        } else if (FOptions & kxaSkipRemovable) {
            QueryParam.SkipCurrent = true;
        } else {
            QueryParam.SkipCurrent = false;
            SpoilWalkReads(); // a disc named now renames the items on it
            // Naming a newly seen disc asks the user: the file is added on the main thread.
            RunOnOwner([this] { NewItemID = FDBUpdates->AddFile(CurFile, QueryParam); });
        }
        if (!NewItemID)
            return;
        FDBUpdates->SetFileSize(NewItemID, size);
        FDBUpdates->SetFileDate(NewItemID, lastWrite);
        FDBUpdates->SetLastPlayedTime(NewItemID, lastAccess);
    } catch (...) {
        LogTrace(QStringLiteral("TDBAddFilesThread.AddFoundFile: исключение при добавлении найденного файла пропущено"));
    }
}

QString TDBAddFilesThread::FindCueSourceFile(const TCueParser& sheet) const
{
    auto exists = [](const QString& path) {
        const QString host = TDriveTable::Current().ToHostPath(path);
        return !host.isEmpty() && QFileInfo(host).isFile();
    };
    QString tried = ExpandRelPathEx(sheet.SourceFileName(), CurFile);
    if (exists(tried))
        return tried;
    for (const QString& base : {tried, CurFile}) {
        for (const QString& ext : FAudioExtensions) {
            tried = WithoutExtension(base) + QLatin1Char('.') + ext;
            if (exists(tried))
                return tried;
        }
    }
    return tried;
}

void TDBAddFilesThread::SpoilWalkReads()
{
    if (FWalkReads)
        FWalkReads->Spoil();
}

void TDBAddFilesThread::ImportCueFile()
{
    // The sheet's tag read and its tracks change items added before.
    SpoilWalkReads();
    const QString sheetFile = CurFile;
    TCueParser sheet;
    if (!sheet.LoadFromFile(sheetFile))
        return;
    CurFile = FindCueSourceFile(sheet);
    if (TFileSupportPlugInList::IsPlayListExt(TFileSupportPlugInList::FileExt(CurFile)))
        return;
    NewItemID = nullptr;
    AddSingleFile(CurFile);
    const QString audioFile = CurFile;
    TFileSupportPlugInList& support = FDataSet->PluginManager().FileSupport();
    TKXDataBase& catalogue = FDataSet->DataBase();
    TDBFieldID audio = nullptr;
    {
        auto lock = catalogue.ReadLock();
        audio = catalogue.FindFile(audioFile);
    }
    if (audio) {
        // The catalogue's own item is read where the catalogue is changed: on the main thread.
        int32_t r = -1;
        RunOnOwner([&] {
            if (catalogue.FindFile(audioFile) == audio)
                r = support.ReadTag(audio, audioFile, &catalogue);
        });
        if (r != 0)
            return;
        TCueAudioData data;
        RunOnOwner([&] { data = TCueAudioData::Of(catalogue, audio); });
        AddCueTracks(sheet, sheetFile, data);
        return;
    }
    audio = FDBUpdates->FindFile(audioFile);
    if (audio && support.ReadTag(audio, audioFile, FDBUpdates.get()) == 0)
        AddCueTracks(sheet, sheetFile, TCueAudioData::Of(*FDBUpdates, audio));
}

TCueAudioData TCueAudioData::Of(const TKXDataBase& db, TDBFieldID id)
{
    return {db.Time(id), db.BitRate(id), db.SampleRate(id), db.LastChangeListTime(id), db.FileDate(id),
            db.Genre(id), db.Date(id), db.Comment(id)};
}

// One cut track per sheet track, named after the sheet's path and the track's number.
void TDBAddFilesThread::AddCueTracks(const TCueParser& sheet, const QString& basePath, const TCueAudioData& audio)
{
    for (int32_t i = 0; i < sheet.Count() && !ActionIsAborted(); ++i) {
        const TCueItemData& track = *sheet.GetItem(i);
        NewItemID = nullptr;
        CurFile = basePath + QLatin1Char('\\') + QString::number(track.Index - 1) + QStringLiteral(".cuepart");
        const double length = track.LastInFile ? audio.Time - track.Start : track.Duration;
        AddFoundFile(uint32_t(std::max<int64_t>(int64_t(audio.BitRate) * qRound64(length) * 100, 0)),
                     audio.LastChangeListTime, audio.FileDate);
        if (!NewItemID)
            continue;
        TKXDataBaseUpdates& child = *FDBUpdates;
        child.SetTitle(NewItemID, track.Title);
        child.SetArtist(NewItemID, track.Artist);
        child.SetAlbum(NewItemID, sheet.Album());
        child.SetAlbumArtist(NewItemID, sheet.Artist());
        child.SetBitRate(NewItemID, audio.BitRate);
        child.SetSampleRate(NewItemID, audio.SampleRate);
        child.SetTime(NewItemID, length);
        child.SetTrack(NewItemID, QString::number(track.Index));
        child.SetGenre(NewItemID, sheet.Genre().isEmpty() ? audio.Genre : sheet.Genre());
        child.SetDate(NewItemID, sheet.Data().isEmpty() ? audio.Date : sheet.Data());
        child.SetComment(NewItemID, sheet.Comment().isEmpty() ? audio.Comment : sheet.Comment());
        child.SetAddedTime(NewItemID, NowDateTime());
    }
}

void TDBAddFilesThread::AddPlayListEntries()
{
    try {
        FDBUpdates->UpdateSortedList();
        FMode = wmM3UImport;
        QStringList entries;
        QSet<QString> seen;
        for (const QString& listFile : FM3UList) {
            CurFile = listFile;
            TM3UPlayList list;
            list.LoadFromFile(listFile);
            for (int i = 0; i < list.Count() && !ActionIsAborted(); ++i) {
                const QString entry = list.GetFile(i);
                const QString host = TDriveTable::Current().ToHostPath(entry);
                if (!host.isEmpty() && QFileInfo(host).isFile() && !seen.contains(entry.toCaseFolded())) {
                    seen.insert(entry.toCaseFolded());
                    entries << entry;
                }
                UpdateStatus();
            }
        }
        FMode = wmAddFiles;
        for (const QString& entry : entries) {
            if (ActionIsAborted())
                return;
            CurFile = entry;
            if (!FDBUpdates->FindFile(entry))
                AddSingleFile(entry);
            UpdateStatus();
        }
    } catch (...) {
        LogTrace(QStringLiteral("TDBAddFilesThread.AddPlayListEntries: исключение при добавлении записей списков воспроизведения пропущено"));
    }
}

void TDBAddFilesThread::ReadTags()
{
    FMode = wmReadTag;
    if (!ReadItemTags())
        return;
    for (TDBFieldID id : FCueItems) {
        if (ActionIsAborted())
            break;
        try {
            TCueParser sheet;
            sheet.SetCue(FDBUpdates->CUESheet(id));
            AddCueTracks(sheet, FDBUpdates->FilePath(id), TCueAudioData::Of(*FDBUpdates, id));
        } catch (...) {
            LogTrace(QStringLiteral("TDBAddFilesThread.ReadTags: исключение при чтении тегов пропущено"));
        }
    }
    FDBUpdates->PackMainTable();
    if (!ActionIsAborted())
        AutoFillNewItems();
}

// False when the run was aborted at an item.
bool TDBAddFilesThread::ReadItemTags()
{
    TFileSupportPlugInList& support = FDataSet->PluginManager().FileSupport();
    // Reads taken during the walk stand, unless something else than adding spoiled them.
    TKXWalkReadAhead* walkReads = FWalkReads && !FWalkReads->Spoiled() ? FWalkReads.get() : nullptr;
    TDBFieldIDList order; // the other items in the order they are finished: last to first
    for (int i = FDBUpdates->Count() - 1; i >= 0; --i)
        if (!walkReads || !walkReads->Holds(FDBUpdates->Items(i)))
            order.push_back(FDBUpdates->Items(i));
    // Every item is read under the worker mark, which the workers cannot set ahead of the run.
    auto ahead = std::make_unique<TKXTagReadAhead>(support, *FDBUpdates, order, ofFirstReading,
                                                   [this] { return AbortRequested(); });
    size_t position = 0;
    for (int i = FDBUpdates->Count() - 1; i >= 0 && !ActionIsAborted(); --i) {
        if (i >= FDBUpdates->Count()) {
            ++position;
            continue;
        }
        const TDBFieldID id = FDBUpdates->Items(i);
        const bool readInWalk = walkReads && walkReads->Holds(id);
        try {
            TempID = id;
            TKXTagReadAhead::TRead* read = nullptr;
            if (readInWalk)
                read = walkReads->Take(id);
            else if (position < order.size() && order[position++] == id)
                read = ahead->Take(position - 1);
            // A read was made with the item's path: it is not built again.
            CurFile = read ? read->Path : FDBUpdates->AbsPath(id);
            UpdateStatus();
            const bool exists = read ? read->Exists : FileExists(CurFile);
            if (!exists && !IsCuePartPath(CurFile)) {
                FDBUpdates->Del(id);
                continue;
            }
            id->TakeCustMark(CustMarkWorker);
            if (ActionIsAborted()) {
                id->ClearCustMark(CustMarkWorker);
                return false;
            }
            // What a new item gets from its own tag is no change of the catalogue's.
            FDBUpdates->NullDataChangeFlag = true;
            const int32_t r = read ? support.FinishRead(*read->Pending, id, CurFile)
                                   : support.ReadTag(id, CurFile, FDBUpdates.get());
            FDBUpdates->NullDataChangeFlag = false;
            if (r != 0 && r != 3)
                FDBUpdates->SetState(id, FDBUpdates->State(id) | KXStateMayBeDamaged);
            if (FileNameToTag)
                TagFromFileName(id);
            FDBUpdates->SetAddedTime(id, NowDateTime());
            if (FFilterObj && FFilterObj->Calculate(*FDBUpdates, id))
                FDBUpdates->Del(id);
            else if (!id->Str(dsCUESheet).isEmpty())
                FCueItems.push_back(id);
            id->ClearCustMark(CustMarkWorker);
        } catch (...) {
            FDBUpdates->NullDataChangeFlag = false;
            id->ClearCustMark(CustMarkWorker);
        }
    }
    FreeReads(std::move(ahead));
    return true;
}

// The reads are freed beside the rest of the run: their thousands of records cost the run's
// thread milliseconds, and nothing reads them any more (every read was taken, so the tag
// reading's workers only end).
void TDBAddFilesThread::FreeReads(std::unique_ptr<TKXTagReadAhead> ahead)
{
    JoinWalkReadsFreeing();
    try {
        FWalkReadsFreeing = std::thread([walk = std::move(FWalkReads), ahead = std::move(ahead)]() mutable {
            ahead.reset();
            walk.reset();
        });
    } catch (const std::system_error&) {
        FWalkReads.reset();
    }
}

void TDBAddFilesThread::JoinWalkReadsFreeing()
{
    if (FWalkReadsFreeing.joinable())
        FWalkReadsFreeing.join();
}

// The child catalogue belongs to this worker, so filling it here touches nothing of the main
// thread's. Existing values are kept: a tag's own album artist or genre tree wins.
void TDBAddFilesThread::AutoFillNewItems()
{
    if (!AutoFill.OnUpdate)
        return;
    TFieldSet fields;
    const std::pair<bool, TFields> optional[] = {{AutoFill.AlbumArtist, fkxAlbumArtist},
                                                 {AutoFill.AlbumType, fkxAlbumType},
                                                 {AutoFill.GenreTree, fkxGenreTree},
                                                 {AutoFill.Lang, fkxLang}};
    for (const auto& [wanted, field] : optional)
        if (wanted)
            FieldSetInclude(fields, field);
    FieldSetInclude(fields, fkxFullAlbumName);
    try {
        AutoFillFields(*FDBUpdates, fields, FDBUpdates->AllItem(), nullptr, nullptr, true, false);
    } catch (...) {
        // A value that cannot be derived leaves the item as its tag made it.
        LogTrace(QStringLiteral("TDBAddFilesThread.AutoFillNewItems: значение не выведено, элемент оставлен как есть"));
    }
}

void TDBAddFilesThread::TagFromFileName(TDBFieldID id)
{
    const bool hasTag = (FDBUpdates->State(id) & KXStateNoTag) == 0;
    // The title where the item keeps it: most files have one, and a copy would cost a block.
    if (hasTag && (!id->Str(dsTitle).isEmpty() || !FDBUpdates->Artist(id).isEmpty()))
        return;
    const QString path = WithoutExtension(FDBUpdates->AbsPath(id));
    if (FTagProcessors.size() != size_t(FTagFormats.size())) {
        // Parsed once for the run; a template that does not parse is passed over, as before.
        std::vector<std::unique_ptr<TFileNameToTagProcessor>> parsed;
        for (const QString& format : FTagFormats) {
            try {
                parsed.push_back(std::make_unique<TFileNameToTagProcessor>(format));
            } catch (const EKXError&) {
                parsed.push_back(nullptr);
            }
        }
        FTagProcessors = std::move(parsed);
    }
    for (const std::unique_ptr<TFileNameToTagProcessor>& parsed : FTagProcessors) {
        if (!parsed)
            continue;
        try {
            TFileNameToTagProcessor& processor = *parsed;
            if (!processor.Execute(path))
                continue;
            for (const TDBValue& value : processor.ValueArray)
                if (value.Field != fkxNull)
                    FDBUpdates->ChangeFieldValue(value.Field, id, value.Value);
            return;
        } catch (const EKXError&) {
        }
    }
}

void TDBAddFilesThread::ImportPlayLists()
{
    FMode = wmM3UListImport;
    TCustomDBPlayList scratch(FDBUpdates.get(), idumDelete, nullptr);
    for (CurIdx = 0; CurIdx < uint32_t(FM3UList.size()); ++CurIdx) {
        try {
            QueryParam.SkipCurrent = false;
            CurFile = FM3UList.at(int(CurIdx));
            if (ActionIsAborted())
                return;
            if (OnRemovableDrive(CurFile)) {
                if (FOptions & kxaSkipRemovable)
                    QueryParam.SkipCurrent = true;
                else
                    RunOnOwner([&] { scratch.SetM3UFileName(CurFile, QueryParam); });
            } else {
                scratch.SetM3UFileName(CurFile, QueryParam);
            }
            if (ActionIsAborted())
                return;
            QString name = WithoutExtension(scratch.M3UFileName());
            name.remove(QLatin1Char(':'));
            scratch.SetName(QStringLiteral("Импортированные M3U\\") + name);
            if (!QueryParam.SkipAll && !QueryParam.SkipCurrent && !FDBUpdates->FindPlayList(scratch.M3UFileName())) {
                UpdateStatus();
                scratch.UpdateFromFile(CurFile, nullptr);
                if (scratch.Count() > 0 && !ActionIsAborted())
                    FDBUpdates->PlayLists()->Add(scratch);
            }
            UpdateStatus();
        } catch (...) {
            LogTrace(QStringLiteral("TDBAddFilesThread.ImportPlayLists: исключение при импорте списка воспроизведения пропущено"));
        }
    }
}

void TDBAddFilesThread::CheckLinks()
{
    FMode = wmCheckFileLink;
    TKXDataBase& db = BaseDataBase();
    TDBFieldIDList dead;
    for (const QString& path : FFileList) {
        if (path.isEmpty())
            continue;
        // Held over the folder's items, so that none of them is freed while it is checked.
        auto lock = db.ReadLock();
        for (TDBFieldID id : db.FolderItems(path)) {
            if (ActionIsAborted())
                break;
            CurFile = LinkPathOf(db, id);
            CheckItemLink(db, id, dead);
        }
        if (ActionIsAborted())
            break;
    }
    TakeDeadFiles(db, dead);
}
