/*
 * Holds play lists of catalogue items, the collection that owns them, and their binary stream
 * form. A list wraps its changes in DoBeforeChange and DoChange, which trim it to its bound, mark
 * it as differing from its file and broadcast through the parent database. The collection does the
 * same for adding, removing and attribute changes, but queues them between BeginUpdate and
 * EndUpdate and announces them together at the end of the outermost batch. Reading and writing
 * must keep the same field order, since records carry no tags. TDBPlayListGroup holds plain
 * pointers to lists owned elsewhere.
 */
#include "catalogue/KXPlayLists.h"

#include "catalogue/KXDataBase.h"
#include "util/BroxPathUtils.h"
#include "util/BroxStreamUtils.h"
#include "util/BroxTextUtils.h"
#include "util/KXError.h"

#include <QCollator>
#include <QIODevice>
#include <QLocale>
#include <QtEndian>

#include <algorithm>
#include <iterator>

TPlayListDupMode DefaultPlayListDupMode = pldupUserQuery;

namespace {

// QStringLiteral takes its length from the literal, so the leading null character does not cut the
// separator short.
const QString RecordSeparator = QStringLiteral(u"\u0000\u0001\u0002");
constexpr qint64 ChunkBytes = 64 * 1024;

[[noreturn]] void Damaged()
{
    throw EKXError(QStringLiteral("Ошибка чтения списка воспроизведения: данные повреждены"));
}

template <class T> void PutLE(QByteArray& bytes, T value)
{
    char raw[sizeof(T)];
    qToLittleEndian<T>(value, raw);
    bytes.append(raw, sizeof(T));
}

// A short read throws, so total counts complete values alone.
template <class T> T ReadLE(QIODevice& stream, int& total)
{
    char raw[sizeof(T)];
    if (stream.read(raw, sizeof(T)) != qint64(sizeof(T)))
        Damaged();
    total += int(sizeof(T));
    return qFromLittleEndian<T>(raw);
}

// Whether a random-access device still holds bytes; a sequential one is trusted and read in
// chunks, so that a false count never allocates more than arrives.
void CheckRemaining(QIODevice& stream, qint64 bytes)
{
    if (!stream.isSequential() && bytes > stream.size() - stream.pos())
        Damaged();
}

// The byte count is computed in 64 bits, since count * 4 can exceed the int range. A count of
// 20000 means 80000 bytes, requested as 65536 and then, if the device delivers in full, 14464.
std::vector<int32_t> ReadPositions(QIODevice& stream, int32_t count, int& total)
{
    if (count < 0)
        Damaged();
    CheckRemaining(stream, qint64(count) * 4);
    std::vector<int32_t> positions;
    QByteArray bytes;
    qint64 left = qint64(count) * 4;
    while (left > 0) {
        const QByteArray chunk = stream.read(std::min(left, ChunkBytes));
        // The device may deliver less than asked, and the loop goes on with the rest; an empty
        // chunk means end or error and must throw, or the loop would never finish.
        if (chunk.isEmpty())
            Damaged();
        bytes += chunk;
        left -= chunk.size();
    }
    positions.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        positions[size_t(i)] = qFromLittleEndian<int32_t>(bytes.constData() + 4 * i);
    total += int(bytes.size());
    return positions;
}

// Text before and after the record separator; false when the text has none.
bool SplitAtSeparator(const QString& text, QString& before, QString& after)
{
    const qsizetype at = text.indexOf(RecordSeparator);
    if (at < 0)
        return false;
    before = text.left(at);
    after = text.mid(at + RecordSeparator.size());
    return true;
}

// Both sides of the comparison in IndexOfName pass through this key, so names differing only in
// case match under the default locale's rules.
QString NameKey(const QString& name)
{
    return QLocale().toLower(EnsureFirstChar(u'\\', name));
}

} // namespace

// --- TCustomDBPlayList ---

