#pragma once
// TFileSupportPlugInList: the format plug-ins ("fmt_" ones, and "gen_" ones that offer file
// support), asked by file extension to read and write tags, to draw covers and to open the
// picture editor. It does not own its plug-ins (the manager's TKXPluginList does).
//
// The format plug-ins load on first use: every operation calls Resume first, which loads
// them once, in list order, and builds the list of supported extensions.
//
// Results of ReadTag and WriteTag: 0 done; 3 no plug-in supports the extension (also for the
// play-list and cue extensions, which the host handles itself); 4 a claiming plug-in did not
// load or failed with an exception; any other value is the last claiming plug-in's own answer.
// A read that does not succeed takes nothing into the catalogue.
//
// A read may be split for reading ahead on other threads, in three steps: PrepareRead takes
// the item's values for the first claiming plug-in (while the item's catalogue does not
// change: the caller holds its read lock), ReadPrepared makes the record of them and lets that
// plug-in read the file (it touches no catalogue), and FinishRead, on the thread that owns the
// catalogue, takes the record into the item, goes on with the next claiming plug-ins when
// that one failed, and answers as ReadTag.
//
// Thread rules: Resume may be reached first from any thread and runs once. ReadTag, WriteTag,
// PrepareRead, ReadPrepared and DrawAlbumArt run on any thread, several at once. The black
// list, EditAlbumArt and the property calls belong to the main thread.

#include "filework/KXExportDataTools.h"
#include "filework/KXExtList.h"
#include "items/KXItemRecord.h"
#include "pluginapi/KXExportHeader.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <mutex>
#include <vector>

class TKXDataBase;
class TKXPlugIn;
class TKXPlugInManager;

class TFileSupportPlugInList
{
public:
    explicit TFileSupportPlugInList(TKXPlugInManager* parent);

    // Appends the plug-in and takes its current extensions into SupportedExt.
    void Add(TKXPlugIn* plugIn);
    void Resume();
    bool Suspended() const { return FSuspended.load(std::memory_order_acquire); }

    int Count() const { return int(FItems.size()); }
    TKXPlugIn* Items(int index) const { return FItems.at(size_t(index)); }

    // Every extension some format plug-in claims, with those the host handles itself.
    const TKXExtList& SupportedExt();
    // Extensions the user excluded from add runs (main thread).
    TKXExtList& ExtBlackList() { return FExtBlackList; }
    // SupportedExt without the black-listed extensions.
    TKXExtList ValidExt();
    // The extension at index of SupportedExt is not black-listed.
    bool EnabliedExt(int index);
    // m3u, pls, cue, aimppl, m3u8, without case, with or without the dot.
    static bool IsPlayListExt(const QString& ext);
    // The extension of a path without its dot, empty when the file name has none.
    static QString FileExt(const QString& fileName);

    // dataBase null: the manager's catalogue. The item must belong to dataBase.
    int32_t ReadTag(TDBFieldID itemID, const QString& fileName, TKXDataBase* dataBase = nullptr);
    int32_t WriteTag(TDBFieldID itemID, const QString& fileName, TKXDataBase* dataBase = nullptr);

    // One split read of one item of dataBase. It may be used again for another item; its
    // blocks are freed by the next PrepareRead or with it.
    class TPendingRead
    {
    public:
        TPendingRead(TFileSupportPlugInList& list, TKXDataBase& dataBase);
        // Frees the blocks it holds (any thread that may use it).
        void Release() { FHelper.Release(); }
        // ReadPrepared ran and its plug-in read the file.
        bool ReadDone() const { return !FPrepared && FPlugIn != NoPlugIn && FResult == prDone; }

    private:
        friend class TFileSupportPlugInList;
        static constexpr size_t NoPlugIn = size_t(-1);
        TKXExportDataHelper FHelper;
        int32_t FResult = prNotSupported;
        size_t FPlugIn = NoPlugIn;       // whose record is filled, read or kept
        size_t FContinueFrom = NoPlugIn; // the claiming plug-ins from here on are still to try
        bool FPrepared = false;          // filled, not yet read
        uint32_t FOperationFlags = 0;
    };
    // operationFlags join every record's rwOperationFlags (ofFirstReading for an item that
    // will carry the worker mark when its read is finished).
    void PrepareRead(TPendingRead& read, TDBFieldID itemID, const QString& fileName, uint32_t operationFlags);
    void ReadPrepared(TPendingRead& read);
    int32_t FinishRead(TPendingRead& read, TDBFieldID itemID, const QString& fileName);

    // The first plug-in with a cover-drawing procedure draws fileName's cover; false when
    // none has one or it drew nothing usable (a picture larger than asked, or one that
    // does not fit the block it came in).
    bool DrawAlbumArt(const QString& fileName, QImage& bitmap, uint32_t thumbWidth, uint32_t thumbHeiht);
    // Hands the selection to the first plug-in with a picture editor; false when none has
    // one (the caller then ends the selection itself).
    bool EditAlbumArt(PKXExportArray items);
    bool GetPropertysFor(const QString& fileName, PFilePropertys propertys);
    bool SetPropertysFor(const QString& fileName, PFilePropertys propertys);

private:
    enum TTagOp { toRead, toWrite };
    int32_t DoTag(TTagOp op, TDBFieldID itemID, const QString& fileName, TKXDataBase* dataBase);
    // The claiming plug-ins from index first on, until one reads the file; result when none
    // claims it.
    int32_t ReadThroughPlugIns(TPendingRead& read, TDBFieldID itemID, const QString& fileName, size_t first,
                               int32_t result);
    bool DoPropertys(bool get, const QString& fileName, PFilePropertys propertys);
    void AddOwnExtensions(bool withM3U8);
    // SupportedExt().Contains(ext), once Resume has run.
    bool SupportsExt(QStringView ext) const;
    // FileExt as a view of fileName: a read asks it of every file.
    static QStringView FileExtOf(QStringView fileName);
    // SupportedExt changed: answers kept for the earlier list are not used again.
    void ExtChanged();

    TKXPlugInManager* FParent;
    std::vector<TKXPlugIn*> FItems;
    TKXExtList FSupportedExt;
    TKXExtList FExtBlackList;
    std::atomic<bool> FSuspended{true};
    std::atomic<uint64_t> FExtGeneration{0}; // unique among all lists, new at every change
    std::mutex FResumeLock;
};
