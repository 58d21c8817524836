#include "catalogue/KXDataBaseStream.h"

#include "catalogue/KXDataBase.h"
#include "catalogue/KXDictionaryOrder.h"
#include "catalogue/KXInPlaceWriter.h"
#include "catalogue/KXItemEntryReader.h"
#include "catalogue/KXNotifications.h"
#include "catalogue/KXPlayLists.h"
#include "items/KXPathOrder.h"
#include "items/KXStreamFields.h"
#include "util/BroxPathUtils.h"
#include "util/BroxStreamUtils.h"
#include "util/KXError.h"
#include "util/KXTaskGroup.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

bool OptUseBackupFiles = true;
bool OptSaveViaMemory = true;

namespace {

const char Signature[] = "Korvex v2.0 data base file";
constexpr int SignatureSize = 26;
static_assert(sizeof(Signature) == SignatureSize + 1);

const QString CreatorText = QStringLiteral("Korvex for Linux");
constexpr int32_t HeaderSize = 33;
constexpr int ProgressStep = 1024;
constexpr qint64 ChunkBytes = 1 << 20;

QString DamagedMessage()
{
    return QStringLiteral("Файл каталога повреждён или обрезан");
}

QString WriteFailedMessage()
{
    return QStringLiteral("Не удалось записать каталог");
}

// --- the fixed part ---
//
//   offset size member             offset size member
//   0      4    AbsIndex           71     1    TrackNo
//   4      1    Exist              72     1    DriveType
//   5      1    CustMark           73     8    FileCreationTime
//   6      1    State              81     4    AlbumID
//   7      1    Mark               85     4    GenreID
//   8      1    Rate               89     4    TempoID
//   9      8    LastChangeListTime 93     4    DateID
//   17     8    LastPlayedTime     97     4    LangID
//   25     8    AddedTime          101    4    ModID
//   33     8    HotPoint           105    4    ArtistID
//   41     2    PlayCount          109    4    AlbumArtistID
//   43     2    PlayListEntryCnt   113    4    FullAlbumNameID
//   45     2    Rotation           117    4    EncoderID
//   47     4    DiscSN             121    4    ChanelModeID
//   51     4    FileSize           125    4    BPM
//   55     8    Time               129    4    Gain
//   63     2    BitRate            133    8    CUEShift
//   65     2    SampleRate         141    4    PublisherID
//   67     2    AccessCount        145    4    ComposerID
//   69     2    SkipCount
// CustMark and State change atomically in the record, so they are read and written apart.

constexpr int CustMarkOffset = 5;
constexpr int StateOffset = 6;

template <class D, class F> void VisitFixedPart(D& d, F&& at)
{
    at(0, d.AbsIndex); at(4, d.Exist); at(7, d.Mark); at(8, d.Rate);
    at(9, d.LastChangeListTime); at(17, d.LastPlayedTime); at(25, d.AddedTime); at(33, d.HotPoint);
    at(41, d.PlayCount); at(43, d.PlayListEntryCnt); at(45, d.Rotation); at(47, d.DiscSN);
    at(51, d.FileSize); at(55, d.Time); at(63, d.BitRate); at(65, d.SampleRate);
    at(67, d.AccessCount); at(69, d.SkipCount); at(71, d.TrackNo); at(72, d.DriveType);
    at(73, d.FileCreationTime); at(81, d.AlbumID); at(85, d.GenreID); at(89, d.TempoID);
    at(93, d.DateID); at(97, d.LangID); at(101, d.ModID); at(105, d.ArtistID);
    at(109, d.AlbumArtistID); at(113, d.FullAlbumNameID); at(117, d.EncoderID);
    at(121, d.ChanelModeID); at(125, d.BPM); at(129, d.Gain); at(133, d.CUEShift);
    at(141, d.PublisherID); at(145, d.ComposerID);
}

template <class T> auto AsUnsigned(T value)
{
    if constexpr (std::is_same_v<T, double>)
        return std::bit_cast<uint64_t>(value);
    else if constexpr (std::is_same_v<T, bool>)
        return uint8_t(value ? 1 : 0);
    else
        return std::make_unsigned_t<T>(value);
}

template <class T> void PutLE(char* out, T value)
{
    qToLittleEndian(AsUnsigned(value), out);
}

template <class T> T GetLE(const char* in)
{
    using U = decltype(AsUnsigned(T{}));
    const U raw = qFromLittleEndian<U>(in);
    if constexpr (std::is_same_v<T, double>)
        return std::bit_cast<double>(raw);
    else if constexpr (std::is_same_v<T, bool>)
        return raw != 0;
    else
        return T(raw);
}

// --- writing ---

// The entries of a run of items, encoded into one buffer that is handed to the device in one
// write. Each record's BinDataSeek is set to its entry's offset in the buffer; the file
// position is added once the run's place in the file is known.
class TEntryPart
{
public:
    void Encode(const TDBFieldID* ids, size_t count, const QString& relativeTo)
    {
        FUsed = 0;
        for (size_t i = 0; i < count; ++i) {
            const TDBFieldID id = ids[i];
            id->BinDataSeek = int32_t(FUsed);
            EncodeFixedPart(*id, Grow(KXFixedPartSize));
            for (TDynString s : KXStoredStrings) {
                if (s == dsFilePath && !relativeTo.isEmpty())
                    String(MakeRelPath(relativeTo, id->GetStr(dsFilePath)));
                else
                    String(id->Str(s));
            }
        }
    }