TCustomDBPlayList::TCustomDBPlayList(TKXDataBase* parentDataBase, TDBIDListAutoUpdateMode updateMode,
                                     void* owner, const TDBFieldIDList& list)
    : TCustomDBIDList(parentDataBase, updateMode, list), FOwner(owner)
{
    JoinNotifications();
}

TCustomDBPlayList::~TCustomDBPlayList()
{
    // Done in the destructor's body, while this class's members still exist.
    LeaveNotifications();
}

void TCustomDBPlayList::Broadcast(uint32_t reason, void* data1, void* data2) const
{
    if (FParent)
        FParent->Notify(reason, data1, data2);
}

void TCustomDBPlayList::DoBeforeChange()
{
    Broadcast(kxnPlayListChanging, this, FOwner);
    TCustomDBIDList::DoBeforeChange();
}

void TCustomDBPlayList::DoChange()
{
    // Trimming comes first, so that listeners of the changes below see the list at its final
    // length. FDiffFromM3U is likewise set before the broadcast, because a listener may ask for
    // it.
    DropOldestBeyondBound();
    TCustomDBIDList::DoChange();
    // ReadFromStream sets IsInternalChange, which keeps the flag it has just read from being
    // overwritten here.
    if (!IsInternalChange)
        FDiffFromM3U = true;
    Broadcast(kxnPlayListChanged, this, FOwner);
}

void TCustomDBPlayList::SetMaxEntries(int maxEntries)
{
    // Zero means no bound, and negative values become zero. Nothing is cut here: a list already
    // too long is trimmed at its next DoChange.
    FMaxEntries = std::max(0, maxEntries);
}

// The oldest entries go in steps of DroppedAtBound, so that a list at its bound is not cut
// again at every add.
void TCustomDBPlayList::DropOldestBeyondBound()
{
    if (FMaxEntries == 0 || List.size() <= size_t(FMaxEntries))
        return;
    // Rounds the excess up to whole steps. With a step of 10 and a bound of 100, a list of 101
    // entries has an excess of 1 and loses 10, leaving 91, so nine more fit before the next cut. A
    // bound smaller than DroppedAtBound becomes the step itself, and the final minimum keeps the
    // erase inside the list.
    const size_t excess = List.size() - size_t(FMaxEntries);
    const size_t step = size_t(std::min(DroppedAtBound, FMaxEntries));
    const size_t dropped = std::min(List.size(), (excess + step - 1) / step * step);
    List.erase(List.begin(), List.begin() + ptrdiff_t(dropped));
}

void TCustomDBPlayList::DataBaseNotify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2)
{
    // The collection's lists outlive a clearing of the catalogue; the collection itself is
    // cleared by its owner.
    if (reason == kxnCleared && FCollection)
        return;
    TCustomDBIDList::DataBaseNotify(dataBase, reason, data1, data2);
}

void TCustomDBPlayList::AttributeChanged()
{
    // Within a batch the list is queued once however many attributes change; EndUpdate sends the
    // queue.
    if (FCollection && FCollection->InBatch()) {
        FCollection->QueueAttributeChange(this);
        return;
    }
    // This pointer list lives until the broadcast returns, so a listener that needs it later must
    // copy the contents.
    TPlayListPtrList changed{this};
    Broadcast(kxnPlayListsAttributes, &changed, FOwner);
}

void TCustomDBPlayList::SetName(const QString& value)
{
    FName = value;
    AttributeChanged();
}

void TCustomDBPlayList::SetGroup(const QString& value)
{
    FGroup = value;
    AttributeChanged();
}

void TCustomDBPlayList::SetComment(const QString& value)
{
    if (FComment == value)
        return;
    FComment = value;
    AttributeChanged();
}

void TCustomDBPlayList::SetImageIndex(int value)
{
    if (FImageIndex == value)
        return;
    FImageIndex = value;
    // Sent at once, even within a batch, and Data1 is the list itself, not a pointer list as for
    // the other attributes.
    Broadcast(kxnPlayListImage, this, nullptr);
}

