/*
 * Picks plug-ins by a file's extension for its tags and properties, and gives album art to the
 * first plug-in that has a function for it. Resume loads the modules on first use and fills
 * FSupportedExt, from which SupportsExt answers. A tag read passes a TPendingRead through
 * PrepareRead, ReadPrepared and FinishRead, in that order, and a plug-in that fails hands over to
 * the next one claiming the extension. Plug-ins are tried in the order they were added.
 */
#include "filework/KXFileSupportPlugInList.h"

#include "catalogue/KXDataBase.h"
#include "filework/KXBitmapBlock.h"
#include "filework/KXExportDataTools.h"
#include "filework/KXHostCallBack.h"
#include "filework/KXPlugIn.h"
#include "filework/KXPlugInManager.h"
#include "items/KXFields.h"
#include "util/LogFile.h"

TFileSupportPlugInList::TFileSupportPlugInList(TKXPlugInManager* parent) : FParent(parent)
{
    AddOwnExtensions(false);
    ExtChanged();
}

void TFileSupportPlugInList::AddOwnExtensions(bool withM3U8)
{
    for (const char* ext : {"m3u", "cue", "aimppl"})
        FSupportedExt.Add(QLatin1String(ext));
    if (withM3U8)
        FSupportedExt.Add(QStringLiteral("m3u8"));
}

void TFileSupportPlugInList::Add(TKXPlugIn* plugIn)
{
    // The lock keeps FItems from growing while Resume walks through it. A plug-in added after
    // Resume brings its extensions but is not loaded here.
    std::lock_guard lock(FResumeLock);
    FItems.push_back(plugIn);
    FSupportedExt.AddAll(plugIn->SupportedFormatExt());
    ExtChanged();
}

void TFileSupportPlugInList::Resume()
{
    if (!Suspended())
        return;
    std::lock_guard lock(FResumeLock);
    if (!Suspended())
        return; // another thread loaded them meanwhile
    // A module may name other extensions once it is loaded, so the list is built anew. One that
    // does not load keeps its place in FItems; later calls test LoadLib or Ready again.
    FSupportedExt.Clear();
    for (TKXPlugIn* plugIn : FItems) {
        plugIn->LoadLib();
        FSupportedExt.AddAll(plugIn->SupportedFormatExt());
    }
    AddOwnExtensions(true);
    ExtChanged();
    // This comes last: a thread that finds the list no longer suspended returns without taking the
    // lock, so the extensions must be complete by then.
    FSuspended.store(false, std::memory_order_release);
}

const TKXExtList& TFileSupportPlugInList::SupportedExt()
{
    Resume();
    return FSupportedExt;
}

TKXExtList TFileSupportPlugInList::ValidExt()
{
    TKXExtList valid = SupportedExt();
    for (const QString& ext : FExtBlackList.Items())
        valid.Remove(ext);
    return valid;
}

// index is a position in SupportedExt(), not in ValidExt(), where blacklisted entries are missing
// and later positions shift.
bool TFileSupportPlugInList::EnabliedExt(int index)
{
    return !FExtBlackList.Contains(SupportedExt().At(index));
}

// Works with or without the leading dot: .cue and cue both match, while an empty string or a lone
// dot gives false.
bool TFileSupportPlugInList::IsPlayListExt(const QString& ext)
{
    static const TKXExtList playListExt = [] {
        TKXExtList list;
        for (const char* e : {"m3u", "pls", "cue", "aimppl", "m3u8"})
            list.Add(QLatin1String(e));
        return list;
    }();
    const QString bare = ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : ext;
    return !bare.isEmpty() && playListExt.Contains(bare);
}

QString TFileSupportPlugInList::FileExt(const QString& fileName)
{
    return FileExtOf(fileName).toString();
}