    const char* Bytes() const { return FBytes.get(); }
    size_t Size() const { return FUsed; }

    std::atomic<bool> Ready{false};
    std::exception_ptr Failure; // set before Ready

private:
    char* Grow(size_t bytes)
    {
        if (FUsed + bytes > FCapacity) {
            // The offsets kept in BinDataSeek must fit it.
            if (FUsed + bytes > size_t(std::numeric_limits<int32_t>::max()))
                throw EKXError(QStringLiteral("Каталог слишком велик для записи"));
            const size_t capacity = std::max(FUsed + bytes, std::max(2 * FCapacity, size_t(ChunkBytes)));
            std::unique_ptr<char[]> grown(new char[capacity]);
            if (FUsed > 0)
                std::memcpy(grown.get(), FBytes.get(), FUsed);
            FBytes = std::move(grown);
            FCapacity = capacity;
        }
        char* at = FBytes.get() + FUsed;
        FUsed += bytes;
        return at;
    }

    void String(QStringView text) { PutStreamString(Grow(size_t(StreamStringSize(text.size()))), text); }

    std::unique_ptr<char[]> FBytes; // uninitialised: every byte handed out is written
    size_t FCapacity = 0;
    size_t FUsed = 0;
};

QByteArray HeaderBytes(int32_t itemsOffset, int32_t itemsLength, int32_t itemCount, bool relative)
{
    QByteArray raw(HeaderSize, '\0');
    char* out = raw.data();
    PutLE<int32_t>(out, HeaderSize);
    PutLE<int32_t>(out + 4, KXStreamVersion);
    PutLE<int32_t>(out + 8, itemsOffset);
    PutLE<int32_t>(out + 12, itemsLength);
    PutLE<int32_t>(out + 16, StringsPerItem());
    PutLE<int32_t>(out + 24, KXFixedPartSize);
    PutLE<int32_t>(out + 28, itemCount);
    out[32] = relative ? 1 : 0;
    return raw;
}

int32_t FileOffset(qint64 position)
{
    if (position < 0 || position > std::numeric_limits<int32_t>::max())
        throw EKXError(QStringLiteral("Каталог слишком велик для записи"));
    return int32_t(position);
}

// --- reading ---

struct TStreamHeader
{
    uint32_t Version = 0; // unsigned as stored: a huge number is a newer version, not a negative one
    int32_t ItemsOffset = 0;
    int32_t ItemsLength = 0;
    int32_t StringsPerItem = 0;
    int32_t RecordSize = 0;
    int32_t ItemCount = 0;
    bool RelativeFileNames = false;
};

TStreamHeader ReadHeader(TKXStreamReader& reader)
{
    const int32_t size = reader.Int32();
    if (size < 4)
        reader.Damaged();
    QByteArray raw = reader.Bytes(size - 4);
    raw.prepend(4, '\0');
    if (raw.size() < HeaderSize)
        raw.append(HeaderSize - raw.size(), '\0'); // fields beyond HeaderSize count as 0
    const char* in = raw.constData();
    TStreamHeader header;
    header.Version = GetLE<uint32_t>(in + 4);
    header.ItemsOffset = GetLE<int32_t>(in + 8);
    header.ItemsLength = GetLE<int32_t>(in + 12);
    header.StringsPerItem = GetLE<int32_t>(in + 16);
    header.RecordSize = GetLE<int32_t>(in + 24);
    header.ItemCount = GetLE<int32_t>(in + 28);
    header.RelativeFileNames = in[32] != 0;
    return header;
}

// The dictionaries a stream of this version holds, in stored order.
std::vector<TKXDictionaryKind> StoredDictionaries(uint32_t version)
{
    std::vector<TKXDictionaryKind> kinds{dkGenres, dkLangs, dkDates, dkTempes,
                                         dkAlbums, dkMods, dkArtists, dkAlbumArtists};
    if (version > 7)
        kinds.push_back(dkFullAlbumNames);
    if (version > 8)
        kinds.insert(kinds.end(), {dkFileChanelModes, dkEncoders});
    if (version > 9)
        kinds.insert(kinds.end(), {dkPublishers, dkComposers});
    return kinds;
}

void SeekTo(QIODevice& stream, qint64 position)
{
    if (stream.pos() == position)
        return;
    if (stream.isSequential()) {
        if (position < stream.pos() || stream.skip(position - stream.pos()) != position - stream.pos())
            throw EKXError(DamagedMessage());
        return;
    }
    if (position < 0 || position > stream.size() || !stream.seek(position))
        throw EKXError(DamagedMessage());
}

void SkipBytes(QIODevice& stream, qint64 bytes)
{
    if (bytes <= 0)
        return;
    if (!stream.isSequential() && bytes > stream.size() - stream.pos())
        throw EKXError(DamagedMessage());
    if (stream.skip(bytes) != bytes)
        throw EKXError(DamagedMessage());
}

// The size of the dictionary block at the device's position, with its filler; the device
// stays where it is.
qint64 DictionaryBlockSize(TKXStreamReader& reader, QIODevice& stream)
{
    const QByteArray head = stream.peek(4);
    if (head.size() < 4)
        reader.Damaged();
    const int32_t length = GetLE<int32_t>(head.constData());
    if (length < 4)
        reader.Damaged();
    return int64_t(length) + 4;
}

// One dictionary block with its filler, as bytes for its dictionary to load on any thread.
QByteArray DictionaryBytes(TKXStreamReader& reader, QIODevice& stream)
{
    return reader.Bytes(DictionaryBlockSize(reader, stream));
}

// IDs into dictionaries that the stored version does not have point nowhere: kept, they would
// name whatever value a new dictionary first gives that ID.
void ClearMissingDictionaryIDs(const TKXItemTable& table, uint32_t version)
{
    const std::vector<TKXDictionaryKind> stored = StoredDictionaries(version);
    std::vector<TKXDictionaryKind> missing;
    for (int k = 0; k < dkCount; ++k)
        if (std::find(stored.begin(), stored.end(), TKXDictionaryKind(k)) == stored.end())
            missing.push_back(TKXDictionaryKind(k));
    if (missing.empty())
        return;
    table.ForEach([&missing](int, TDBFieldID id) {
        for (TKXDictionaryKind kind : missing)
            ListedID(id->BinData, kind) = -1;
    });
}

// In-place writes put the writer's own fixed part at each item's position; a file of another
// shape would be damaged by them.
bool WritableInPlace(const TStreamHeader& header)
{
    return header.Version == uint32_t(KXStreamVersion) && header.RecordSize == KXFixedPartSize &&
           header.StringsPerItem == StringsPerItem();
}

// The number of entries that the history record at recordStart stores (its list may hold
// fewer when stored positions were invalid); the device is left where it stood.
int32_t StoredEntryCount(QIODevice& stream, qint64 recordStart, int fallback)
{
    if (stream.isSequential())
        return fallback;
    const qint64 end = stream.pos();
    stream.seek(recordStart);
    TKXStreamReader reader(stream, DamagedMessage());
    for (int i = 0; i < 3; ++i)
        reader.String();
    reader.Bytes(6);
    const int32_t count = reader.Int32();
    stream.seek(end);
    return count;
}

} // namespace

