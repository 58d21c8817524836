#pragma once
// One catalogue item: the fixed part (stored byte for byte in the catalogue file, written
// field by field), the item's strings and the position of its fixed part in the open file.
// An item's ID is the address of its record, so a record is never copied or moved while the
// catalogue holds it.
//
// Thread rules: the main thread changes records while holding the catalogue's write lock;
// workers read them under the read lock. The State and CustMark bytes are the exception:
// their bits change atomically from any thread (workers set the broken-link bit, operations
// mark records), so they are read and changed only through the accessors below.

#include <QString>
#include <QStringView>

#include <atomic>
#include <cstdint>

// Bits of CustMark: private marks of one operation, cleared before it returns.
enum : uint8_t {
    CustMarkUnique = 0x01,    // UnicList
    CustMarkChanged = 0x04,   // changed in the current batch
    CustMarkIDListOp = 0x10,  // IDListExclude, IDListIntersect
    CustMarkWorker = 0x20,    // the add-files run and the export tools
    CustMarkSelection = 0x40, // the lists' selection routines
};

// The fixed part. Members are ordered here to avoid padding; the stored order and offsets
// belong to the catalogue stream.
struct TDBFieldBinData
{
    double LastChangeListTime = 0;
    double LastPlayedTime = 0;
    double AddedTime = 0;
    double HotPoint = 0;
    double Time = 0;
    double FileCreationTime = 0;
    double CUEShift = 0;
    int32_t AbsIndex = -1;
    uint32_t DiscSN = 0;
    uint32_t FileSize = 0;
    int32_t AlbumID = -1;
    int32_t GenreID = -1;
    int32_t TempoID = -1;
    int32_t DateID = -1;
    int32_t LangID = -1;
    int32_t ModID = -1;
    int32_t ArtistID = -1;
    int32_t AlbumArtistID = -1;
    int32_t FullAlbumNameID = -1;
    int32_t EncoderID = -1;
    int32_t ChanelModeID = -1;
    int32_t PublisherID = -1;
    int32_t ComposerID = -1;
    int32_t BPM = 0;
    int32_t Gain = 0;
    uint16_t PlayCount = 0;
    uint16_t PlayListEntryCnt = 0;
    uint16_t Rotation = 0;
    int16_t BitRate = 0;
    uint16_t SampleRate = 0;
    uint16_t AccessCount = 0;
    uint16_t SkipCount = 0;
    bool Exist = true;
    uint8_t CustMarkBits = 0; // through TDBFieldRec's accessors only
    uint8_t StateBits = 0;    // through TDBFieldRec's accessors only
    uint8_t Mark = 0;
    uint8_t Rate = 0;
    uint8_t TrackNo = 0;
    uint8_t DriveType = 0;
};

// The item's strings, in the record's order. FileNameBuf is a pending new file name and is
// never stored.
enum TDynString : uint8_t {
    dsFilePath, dsTitle, dsTrack, dsComment, dsURL, dsLirics, dsTrackList, dsAdditional1,
    dsAdditional2, dsCopyright, dsCUESheet, dsFileNameBuf,
    dsCount
};

class TArenaBatch;
struct TDBFieldRec;

// A text as a stream stores it: UTF-16LE code units at any alignment (Native: in the host's
// order, as a QString holds them).
struct TDBStoredText
{
    const void* Data = nullptr;
    size_t Units = 0;
    bool Native = false;
};

// The strings in one allocation: a mask of the non-empty ones, their lengths, then their
// UTF-16 text. Most items carry only a few, and a catalogue of a million items must stay
// small. The record keeps its path apart (TDBFieldRec::Str), so use the record's accessors.
class TDBFieldDynData
{
public:
    TDBFieldDynData() = default;
    ~TDBFieldDynData();
    TDBFieldDynData(const TDBFieldDynData&) = delete;
    TDBFieldDynData& operator=(const TDBFieldDynData&) = delete;

    QStringView View(TDynString index) const;
    QString Get(TDynString index) const { return View(index).toString(); }
    void Set(TDynString index, QStringView value);
    // Sets the strings whose bits are set in which (1 << index) to their values in one
    // rewrite: the block that Set of each of them in turn would leave.
    void SetSome(const QStringView (&values)[dsCount], unsigned which);
    // Replaces every string at once (one allocation, where Set makes one per call).
    void SetAll(const QStringView (&values)[dsCount]);
    // The same from stored texts, with memory from batch (nil: the shared arena).
    void SetAll(const TDBStoredText (&values)[dsCount], TArenaBatch* batch);
    void Clear();
    // Bytes held beyond the object itself (for memory figures).
    size_t HeapBytes() const;

private:
    friend TDBFieldRec* NewFieldRec(const TDBStoredText (&texts)[dsCount], uint16_t present, TArenaBatch& batch);
    struct Block;
    struct TBlockShape
    {
        uint16_t Mask = 0;
        size_t Header = 0;
        size_t Bytes = 0;
    };
    // Of the values whose bits are set in present (each with units).
    static TBlockShape ShapeOf(const TDBStoredText (&values)[dsCount], uint16_t present);
    // Blocks are never changed once written.
    static Block* WriteBlock(void* memory, const TBlockShape& shape, const TDBStoredText (&values)[dsCount]);
    // Every string of the block in one pass.
    void Views(QStringView (&values)[dsCount]) const;
    Block* FBlock = nullptr;
};