// FOwner and FCollection are not copied, so a copy made by TDBPlayLists::Add stays with the
// collection that made it. The change is broadcast directly, not through DoChange, which leaves
// the copied FDiffFromM3U as it was in the source and does not apply the bound.
void TCustomDBPlayList::Assign(const TCustomDBPlayList& source)
{
    FDiffFromM3U = source.FDiffFromM3U;
    FName = source.FName;
    FGroup = source.FGroup;
    FM3UFileName = source.FM3UFileName;
    FDiskSN = source.FDiskSN;
    FParent = source.FParent;
    OnChange = source.OnChange;
    FAutoUpdateMode = source.FAutoUpdateMode;
    FComment = source.FComment;
    FImageIndex = source.FImageIndex;
    List = source.List;
    Broadcast(kxnPlayListChanged, this, FOwner);
}

void TCustomDBPlayList::AppendIDs(const TDBFieldIDList& list)
{
    if (!list.empty())
        TCustomDBIDList::AddList(list);
}

void TCustomDBPlayList::Add(TDBFieldID id, void* monitorForm)
{
    AddList(TDBFieldIDList{id}, monitorForm);
}

void TCustomDBPlayList::AddList(const TDBFieldIDList& list, void* monitorForm)
{
    // A list without a mode of its own follows the program-wide default, looked up at each call,
    // so a changed default takes effect at once.
    const TPlayListDupMode mode = FDublicates == pldupDefault ? DefaultPlayListDupMode : FDublicates;
    const auto newOnes = [&] {
        TDBFieldIDList fresh = list;
        IDListExclude(fresh, List);
        return fresh;
    };
    if (mode == pldupIgnore) {
        AppendIDs(newOnes());
        return;
    }
    // Without a parent or a handler nobody can be asked, and control falls through to the last
    // line, which appends the whole list, duplicates included.
    if (mode == pldupUserQuery && FParent && FParent->OnDataQuery) {
        TDBFieldIDList common;
        IDListIntersect(List, list, common);
        if (common.empty()) {
            AppendIDs(list);
            return;
        }
        // The handler replies through this object: a skip or abort flag adds nothing, the number 1
        // in Data adds the IDs the list lacks, and other Data adds the whole list.
        TKXMultiQueryParam answer;
        try {
            FParent->OnDataQuery(FParent, kxqPlayListDuplicates, answer, monitorForm);
        } catch (...) {
            return; // an answer that never came adds nothing
        }
        if (answer.SkipCurrent || answer.SkipAll || answer.AbortAction)
            return;
        AppendIDs(answer.Data == NotifyNumber(1) ? newOnes() : list);
        return;
    }
    AppendIDs(list);
}

// Writes three strings, then the disc serial (4 bytes), the differs flag (1), the update mode (1),
// the entry count (4) and 4 bytes per position. Three live entries thus make the part after the
// strings 22 bytes long. ReadFromStream depends on this exact order.
int TCustomDBPlayList::WriteToStream(QIODevice& stream, const QString& destFilename) const
{
    int total = WriteStreamString(FName + RecordSeparator + QString::number(FImageIndex), stream);
    total += WriteStreamString(FGroup + RecordSeparator + FComment, stream);
    // Given a destination name, the path is stored relative to it; the reader must then pass the
    // name of the file it reads to get the full path back.
    total += WriteStreamString(destFilename.isEmpty() ? FM3UFileName : MakeRelPath(destFilename, FM3UFileName), stream);
    // A nil entry (the place of a deleted item) has no position: it is left out, as a stored
    // position that names no item would cost the list all its entries when read.
    TDBFieldIDList live;
    live.reserve(List.size());
    std::copy_if(List.begin(), List.end(), std::back_inserter(live), [](TDBFieldID id) { return id != nullptr; });
    // Without a parent no position can be found, so each entry is written as -1, which the reader
    // drops.
    const std::vector<int32_t> positions =
        FParent ? FParent->GetIndexsList(live) : std::vector<int32_t>(live.size(), -1);
    QByteArray bytes;
    PutLE<uint32_t>(bytes, FDiskSN);
    PutLE<uint8_t>(bytes, FDiffFromM3U ? 1 : 0);
    PutLE<uint8_t>(bytes, uint8_t(FAutoUpdateMode));
    PutLE<int32_t>(bytes, int32_t(positions.size()));
    for (int32_t position : positions)
        PutLE<int32_t>(bytes, position);
    // A failed write returns -1 and adds nothing to the total; it does not throw.
    return total + int(std::max<qint64>(stream.write(bytes), 0));
}

