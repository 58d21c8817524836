#include "items/KXItemRecord.h"

#include "items/KXItemArena.h"

#include <QtEndian>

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
constexpr uint16_t InRecord = 0x4000; // the block lies in its record's memory, behind the path
constexpr uint16_t StringBits = (1u << dsCount) - 1;

// The helpers below are inlined wherever they are used: reading a text (View) runs through
// them for every record a filter or a sort reads.

// Set bits of a 16-bit mask, without the library call that a popcount is on the base
// instruction set.
[[gnu::always_inline]] inline int BitsOf(unsigned mask)
{
    mask = mask - ((mask >> 1) & 0x5555u);
    mask = (mask & 0x3333u) + ((mask >> 2) & 0x3333u);
    mask = (mask + (mask >> 4)) & 0x0F0Fu;
    return int((mask + (mask >> 8)) & 0x1Fu);
}

[[gnu::always_inline]] inline int Slots(uint16_t mask)
{
    return BitsOf(mask & StringBits);
}

[[gnu::always_inline]] inline size_t HeaderBytes(uint16_t mask)
{
    return (mask & WideLengths) ? 4 + 4 * size_t(Slots(mask)) : 2 + 2 * size_t(Slots(mask));
}

[[gnu::always_inline]] inline size_t LengthAt(const uint8_t* block, uint16_t mask, int slot)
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

[[gnu::always_inline]] inline void StoreLength(uint8_t* block, uint16_t mask, int slot, size_t length)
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

// CopyUnits for the short texts most items hold: copied in place in 16-byte steps (the last
// one overlapping) rather than by a call.
void CopyShortUnits(char16_t* to, const TDBStoredText& text)
{
    const size_t bytes = text.Units * 2;
    if (Q_BYTE_ORDER != Q_LITTLE_ENDIAN && !text.Native) {
        CopyUnits(to, text);
        return;
    }
    auto* out = reinterpret_cast<char*>(to);
    const auto* in = static_cast<const char*>(text.Data);
    if (bytes > 128) {
        std::memcpy(out, in, bytes);
        return;
    }
    if (bytes >= 16) {
        for (size_t at = 0; at + 16 < bytes; at += 16)
            std::memcpy(out + at, in + at, 16);
        std::memcpy(out + bytes - 16, in + bytes - 16, 16);
    } else if (bytes >= 8) {
        std::memcpy(out, in, 8);
        std::memcpy(out + bytes - 8, in + bytes - 8, 8);
    } else if (bytes >= 4) {
        std::memcpy(out, in, 4);
        std::memcpy(out + bytes - 4, in + bytes - 4, 4);
    } else if (bytes == 2) {
        std::memcpy(out, in, 2);
    }
}

// The texts with units, as a mask of their indexes.
uint16_t PresentOf(const TDBStoredText (&values)[dsCount])
{
    uint16_t present = 0;
    for (int i = 0; i < dsCount; ++i)
        if (values[i].Units > 0)
            present |= uint16_t(1u << i);
    return present;
}