QByteArray CatalogueStreamSignature()
{
    return QByteArray(Signature, SignatureSize);
}

void EncodeFixedPart(const TDBFieldRec& record, char* out)
{
    VisitFixedPart(record.BinData, [out](int offset, const auto& member) { PutLE(out + offset, member); });
    out[CustMarkOffset] = char(record.CustMark());
    out[StateOffset] = char(record.State());
}

namespace {

// Bytes [from, from + bytes) of the stored fixed part into the members of d from first on.
template <size_t Member> void CopyRun(TDBFieldBinData& d, const char* in, int from, size_t bytes)
{
    std::memcpy(reinterpret_cast<char*>(&d) + Member, in + from, bytes);
}

// On a little-endian host the stored members lie as the record holds them, in runs of
// neighbours: a load decodes a million fixed parts, so each run is one copy. The asserts
// check that the members of each run are neighbours in the record, in the stored order.
void DecodeInRuns(const char* in, TDBFieldBinData& d)
{
    using D = TDBFieldBinData;
    static_assert(std::is_standard_layout_v<D>);
    static_assert(offsetof(D, HotPoint) == offsetof(D, LastChangeListTime) + 24 &&
                  offsetof(D, LastPlayedTime) == offsetof(D, LastChangeListTime) + 8 &&
                  offsetof(D, AddedTime) == offsetof(D, LastChangeListTime) + 16);
    static_assert(offsetof(D, FileSize) == offsetof(D, DiscSN) + 4);
    static_assert(offsetof(D, ChanelModeID) == offsetof(D, AlbumID) + 40 &&
                  offsetof(D, GenreID) == offsetof(D, AlbumID) + 4 && offsetof(D, TempoID) == offsetof(D, AlbumID) + 8 &&
                  offsetof(D, DateID) == offsetof(D, AlbumID) + 12 && offsetof(D, LangID) == offsetof(D, AlbumID) + 16 &&
                  offsetof(D, ModID) == offsetof(D, AlbumID) + 20 && offsetof(D, ArtistID) == offsetof(D, AlbumID) + 24 &&
                  offsetof(D, AlbumArtistID) == offsetof(D, AlbumID) + 28 &&
                  offsetof(D, FullAlbumNameID) == offsetof(D, AlbumID) + 32 &&
                  offsetof(D, EncoderID) == offsetof(D, AlbumID) + 36);
    static_assert(offsetof(D, ComposerID) == offsetof(D, PublisherID) + 4);
    static_assert(offsetof(D, Gain) == offsetof(D, BPM) + 4);
    static_assert(offsetof(D, PlayListEntryCnt) == offsetof(D, PlayCount) + 2 &&
                  offsetof(D, Rotation) == offsetof(D, PlayCount) + 4);
    static_assert(offsetof(D, SampleRate) == offsetof(D, BitRate) + 2 &&
                  offsetof(D, AccessCount) == offsetof(D, BitRate) + 4 &&
                  offsetof(D, SkipCount) == offsetof(D, BitRate) + 6);
    static_assert(offsetof(D, Rate) == offsetof(D, Mark) + 1 && offsetof(D, DriveType) == offsetof(D, TrackNo) + 1);
    CopyRun<offsetof(D, AbsIndex)>(d, in, 0, 4);
    d.Exist = in[4] != 0;
    CopyRun<offsetof(D, Mark)>(d, in, 7, 2);                // Mark, Rate
    CopyRun<offsetof(D, LastChangeListTime)>(d, in, 9, 32); // to HotPoint
    CopyRun<offsetof(D, PlayCount)>(d, in, 41, 6);          // to Rotation
    CopyRun<offsetof(D, DiscSN)>(d, in, 47, 8);             // DiscSN, FileSize
    CopyRun<offsetof(D, Time)>(d, in, 55, 8);
    CopyRun<offsetof(D, BitRate)>(d, in, 63, 8);            // to SkipCount
    CopyRun<offsetof(D, TrackNo)>(d, in, 71, 2);            // TrackNo, DriveType
    CopyRun<offsetof(D, FileCreationTime)>(d, in, 73, 8);
    CopyRun<offsetof(D, AlbumID)>(d, in, 81, 44);           // to ChanelModeID
    CopyRun<offsetof(D, BPM)>(d, in, 125, 8);               // BPM, Gain
    CopyRun<offsetof(D, CUEShift)>(d, in, 133, 8);
    CopyRun<offsetof(D, PublisherID)>(d, in, 141, 8);       // PublisherID, ComposerID
}

} // namespace