// Entries are stored as positions in the catalogue, so the parent must already hold the items in
// the order they had when the list was written. An error empties the entries and is rethrown
// without DoChange, while strings and flags read before it keep their new values.
int TCustomDBPlayList::ReadFromStream(QIODevice& stream, const QString& sourceFilename)
{
    DoBeforeChange();
    const bool wasInternal = IsInternalChange;
    IsInternalChange = true;
    int total = 0;
    try {
        QString text;
        total += ReadStreamString(text, stream);
        QString before, after;
        // A text without the separator is taken whole as the name, and the image index keeps its
        // value; the same holds below for the group and the comment.
        if (SplitAtSeparator(text, before, after)) {
            bool ok = false;
            const int image = after.toInt(&ok);
            if (ok)
                FImageIndex = image;
            FName = before;
        } else {
            FName = text;
        }
        total += ReadStreamString(text, stream);
        if (SplitAtSeparator(text, before, after)) {
            FGroup = before;
            FComment = after;
        } else {
            FGroup = text;
        }
        total += ReadStreamString(text, stream);
        FM3UFileName = sourceFilename.isEmpty() ? text : ExpandRelPath(sourceFilename, text);
        FDiskSN = ReadLE<uint32_t>(stream, total);
        FDiffFromM3U = ReadLE<uint8_t>(stream, total) != 0;
        // A byte other than idumSetToNull becomes idumDelete, so the field never takes an unknown
        // mode from the stream.
        FAutoUpdateMode = ReadLE<uint8_t>(stream, total) == idumSetToNull ? idumSetToNull : idumDelete;
        const int32_t count = ReadLE<int32_t>(stream, total);
        std::vector<int32_t> positions = ReadPositions(stream, count, total);
        // Earlier writers stored nil entries as -1; they are dropped, the rest of the list stays.
        std::erase(positions, -1);
        // Without a parent the list stays empty, but the positions have been consumed, so the
        // stream stands at the next record.
        List = FParent ? FParent->ConvertIndexsListToIDList(positions) : TDBFieldIDList();
    } catch (...) {
        List.clear();
        IsInternalChange = wasInternal;
        throw;
    }
    // Must run before IsInternalChange is restored, or DoChange would mark a freshly read list as
    // differing from its file.
    DoChange();
    IsInternalChange = wasInternal;
    return total;
}

// --- TDBPlayLists ---

TDBPlayLists::TDBPlayLists(TKXDataBase* parent)
    : FParent(parent)
{
}

TDBPlayLists::~TDBPlayLists() = default;

int TDBPlayLists::IndexOf(const TCustomDBPlayList* list) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == list)
            return int(i);
    return -1;
}

// Data2 is the collection, the same pointer its lists pass as FOwner, so a listener can tell which
// collection a change belongs to.
void TDBPlayLists::Broadcast(uint32_t reason, void* data1) const
{
    if (FParent)
        FParent->Notify(reason, data1, const_cast<TDBPlayLists*>(this));
}

// Stores a copy owned by the collection; the caller keeps its own list. Returns the index of the
// copy, which goes to the end.
int TDBPlayLists::Add(const TCustomDBPlayList& item)
{
    auto list = std::make_unique<TCustomDBPlayList>(FParent, idumDelete, this);
    list->FCollection = this;
    list->Assign(item);
    TCustomDBPlayList* added = list.get();
    FItems.push_back(std::move(list));
    if (InBatch()) {
        FAdded.push_back(added);
    } else {
        TPlayListPtrList one{added};
        Broadcast(kxnPlayListsAdded, &one);
    }
    return Count() - 1;
}

