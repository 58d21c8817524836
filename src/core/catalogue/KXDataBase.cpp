#include "catalogue/KXDataBase.h"

#include "util/BroxShellUtils.h"

#include "catalogue/KXDataBaseStream.h"
#include "catalogue/KXInPlaceWriter.h"
#include "catalogue/KXNotifications.h"
#include "catalogue/KXPlayLists.h"
#include "items/KXPathOrder.h"
#include "util/KXError.h"
#include "util/KXFormatUtils.h"
#include "util/LogFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <algorithm>
#include <array>
#include <unordered_map>

namespace {

// Held by UnicList while it marks records, so that two of them never mark at once.
std::mutex UnicListLock;

const QString ErrorTitle = QStringLiteral("Ошибка Korvex");

bool IsTagField(TFields field)
{
    switch (field) {
    case fkxArtist: case fkxAlbumArtist: case fkxAlbum: case fkxCopyright: case fkxTrack:
    case fkxTitle: case fkxURL: case fkxLirics: case fkxGenre: case fkxDate: case fkxComment:
    case fkxBPM: case fkxComposer:
        return true;
    default:
        return false;
    }
}

// Fields whose change counts as the user's edit (it moves LastChangeListTime).
bool IsUserField(TFields field)
{
    const int c = field;
    return c == 6 || c == 8 || (c >= 12 && c <= 19) || (c >= 21 && c <= 23) ||
           (c >= 25 && c <= 44) || c == 47 || c == 48 || (c >= 61 && c <= 71) || c == 75 ||
           c == 76;
}

// The dictionaries whose references a deleted item gives back; the others keep them, so an
// album's or artist's data survive the deletion of its last item.
constexpr TKXDictionaryKind ReleasedOnDelete[] = {
    dkGenres, dkLangs, dkDates, dkTempes, dkEncoders, dkFileChanelModes, dkPublishers, dkComposers,
};

bool OnMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// The child's table is in path order already. Into an empty table it goes as it is; beside a
// table not many times its size the two are merged in one pass (a table entry costs far less
// to build than to search for its place); else each item goes in with one search. An item
// goes after an equal path of the table either way.
void MergeSorted(TKXItemTable& table, const TDBFieldIDList& sorted)
{
    constexpr size_t SearchesPerPass = 4;
    const size_t held = size_t(table.Count());
    if (held == 0) {
        table.Assign(sorted);
        return;
    }
    if (sorted.size() * SearchesPerPass < held) {
        for (TDBFieldID id : sorted)
            table.InsertSorted(id);
        return;
    }
    const TDBFieldIDList mine = table.ToVector();
    TDBFieldIDList merged;
    merged.reserve(mine.size() + sorted.size());
    std::merge(mine.begin(), mine.end(), sorted.begin(), sorted.end(), std::back_inserter(merged),
               [](TDBFieldID a, TDBFieldID b) { return ComparePathsWOCase(a->FilePath(), b->FilePath()) < 0; });
    table.Assign(merged);
}

} // namespace

// --- the lock ---

TKXCatalogueLock::TKXCatalogueLock()
{
    pthread_rwlockattr_t attributes;
    pthread_rwlockattr_init(&attributes);
    pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
    pthread_rwlock_init(&FLock, &attributes);
    pthread_rwlockattr_destroy(&attributes);
}

TKXCatalogueLock::~TKXCatalogueLock()
{
    pthread_rwlock_destroy(&FLock);
}

// How often the calling thread holds this lock for reading. A second read lock must not
// queue behind a waiting writer while the first one blocks that writer.
int& TKXCatalogueLock::ReadDepth()
{
    thread_local std::vector<std::pair<const TKXCatalogueLock*, int>> depths;
    for (auto& entry : depths)
        if (entry.first == this)
            return entry.second;
    for (auto& entry : depths)
        if (entry.second == 0) {
            entry.first = this;
            return entry.second;
        }
    depths.emplace_back(this, 0);
    return depths.back().second;
}

void TKXCatalogueLock::LockWrite()
{
    const std::thread::id self = std::this_thread::get_id();
    if (FWriter.load(std::memory_order_relaxed) == self) {
        ++FDepth;
        return;
    }
    pthread_rwlock_wrlock(&FLock);
    FWriter.store(self, std::memory_order_relaxed);
    FDepth = 1;
}

