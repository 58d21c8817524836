#pragma once
// TKXDataBase: the one in-memory catalogue. It owns one record per catalogued file (an item;
// its ID is the record's address), the main table of the items sorted by stored path
// (KXItemTable, in KXPathOrder's order), the thirteen value dictionaries, and the batching
// of changes between BeginUpdate and EndUpdate, whose changed fields are broadcast (reason 2)
// and whose deletions are packed (reason 1) by the outermost EndUpdate. Every BeginUpdate
// and EndUpdate also opens and closes a batch of the play-list collection, whose
// notifications follow the catalogue's at the end.
//
// IDs: an ID stays valid from the record's creation until the broadcast of its deletion has
// reached every listener, across sorting, packing and merging; a worker's item keeps its ID
// when its child catalogue is merged (Append).
//
// Positions: AbsIndex of an item is its position in the main table. Inserts and removals do
// not renumber the items behind them one by one; the positions are brought up to date in one
// pass when somebody next reads one (AbsIndex, GetIndexsList, saving).
//
// Thread rules: the main thread alone changes the catalogue; its changing calls take the
// write lock themselves and release it before they broadcast. Worker threads read under
// ReadLock() and may change item bits that are atomic (TDBFieldRec::SetStateBits,
// CustMark). The main thread reads without locking. A child catalogue (TKXDataBaseUpdates)
// belongs to the worker that fills it and reads its parent under the parent's read lock.

#include "catalogue/KXFieldCompare.h"
#include "catalogue/KXFieldValues.h"
#include "catalogue/KXItemTable.h"
#include "catalogue/KXLookupTables.h"
#include "discs/KXDriveList.h"
#include "items/KXFields.h"
#include "items/KXIDLists.h"
#include "items/KXItemRecord.h"
#include "util/KXBkThreads.h"

#include <QString>

#include <array>
#include <atomic>
#include <bitset>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include <pthread.h>
#include <thread>

class QIODevice;
class TCustomDBPlayList;
class TDBIDList;
class TDBPlayLists;
class TKXInPlaceWriter;

struct TKXMultiQueryParam
{
    bool SkipCurrent = false;
    bool SkipAll = false;
    bool AbortAction = false;
    void* Data = nullptr; // the owner window of questions
};

// Data of catalogue query 1 (name a newly seen disc).
struct TDiskNameQueryData
{
    QString DiskName;
    void* Owner = nullptr;
};

// Data of catalogue query 2 (insert a disc): the bracketed disc name (or the stored path that
// begins with it), the disc's serial, the window that asks.
struct TDiskQueryData
{
    QString DiskName;
    uint32_t DiskSN = 0;
    void* Owner = nullptr;
};

enum TKXDBProgressReason : uint8_t {
    prAdditionalTableRead, prAdditionalTableWrite, prMainTableRead, prMainTableWrite,
    prBufferUpdate, prFillCollector, pfUser
};

// Catalogue query reasons.
enum : uint32_t { kxqNameNewDisc = 1, kxqInsertDisc = 2, kxqPlayListDuplicates = 3 };

// The catalogue's reader/writer lock. A waiting writer goes before new readers, so workers
// that read all the time never starve the main thread. The writer may take it again (a
// change that calls another change), and a thread that holds it, for writing or reading,
// may take it again for reading.
class TKXCatalogueLock
{
public:
    TKXCatalogueLock();
    ~TKXCatalogueLock();
    TKXCatalogueLock(const TKXCatalogueLock&) = delete;
    TKXCatalogueLock& operator=(const TKXCatalogueLock&) = delete;

    void LockWrite();
    void UnlockWrite();
    void lock() { LockWrite(); }
    void unlock() { UnlockWrite(); }
    void lock_shared();
    void unlock_shared();

private:
    int& ReadDepth();

    pthread_rwlock_t FLock;
    std::atomic<std::thread::id> FWriter{};
    int FDepth = 0;
};

class TKXDataBase : public TKXFieldValues
{
public:
    using TDataQueryEvent =
        std::function<void(TKXDataBase* sender, uint32_t queryReason, TKXMultiQueryParam& param, void* data)>;
    using TProgressEvent =
        std::function<void(TKXDataBase* sender, TKXDBProgressReason reason, int max, int current)>;
    using TGetStringEvent = std::function<void(TKXDataBase* sender, QString& value)>;
    using TWarningEvent =
        std::function<void(TKXDataBase* sender, const QString& text, const QString& title)>;

    TKXDataBase();
    virtual ~TKXDataBase();
    TKXDataBase(const TKXDataBase&) = delete;
    TKXDataBase& operator=(const TKXDataBase&) = delete;