void TDBPlayLists::Remove(size_t index)
{
    std::unique_ptr<TCustomDBPlayList> list = std::move(FItems[index]);
    FItems.erase(FItems.begin() + qsizetype(index));
    if (InBatch()) {
        // Kept alive until the batch ends, because FAdded and FAtributeChanged may hold plain
        // pointers to it. A list added and removed in one batch is therefore still valid when
        // EndUpdate announces it.
        FDeleted.push_back(std::move(list));
        return;
    }
    TPlayListPtrList one{list.get()};
    Broadcast(kxnPlayListsDeleted, &one); // the list is freed after everybody heard of it
}

void TDBPlayLists::DeleteList(TCustomDBPlayList* list)
{
    const int index = IndexOf(list);
    if (index >= 0)
        Remove(size_t(index));
}

// When this is the outermost batch, EndUpdate finds the collection empty and sends
// kxnPlayListsBatchEmpty in place of kxnPlayListsDeleted, even if there was nothing to remove.
void TDBPlayLists::Clear()
{
    BeginUpdate();
    while (!FItems.empty())
        Remove(0);
    EndUpdate();
}

void TDBPlayLists::QueueAttributeChange(TCustomDBPlayList* list)
{
    if (std::find(FAtributeChanged.begin(), FAtributeChanged.end(), list) == FAtributeChanged.end())
        FAtributeChanged.push_back(list);
}

void TDBPlayLists::EndUpdate()
{
    // Batches nest, and only the outermost end announces. The test keeps a surplus call from
    // driving the counter below zero.
    if (FUpdateCnt > 0)
        --FUpdateCnt;
    if (FUpdateCnt > 0)
        return;
    // Each queue is taken first, so that a listener that starts a batch of its own finds
    // empty queues.
    TPlayListPtrList attributes = std::exchange(FAtributeChanged, {});
    TPlayListPtrList added = std::exchange(FAdded, {});
    std::vector<std::unique_ptr<TCustomDBPlayList>> deleted = std::exchange(FDeleted, {});
    // An empty collection gets this single reason in place of the three below. The removed lists
    // are still held by the local deleted, so pointers in attributes stay valid during the call.
    if (FItems.empty()) {
        Broadcast(kxnPlayListsBatchEmpty, &attributes);
        return;
    }
    if (!attributes.empty())
        Broadcast(kxnPlayListsAttributes, &attributes);
    if (!added.empty())
        Broadcast(kxnPlayListsAdded, &added);
    // The lists are freed when this function returns, after the listeners have been called.
    if (!deleted.empty()) {
        TPlayListPtrList gone;
        for (const auto& list : deleted)
            gone.push_back(list.get());
        Broadcast(kxnPlayListsDeleted, &gone);
    }
}

int TDBPlayLists::IndexOfName(const QString& name) const
{
    const QString key = NameKey(name);
    for (size_t i = 0; i < FItems.size(); ++i)
        if (NameKey(FItems[i]->Name()) == key)
            return int(i);
    return -1;
}

// The first spelling met is kept: lists in "Rock", "ROCK" and "Jazz" give "Jazz", "Rock". A list
// without a group contributes an empty string.
QStringList TDBPlayLists::Groups() const
{
    QStringList groups;
    for (const auto& list : FItems)
        if (!groups.contains(list->Group(), Qt::CaseInsensitive))
            groups << list->Group();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(groups.begin(), groups.end(), collator);
    return groups;
}

bool TDBPlayLists::HaveChangedPL() const
{
    return std::any_of(FItems.begin(), FItems.end(), [](const auto& list) { return list->DiffFromM3U(); });
}

