#include "items/KXItemRecord.h"

#include "items/KXItemArena.h"

#include <QtEndian>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <new>

// Layout of a block: uint16 mask of the strings present, then one length per set bit in index
// order (uint16, or uint32 after two unused bytes when the mask carries WideLengths), then
// the texts in the same order, without terminators.
struct TDBFieldDynData::Block
{
    uint16_t Mask;
};

namespace {

constexpr uint16_t WideLengths = 0x8000;
constexpr uint16_t StringBits = (1u << dsCount) - 1;

int Slots(uint16_t mask)
{
    return std::popcount(unsigned(mask & StringBits));
}

size_t HeaderBytes(uint16_t mask)
{
    return (mask & WideLengths) ? 4 + 4 * size_t(Slots(mask)) : 2 + 2 * size_t(Slots(mask));
}

size_t LengthAt(const uint8_t* block, uint16_t mask, int slot)
{
    if (mask & WideLengths) {
        uint32_t length;
        std::memcpy(&length, block + 4 + 4 * slot, 4);
        return length;
    }
    uint16_t length;
    std::memcpy(&length, block + 2 + 2 * slot, 2);
    return length;
}

void StoreLength(uint8_t* block, uint16_t mask, int slot, size_t length)
{
    if (mask & WideLengths) {
        const uint32_t wide = uint32_t(length);
        std::memcpy(block + 4 + 4 * slot, &wide, 4);
    } else {
        const uint16_t narrow = uint16_t(length);
        std::memcpy(block + 2 + 2 * slot, &narrow, 2);
    }
}

TDBStoredText NativeText(QStringView text)
{
    return {text.utf16(), size_t(text.size()), true};
}

void CopyUnits(char16_t* to, const TDBStoredText& text)
{
    if (text.Units == 0)
        return; // an empty text may have no storage at all: nothing to copy from it
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN || text.Native)
        std::memcpy(to, text.Data, text.Units * 2);
    else
        qFromLittleEndian<uint16_t>(text.Data, qsizetype(text.Units), to);
}

int SlotOf(uint16_t mask, TDynString index)
{
    return std::popcount(unsigned(mask) & ((1u << index) - 1));
}

} // namespace

TDBFieldDynData::~TDBFieldDynData()
{
    Clear();
}

QStringView TDBFieldDynData::View(TDynString index) const
{
    if (!FBlock || !(FBlock->Mask & (1u << index)))
        return {};
    const uint16_t mask = FBlock->Mask;
    const auto* bytes = reinterpret_cast<const uint8_t*>(FBlock);
    const int slot = SlotOf(mask, index);
    size_t offset = 0;
    for (int i = 0; i < slot; ++i)
        offset += LengthAt(bytes, mask, i);
    const auto* text = reinterpret_cast<const char16_t*>(bytes + HeaderBytes(mask));
    return QStringView(text + offset, qsizetype(LengthAt(bytes, mask, slot)));
}

void TDBFieldDynData::Views(QStringView (&values)[dsCount]) const
{
    if (!FBlock) {
        std::fill(std::begin(values), std::end(values), QStringView());
        return;
    }
    const uint16_t mask = FBlock->Mask;
    const auto* bytes = reinterpret_cast<const uint8_t*>(FBlock);
    const auto* text = reinterpret_cast<const char16_t*>(bytes + HeaderBytes(mask));
    int slot = 0;
    for (int i = 0; i < dsCount; ++i) {
        if (!(mask & (1u << i))) {
            values[i] = QStringView();
            continue;
        }
        const size_t length = LengthAt(bytes, mask, slot++);
        values[i] = QStringView(text, qsizetype(length));
        text += length;
    }
}

void TDBFieldDynData::Set(TDynString index, QStringView value)
{
    // Gather the new contents, then build one block that holds them.
    QStringView values[dsCount];
    Views(values);
    if (values[index].isEmpty() && value.isEmpty())
        return; // an empty text stays as it is
    values[index] = value;
    SetAll(values);
}

void TDBFieldDynData::SetAll(const QStringView (&values)[dsCount])
{
    TDBStoredText texts[dsCount];
    for (int i = 0; i < dsCount; ++i)
        texts[i] = NativeText(values[i]);
    SetAll(texts, nullptr);
}

void TDBFieldDynData::SetAll(const TDBStoredText (&values)[dsCount], TArenaBatch* batch)
{
    uint16_t mask = 0;
    size_t chars = 0;
    for (int i = 0; i < dsCount; ++i) {
        if (values[i].Units == 0)
            continue;
        mask |= uint16_t(1u << i);
        chars += values[i].Units;
        if (values[i].Units > 0xFFFF)
            mask |= WideLengths;
    }
    Block* block = nullptr;
    if (mask) {
        const size_t header = HeaderBytes(mask);
        const size_t bytesNeeded = header + 2 * chars;
        auto* bytes = static_cast<uint8_t*>(batch ? batch->Allocate(bytesNeeded) : ArenaAllocate(bytesNeeded));
        std::memcpy(bytes, &mask, 2);
        if (mask & WideLengths)
            std::memset(bytes + 2, 0, 2);
        auto* text = reinterpret_cast<char16_t*>(bytes + header);
        int slot = 0;
        for (int i = 0; i < dsCount; ++i) {
            if (values[i].Units == 0)
                continue;
            StoreLength(bytes, mask, slot++, values[i].Units);
            CopyUnits(text, values[i]);
            text += values[i].Units;
        }
        block = reinterpret_cast<Block*>(bytes);
    }
    Clear();
    FBlock = block;
}

void TDBFieldDynData::Clear()
{
    ArenaFree(FBlock, HeapBytes());
    FBlock = nullptr;
}