// The result points into the text of fileName and must not outlive it. song.tar.gz gives gz; in
// C:\a.b\song the backslash is met first, so the folder's dot does not count and the result is
// empty.
QStringView TFileSupportPlugInList::FileExtOf(QStringView fileName)
{
    // One look from the end: a separator met before a dot leaves the name without one.
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        const char16_t c = fileName[i].unicode();
        if (c == u'.')
            return fileName.mid(i + 1);
        if (c == u'\\' || c == u'/')
            break;
    }
    return QStringView();
}

bool TFileSupportPlugInList::SupportsExt(QStringView ext) const
{
    // A run asks for the extension of one file after the other, nearly always the same one.
    struct TLastAnswer
    {
        uint64_t Generation = 0;
        QString Ext;
        bool Supported = false;
    };
    thread_local TLastAnswer last;
    const uint64_t generation = FExtGeneration.load(std::memory_order_acquire);
    // The comparison is case-sensitive, so MP3 after mp3 merely costs another look in the list.
    if (last.Generation != generation || last.Ext != ext) {
        last.Generation = generation;
        last.Ext = ext.toString();
        last.Supported = FSupportedExt.Contains(last.Ext);
    }
    return last.Supported;
}

// Has to follow each change of FSupportedExt, or threads go on using their kept answer. The
// counter is shared by all lists, so an answer kept for one list does not match another. Numbers
// start at 1 and the constructor takes one, so the 0 of a new thread's answer matches no list.
void TFileSupportPlugInList::ExtChanged()
{
    static std::atomic<uint64_t> generations{0};
    FExtGeneration.store(++generations, std::memory_order_release);
}

int32_t TFileSupportPlugInList::ReadTag(TDBFieldID itemID, const QString& fileName, TKXDataBase* dataBase)
{
    return DoTag(toRead, itemID, fileName, dataBase);
}

int32_t TFileSupportPlugInList::WriteTag(TDBFieldID itemID, const QString& fileName, TKXDataBase* dataBase)
{
    return DoTag(toWrite, itemID, fileName, dataBase);
}

// The extension is checked first, so an unsupported file gives prNotSupported even without an
// item. After that, a missing item, or no catalogue from either the caller or the parent, gives
// prFailed.
int32_t TFileSupportPlugInList::DoTag(TTagOp op, TDBFieldID itemID, const QString& fileName, TKXDataBase* dataBase)
{
    Resume();
    const QString ext = FileExt(fileName);
    if (!SupportsExt(ext))
        return prNotSupported;
    if (dataBase == nullptr)
        dataBase = FParent->DataBase();
    if (dataBase == nullptr || itemID == nullptr)
        return prFailed;
    if (op == toRead) {
        TPendingRead read(*this, *dataBase);
        PrepareRead(read, itemID, fileName, 0);
        ReadPrepared(read);
        return FinishRead(read, itemID, fileName);
    }
    int32_t result = prNotSupported; // an extension the host handles itself: no plug-in claims it
    try {
        TKXExportDataHelper helper(dataBase, reinterpret_cast<KXNativeUInt>(this));
        // A plug-in that does not load or does not return prDone makes way for the next, and the
        // last result counts. An exception leaves the loop, so no further plug-in tries to write.
        for (TKXPlugIn* plugIn : FItems) {
            if (!plugIn->ClaimsExt(ext))
                continue;
            if (!plugIn->LoadLib()) {
                result = prFailed;
                continue;
            }
            result = helper.DoExportData(itemID, plugIn->WriteTagProc(), fileName);
            if (result == prDone) {
                helper.ClearStateBits(itemID, KXStateDiffersFromTag | KXStateNoTag);
                break;
            }
        }
    } catch (...) {
        result = prFailed;
    }
    return result;
}

TFileSupportPlugInList::TPendingRead::TPendingRead(TFileSupportPlugInList& list, TKXDataBase& dataBase)
    : FHelper(&dataBase, reinterpret_cast<KXNativeUInt>(&list))
{
}