// Lists are taken from the back, so A, B, C arrive in dest as C, B, A. Each gets dest's parent,
// owner and collection before it is stored. No kxnPlayListsAdded is sent for dest; the closing
// Clear announces that this collection is now empty. dest must be another collection, as the loop
// ends when FItems runs out.
void TDBPlayLists::MoveTo(TDBPlayLists& dest)
{
    dest.FItems.reserve(dest.FItems.size() + FItems.size());
    while (!FItems.empty()) {
        std::unique_ptr<TCustomDBPlayList> list = std::move(FItems.back());
        FItems.pop_back();
        list->FParent = dest.FParent;
        list->FOwner = &dest;
        list->FCollection = &dest;
        dest.FItems.push_back(std::move(list));
    }
    Clear();
}

int TDBPlayLists::WriteToStream(QIODevice& stream, const QString& destFileName) const
{
    QByteArray count;
    PutLE<int32_t>(count, int32_t(FItems.size()));
    int total = int(std::max<qint64>(stream.write(count), 0));
    for (const auto& list : FItems)
        total += list->WriteToStream(stream, destFileName);
    return total;
}

int TDBPlayLists::ReadFronStream(QIODevice& stream, const QString& sourceFileName)
{
    // The old lists go before the first byte is read, so they are gone even when reading fails.
    Clear();
    char raw[4];
    const qint64 got = stream.read(raw, 4);
    if (got <= 0)
        return 0; // a stream that ends before the block holds no play lists
    if (got != 4)
        Damaged();
    const int32_t count = qFromLittleEndian<int32_t>(raw);
    int total = 4;
    try {
        // The smallest record: three empty stream strings, the serial, two bytes and a count.
        if (count < 0)
            Damaged();
        // A count of 1000 needs at least 28000 bytes left in a random-access stream; a false count
        // fails here, before a list is created.
        CheckRemaining(stream, qint64(count) * 28);
        for (int32_t i = 0; i < count; ++i) {
            auto list = std::make_unique<TCustomDBPlayList>(FParent, idumDelete, this);
            list->FCollection = this;
            // Broadcasts the list's own changing and changed reasons while it is not yet in
            // FItems, so a listener that asks IndexOf for it gets -1.
            total += list->ReadFromStream(stream, sourceFileName);
            FItems.push_back(std::move(list));
        }
    } catch (...) {
        // Drops the lists already read too, so a failure leaves an empty collection and not part
        // of one.
        Clear();
        throw;
    }
    if (FParent)
        FParent->Notify(kxnPlayListsRead, nullptr, nullptr);
    return total;
}

// --- TDBPlayListGroup ---

namespace {

[[noreturn]] void GroupRangeError()
{
    throw EKXError(QStringLiteral("TDBPlayListGroup: индекс выходит за пределы массива"));
}

} // namespace

int TDBPlayListGroup::Add(TCustomDBPlayList* list)
{
    FItems.push_back(list);
    return Count() - 1;
}

// Removes the first occurrence, and does nothing for a list that is not in the group;
// DataBaseNotify relies on that.
void TDBPlayListGroup::Delete(TCustomDBPlayList* list)
{
    const int index = IndexOf(list);
    if (index >= 0)
        Delete(index);
}

void TDBPlayListGroup::Delete(int index)
{
    if (index < 0 || index >= Count())
        GroupRangeError();
    FItems.erase(FItems.begin() + index);
}

void TDBPlayListGroup::Clear()
{
    // clear alone keeps the capacity; shrink_to_fit asks for the memory back.
    FItems.clear();
    FItems.shrink_to_fit();
}

TCustomDBPlayList* TDBPlayListGroup::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        GroupRangeError();
    return FItems[size_t(index)];
}

int TDBPlayListGroup::IndexOf(const TCustomDBPlayList* list) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), list);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TDBPlayListGroup::DataBaseNotify(TKXDataBase*, uint32_t reason, void* data1, void*)
{
    if (reason != kxnPlayListsDeleted || !data1)
        return;
    // Data1 is the pointer list built by TDBPlayLists, which may name lists outside this group.
    // The pointers are used for comparison alone.
    for (TCustomDBPlayList* gone : *static_cast<TPlayListPtrList*>(data1))
        Delete(gone);
}