void TKXCatalogueLock::UnlockWrite()
{
    if (--FDepth > 0)
        return;
    FWriter.store(std::thread::id(), std::memory_order_relaxed);
    pthread_rwlock_unlock(&FLock);
}

void TKXCatalogueLock::lock_shared()
{
    if (FWriter.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
        ++FDepth; // the writer reads under its own lock
        return;
    }
    int& depth = ReadDepth();
    if (depth++ == 0)
        pthread_rwlock_rdlock(&FLock);
}

void TKXCatalogueLock::unlock_shared()
{
    if (FWriter.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
        --FDepth;
        return;
    }
    int& depth = ReadDepth();
    if (--depth == 0)
        pthread_rwlock_unlock(&FLock);
}

struct TKXDataBase::TWriteGuard
{
    explicit TWriteGuard(TKXCatalogueLock& lock) : Lock(lock) { Lock.LockWrite(); }
    ~TWriteGuard() { Lock.UnlockWrite(); }
    TKXCatalogueLock& Lock;
};

// --- lifetime ---

namespace {

// Frees every record of the table. Freeing reads the sizes at each record's end, and a large
// catalogue's records lie far apart: each is asked for a few records ahead.
constexpr size_t FreeAhead = 8;

void FreeRecords(const TKXItemTable& table)
{
    table.ForEachRun([](const TDBFieldID* ids, size_t count) {
        for (size_t i = 0; i < std::min(count, FreeAhead); ++i)
            ids[i]->PrefetchPath(); // the record's end, where its sizes lie, and its path
        for (size_t i = 0; i < count; ++i) {
            if (i + FreeAhead < count)
                ids[i + FreeAhead]->PrefetchPath();
            FreeFieldRec(ids[i]);
        }
    });
}

} // namespace

TKXDataBase::TKXDataBase()
{
    FPlayHistory = std::make_unique<TCustomDBPlayList>(this, idumDelete, this);
    FPlayHistory->FName = QStringLiteral("История воспроизведения");
    FPlayHistory->SetDuplicates(pldupAcept);
    FPlayHistory->SetMaxEntries(KXMaxHistoryEntries);
    for (int kind = 0; kind < dkCount; ++kind) {
        switch (kind) {
        case dkGenres: FDictionaries[kind] = std::make_unique<TDBGengeTable>(); break;
        case dkArtists: FDictionaries[kind] = std::make_unique<TDBArtitsTable>(); break;
        case dkFullAlbumNames: FDictionaries[kind] = std::make_unique<TDBFullAlbumNamesTable>(); break;
        default: FDictionaries[kind] = std::make_unique<TDBListedFieldStringList>(); break;
        }
    }
    FPlayLists = std::make_unique<TDBPlayLists>(this);
    FClipBrd = std::make_unique<TDBIDList>(this, idumDelete);
    FInPlaceWriter = std::make_unique<TKXInPlaceWriter>();
}

TKXDataBase::~TKXDataBase()
{
    FPlayHistory.reset();
    // Listeners hear of the end like of any clearing, but only on the main thread: a worker's
    // child catalogue ends on the worker.
    if (OnMainThread() && Count() > 0)
        Notify(kxnCleared);
    {
        TWriteGuard guard(FLock);
        FreeRecords(FItems);
        FItems.Clear();
    }
    // Background threads (file removal) hold on to the catalogue until they end.
    while (FBkThreadsList.Count() > 0)
        QThread::msleep(100);
}

void TKXDataBase::Clear()
{
    Notify(kxnCleared); // while everything is intact, so that lists drop their IDs
    FPlayLists->Clear();
    FClipBrd->Clear();
    TWriteGuard guard(FLock);
    for (auto& dictionary : FDictionaries)
        dictionary->Clear();
    DataBaseComment.clear();
    ClearChangedFields();
    FreeRecords(FItems);
    FItems.Clear();
    FMarkedChanged.clear();
    FDeletedCount = 0;
    FPositionsStale.store(false, std::memory_order_release);
    FDriveList.DoDrivesChange(); // forgets the disc names
}

// --- adding and finding ---

TDBFieldID TKXDataBase::NewItem()
{
    TWriteGuard guard(FLock);
    const TDBFieldID id = NewFieldRec();
    // Appended, its position is exact whether or not the others' are stale: renumbering them
    // here made filling a catalogue of moved items quadratic.
    id->BinData.AbsIndex = Count();
    FItems.Insert(Count(), id);
    return id;
}