// Starts at position first and stops at the first prDone, leaving that index in FPlugIn for the
// take-back in FinishRead. If no plug-in from there on claims the file, the result passed in comes
// back unchanged, so an earlier failure is not lost.
int32_t TFileSupportPlugInList::ReadThroughPlugIns(TPendingRead& read, TDBFieldID itemID, const QString& fileName,
                                                   size_t first, int32_t result)
{
    const QString ext = FileExt(fileName);
    for (size_t i = first; i < FItems.size(); ++i) {
        TKXPlugIn* plugIn = FItems[i];
        if (!plugIn->ClaimsExt(ext))
            continue;
        if (!plugIn->LoadLib()) {
            result = prFailed;
            continue;
        }
        result = read.FHelper.ReadRecord(itemID, plugIn->ReadTagProc(), fileName, read.FOperationFlags);
        if (result == prDone) {
            read.FPlugIn = i;
            break;
        }
    }
    return result;
}

// Resets read, so one object can serve file after file, then gathers the item's data for the first
// claiming plug-in that loads. Failures are left in FResult instead of being thrown. FContinueFrom
// tells FinishRead where to go on; NoPlugIn there means that no other plug-in is tried.
void TFileSupportPlugInList::PrepareRead(TPendingRead& read, TDBFieldID itemID, const QString& fileName,
                                         uint32_t operationFlags)
{
    read.FHelper.Release();
    read.FOperationFlags = operationFlags;
    read.FPlugIn = read.FContinueFrom = TPendingRead::NoPlugIn;
    read.FPrepared = false;
    // prNotSupported stays for an extension the host handles itself, which no plug-in claims.
    read.FResult = prNotSupported;
    try {
        Resume();
        const QStringView ext = FileExtOf(fileName);
        if (!SupportsExt(ext))
            return;
        if (itemID == nullptr) {
            read.FResult = prFailed;
            return;
        }
        for (size_t i = 0; i < FItems.size(); ++i) {
            TKXPlugIn* plugIn = FItems[i];
            if (!plugIn->ClaimsExt(ext))
                continue;
            if (!plugIn->LoadLib()) {
                read.FResult = prFailed;
                continue;
            }
            read.FPlugIn = i;
            try {
                read.FHelper.GatherRecord(itemID, operationFlags, fileName);
                read.FPrepared = true;
            } catch (...) {
                read.FResult = prError; // as a read that raised: the next plug-in tries
                read.FContinueFrom = i + 1;
            }
            return;
        }
    } catch (...) {
        read.FResult = prFailed;
        read.FContinueFrom = TPendingRead::NoPlugIn;
    }
}

// Gets no item ID: it works on what GatherRecord collected. FPrepared is cleared at once, so the
// second call from FinishRead does nothing.
void TFileSupportPlugInList::ReadPrepared(TPendingRead& read)
{
    if (!read.FPrepared)
        return;
    read.FPrepared = false;
    try {
        read.FHelper.CompleteRecord(QString());
    } catch (...) {
        read.FResult = prError; // as a read that raised: the next plug-in tries
        read.FContinueFrom = read.FPlugIn + 1;
        return;
    }
    read.FResult = read.FHelper.CallPrepared(FItems[read.FPlugIn]->ReadTagProc());
    // If the plug-in at index 1 fails, FinishRead goes on at index 2. With just 2 plug-ins that is
    // past the end, and the result of index 1 stands.
    if (read.FResult != prDone)
        read.FContinueFrom = read.FPlugIn + 1;
}

int32_t TFileSupportPlugInList::FinishRead(TPendingRead& read, TDBFieldID itemID, const QString& fileName)
{
    try {
        ReadPrepared(read); // a read that was only prepared is done here
        // Each round starts behind the plug-in that failed last, so the loop ends at the latest
        // with the list. prDone is returned only when TakeBack has succeeded too.
        for (;;) {
            if (read.FResult == prDone) {
                try {
                    read.FHelper.TakeBack(itemID);
                    break;
                } catch (...) {
                    // As a read that raised in its take-back: the next claiming plug-in tries.
                    read.FResult = prError;
                    read.FContinueFrom = read.FPlugIn + 1;
                }
            }
            if (read.FContinueFrom == TPendingRead::NoPlugIn)
                break;
            const size_t first = read.FContinueFrom;
            read.FContinueFrom = TPendingRead::NoPlugIn;
            read.FResult = ReadThroughPlugIns(read, itemID, fileName, first, read.FResult);
        }
        if (read.FResult == prDone)
            read.FHelper.ClearStateBits(itemID, KXStateDiffersFromTag);
    } catch (...) {
        return prFailed;
    }
    return read.FResult;
}

