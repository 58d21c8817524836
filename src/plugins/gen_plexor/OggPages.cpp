/*
 * Reads single Ogg pages into TOggPage and builds or renumbers them as bytes. ReadOggPage takes
 * the fixed header first, since its segment count tells how many lacing values follow, and their
 * sum gives the body size. It does not check the stored checksum. The writing side sets the other
 * fields first and lets PutCrc seal the page last.
 */
#include "OggPages.h"

#include <QtEndian>
#include <array>

namespace {

// Each entry is the remainder of one byte moved to the top of the register; entry 1 shifts up
// seven times, then folds once to 04C11DB7.
std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
        table[i] = r;
    }
    return table;
}

void PutCrc(QByteArray& Page)
{
    // The old checksum must be zeroed first, as the sum covers its own field.
    qToLittleEndian(uint32_t(0), Page.data() + 22);
    qToLittleEndian(OggCrc32(Page), Page.data() + 22);
}

} // namespace

uint32_t OggCrc32(QByteArrayView Bytes)
{
    static const std::array<uint32_t, 256> table = MakeCrcTable();
    uint32_t crc = 0;
    for (char c : Bytes)
        crc = (crc << 8) ^ table[((crc >> 24) ^ uint8_t(c)) & 0xFF];
    return crc;
}

std::optional<TOggPage> ReadOggPage(const TFileHandle& File, int64_t At)
{
    QByteArray scratch;
    const TByteView view = File.ReadView(At, OggHeaderSize, scratch);
    if (view.Size() < OggHeaderSize || !view.Matches(0, "OggS"))
        return std::nullopt;
    TOggPage page;
    page.Position = At;
    page.Flags = view.U8(5);
    page.Granule = uint64_t(view.U32LE(10)) << 32 | view.U32LE(6);
    page.Serial = view.U32LE(14);
    page.Sequence = view.U32LE(18);
    const int segments = view.U8(26);
    page.Lacing = File.Read(At + OggHeaderSize, segments);
    if (page.Lacing.size() < segments)
        return std::nullopt;
    for (char value : page.Lacing)
        page.BodySize += uint8_t(value);
    // A page cut off by the end of the file counts as no page.
    if (page.End() > File.Size())
        return std::nullopt;
    return page;
}

QByteArray BuildOggPage(uint8_t Flags, uint64_t Granule, uint32_t Serial, uint32_t Sequence,
                        const QByteArray& Lacing, QByteArrayView Body)
{
    QByteArray page(OggHeaderSize, '\0');
    page.replace(0, 4, "OggS");
    page[5] = char(Flags);
    qToLittleEndian(Granule, page.data() + 6);
    qToLittleEndian(Serial, page.data() + 14);
    qToLittleEndian(Sequence, page.data() + 18);
    // The count is one byte, so a page takes at most 255 lacing values.
    page[26] = char(Lacing.size());
    page += Lacing;
    page += Body;
    PutCrc(page);
    return page;
}

void RenumberOggPage(QByteArray& Page, uint32_t Sequence)
{
    if (Page.size() < OggHeaderSize)
        return;
    qToLittleEndian(Sequence, Page.data() + 18);
    PutCrc(Page);
}

QByteArray OggLacing(qsizetype Size)
{
    QByteArray lacing(Size / 255, char(255));
    // The rest is written even when it is 0, or the packet would seem to go on: 510 gives 255,
    // 255, 0 and 300 gives 255, 45.
    lacing += char(Size % 255);
    return lacing;
}