void DecodeFixedPart(const char* in, int64_t size, TDBFieldRec& record)
{
    char raw[KXFixedPartSize];
    if (size < KXFixedPartSize) {
        EncodeFixedPart(record, raw);
        std::memcpy(raw, in, size_t(std::max<int64_t>(size, 0)));
        in = raw;
    }
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        DecodeInRuns(in, record.BinData);
    } else {
        VisitFixedPart(record.BinData, [in](int offset, auto& member) {
            member = GetLE<std::remove_reference_t<decltype(member)>>(in + offset);
        });
    }
    record.SetCustMark(uint8_t(in[CustMarkOffset]));
    record.SetState(uint8_t(in[StateOffset]));
}

// --- saving ---

namespace {

struct TSaveState
{
    qint64 Start = 0;
    qint64 Written = 0;
};

// The dictionary blocks, each built in memory on the task group and handed over in one
// write, in stored order.
class TDictionaryBlocks
{
public:
    void Encode(const TKXDataBase& db, TKXTaskGroup& group)
    {
        for (int k = 0; k < dkCount; ++k) {
            TBlock* block = &FBlocks[size_t(k)];
            const TDBListedFieldStringList* dictionary = &db.Dictionary(TKXDictionaryKind(k));
            group.Run([block, dictionary] {
                // The writing thread waits for every block, so a block that fails to build
                // (out of memory) is still marked ready, as not saved.
                try {
                    QBuffer buffer(&block->Bytes);
                    buffer.open(QIODevice::WriteOnly);
                    block->Saved = dictionary->SaveToStream(buffer);
                } catch (...) {
                    block->Saved = false;
                }
                block->Ready.store(true, std::memory_order_release);
                block->Ready.notify_one();
            });
        }
    }