    // Shared access for worker threads: hold the returned lock while reading.
    std::shared_lock<TKXCatalogueLock> ReadLock() { return std::shared_lock<TKXCatalogueLock>(FLock); }
    // For the thread that changes the catalogue: held over many changes (inside a batch, so
    // that nothing is broadcast under it), it makes the write lock each setter takes a count.
    std::unique_lock<TKXCatalogueLock> ChangeLock() { return std::unique_lock<TKXCatalogueLock>(FLock); }

    // --- structure ---
    virtual void Clear();
    virtual TDBFieldID NewItem();
    TDBFieldID AddFile(const QString& fileName, TKXMultiQueryParam& query);
    virtual TDBFieldID FindFile(const QString& fileName);
    virtual int FindFileEx(const QString& fileName, bool& found);
    void Del(TDBFieldID id);
    void DelItems(const TDBFieldIDList& ids);
    void PackMainTable();
    void Append(class TKXDataBaseUpdates& child);
    void UpdateSortedList();
    // Gives a listed item another stored path and moves it to its sorted place; the path of a
    // listed item changes only this way. Nothing is recorded or broadcast.
    void RelocateItem(TDBFieldID id, const QString& path);
    // Stores a new path for an item and records the change: ChangeFilePath with a fresh
    // question. A child catalogue puts paths on a removable drive under the disc's name.
    virtual void SetFilePath(TDBFieldID id, const QString& value);

    virtual void BeginUpdate();
    virtual void EndUpdate();
    int UpdateDepth() const { return FUpdateCnt; }

    void Notify(uint32_t reason, void* data1 = nullptr, void* data2 = nullptr);
    bool DataIsChanged() const { return FIsChange; }
    // Marks the catalogue as needing a save again (a save whose file could not be put in place).
    void MarkChanged() { FIsChange = true; }

    int Count() const { return FItems.Count(); }
    TDBFieldID Items(int index) const { return FItems.At(index); }
    TDBFieldIDList AllItem() const { return FItems.ToVector(); }
    int DeletedCount() const { return FDeletedCount; }
    int32_t AbsIndex(TDBFieldID id) const;

    // --- change recording ---
    void FieldChanging(TFields, TDBFieldID) {}
    void FieldChanged(TFields field, TDBFieldID id);
    const TFieldSet& ChangedFieldSet() const { return FChangedFieldSet; }
    bool NullDataChangeFlag = false;

    // --- lists of IDs ---
    static int CompareByFilePathWOCase(TDBFieldID id1, TDBFieldID id2);
    void CustomSortIDList(TDBFieldIDList& list, const TFieldCompareFunction& compare, int direction);
    TDBFieldIDList UnicList(const TDBFieldIDList& ids);
    // UnicList keeping only items whose State says the catalogue differs from the tag.
    TDBFieldIDList UnicList_DiffFromTag(const TDBFieldIDList& ids);

    // --- changing field values from texts (KXChangeValues.cpp) ---
    // Parses value for the field and calls its setter; false when the field cannot be set
    // from text or value does not parse (nothing changes then). fkxState raises EKXError.
    bool ChangeFieldValue(TFields field, TDBFieldID aItem, const QString& value);
    // The same for every item, in one batch; a value that does not parse changes no item.
    bool ChangeFieldValueInList(TFields field, const TDBFieldIDList& aItems, const QString& value);
    // Copies source's values (an item of this catalogue) onto dest, an item of destDB (nil:
    // this catalogue), through destDB's setters; title, comment, copyright and cue sheet are
    // copied without a change record.
    void CopyBasicData(TDBFieldID source, TDBFieldID dest, TKXDataBase* destDB);
    // Sets or clears the pending new file name (characters a file name cannot hold become "_");
    // FileNamesChangedCnt follows.
    void SetFileName(TDBFieldID id, const QString& value);
    TDBFieldIDList GetFileNameChangedItems() const;
    // Gives the item a new path and moves it to its place in the main table, keeping its ID;
    // another item with that path is deleted. False when nothing changed because the new
    // path's disc has no name and the question was skipped or aborted, or SkipAll was set.
    virtual bool ChangeFilePath(TDBFieldID id, const QString& value, TKXMultiQueryParam& multiQueryParam);

    // --- comparison and sorting by fields and templates (KXFieldCompare.h, KXSorting.cpp) ---
    TFieldCompareFunction GetCompareFnc(TFields cmpField, bool useLangLocale, bool caseSens) const;
    TFieldEqFunction GetEqFnc(TFields cmpField, bool caseSens) const;
    // Sorts by the field, then orders runs of equal items by the field's chain of further keys.
    void ComplexSortIDList(TDBFieldIDList& list, TFields fieldToSort, const bool& abortFlag, int direction);
    void ComplexSortIDList(TDBFieldIDList& list, TFields fieldToSort, int direction);
    void PostSortIDList(TDBFieldIDList& list, TFields sortedField, const bool& abortFlag, int direction);
    void PostSortIDList(TDBFieldIDList& list, TFields sortedField, int direction);
    // Sorts by the rendered text of a template in the locale's order; no post-sort.
    void SortIDListByFmt(TDBFieldIDList& list, const QString& fmt, const bool& abortFlag, int direction);
    void SortIDListByFmt(TDBFieldIDList& list, const QString& fmt, int direction);
    std::vector<int32_t> GetIndexsList(const TDBFieldIDList& ids);
    // Turns positions into IDs in place; an invalid position empties the list and warns.
    TDBFieldIDList ConvertIndexsListToIDList(const std::vector<int32_t>& indexes);

