/*
 * Stores a record's texts in one packed heap block and gives threads atomic access to its state
 * and mark bytes. Reading a text counts mask bits to find its length and adds the lengths before
 * it to find its characters; changing one rebuilds the whole block. The record's ID is its
 * address, and a kind of dictionary selects which ID field of the fixed data is used.
 */
#include "KXItemRecord.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

// Layout of a block: uint16 mask, uint16 unused, one uint32 length per set bit in index
// order, then the texts in the same order, without terminators.
struct TDBFieldDynData::Block
{
    uint16_t Mask;
    uint16_t Unused;
    uint32_t Lengths[1]; // as many as bits in Mask

    int Slots() const { return std::popcount(unsigned(Mask)); }
    const char16_t* Texts() const
    {
        return reinterpret_cast<const char16_t*>(Lengths + Slots());
    }
    char16_t* Texts() { return reinterpret_cast<char16_t*>(Lengths + Slots()); }
};

namespace {

size_t BlockBytes(int slots, size_t chars)
{
    // The 4 bytes are the two uint16 fields. Two texts of 3 and 5 characters take 4 + 8 + 16 = 28
    // bytes.
    return 4 + 4 * size_t(slots) + 2 * chars;
}

int SlotOf(uint16_t mask, TDynString index)
{
    // Counts the texts stored before this one: with mask binary 1011 and index 3, the bits below
    // are 011, so the slot is 2.
    return std::popcount(unsigned(mask) & ((1u << index) - 1));
}

} // namespace

TDBFieldDynData::~TDBFieldDynData()
{
    std::free(FBlock);
}

// The view points into the block, so it is valid until the next Set or Clear or the record's end.
// An absent text gives a null view.
QStringView TDBFieldDynData::View(TDynString index) const
{
    if (!FBlock || !(FBlock->Mask & (1u << index)))
        return {};
    const int slot = SlotOf(FBlock->Mask, index);
    size_t offset = 0;
    for (int i = 0; i < slot; ++i)
        offset += FBlock->Lengths[i];
    return QStringView(FBlock->Texts() + offset, qsizetype(FBlock->Lengths[slot]));
}

// An empty value removes the text, and when no text is left there is no block at all. The mask has
// 16 bits, so dsCount must not exceed 16.
void TDBFieldDynData::Set(TDynString index, QStringView value)
{
    // Gather the new contents, then build one block that holds them.
    QStringView values[dsCount];
    uint16_t mask = 0;
    size_t chars = 0;
    for (int i = 0; i < dsCount; ++i) {
        values[i] = i == index ? value : View(TDynString(i));
        if (!values[i].isEmpty()) {
            mask |= uint16_t(1u << i);
            chars += size_t(values[i].size());
        }
    }
    Block* block = nullptr;
    if (mask) {
        const int slots = std::popcount(unsigned(mask));
        block = static_cast<Block*>(std::malloc(BlockBytes(slots, chars)));
        if (!block)
            throw std::bad_alloc();
        // The mask must be stored before Texts() is called, because the start of the texts depends
        // on the number of its bits.
        block->Mask = mask;
        block->Unused = 0;
        char16_t* text = block->Texts();
        int slot = 0;
        for (int i = 0; i < dsCount; ++i) {
            if (values[i].isEmpty())
                continue;
            block->Lengths[slot++] = uint32_t(values[i].size());
            std::memcpy(text, values[i].utf16(), size_t(values[i].size()) * 2);
            text += values[i].size();
        }
    }
    // The old block goes last: the gathered views still point into it during the copy, and value
    // may do so too. A failed allocation above therefore leaves the old texts intact.
    std::free(FBlock);
    FBlock = block;
}

void TDBFieldDynData::Clear()
{
    std::free(FBlock);
    FBlock = nullptr;
}

size_t TDBFieldDynData::HeapBytes() const
{
    if (!FBlock)
        return 0;
    size_t chars = 0;
    for (int i = 0; i < FBlock->Slots(); ++i)
        chars += FBlock->Lengths[i];
    return BlockBytes(FBlock->Slots(), chars);
}

// Relaxed order makes each access to the byte atomic but orders no other data, so a bit seen here
// does not show that other fields written before it are visible.
uint8_t TDBFieldRec::State() const
{
    return std::atomic_ref<const uint8_t>(BinData.StateBits).load(std::memory_order_relaxed);
}

// Replaces the whole byte. Reading, changing and storing it in separate steps could lose another
// thread's bit; SetStateBits and ClearStateBits change bits in one step.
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

// Sets the bits and tells whether none of them was set before, so of several threads taking the
// same free bit exactly one gets true. With a mask of several bits, one bit already set gives
// false, yet the others are set as well.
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

TDBFieldID NewFieldRec()
{
    return new TDBFieldRec();
}

// Each copy of the ID dangles after this, so take it out of tables and lists first.
void FreeFieldRec(TDBFieldID id)
{
    delete id;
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
    // The cast is sound because the field is just read and returned by value.
    return ListedID(const_cast<TDBFieldBinData&>(data), kind);
}
