/*
 * Resolves virtual track paths to an audio file and a time span, keeping each sheet it could read.
 * ResolveCuePart splits the path, looks the sheet up and calls Add on a miss; Add uses ReadParam,
 * which takes the text from SheetText and the audio files from FindCueAudioFile. FFiles is sorted
 * without case, and outside Add each entry has a Param, which GetItem dereferences unchecked. A
 * sheet that fails leaves no entry, so the next request reads it again.
 */
#include "filework/KXCueCache.h"

#include "catalogue/KXDataBase.h"
#include "filework/KXFileSupportPlugInList.h"
#include "platform/DriveTable.h"
#include "util/BroxPathUtils.h"
#include "util/KXError.h"
#include "util/LogFile.h"

#include <QFileInfo>

#include <algorithm>
#include <map>

namespace {

TCueFilesCashe* TheCache = nullptr;

bool FileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(TDriveTable::Current().ToHostPath(path)).isFile();
}

// Gives 0 for a path without a backslash, as -1 + 1.
qsizetype NameStart(const QString& path)
{
    return path.lastIndexOf(QLatin1Char('\\')) + 1;
}

// The trailing backslash is kept, so a name can be appended directly.
QString FolderOf(const QString& path)
{
    return path.left(NameStart(path));
}

QString WithoutExt(const QString& path)
{
    // A dot before the name belongs to a folder: "D:\a.b\song" is returned unchanged.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot >= NameStart(path) ? path.left(dot) : path;
}

} // namespace

TCueParam::TCueParam(const QString& aSourceFile, const TTimeParamArray& aItems)
    : FSourceFile(aSourceFile), FItems(aItems)
{
}

const TTimeParam& TCueParam::GetTimeParam(int32_t index) const
{
    if (index < 0 || index >= Count())
        throw EKXError(QStringLiteral("Неверный номер элемента"));
    return FItems[size_t(index)];
}

TCueFilesCashe::TCueFilesCashe(TFileSupportPlugInList& aFileSupport)
    : fakedb(std::make_unique<TKXDataBase>()), FileSupport(aFileSupport)
{
    // One scratch item serves every embedded sheet; SheetText clears it before each use.
    fakeid = fakedb->NewItem();
}

TCueFilesCashe::~TCueFilesCashe()
{
    // Another cache may have been registered meanwhile, and that one must stay.
    if (TheCache == this)
        TheCache = nullptr;
}

int32_t TCueFilesCashe::LowerBound(const QString& fileName) const
{
    const auto it = std::lower_bound(FFiles.begin(), FFiles.end(), fileName, [](const TEntry& e, const QString& name) {
        return e.FileName.compare(name, Qt::CaseInsensitive) < 0;
    });
    return int32_t(it - FFiles.begin());
}

int32_t TCueFilesCashe::IndexOf(const QString& fileName) const
{
    const int32_t i = LowerBound(fileName);
    if (i < Count() && FFiles[size_t(i)].FileName.compare(fileName, Qt::CaseInsensitive) == 0)
        return i;
    return -1;
}

int32_t TCueFilesCashe::Add(const QString& fileName)
{
    int32_t index = IndexOf(fileName);
    if (index < 0) {
        index = LowerBound(fileName);
        FFiles.insert(FFiles.begin() + index, TEntry{fileName, nullptr});
    }
    // Dropped before the read, so that an exception leaves the entry empty and it is removed
    // below, instead of keeping outdated times.
    FFiles[size_t(index)].Param.reset();
    try {
        FFiles[size_t(index)].Param = ReadParam(fileName);
    } catch (...) {
        LogTrace(QStringLiteral("TCueFilesCashe.Add: исключение при чтении листа CUE пропущено: ") + fileName);
    }
    if (!FFiles[size_t(index)].Param) {
        FFiles.erase(FFiles.begin() + index);
        return -1;
    }
    return index;
}

QString TCueFilesCashe::SheetText(const QString& fileName)
{
    if (TFileSupportPlugInList::FileExt(fileName).compare(QLatin1String("cue"), Qt::CaseInsensitive) == 0) {
        TCueParser reader;
        if (!reader.LoadFromFile(fileName))
            throw EKXError(QStringLiteral("Не удалось прочитать файл \"%1\"").arg(fileName));
        return reader.Cue();
    }
    // Otherwise the sheet of the file read before would remain if ReadTag sets none.
    fakedb->SetCUESheet(fakeid, QString());
    FileSupport.ReadTag(fakeid, fileName, fakedb.get());
    return fakedb->CUESheet(fakeid);
}