    // --- dictionaries ---
    TDBListedFieldStringList& Dictionary(TKXDictionaryKind kind) { return *FDictionaries[kind]; }
    const TDBListedFieldStringList& Dictionary(TKXDictionaryKind kind) const { return *FDictionaries[kind]; }
    TDBGengeTable& Genres() { return static_cast<TDBGengeTable&>(Dictionary(dkGenres)); }
    TDBArtitsTable& Artists() { return static_cast<TDBArtitsTable&>(Dictionary(dkArtists)); }
    TDBFullAlbumNamesTable& FullAlbumNames()
    {
        return static_cast<TDBFullAlbumNamesTable&>(Dictionary(dkFullAlbumNames));
    }
    // The value of one dictionary field of an item becomes text (release, then add); the
    // change is not recorded.
    void StoreListedValue(TDBFieldID id, TKXDictionaryKind kind, const QString& text);
    QString ListedValue(TDBFieldID id, TKXDictionaryKind kind) const;

    // --- catalogue properties ---
    QString FieldName(TFields field) const;
    QString DataBaseComment;
    QString FFormatLastChangeListTimeStr = QStringLiteral("dd mmmm yyyy - hh:mm");
    QString FFormatLastPlayedTimeStr = QStringLiteral("dd mmmm yyyy - hh:mm");
    QString FFormatAddedTimeStr = QStringLiteral("dd mmmm yyyy");
    QString FFormatHotPoint = QStringLiteral("dd mmmm yyyy - hh:mm");
    QString FM3UTitleFmtStr = QStringLiteral(":%2: - :%1|%f");
    bool RelativeFileNames = false;
    int FileNamesChangedCnt = 0;
    bool ShowHiden() const { return FShowHiden; }
    bool ShowCensured() const { return FShowCensured; }
    void SetShowHiden(bool value);
    void SetShowCensured(bool value);
    // The play-list collection; its notifications mark the catalogue changed.
    TDBPlayLists* PlayLists() const { return FPlayLists.get(); }
    TCustomDBPlayList* PlayHistory() const { return FPlayHistory.get(); }
    TDBIDList* ClipBrd() const { return FClipBrd.get(); }

    // --- the template language (KXTemplates.h; defined in KXDataBaseTemplates.cpp) ---
    // Unknown field characters raise EKXError when the renderer reaches them.
    QString Format(const QString& fmtString, TDBFieldID id) const;
    QString FormatWOSection(const QString& fmtString, TDBFieldID id) const;
    QString FormatWOSectionHTMLConvert(const QString& fmtString, TDBFieldID id) const;

    TDataQueryEvent OnDataQuery;
    TProgressEvent OnProgress;
    TWarningEvent OnWarning; // messages to the user; without a handler they go to the trace
    TGetStringEvent OnGetDiskName; // last resort for a disc name
    virtual void DoProgress(TKXDBProgressReason reason, int max, int current);

    // --- disc names (the drive list fills these in) ---
    TKXBkThreadsList& BkThreadsList() { return FBkThreadsList; }
    TDriveList& DriveList() { return FDriveList; }
    const TDriveList& DriveList() const { return FDriveList; }
    // The serial of the removable drive that holds path's first character, false for none.
    virtual bool RemovableDriveOfPath(const QString& path, uint32_t& serial) const;
    virtual void NameDisc(uint32_t diskSN, const QString& name);

    // --- removable discs and file locations (KXRemovableDiscs.cpp) ---
    // A disc's name: the mounted drive's entry, else the stored paths of its items and play
    // lists; empty when nothing knows the serial.
    virtual QString DiskName(uint32_t diskSN);
    virtual QString DiskNameOfFile(const QString& fileName);
    // A name that no stored disc path uses yet; couner counts on across calls.
    virtual QString ValidDiskName(const QString& aDiskName, int32_t& couner, const QString& fmtStr);
    bool IsValidDiskName(const QString& aDiskName, QString& validName);
    bool IsValidDiskName(const QString& aDiskName);
    // A usable path of the item, asking (query 2) for a missing disc; empty when the disc was
    // not inserted. Never raises.
    void GetRealFileName(TDBFieldID itemId, TKXMultiQueryParam& multiQueryParam, QString& result, void* ownerDlg);
    // Deletes the items and, in the background, their files. An item whose disc is not
    // inserted (the question skipped, or no answer) stays; an aborted question deletes nothing.
    void DellItemsFromDrive(const TDBFieldIDList& idList, void* monitor);
    TDBFieldIDList FolderItems(const QString& path);
    virtual TCustomDBPlayList* FindPlayList(const QString& fileName);
    void CheckFSRegistry(TDBFieldID aItem);
    void SetBrokenLinkSilent(TDBFieldID id, bool value);