    // Waits rather than helping: a task this thread took could be an entry encoder, which
    // waits for this thread's writes. Without helpers every block is ready already.
    void Write(TKXStreamWriter& writer)
    {
        for (TBlock& block : FBlocks) {
            block.Ready.wait(false, std::memory_order_acquire);
            if (!block.Saved)
                throw EKXError(WriteFailedMessage());
            writer.Bytes(block.Bytes);
        }
    }

private:
    struct TBlock
    {
        QByteArray Bytes;
        bool Saved = false;
        std::atomic<bool> Ready{false};
    };
    std::array<TBlock, dkCount> FBlocks;
};

// What write puts on a device, built in memory and handed over in one checked write: the
// play lists count only the bytes a device took, so a device that takes none would pass
// unnoticed and the file would lack them.
template <class F> void WriteInOne(TKXStreamWriter& writer, F&& write)
{
    QBuffer block;
    block.open(QIODevice::WriteOnly);
    write(block);
    writer.Bytes(block.data());
}

// Items per encoded part: a part is about a MiB for items of a few hundred bytes.
constexpr size_t PartItems = 2048;
static_assert(PartItems % ProgressStep == 0);
// Catalogues from this size on are encoded on several threads.
constexpr int ParallelSaveItems = 6144;

// Adds the part's file position to the offsets its encoding left in BinDataSeek.
void PlaceEntries(const TDBFieldID* ids, size_t count, qint64 base)
{
    for (size_t i = 0; i < count; ++i) {
        const qint64 position = base + ids[i]->BinDataSeek;
        ids[i]->BinDataSeek = position <= std::numeric_limits<int32_t>::max() ? int32_t(position) : 0;
    }
}

// The entries are encoded a part at a time into a ring of parts, a few parts ahead, while this
// thread writes the finished parts in order, one write per part. With helpers, each helper
// runs one encoder that takes the next part for itself: the writes never wait for a task to
// be handed over, which under a busy machine cost more than the writes. An encoder that takes
// a slot back from a written part first adds that part's file position to its entries.
class TEntryParts
{
public:
    // ids: the main table's records in order.
    TEntryParts(TKXDataBase& db, std::vector<TDBFieldID> ids, const QString& destFileName, int helpers)
        : FDb(db), FRelativeTo(db.RelativeFileNames ? destFileName : QString()), FIds(std::move(ids)),
          FParts((FIds.size() + PartItems - 1) / PartItems), FRing(size_t(4 * (helpers + 1)))
    {
    }

    // Encoding starts before the blocks ahead of the entries are written.
    void Start(TKXTaskGroup& group)
    {
        for (int i = 0; i < group.Helpers(); ++i)
            group.Run([this] { EncodeParts(); });
    }

    // Ends the encoders without the writes (a failure before them): an encoder waiting for
    // a slot would otherwise hold the task group, and the save, for ever.
    void Stop()
    {
        FStopped.store(true, std::memory_order_release);
        FWritten.store(std::numeric_limits<size_t>::max(), std::memory_order_release);
        FWritten.notify_all();
    }