[[gnu::always_inline]] inline int SlotOf(uint16_t mask, TDynString index)
{
    return BitsOf(unsigned(mask) & ((1u << index) - 1));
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

// The block SetAll would build from the current texts with this one replaced, written from the
// old block in three runs: the texts before it, the new text, the texts after it. An item's
// texts are set one at a time when a tag is taken in, and each set rewrites the block.
void TDBFieldDynData::Set(TDynString index, QStringView value)
{
    const auto* old = reinterpret_cast<const uint8_t*>(FBlock);
    const uint16_t oldMask = FBlock ? FBlock->Mask : 0;
    size_t lengths[dsCount] = {};
    size_t before = 0, current = 0, after = 0; // units of the old texts before, at and after index
    size_t anyUnits = 0;                       // every kept length or-ed: beyond 16 bits when one is
    unsigned kept = 0;                         // the other texts with units: SetAll keeps only those
    int slot = 0;
    for (unsigned rest = oldMask & StringBits; rest; rest &= rest - 1) {
        const auto i = unsigned(__builtin_ctz(rest));
        const size_t length = LengthAt(old, oldMask, slot++);
        lengths[i] = length;
        if (i == index) {
            current = length;
            continue;
        }
        (i < index ? before : after) += length;
        if (length > 0) {
            kept |= 1u << i;
            anyUnits |= length;
        }
    }
    const auto* oldText = old ? reinterpret_cast<const char16_t*>(old + HeaderBytes(oldMask)) : nullptr;
    const size_t units = size_t(value.size());
    if (current == units && (units == 0 || QStringView(oldText + before, qsizetype(units)) == value))
        return; // the text is there already (an empty one stays empty)
    const unsigned present = kept | (units > 0 ? 1u << index : 0u);
    if (present == 0) {
        Clear();
        return;
    }
    lengths[index] = units;
    const auto mask = uint16_t(present | ((anyUnits | units) > 0xFFFF ? WideLengths : 0));
    const size_t header = HeaderBytes(mask);
    auto* bytes = static_cast<uint8_t*>(ArenaAllocate(header + 2 * (before + units + after)));
    std::memcpy(bytes, &mask, 2);
    if (mask & WideLengths)
        std::memset(bytes + 2, 0, 2);
    slot = 0;
    for (unsigned rest = present; rest; rest &= rest - 1)
        StoreLength(bytes, mask, slot++, lengths[__builtin_ctz(rest)]);
    auto* text = reinterpret_cast<char16_t*>(bytes + header);
    if (before > 0)
        std::memcpy(text, oldText, 2 * before);
    if (units > 0) // the value may lie in the old block: that is freed only below
        std::memcpy(text + before, value.utf16(), 2 * units);
    if (after > 0)
        std::memcpy(text + before + units, oldText + before + current, 2 * after);
    // The old block's size is known from its lengths read above (HeapBytes reads them again).
    if (old && !(oldMask & InRecord))
        ArenaFree(FBlock, HeaderBytes(oldMask) + 2 * (before + current + after));
    FBlock = reinterpret_cast<Block*>(bytes);
}

void TDBFieldDynData::SetSome(const QStringView (&values)[dsCount], unsigned which)
{
    which &= StringBits;
    if (which == 0)
        return;
    if ((which & (which - 1)) == 0) {
        const auto index = TDynString(__builtin_ctz(which));
        Set(index, values[index]);
        return;
    }
    QStringView texts[dsCount];
    Views(texts);
    bool changed = false;
    for (unsigned rest = which; rest; rest &= rest - 1) {
        const int i = __builtin_ctz(rest);
        changed = changed || texts[i] != values[i];
        texts[i] = values[i];
    }
    if (changed) // else every text is there already, as Set leaves it
        SetAll(texts);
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
    const TBlockShape shape = ShapeOf(values, PresentOf(values));
    Block* block = nullptr;
    if (shape.Mask)
        block = WriteBlock(batch ? batch->Allocate(shape.Bytes) : ArenaAllocate(shape.Bytes), shape, values);
    Clear();
    FBlock = block;
}

TDBFieldDynData::TBlockShape TDBFieldDynData::ShapeOf(const TDBStoredText (&values)[dsCount], uint16_t present)
{
    TBlockShape shape;
    shape.Mask = present;
    size_t chars = 0;
    for (unsigned rest = present; rest; rest &= rest - 1) {
        const size_t units = values[__builtin_ctz(rest)].Units;
        chars += units;
        if (units > 0xFFFF)
            shape.Mask |= WideLengths;
    }
    const size_t slots = size_t(BitsOf(present));
    shape.Header = (shape.Mask & WideLengths) ? 4 + 4 * slots : 2 + 2 * slots;
    shape.Bytes = present ? shape.Header + 2 * chars : 0;
    return shape;
}

TDBFieldDynData::Block* TDBFieldDynData::WriteBlock(void* memory, const TBlockShape& shape,
                                                    const TDBStoredText (&values)[dsCount])
{
    auto* bytes = static_cast<uint8_t*>(memory);
    std::memcpy(bytes, &shape.Mask, 2);
    if (shape.Mask & WideLengths)
        std::memset(bytes + 2, 0, 2);
    auto* text = reinterpret_cast<char16_t*>(bytes + shape.Header);
    int slot = 0;
    for (unsigned rest = shape.Mask & StringBits; rest; rest &= rest - 1) {
        const TDBStoredText& value = values[__builtin_ctz(rest)];
        StoreLength(bytes, shape.Mask, slot++, value.Units);
        CopyUnits(text, value);
        text += value.Units;
    }
    return reinterpret_cast<Block*>(bytes);
}

void TDBFieldDynData::Clear()
{
    // A block in its record's memory goes with the record.
    if (FBlock && !(FBlock->Mask & InRecord))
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
    if (size_t(value.size()) <= PathRoom()) {
        if (FPathLength == PathInStrings)
            DynDat.Set(dsFilePath, {});
        std::memcpy(InlinePath(), value.utf16(), size_t(value.size()) * 2);
        FPathLength = uint16_t(value.size());
        return;
    }
    DynDat.Set(dsFilePath, value);
    FPathLength = PathInStrings;
}

void TDBFieldRec::SetStrs(const QStringView (&values)[dsCount], unsigned which)
{
    DynDat.SetSome(values, which & ~(1u << dsFilePath));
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
    const size_t room = std::min<size_t>(size_t(path.size()), TDBFieldRec::LongestRoom);
    void* memory = ArenaAllocate(sizeof(TDBFieldRec) + 2 * room);
    auto* id = new (memory) TDBFieldRec();
    id->FPathRoom = uint16_t(room);
    id->SetStr(dsFilePath, path);
    return id;
}

TDBFieldID NewFieldRec(const TDBStoredText (&texts)[dsCount], TArenaBatch& batch)
{
    return NewFieldRec(texts, PresentOf(texts), batch);
}

// Record, path and strings in one piece of memory: one allocation per record, and the record
// freed in one step. The strings' block is kept behind the path with its size before it, so
// that freeing knows the size even after the strings have moved to a block of their own.
// A load makes a million of these: the block's shape is found and the block written in one
// pass each, with the short texts copied in place.
TDBFieldID NewFieldRec(const TDBStoredText (&texts)[dsCount], uint16_t present, TArenaBatch& batch)
{
    static_assert(dsFilePath == 0);
    const size_t pathUnits = (present & 1u) ? texts[dsFilePath].Units : 0;
    const bool inlinePath = pathUnits <= TDBFieldRec::LongestRoom;
    const size_t room = inlinePath ? pathUnits : 0;
    const unsigned inBlock = inlinePath ? present & ~1u : present;
    size_t units = 0;
    size_t anyUnits = 0; // every length or-ed: beyond 16 bits when one of them is
    for (unsigned rest = inBlock; rest; rest &= rest - 1) {
        const size_t length = texts[__builtin_ctz(rest)].Units;
        units += length;
        anyUnits |= length;
    }
    const bool wide = anyUnits > 0xFFFF;
    const size_t slots = size_t(BitsOf(inBlock));
    const size_t header = wide ? 4 + 4 * slots : 2 + 2 * slots;
    const size_t blockBytes = inBlock ? header + 2 * units : 0;
    const size_t kept = inBlock ? TDBFieldRec::KeptSizeBytes + blockBytes : 0;
    void* memory = batch.Allocate(sizeof(TDBFieldRec) + 2 * room + kept);
    auto* id = new (memory) TDBFieldRec();
    id->FPathRoom = uint16_t(room | (inBlock ? TDBFieldRec::StringsBehind : 0));
    if (inlinePath) {
        if (room > 0)
            CopyShortUnits(id->InlinePath(), texts[dsFilePath]);
        id->FPathLength = uint16_t(room);
    } else {
        id->FPathLength = TDBFieldRec::PathInStrings;
    }
    if (!inBlock)
        return id;
    auto* behind = reinterpret_cast<uint8_t*>(id->InlinePath() + room);
    const auto bytes = uint32_t(blockBytes);
    std::memcpy(behind, &bytes, TDBFieldRec::KeptSizeBytes);
    uint8_t* block = behind + TDBFieldRec::KeptSizeBytes;
    const uint16_t mask = uint16_t(inBlock | InRecord | (wide ? WideLengths : 0));
    std::memcpy(block, &mask, 2);
    if (wide)
        std::memset(block + 2, 0, 2);
    auto* text = reinterpret_cast<char16_t*>(block + header);
    int slot = 0;
    for (unsigned rest = inBlock; rest; rest &= rest - 1) {
        const TDBStoredText& value = texts[__builtin_ctz(rest)];
        StoreLength(block, mask, slot++, value.Units);
        CopyShortUnits(text, value);
        text += value.Units;
    }
    id->DynDat.FBlock = reinterpret_cast<TDBFieldDynData::Block*>(block);
    return id;
}

void FreeFieldRec(TDBFieldID id)
{
    if (!id)
        return;
    const size_t room = id->PathRoom();
    size_t bytes = sizeof(TDBFieldRec) + 2 * room;
    if (id->FPathRoom & TDBFieldRec::StringsBehind) {
        uint32_t kept = 0;
        std::memcpy(&kept, id->InlinePath() + room, TDBFieldRec::KeptSizeBytes);
        bytes += TDBFieldRec::KeptSizeBytes + kept;
    }
    id->~TDBFieldRec();
    ArenaFree(id, bytes);
}

// A million records must stay small: the fixed part, the strings' pointer, the file position
// and the inline path's size.
static_assert(sizeof(TDBFieldRec) <= 168);