    // --- the catalogue stream (KXDataBaseStream.h) and in-place writes (KXInPlaceWriter.h) ---
    // 0 on success, else the bytes written before the failure (at least 1).
    uint32_t SaveToStream(QIODevice& stream, const QString& destFileName);
    // 0 for a wrong signature, 1 for a complete load, else the bytes read before the failure;
    // a failed load leaves the catalogue empty and unchanged.
    uint32_t LoadFromStream(QIODevice& stream, uint32_t& fileVersion, const QString& soureFileName);
    QString SourceFile() const;
    void SetSourceFile(const QString& name); // opens or closes the file for in-place writes
    void AddToPlayHistory(TDBFieldID itemID);

protected:
    // Whether a stored disc path of this catalogue already uses the name (without case).
    virtual bool DiskNameTaken(const QString& name);
    // True when the changed records could not all be written into the open file.
    virtual bool WriteChangedRecordsInPlace();
    TKXCatalogueLock& WriteLock() { return FLock; }
    void Warn(const QString& text);

private:
    friend class TKXDataBaseUpdates;
    friend class TKXDataBaseBuffer; // copies fixed fields between catalogues under their locks
    friend class TKXFieldValues; // the accessors store under the write lock
    friend class TKXDataBaseStream;
    struct TWriteGuard;

    void InsertItem(int index, TDBFieldID id);
    int IndexOfItem(TDBFieldID id) const;
    void ReleaseReferences(TDBFieldID id);
    void FreeDeleted(TDBFieldIDList& deleted);
    void ClearChangedMarks();
    // Marks the item changed; inside a batch it is remembered, so that the batch's end clears
    // the marks it took. Under the write lock.
    void MarkChangedInBatch(TDBFieldID id);
    void NoteChange(TFields field, TDBFieldID id);
    void IncludeChangedField(TFields field);
    void ClearChangedFields();
    void BroadcastChange(TDBFieldID id);
    void MarkPositionsStale() { FPositionsStale.store(true, std::memory_order_release); }
    void RefreshPositions() const;
    void TakeOver(TKXDataBaseUpdates& child, TDBFieldIDList& moved);

    mutable TKXCatalogueLock FLock;
    TKXItemTable FItems;
    mutable std::atomic<bool> FPositionsStale{false};
    mutable std::mutex FPositionsLock;
    std::array<std::unique_ptr<TDBListedFieldStringList>, dkCount> FDictionaries;
    int FUpdateCnt = 0;
    int FDeletedCount = 0;
    TFieldSet FChangedFieldSet;
    std::bitset<KXFieldCount + 1> FChangedFieldBits; // the codes in FChangedFieldSet, for a quick test
    std::vector<TDBFieldID> FMarkedChanged; // items marked changed in the open batch
    bool FIsChange = false;
    bool EndUpdateInProgress = false;
    bool FShowHiden = true;
    bool FShowCensured = true;
    std::unique_ptr<TCustomDBPlayList> FPlayHistory;
    std::unique_ptr<TDBPlayLists> FPlayLists;
    std::unique_ptr<TDBIDList> FClipBrd;
    TDriveList FDriveList;
    TKXBkThreadsList FBkThreadsList;
    std::unique_ptr<TKXInPlaceWriter> FInPlaceWriter;
    bool FResortedByLoad = false; // the load sorted the items: the file needs saving
};

// A worker's private catalogue, merged into its parent with TKXDataBase::Append. It consults
// the parent first (under the parent's read lock), so a worker never adds a path or a disc
// name that the catalogue already has.
class TKXDataBaseUpdates : public TKXDataBase
{
public:
    explicit TKXDataBaseUpdates(TKXDataBase& parent);
    TKXDataBase& ParentDataBase() const { return FParentDataBase; }

    TDBFieldID FindFile(const QString& fileName) override;
    int FindFileEx(const QString& fileName, bool& found) override;
    QString DiskName(uint32_t diskSN) override;
    // Raises EKXError "Ошибка задания имени диска" when no disc name can be found.
    void SetFilePath(TDBFieldID id, const QString& value) override;

protected:
    bool DiskNameTaken(const QString& name) override; // here or in the parent

public:
    QString DiskNameOfFile(const QString& fileName) override;
    TCustomDBPlayList* FindPlayList(const QString& fileName) override;

private:
    TKXDataBase& FParentDataBase;
};