size_t TDBFieldDynData::HeapBytes() const
{
    if (!FBlock)
        return 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(FBlock);
    size_t chars = 0;
    for (int i = 0; i < Slots(FBlock->Mask); ++i)
        chars += LengthAt(bytes, FBlock->Mask, i);
    return HeaderBytes(FBlock->Mask) + 2 * chars;
}

QStringView TDBFieldRec::Str(TDynString index) const
{
    if (index != dsFilePath || FPathLength == PathInStrings)
        return DynDat.View(index);
    return QStringView(InlinePath(), qsizetype(FPathLength));
}

void TDBFieldRec::SetStr(TDynString index, QStringView value)
{
    if (index != dsFilePath) {
        DynDat.Set(index, value);
        return;
    }
    if (value.size() <= FPathRoom) {
        if (FPathLength == PathInStrings)
            DynDat.Set(dsFilePath, {});
        std::memcpy(InlinePath(), value.utf16(), size_t(value.size()) * 2);
        FPathLength = uint16_t(value.size());
        return;
    }
    DynDat.Set(dsFilePath, value);
    FPathLength = PathInStrings;
}

uint8_t TDBFieldRec::State() const
{
    return std::atomic_ref<const uint8_t>(BinData.StateBits).load(std::memory_order_relaxed);
}

void TDBFieldRec::SetState(uint8_t value)
{
    std::atomic_ref<uint8_t>(BinData.StateBits).store(value, std::memory_order_relaxed);
}

void TDBFieldRec::SetStateBits(uint8_t mask)
{
    std::atomic_ref<uint8_t>(BinData.StateBits).fetch_or(mask, std::memory_order_relaxed);
}

void TDBFieldRec::ClearStateBits(uint8_t mask)
{
    std::atomic_ref<uint8_t>(BinData.StateBits).fetch_and(uint8_t(~mask), std::memory_order_relaxed);
}

uint8_t TDBFieldRec::CustMark() const
{
    return std::atomic_ref<const uint8_t>(BinData.CustMarkBits).load(std::memory_order_relaxed);
}

void TDBFieldRec::SetCustMark(uint8_t value)
{
    std::atomic_ref<uint8_t>(BinData.CustMarkBits).store(value, std::memory_order_relaxed);
}

bool TDBFieldRec::TakeCustMark(uint8_t mask)
{
    const uint8_t before =
        std::atomic_ref<uint8_t>(BinData.CustMarkBits).fetch_or(mask, std::memory_order_relaxed);
    return (before & mask) == 0;
}

void TDBFieldRec::ClearCustMark(uint8_t mask)
{
    std::atomic_ref<uint8_t>(BinData.CustMarkBits).fetch_and(uint8_t(~mask), std::memory_order_relaxed);
}

TDBFieldID NewFieldRec(QStringView path)
{
    const size_t room = std::min<size_t>(size_t(path.size()), 0xFFFE);
    void* memory = ArenaAllocate(sizeof(TDBFieldRec) + 2 * room);
    auto* id = new (memory) TDBFieldRec();
    id->FPathRoom = uint16_t(room);
    id->SetStr(dsFilePath, path);
    return id;
}

TDBFieldID NewFieldRec(const TDBStoredText (&texts)[dsCount], TArenaBatch& batch)
{
    const TDBStoredText& path = texts[dsFilePath];
    const bool inlinePath = path.Units <= 0xFFFE;
    const size_t room = inlinePath ? path.Units : 0;
    void* memory = batch.Allocate(sizeof(TDBFieldRec) + 2 * room);
    auto* id = new (memory) TDBFieldRec();
    id->FPathRoom = uint16_t(room);
    TDBStoredText others[dsCount];
    std::copy(std::begin(texts), std::end(texts), std::begin(others));
    if (inlinePath) {
        CopyUnits(id->InlinePath(), path);
        id->FPathLength = uint16_t(path.Units);
        others[dsFilePath] = {};
    } else {
        id->FPathLength = TDBFieldRec::PathInStrings;
    }
    try {
        id->DynDat.SetAll(others, &batch);
    } catch (...) {
        FreeFieldRec(id);
        throw;
    }
    return id;
}

void FreeFieldRec(TDBFieldID id)
{
    if (!id)
        return;
    const size_t bytes = sizeof(TDBFieldRec) + 2 * size_t(id->FPathRoom);
    id->~TDBFieldRec();
    ArenaFree(id, bytes);
}

int32_t& ListedID(TDBFieldBinData& data, TKXDictionaryKind kind)
{
    switch (kind) {
    case dkGenres: return data.GenreID;
    case dkLangs: return data.LangID;
    case dkDates: return data.DateID;
    case dkTempes: return data.TempoID;
    case dkAlbums: return data.AlbumID;
    case dkMods: return data.ModID;
    case dkArtists: return data.ArtistID;
    case dkAlbumArtists: return data.AlbumArtistID;
    case dkFullAlbumNames: return data.FullAlbumNameID;
    case dkFileChanelModes: return data.ChanelModeID;
    case dkEncoders: return data.EncoderID;
    case dkPublishers: return data.PublisherID;
    case dkComposers: return data.ComposerID;
    case dkCount: break;
    }
    return data.GenreID; // not reached: every kind is listed above
}

int32_t ListedID(const TDBFieldBinData& data, TKXDictionaryKind kind)
{
    return ListedID(const_cast<TDBFieldBinData&>(data), kind);
}

// A million records must stay small: the fixed part, the strings' pointer, the file position
// and the inline path's size.
static_assert(sizeof(TDBFieldRec) <= 168);