// The first ready plug-in with a drawing function decides alone; if it draws nothing, the others
// are not asked. bitmap is emptied beforehand, so a false result leaves no old picture in it.
bool TFileSupportPlugInList::DrawAlbumArt(const QString& fileName, QImage& bitmap, uint32_t thumbWidth,
                                          uint32_t thumbHeiht)
{
    Resume();
    bitmap = QImage();
    for (TKXPlugIn* plugIn : FItems) {
        const TKXDrawAlbumArt draw = plugIn->Ready() ? plugIn->DrawAlbumArtProc() : nullptr;
        if (draw == nullptr)
            continue;
        TKXBitmap* block = nullptr;
        bool drawn = false;
        try {
            drawn = draw(reinterpret_cast<const char16_t*>(fileName.utf16()), &block, thumbWidth, thumbHeiht);
        } catch (...) {
            // The plug-in may have set block before it raised, so the code goes on and still frees
            // it.
            drawn = false;
        }
        if (block == nullptr)
            return false;
        const uint32_t width = block->Width, height = block->Height;
        // The dimensions come from the plug-in, so they are compared with the request and with the
        // real size of the block. For a request of 100 by 100, a picture of 120 by 80 is refused,
        // while 100 by 60 passes if the block is large enough for it.
        const bool usable = drawn && width > 0 && height > 0 && width <= thumbWidth && height <= thumbHeiht
            && KXHostBlockSize(block) >= KXBitmapSize(width, height);
        if (usable) {
            bitmap = KXBitmapToImage(block);
        } else {
            LogTrace(QStringLiteral("DrawAlbumArt: негодная картинка от ") + plugIn->ModuleName());
        }
        KXHostFree(block);
        return usable;
    }
    return false;
}

// The first ready plug-in with an edit function gives the answer, also when it returns false or
// raises.
bool TFileSupportPlugInList::EditAlbumArt(PKXExportArray items)
{
    Resume();
    for (TKXPlugIn* plugIn : FItems) {
        const TKXEditFilesEditProc edit = plugIn->Ready() ? plugIn->AlbumArtEditProc() : nullptr;
        if (edit == nullptr)
            continue;
        try {
            return edit(items);
        } catch (...) {
            return false;
        }
    }
    return false;
}

bool TFileSupportPlugInList::GetPropertysFor(const QString& fileName, PFilePropertys propertys)
{
    return DoPropertys(true, fileName, propertys);
}

bool TFileSupportPlugInList::SetPropertysFor(const QString& fileName, PFilePropertys propertys)
{
    return DoPropertys(false, fileName, propertys);
}

// fileName only selects the plug-in and appears in the log; the plug-in itself receives nothing
// but propertys.
bool TFileSupportPlugInList::DoPropertys(bool get, const QString& fileName, PFilePropertys propertys)
{
    Resume();
    const QString ext = FileExt(fileName);
    if (!SupportsExt(ext))
        return false;
    for (TKXPlugIn* plugIn : FItems) {
        if (!plugIn->ClaimsExt(ext) || !plugIn->LoadLib())
            continue;
        const TFilePropProc proc = get ? plugIn->GetPropProc() : plugIn->SetPropProc();
        if (proc == nullptr)
            continue;
        try {
            // 0 means success. After another value or an exception the next claiming plug-in gets
            // the same propertys, including anything the earlier one wrote there.
            if (proc(propertys) == 0)
                return true;
        } catch (...) {
            LogTrace(QStringLiteral("TFileSupportPlugInList.DoPropertys: исключение модуля при свойствах файла пропущено: ") + fileName);
        }
    }
    return false;
}