    // Writes every part from the device's position; returns the number of entries.
    int32_t Write(QIODevice& stream, TKXTaskGroup& group)
    {
        const TStopOnExit stop(*this);
        qint64 position = stream.pos();
        const size_t count = FIds.size();
        for (size_t part = 0; part < FParts; ++part) {
            TSlot& slot = SlotOf(part);
            if (group.Helpers() == 0)
                Encode(part, slot);
            AwaitEncoded(part, slot);
            if (slot.Failure)
                std::rethrow_exception(slot.Failure);
            for (size_t i = part * PartItems; i < part * PartItems + Items(part); i += ProgressStep)
                FDb.DoProgress(prMainTableWrite, int(count) - 1, int(i));
            const qint64 put = stream.write(slot.Entries.Bytes(), qint64(slot.Entries.Size()));
            if (put != qint64(slot.Entries.Size()))
                throw EKXError(WriteFailedMessage());
            slot.Position = position;
            position += put;
            if (group.Helpers() == 0)
                Place(part, slot);
            FWritten.store(part + 1, std::memory_order_release);
            FWritten.notify_all();
        }
        // The parts whose slots no encoder took back.
        for (size_t part = FParts - std::min(FParts, FRing.size()); part < FParts && group.Helpers() > 0; ++part)
            group.Run([this, part] { Place(part, SlotOf(part)); });
        group.Wait();
        return int32_t(count);
    }

private:
    struct TSlot
    {
        TEntryPart Entries;
        std::exception_ptr Failure; // set before Encoded
        std::atomic<size_t> Encoded{0}; // the number of the part it holds, plus one
        qint64 Position = 0;            // of the part it holds, once written
    };

    // The encoders end once the writes end, whether all parts were written or not.
    struct TStopOnExit
    {
        explicit TStopOnExit(TEntryParts& parts) : Parts(parts) {}
        ~TStopOnExit() { Parts.Stop(); }
        TEntryParts& Parts;
    };

    void EncodeParts()
    {
        for (;;) {
            const size_t part = FNext.fetch_add(1, std::memory_order_relaxed);
            if (part >= FParts)
                return;
            TSlot& slot = SlotOf(part);
            // The slot is free once the part it held before has been written.
            const size_t needWritten = part + 1 > FRing.size() ? part + 1 - FRing.size() : 0;
            for (size_t written = FWritten.load(std::memory_order_acquire); written < needWritten;
                 written = FWritten.load(std::memory_order_acquire))
                FWritten.wait(written, std::memory_order_acquire);
            if (FStopped.load(std::memory_order_acquire))
                return;
            if (part >= FRing.size())
                Place(part - FRing.size(), slot);
            Encode(part, slot);
        }
    }

    void Encode(size_t part, TSlot& slot)
    {
        slot.Failure = nullptr;
        try {
            slot.Entries.Encode(First(part), Items(part), FRelativeTo);
        } catch (...) {
            slot.Failure = std::current_exception();
        }
        slot.Encoded.store(part + 1, std::memory_order_release);
        slot.Encoded.notify_one();
    }

    void Place(size_t part, const TSlot& slot) const { PlaceEntries(First(part), Items(part), slot.Position); }

    static void AwaitEncoded(size_t part, TSlot& slot)
    {
        for (size_t encoded = slot.Encoded.load(std::memory_order_acquire); encoded != part + 1;
             encoded = slot.Encoded.load(std::memory_order_acquire))
            slot.Encoded.wait(encoded, std::memory_order_acquire);
    }

    TSlot& SlotOf(size_t part) { return FRing[part % FRing.size()]; }
    const TDBFieldID* First(size_t part) const { return FIds.data() + part * PartItems; }
    size_t Items(size_t part) const { return std::min(PartItems, FIds.size() - part * PartItems); }

    TKXDataBase& FDb;
    const QString FRelativeTo;
    const std::vector<TDBFieldID> FIds;
    const size_t FParts;
    std::vector<TSlot> FRing;
    std::atomic<size_t> FNext{0};    // the next part an encoder takes
    std::atomic<size_t> FWritten{0}; // the parts written so far
    std::atomic<bool> FStopped{false};
};

} // namespace