TDBFieldID TKXDataBase::AddFile(const QString& fileName, TKXMultiQueryParam& query)
{
    if (query.AbortAction)
        return nullptr;
    query.SkipCurrent = false;
    QString stored = fileName;
    uint32_t serial = 0;
    if (RemovableDriveOfPath(fileName, serial)) {
        if (query.SkipAll)
            return nullptr;
        QString name = DiskName(serial);
        if (name.isEmpty()) {
            TDiskNameQueryData data{fileName, query.Data};
            if (!OnDataQuery) {
                query.SkipCurrent = true;
            } else {
                try {
                    OnDataQuery(this, kxqNameNewDisc, query, &data);
                } catch (...) {
                    query.SkipCurrent = true;
                }
            }
            if (query.SkipCurrent || query.AbortAction || query.SkipAll)
                return nullptr;
            name = data.DiskName;
            NameDisc(serial, name);
        }
        stored = QLatin1Char('[') + name + QLatin1Char(']') + fileName.mid(fileName.indexOf(u':'));
    }
    bool found = false;
    const int index = FindFileEx(stored, found);
    if (found)
        return nullptr;
    const TDBFieldID id = NewFieldRec(stored);
    id->BinData.DiscSN = serial;
    id->BinData.DriveType = uint8_t(PathDriveType(fileName));
    InsertItem(index, id);
    return id;
}

void TKXDataBase::InsertItem(int index, TDBFieldID id)
{
    TWriteGuard guard(FLock);
    id->BinData.AbsIndex = index;
    FItems.Insert(index, id);
    if (index < Count() - 1)
        MarkPositionsStale(); // the items behind it moved up one
}

TDBFieldID TKXDataBase::FindFile(const QString& fileName)
{
    bool found = false;
    const int index = FItems.Find(fileName, found);
    return found ? FItems.At(index) : nullptr;
}

int TKXDataBase::FindFileEx(const QString& fileName, bool& found)
{
    return FItems.Find(fileName, found);
}

// --- positions ---

int32_t TKXDataBase::AbsIndex(TDBFieldID id) const
{
    RefreshPositions();
    return id->BinData.AbsIndex;
}