std::unique_ptr<TCueParam> TCueFilesCashe::ReadParam(const QString& fileName)
{
    TCueParser parser;
    parser.SetCue(SheetText(fileName));
    if (parser.Count() == 0)
        return nullptr;
    // Tracks that share a FILE name share one lookup: twelve tracks of one file search the disk
    // once.
    std::map<QString, QString> audioFiles; // FILE name -> audio file
    TTimeParamArray times;
    for (int32_t i = 0; i < parser.Count(); ++i) {
        const TCueItemData& track = *parser.GetItem(i);
        auto [it, fresh] = audioFiles.try_emplace(track.FileName);
        if (fresh)
            it->second = FindCueAudioFile(fileName, track.FileName);
        // A Start of 180 and a Duration of 200 give an end of 380.
        const double end = track.LastInFile ? kCueOpenEnd : track.Start + track.Duration;
        times.push_back(TTimeParam{track.Start, end, it->second});
    }
    return std::make_unique<TCueParam>(times.front().SourceFile, times);
}

QStringList TCueFilesCashe::AudioExtensions()
{
    QStringList result;
    // Play lists are left out so that one lying beside the sheet is not taken for its audio.
    for (const QString& ext : FileSupport.SupportedExt().Items())
        if (!ext.isEmpty() && !TFileSupportPlugInList::IsPlayListExt(ext))
            result << ext;
    return result;
}

QString TCueFilesCashe::FindCueAudioFile(const QString& sheetFile, const QString& f)
{
    QString named = f;
    named.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // For the sheet "D:\CD\x.cue", "a.wav" becomes "D:\CD\a.wav"; a name that starts with a
    // backslash but has no root goes through ExpandRelPathEx.
    if (!named.isEmpty() && PathRoot(named).isEmpty())
        named = named.startsWith(QLatin1Char('\\')) ? ExpandRelPathEx(named, sheetFile) : FolderOf(sheetFile) + named;
    QStringList candidates;
    if (!named.isEmpty())
        candidates << named;
    const QStringList exts = AudioExtensions();
    const QString inSheetFolder = FolderOf(sheetFile) + WithoutExt(named.mid(NameStart(named)));
    // For "E:\rip\a.wav" named in "D:\CD\x.cue" the bases are "E:\rip\a", "D:\CD\a" and "D:\CD\x",
    // in that order. A base that is empty or ends in a backslash has no file name and is skipped.
    for (const QString& base : {WithoutExt(named), inSheetFolder, WithoutExt(sheetFile)})
        if (!base.isEmpty() && !base.endsWith(QLatin1Char('\\')))
            for (const QString& ext : exts)
                candidates << base + QLatin1Char('.') + ext;
    for (const QString& candidate : candidates)
        if (FileExists(candidate))
            return candidate;
    return candidates.isEmpty() ? sheetFile : candidates.last();
}

TCueFilesCashe* CueFilesCashe()
{
    return TheCache;
}

void SetCueFilesCashe(TCueFilesCashe* cache)
{
    TheCache = cache;
}

bool ResolveCuePart(const QString& path, double& start, double& endTime, QString& sourceFile)
{
    TCueFilesCashe* cache = CueFilesCashe();
    if (cache == nullptr)
        return false;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('\\'));
    if (slash <= 0)
        return false;
    // "D:\CD\x.cue\3.cuepart" splits into the sheet "D:\CD\x.cue" and n = 3.
    const QString sheetFile = path.left(slash);
    bool isNumber = false;
    const int32_t n = WithoutExt(path.mid(slash + 1)).toInt(&isNumber);
    // The sheet must exist even when it is cached, so tracks of a deleted sheet stop resolving.
    if (!isNumber || n < 0 || !FileExists(sheetFile))
        return false;
    int32_t index = cache->IndexOf(sheetFile);
    if (index < 0)
        index = cache->Add(sheetFile);
    if (index < 0)
        return false;
    // GetTimeParam throws before the first assignment, so a track number out of range leaves the
    // caller's variables untouched.
    try {
        const TTimeParam& track = cache->GetItem(index).GetTimeParam(n);
        start = track.StartTime;
        endTime = track.EndTime;
        sourceFile = track.SourceFile;
        return true;
    } catch (const EKXError&) {
        return false;
    }
}