uint32_t TKXDataBaseStream::Save(TKXDataBase& db, QIODevice& stream, const QString& destFileName)
{
    TKXInPlaceWriter& inPlace = *db.FInPlaceWriter;
    inPlace.Block();
    const qint64 start = stream.pos();
    bool ok = false;
    try {
        db.RefreshPositions(); // the fixed parts and the play lists store table positions
        TKXStreamWriter writer(stream, WriteFailedMessage());
        writer.Bytes(CatalogueStreamSignature());
        writer.String(CreatorText);
        writer.String(db.DataBaseComment);
        const qint64 headerAt = stream.pos();
        writer.Bytes(HeaderBytes(0, 0, 0, db.RelativeFileNames));
        const int helpers = db.Count() >= ParallelSaveItems ? TKXTaskGroup::MachineHelpers() : 0;
        TDictionaryBlocks dictionaries;
        TEntryParts entries(db, db.FItems.ToVector(), destFileName, helpers);
        TKXTaskGroup group(helpers); // ends before the blocks and parts it encodes into
        dictionaries.Encode(db, group);
        entries.Start(group);
        try {
            dictionaries.Write(writer);
        } catch (...) {
            entries.Stop();
            throw;
        }
        const qint64 itemsOffset = stream.pos();
        const int32_t itemCount = entries.Write(stream, group);
        const qint64 itemsEnd = stream.pos();
        if (!stream.seek(headerAt))
            throw EKXError(WriteFailedMessage());
        writer.Bytes(HeaderBytes(FileOffset(itemsOffset), FileOffset(itemsEnd - itemsOffset), itemCount,
                                 db.RelativeFileNames));
        if (!stream.seek(itemsEnd))
            throw EKXError(WriteFailedMessage());
        const qint64 historySeek = stream.pos();
        const int history = db.PlayHistory()->Count();
        WriteInOne(writer, [&db](QIODevice& block) { db.PlayHistory()->WriteToStream(block, QString()); });
        writer.Bytes(QByteArray(4 * std::max(0, KXHistoryCapacity - history), '\0'));
        const qint64 historyRoom = stream.pos() - historySeek;
        const QString playListsDest = db.RelativeFileNames ? destFileName : QString();
        WriteInOne(writer, [&db, &playListsDest](QIODevice& block) { db.PlayLists()->WriteToStream(block, playListsDest); });
        inPlace.Allow(historySeek, historyRoom, itemCount);
        ok = true;
    } catch (...) {
        ok = false;
    }
    const qint64 written = std::max<qint64>(stream.pos() - start, 0);
    db.DoProgress(prMainTableWrite, 0, 0);
    if (!ok) {
        inPlace.Block();
        // 0 means success: a save that failed before its first byte still reports a failure.
        return uint32_t(std::clamp<qint64>(written, 1, std::numeric_limits<uint32_t>::max()));
    }
    db.Notify(kxnSaved);
    return 0;
}

// --- loading ---

namespace {

struct TWriteLocked
{
    explicit TWriteLocked(TKXCatalogueLock& lock) : Lock(lock) { Lock.LockWrite(); }
    ~TWriteLocked() { Lock.UnlockWrite(); }
    TWriteLocked(const TWriteLocked&) = delete;
    TWriteLocked& operator=(const TWriteLocked&) = delete;
    TKXCatalogueLock& Lock;
};

// Catalogues from this size on are loaded on several threads; a smaller one loads on the
// calling thread in about the time that starting the helpers takes.
constexpr int32_t ParallelItems = 6144;
// From this size on the dictionaries hold enough values for the quick order to make up for
// working out its table, which a helper does while the dictionaries are read.
constexpr int32_t QuickOrderItems = 500000;

int LoadHelpers(const QIODevice& stream, const TStreamHeader& header)
{
    if (stream.isSequential() || header.ItemCount < ParallelItems)
        return 0;
    return TKXTaskGroup::MachineHelpers();
}

} // namespace