void TKXDataBase::RefreshPositions() const
{
    if (!FPositionsStale.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(FPositionsLock);
    if (!FPositionsStale.load(std::memory_order_relaxed))
        return;
    FItems.ForEach([](int index, TDBFieldID id) { id->BinData.AbsIndex = index; });
    FPositionsStale.store(false, std::memory_order_release);
}

// --- deleting ---

// The item's position without renumbering the table: by its stored position while that is
// current, else by a search for its path.
int TKXDataBase::IndexOfItem(TDBFieldID id) const
{
    // The stored position is right where the item still stands there, stale or not (an item
    // appended since the positions went stale, whose empty path no search finds).
    const int index = id->BinData.AbsIndex;
    const bool atStored = index >= 0 && index < Count() && FItems.At(index) == id;
    if (!FPositionsStale.load(std::memory_order_acquire) || atStored)
        return atStored ? index : -1;
    bool found = false;
    const int first = FItems.Find(id->FilePath(), found);
    for (int i = first; i < Count(); ++i) {
        const TDBFieldID at = FItems.At(i);
        if (at == id)
            return i;
        if (ComparePathsWOCase(at->FilePath(), id->FilePath()) != 0)
            break;
    }
    return -1;
}

void TKXDataBase::Del(TDBFieldID id)
{
    ++FDeletedCount;
    if (FUpdateCnt > 0) {
        TWriteGuard guard(FLock);
        id->BinData.Exist = false;
        return;
    }
    {
        TWriteGuard guard(FLock);
        const int index = IndexOfItem(id);
        if (index < 0)
            return; // not listed here
        FItems.RemoveAt(index);
        id->BinData.Exist = false;
        if (index < Count())
            MarkPositionsStale();
    }
    TDBFieldIDList deleted{id};
    Notify(kxnItemsDeleted, &deleted, nullptr);
    FreeDeleted(deleted);
}

void TKXDataBase::DelItems(const TDBFieldIDList& ids)
{
    BeginUpdate();
    for (TDBFieldID id : ids) {
        try {
            Del(id);
        } catch (...) {
            LogTrace(QStringLiteral("TKXDataBase.DelItems: исключение при удалении элемента пропущено"));
        }
    }
    EndUpdate();
}

void TKXDataBase::ReleaseReferences(TDBFieldID id)
{
    for (TKXDictionaryKind kind : ReleasedOnDelete)
        StoreListedValue(id, kind, QString());
}

void TKXDataBase::FreeDeleted(TDBFieldIDList& deleted)
{
    TWriteGuard guard(FLock);
    NullDataChangeFlag = true;
    for (TDBFieldID& id : deleted) {
        ReleaseReferences(id);
        id->BinDataSeek = 0;
        FreeFieldRec(id);
        id = nullptr;
    }
    NullDataChangeFlag = false;
}

void TKXDataBase::PackMainTable()
{
    if (FDeletedCount <= 0)
        return;
    TDBFieldIDList kept;
    TDBFieldIDList deleted;
    int remembered = 0;
    {
        TWriteGuard guard(FLock);
        kept.reserve(size_t(Count()));
        FItems.ForEach([&](int, TDBFieldID id) {
            id->ClearCustMark(CustMarkChanged);
            if (id->BinData.Exist) {
                id->BinData.AbsIndex = int32_t(kept.size());
                kept.push_back(id);
            } else {
                deleted.push_back(id);
            }
        });
        FMarkedChanged.clear(); // every mark went with the walk
        if (!deleted.empty())
            FItems.Assign(kept);
        FPositionsStale.store(false, std::memory_order_release);
        remembered = FDeletedCount;
        FDeletedCount = 0;
    }
    if (deleted.empty())
        return;
    Notify(kxnItemsDeleted, &deleted, NotifyNumber(remembered));
    FreeDeleted(deleted);
}

// --- batches and change recording ---

// The play-list collection batches with the catalogue, so that its notifications follow the
// catalogue's own at the end of a batch and never arrive inside one.
void TKXDataBase::BeginUpdate()
{
    ++FUpdateCnt;
    if (FPlayLists)
        FPlayLists->BeginUpdate();
}

void TKXDataBase::EndUpdate()
{
    const auto closePlayListBatch = [this] {
        if (FPlayLists)
            FPlayLists->EndUpdate();
    };
    --FUpdateCnt;
    if (FUpdateCnt >= 1 || EndUpdateInProgress) {
        closePlayListBatch();
        return;
    }
    EndUpdateInProgress = true;
    try {
        if (!FChangedFieldSet.empty())
            Notify(kxnFieldsChanged, &FChangedFieldSet, nullptr);
        if (FDeletedCount == 0)
            ClearChangedMarks(); // else packing the table clears them in its walk
        ClearChangedFields();
        FUpdateCnt = 0;
        PackMainTable();
    } catch (...) {
        EndUpdateInProgress = false;
        closePlayListBatch(); // in every case, also when the catalogue's end raises
        throw;
    }
    EndUpdateInProgress = false;
    closePlayListBatch();
}

// Only the items marked in the batch are visited: a batch that changes a few items of a large
// catalogue costs what it changed. No item of the list was freed since it was marked, as items
// are freed only by the walk of PackMainTable or outside a batch.
void TKXDataBase::ClearChangedMarks()
{
    TWriteGuard guard(FLock);
    for (TDBFieldID id : FMarkedChanged)
        id->ClearCustMark(CustMarkChanged);
    FMarkedChanged.clear();
}

void TKXDataBase::MarkChangedInBatch(TDBFieldID id)
{
    if (id->HasCustMark(CustMarkChanged))
        return;
    id->TakeCustMark(CustMarkChanged);
    if (FUpdateCnt > 0)
        FMarkedChanged.push_back(id);
}

void TKXDataBase::FieldChanged(TFields field, TDBFieldID id)
{
    if (NullDataChangeFlag)
        return;
    if (id) {
        TWriteGuard guard(FLock);
        NoteChange(field, id);
    } else {
        IncludeChangedField(field);
    }
    BroadcastChange(id);
}

// The part of FieldChanged that the caller does under the write lock it holds for the store.
void TKXDataBase::NoteChange(TFields field, TDBFieldID id)
{
    IncludeChangedField(field);
    MarkChangedInBatch(id);
    if (IsTagField(field)) {
        id->SetStateBits(KXStateDiffersFromTag);
        IncludeChangedField(fkxState);
    }
    if (IsUserField(field)) {
        id->BinData.LastChangeListTime = NowDateTime();
        IncludeChangedField(fkxLastChangeListTime);
    }
}

// FieldSetInclude on the batch's set, told by a bit whether the field is there already: a
// batch records the same few fields for every item it changes.
void TKXDataBase::IncludeChangedField(TFields field)
{
    const size_t bit = std::min<size_t>(size_t(field), KXFieldCount);
    if (FChangedFieldBits.test(bit) && bit < KXFieldCount)
        return;
    FieldSetInclude(FChangedFieldSet, field);
    FChangedFieldBits.set(bit);
}

void TKXDataBase::ClearChangedFields()
{
    FChangedFieldSet.clear();
    FChangedFieldBits.reset();
}

// The part after the lock: outside a batch the change is told at once.
void TKXDataBase::BroadcastChange(TDBFieldID id)
{
    if (FUpdateCnt > 0)
        return;
    if (!FChangedFieldSet.empty())
        Notify(kxnFieldsChanged, &FChangedFieldSet, nullptr);
    if (id)
        id->ClearCustMark(CustMarkChanged);
    ClearChangedFields();
}

// --- broadcasting ---

void TKXDataBase::Notify(uint32_t reason, void* data1, void* data2)
{
    // Items gone or added: the file's positions no longer match, in-place writes wait for a save.
    if (reason == kxnCleared || reason == kxnItemsDeleted || reason == kxnItemsAppended)
        FInPlaceWriter->Block();
    switch (reason) {
    case kxnItemsDeleted: case kxnItemsAppended: case kxnTreePageChanged:
    case kxnFiltersEdited: case kxnTemplateDeleted:
        FIsChange = true;
        break;
    case kxnFieldsChanged:
        if (WriteChangedRecordsInPlace())
            FIsChange = true;
        break;
    case kxnLoaded:
        FIsChange = FResortedByLoad; // a load that sorted the items still needs a save
        FResortedByLoad = false;
        break;
    case kxnSaved:
        FIsChange = false;
        break;
    case kxnTreePagesReplaced:
        if (!data2)
            FIsChange = true;
        break;
    case kxnPlayListsAdded: case kxnPlayListsDeleted: case kxnPlayListsAttributes:
    case kxnPlayListChanged:
        if (FPlayLists && data2 == static_cast<void*>(FPlayLists.get()))
            FIsChange = true;
        break;
    default:
        break;
    }
    // Views, menus and lists live on the main thread; a worker's child catalogue has nobody
    // there to tell, and the registry must not be walked from two threads.
    if (!OnMainThread())
        return;
    try {
        DataBaseNotifications().KXDB_Notify(this, reason, data1, data2);
    } catch (...) {
        LogTrace(QStringLiteral("TKXDataBase.Notify: исключение при рассылке уведомления %1 пропущено").arg(reason));
    }
}

void TKXDataBase::SetShowHiden(bool value)
{
    if (FShowHiden == value)
        return;
    FShowHiden = value;
    Notify(kxnVisibilityChanged);
}

void TKXDataBase::SetShowCensured(bool value)
{
    if (FShowCensured == value)
        return;
    FShowCensured = value;
    Notify(kxnVisibilityChanged);
}

// --- merging a child catalogue ---

void TKXDataBase::TakeOver(TKXDataBaseUpdates& child, TDBFieldIDList& moved)
{
    moved = child.FItems.ToVector();
    // Items of a run share most of their entries (one artist, one album for many files): each
    // child entry is looked up in this catalogue once, and its further items only count. The
    // child's IDs are numbered from 0 as its entries came: most are found by position.
    constexpr int32_t ByPosition = 1 << 20;
    std::array<std::vector<PFastStringListItem>, dkCount> takenAt;
    std::array<std::unordered_map<int32_t, PFastStringListItem>, dkCount> taken;
    const auto takenOf = [&](int k, int32_t childID) -> PFastStringListItem& {
        if (childID >= ByPosition)
            return taken[size_t(k)][childID];
        std::vector<PFastStringListItem>& at = takenAt[size_t(k)];
        if (size_t(childID) >= at.size())
            at.resize(std::max(size_t(childID) + 1, 2 * at.size()), nullptr);
        return at[size_t(childID)];
    };
    for (TDBFieldID id : moved) {
        for (int k = 0; k < dkCount; ++k) {
            const auto kind = TKXDictionaryKind(k);
            int32_t& listed = ListedID(id->BinData, kind);
            if (listed < 0)
                continue; // no entry: stays without one
            PFastStringListItem& known = takenOf(k, listed);
            if (known != nullptr) {
                ++known->ItemCnt;
                listed = known->ItemID;
                continue;
            }
            const int32_t childID = listed;
            listed = Dictionary(kind).AddItem(child.Dictionary(kind).GetItem(childID));
            if (listed >= 0)
                known = Dictionary(kind).GetItem(listed);
        }
    }
    MergeSorted(FItems, moved);
    MarkPositionsStale();
    TWriteGuard childGuard(child.FLock);
    child.FItems.Clear();
    child.FMarkedChanged.clear();
    child.FPositionsStale.store(false, std::memory_order_release);
}

void TKXDataBase::Append(TKXDataBaseUpdates& child)
{
    BeginUpdate();
    try {
        child.FPlayLists->MoveTo(*FPlayLists);
        TDBFieldIDList moved;
        {
            TWriteGuard guard(FLock);
            TakeOver(child, moved);
        }
        Notify(kxnItemsAppended);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TKXDataBase::UpdateSortedList()
{
    TWriteGuard guard(FLock);
    TDBFieldIDList ids = FItems.ToVector();
    const auto less = [](TDBFieldID a, TDBFieldID b) { return CompareByFilePathWOCase(a, b) < 0; };
    if (!std::is_sorted(ids.begin(), ids.end(), less)) {
        std::sort(ids.begin(), ids.end(), less);
        FItems.Assign(ids);
    }
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i]->BinData.AbsIndex = int32_t(i);
    FPositionsStale.store(false, std::memory_order_release);
}

void TKXDataBase::RelocateItem(TDBFieldID id, const QString& path)
{
    TWriteGuard guard(FLock);
    const int index = IndexOfItem(id);
    if (index >= 0)
        FItems.RemoveAt(index);
    id->SetStr(dsFilePath, path);
    if (index >= 0)
        FItems.InsertSorted(id);
    MarkPositionsStale();
}

void TKXDataBase::SetFilePath(TDBFieldID id, const QString& value)
{
    TKXMultiQueryParam query;
    ChangeFilePath(id, value, query);
}

// --- lists of IDs ---

int TKXDataBase::CompareByFilePathWOCase(TDBFieldID id1, TDBFieldID id2)
{
    return ComparePathsWOCase(id1->FilePath(), id2->FilePath());
}

void TKXDataBase::CustomSortIDList(TDBFieldIDList& list, const TFieldCompareFunction& compare, int direction)
{
    if (list.size() < 2)
        return;
    const bool never = false;
    SortIDList(list, 0, int(list.size()) - 1, direction, never, compare);
}

namespace {

template <class TKeep> TDBFieldIDList UniqueIDs(const TDBFieldIDList& ids, TKeep keep)
{
    std::lock_guard<std::mutex> lock(UnicListLock);
    TDBFieldIDList result;
    result.reserve(ids.size());
    for (TDBFieldID id : ids)
        if (id && keep(id) && id->TakeCustMark(CustMarkUnique))
            result.push_back(id);
    for (TDBFieldID id : result)
        id->ClearCustMark(CustMarkUnique);
    return result;
}

} // namespace

TDBFieldIDList TKXDataBase::UnicList(const TDBFieldIDList& ids)
{
    return UniqueIDs(ids, [](TDBFieldID) { return true; });
}

TDBFieldIDList TKXDataBase::UnicList_DiffFromTag(const TDBFieldIDList& ids)
{
    return UniqueIDs(ids, [](TDBFieldID id) { return (id->State() & KXStateDiffersFromTag) != 0; });
}

std::vector<int32_t> TKXDataBase::GetIndexsList(const TDBFieldIDList& ids)
{
    RefreshPositions();
    std::vector<int32_t> indexes;
    indexes.reserve(ids.size());
    for (TDBFieldID id : ids) {
        // A nil entry (lists that keep nil for deleted items) has no position: -1.
        const int32_t index = id ? id->BinData.AbsIndex : -1;
        if (index < 0 || index >= Count())
            Warn(QStringLiteral("Ошибка преобразования списка идентификаторов в список индексов"));
        indexes.push_back(index);
    }
    return indexes;
}

TDBFieldIDList TKXDataBase::ConvertIndexsListToIDList(const std::vector<int32_t>& indexes)
{
    TDBFieldIDList ids;
    ids.reserve(indexes.size());
    for (int32_t index : indexes) {
        if (index < 0 || index >= Count()) {
            Warn(QStringLiteral("Korvex - ошибка преобразования индексного массива: недопустимое значение индекса"));
            return {};
        }
        ids.push_back(FItems.At(index));
    }
    return ids;
}

void TKXDataBase::Warn(const QString& text)
{
    if (OnWarning)
        OnWarning(this, text, ErrorTitle);
    else
        LogTrace(ErrorTitle + QStringLiteral(": ") + text);
}

// --- dictionaries ---

void TKXDataBase::StoreListedValue(TDBFieldID id, TKXDictionaryKind kind, const QString& text)
{
    TWriteGuard guard(FLock);
    int32_t& listed = ListedID(id->BinData, kind);
    TDBListedFieldStringList& dictionary = Dictionary(kind);
    dictionary.DecItemEntry(listed);
    listed = dictionary.Add(text);
}

QString TKXDataBase::ListedValue(TDBFieldID id, TKXDictionaryKind kind) const
{
    return Dictionary(kind).ValueOf(ListedID(id->BinData, kind));
}

QString TKXDataBase::FieldName(TFields field) const
{
    return field < fkxNull ? FieldCaption(field) : QString();
}

void TKXDataBase::DoProgress(TKXDBProgressReason reason, int max, int current)
{
    if (OnProgress)
        OnProgress(this, reason, max, current);
}

// --- disc names: what the drive list knows ---

bool TKXDataBase::RemovableDriveOfPath(const QString& path, uint32_t& serial) const
{
    if (path.isEmpty())
        return false;
    const std::optional<TDriveListItem> drive = FDriveList.ItemOfChar(path.at(0));
    if (!drive)
        return false;
    serial = drive->DriveSN;
    return true;
}

void TKXDataBase::NameDisc(uint32_t diskSN, const QString& name)
{
    FDriveList.SetDriveNameOfSN(diskSN, name);
}

// --- the child catalogue ---

TKXDataBaseUpdates::TKXDataBaseUpdates(TKXDataBase& parent)
    : FParentDataBase(parent)
{
    OnDataQuery = parent.OnDataQuery;
}

TDBFieldID TKXDataBaseUpdates::FindFile(const QString& fileName)
{
    {
        const auto lock = FParentDataBase.ReadLock();
        if (const TDBFieldID id = FParentDataBase.FindFile(fileName))
            return id;
    }
    return TKXDataBase::FindFile(fileName);
}

int TKXDataBaseUpdates::FindFileEx(const QString& fileName, bool& found)
{
    {
        const auto lock = FParentDataBase.ReadLock();
        FParentDataBase.FindFileEx(fileName, found);
        if (found)
            return -1;
    }
    return TKXDataBase::FindFileEx(fileName, found);
}

QString TKXDataBaseUpdates::DiskName(uint32_t diskSN)
{
    QString name;
    {
        const auto lock = FParentDataBase.ReadLock();
        name = FParentDataBase.DiskName(diskSN);
    }
    if (name.isEmpty())
        return TKXDataBase::DiskName(diskSN);
    NameDisc(diskSN, name);
    return name;
}

void TKXDataBaseUpdates::SetFilePath(TDBFieldID id, const QString& value)
{
    QString stored = value;
    uint32_t serial = 0;
    if (RemovableDriveOfPath(value, serial)) {
        QString name = TKXDataBase::DiskName(serial);
        if (name.isEmpty()) {
            const auto lock = FParentDataBase.ReadLock();
            name = FParentDataBase.DiskName(serial);
        }
        if (name.isEmpty() && OnGetDiskName)
            OnGetDiskName(this, name);
        if (name.isEmpty())
            throw EKXError(QStringLiteral("Ошибка задания имени диска"));
        stored = QLatin1Char('[') + name + QLatin1Char(']') + value.mid(value.indexOf(u':'));
    }
    RelocateItem(id, stored);
    FieldChanged(fkxFilePath, id);
}