// The path is held right behind the record, in the same allocation, because searching the
// main table reads the paths of many records in a row: one memory access each instead of two.
// A path that outgrows the room it was made with moves to the strings.
struct TDBFieldRec
{
    TDBFieldBinData BinData;
    int32_t BinDataSeek = 0; // position of the fixed part in the open catalogue file, 0 unknown

private:
    uint16_t FPathLength = 0; // PathInStrings when the path lives among the strings
    uint16_t FPathRoom = 0;   // characters of room behind the record, and StringsBehind
    TDBFieldDynData DynDat;

public:

    // A listed item's path changes only through TKXDataBase::RelocateItem, which keeps the
    // main table in order.
    QStringView Str(TDynString index) const;
    QString GetStr(TDynString index) const { return Str(index).toString(); }
    void SetStr(TDynString index, QStringView value);
    // Several strings but the path (dsFilePath's bit is ignored) in one rewrite; see
    // TDBFieldDynData::SetSome.
    void SetStrs(const QStringView (&values)[dsCount], unsigned which);
    // Inline: searches and sorts read the paths of many records in a row.
    QStringView FilePath() const
    {
        if (FPathLength == PathInStrings)
            return DynDat.View(dsFilePath);
        return QStringView(InlinePath(), qsizetype(FPathLength));
    }
    // Starts loading the memory that FilePath reads (searches touch it a step ahead).
    void PrefetchPath() const
    {
        __builtin_prefetch(reinterpret_cast<const char*>(this + 1) - 16);
        __builtin_prefetch(reinterpret_cast<const char*>(this + 1) + 48);
    }

    uint8_t State() const;
    void SetState(uint8_t value);
    void SetStateBits(uint8_t mask);
    void ClearStateBits(uint8_t mask);

    uint8_t CustMark() const;
    bool HasCustMark(uint8_t mask) const { return (CustMark() & mask) != 0; }
    void SetCustMark(uint8_t value);
    // Sets the bits; returns true when none of them was set before (the caller took them).
    bool TakeCustMark(uint8_t mask);
    void ClearCustMark(uint8_t mask);

private:
    friend TDBFieldRec* NewFieldRec(QStringView path);
    friend TDBFieldRec* NewFieldRec(const TDBStoredText (&texts)[dsCount], uint16_t present, TArenaBatch& batch);
    friend void FreeFieldRec(TDBFieldRec* id);
    static constexpr uint16_t PathInStrings = 0xFFFF;
    // A record made from a stream holds its first strings' block behind the room of its path,
    // after the block's size (KeptSizeBytes): the bit in FPathRoom says so.
    static constexpr uint16_t StringsBehind = 0x8000;
    static constexpr uint16_t LongestRoom = 0x7FFF;
    static constexpr size_t KeptSizeBytes = 4;
    size_t PathRoom() const { return FPathRoom & LongestRoom; }
    char16_t* InlinePath() { return reinterpret_cast<char16_t*>(this + 1); }
    const char16_t* InlinePath() const { return reinterpret_cast<const char16_t*>(this + 1); }
};

using TDBFieldID = TDBFieldRec*;

// A fresh record: fixed part zero, Exist true, AbsIndex -1, every dictionary ID -1, strings
// empty but the path, BinDataSeek 0.
TDBFieldID NewFieldRec(QStringView path = {});
// A fresh record with every string (texts[dsFilePath] the path) set in one step, from the
// bytes of a stream without copying them first; memory from batch.
TDBFieldID NewFieldRec(const TDBStoredText (&texts)[dsCount], TArenaBatch& batch);
// The same where only the texts whose bits are set in present (1 << index) hold units; the
// others are not read.
TDBFieldID NewFieldRec(const TDBStoredText (&texts)[dsCount], uint16_t present, TArenaBatch& batch);
void FreeFieldRec(TDBFieldID id);

// The thirteen value dictionaries, in the order of the catalogue stream.
enum TKXDictionaryKind : uint8_t {
    dkGenres, dkLangs, dkDates, dkTempes, dkAlbums, dkMods, dkArtists, dkAlbumArtists,
    dkFullAlbumNames, dkFileChanelModes, dkEncoders, dkPublishers, dkComposers,
    dkCount
};

// The record's ID into one dictionary (a kind out of range reads the genre's). Inline: every
// fill of a record and every dictionary setter asks it.
inline int32_t& ListedID(TDBFieldBinData& data, TKXDictionaryKind kind)
{
    static constexpr int32_t TDBFieldBinData::*Members[dkCount] = {
        &TDBFieldBinData::GenreID,         &TDBFieldBinData::LangID,        &TDBFieldBinData::DateID,
        &TDBFieldBinData::TempoID,         &TDBFieldBinData::AlbumID,       &TDBFieldBinData::ModID,
        &TDBFieldBinData::ArtistID,        &TDBFieldBinData::AlbumArtistID, &TDBFieldBinData::FullAlbumNameID,
        &TDBFieldBinData::ChanelModeID,    &TDBFieldBinData::EncoderID,     &TDBFieldBinData::PublisherID,
        &TDBFieldBinData::ComposerID,
    };
    return data.*Members[kind < dkCount ? kind : dkGenres];
}

inline int32_t ListedID(const TDBFieldBinData& data, TKXDictionaryKind kind)
{
    return ListedID(const_cast<TDBFieldBinData&>(data), kind);
}