uint32_t TKXDataBaseStream::Load(TKXDataBase& db, QIODevice& stream, uint32_t& fileVersion,
                                 const QString& sourceFileName)
{
    db.Clear();
    TKXInPlaceWriter& inPlace = *db.FInPlaceWriter;
    inPlace.Block();
    db.FResortedByLoad = false;
    const qint64 start = stream.pos();
    if (stream.read(SignatureSize) != CatalogueStreamSignature()) {
        db.FIsChange = false;
        return 0;
    }
    try {
        TKXStreamReader reader(stream, DamagedMessage());
        reader.String(); // the creator
        db.DataBaseComment = reader.String();
        const TStreamHeader header = ReadHeader(reader);
        fileVersion = header.Version;
        db.RelativeFileNames = header.RelativeFileNames;
        const uint32_t blockVersion = std::min(header.Version, uint32_t(KXStreamVersion));
        TKXItemEntriesShape shape;
        shape.Count = header.ItemCount;
        shape.RecordSize = header.RecordSize;
        shape.StringsPerItem = header.StringsPerItem;
        shape.Length = header.ItemsLength;
        if (header.RelativeFileNames)
            shape.RelativeTo = sourceFileName;
        const auto progress = [&db, &header](int i) { db.DoProgress(prMainTableRead, header.ItemCount, i); };
        size_t count = 0;
        bool sorted = true;
        {
            // Workers may be reading the catalogue: they wait until it is complete.
            const TWriteLocked locked(db.FLock);
            std::atomic<bool> dictionariesRead{true};
            TKXTaskGroup group(LoadHelpers(stream, header)); // ends before the lock does
            // A file's blocks are read where they are loaded, so that the entries' parts need
            // not wait for this thread to read every block first. While the helpers read the
            // entries in parts, this thread works out the quick order and loads the dictionaries:
            // the system's allocator grows a helper's heap a page at a time (each step a change
            // of the mappings that stalls the page faults of every other thread), this thread's
            // in large steps.
            const auto* file = qobject_cast<const QFileDevice*>(&stream);
            const int handle = file && group.Helpers() > 0 && !stream.isSequential() ? file->handle() : -1;
            const bool quickOrder = group.Helpers() > 0 && header.ItemCount >= QuickOrderItems;
            TKXSideWork sideWork;
            if (quickOrder && handle < 0)
                group.Run(PrepareQuickDictionaryOrder);
            else if (quickOrder)
                sideWork.push_back(PrepareQuickDictionaryOrder);
            for (TKXDictionaryKind kind : StoredDictionaries(header.Version)) {
                TDBListedFieldStringList* dictionary = &db.Dictionary(kind);
                if (handle >= 0) {
                    const qint64 at = stream.pos();
                    const qint64 size = DictionaryBlockSize(reader, stream);
                    SkipBytes(stream, size);
                    sideWork.push_back([dictionary, &dictionariesRead, handle, at, size, blockVersion] {
                        QByteArray bytes(size, Qt::Uninitialized);
                        if (ReadFileAt(handle, bytes.data(), size_t(size), at) != size_t(size) ||
                            !dictionary->LoadFromBytes(bytes.constData(), bytes.size(), blockVersion))
                            dictionariesRead = false;
                    });
                    continue;
                }
                group.Run([dictionary, &dictionariesRead, bytes = DictionaryBytes(reader, stream), blockVersion] {
                    if (!dictionary->LoadFromBytes(bytes.constData(), bytes.size(), blockVersion))
                        dictionariesRead = false;
                });
            }
            SeekTo(stream, header.ItemsOffset);
            TKXLoadedItems loaded = ReadItemEntries(stream, shape, group, progress, sideWork);
            db.FItems.AssignSlices(loaded.Table);
            ClearMissingDictionaryIDs(db.FItems, header.Version);
            db.FDeletedCount = loaded.Deleted;
            db.FPositionsStale.store(false, std::memory_order_release);
            count = loaded.Count;
            sorted = loaded.Sorted;
            if (!dictionariesRead)
                throw EKXError(DamagedMessage()); // the records go with the catalogue's Clear
        }

        const qint64 historySeek = stream.pos();
        db.PlayHistory()->ReadFromStream(stream, QString());
        const int32_t history = StoredEntryCount(stream, historySeek, db.PlayHistory()->Count());
        if (header.Version > 11)
            SkipBytes(stream, 4 * int64_t(std::max(0, KXHistoryCapacity - history)));
        const qint64 historyRoom = stream.pos() - historySeek;
        const QString listsSource = header.RelativeFileNames ? sourceFileName : QString();
        db.PlayLists()->ReadFronStream(stream, listsSource); // no bytes at all: no play lists

        if (!sorted) {
            db.UpdateSortedList(); // another build's path order: ours from now on
            db.FResortedByLoad = true;
            db.FIsChange = true;
        }
        if (WritableInPlace(header) && !db.FResortedByLoad)
            inPlace.Allow(historySeek, historyRoom, int(count));
    } catch (...) {
        db.DoProgress(prMainTableRead, 0, 0);
        const qint64 read = stream.pos() - start;
        db.Clear(); // nothing of a half-read catalogue stays
        inPlace.Block();
        db.FResortedByLoad = false;
        db.FIsChange = false;
        return uint32_t(std::clamp<qint64>(read, 2, std::numeric_limits<uint32_t>::max()));
    }
    db.DoProgress(prMainTableRead, 0, 0);
    return 1;
}

uint32_t TKXDataBase::SaveToStream(QIODevice& stream, const QString& destFileName)
{
    return TKXDataBaseStream::Save(*this, stream, destFileName);
}

uint32_t TKXDataBase::LoadFromStream(QIODevice& stream, uint32_t& fileVersion, const QString& soureFileName)
{
    return TKXDataBaseStream::Load(*this, stream, fileVersion, soureFileName);
}
