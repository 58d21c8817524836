/*
 * Reads and writes the object structure of an ASF header: a GUID, a 64-bit size that includes
 * both, then the contents. ReadAsfHeader checks the preamble and splits the rest into objects that
 * own their bytes; BuildAsfHeader joins them again, working out sizes and count from the objects
 * themselves.
 */
#include "AsfObjects.h"

#include "AsfGuids.h"

// Little-endian, taken from the last byte down: 34 12 gives 0x12, then 0x1234. Any other size
// yields 0 without a read. Eight bytes with the top bit set come out negative, which the callers'
// lower bounds turn away.
int64_t ReadASFNumber(const TByteView& View, qsizetype Offset, int ByteSize)
{
    if (ByteSize != 1 && ByteSize != 2 && ByteSize != 4 && ByteSize != 8)
        return 0;
    const TByteView bytes = View.Slice(Offset, ByteSize);
    uint64_t value = 0;
    for (int i = ByteSize - 1; i >= 0; --i)
        value = value << 8 | bytes.U8(i);
    return int64_t(value);
}

// Higher bytes are cut off without notice: 0x12345 in 2 bytes is stored as 45 23, so callers check
// lengths first where it matters.
QByteArray AsfNumberBytes(uint64_t Value, int ByteSize)
{
    QByteArray out(ByteSize, '\0');
    for (int i = 0; i < ByteSize; ++i, Value >>= 8)
        out[i] = char(Value & 0xFF);
    return out;
}

bool TAsfObject::Is(const char* Other) const
{
    return Guid == AsfGuids::View(Other);
}

// The stored size counts the GUID and itself, so an object without contents says 24.
QByteArray TAsfObject::Bytes() const
{
    return Guid + AsfNumberBytes(uint64_t(AsfObjectHeaderSize + Contents.size()), 8) + Contents;
}

TAsfObjectList SplitAsfObjects(const TByteView& Bytes)
{
    TAsfObjectList list;
    qsizetype at = 0;
    while (at < Bytes.Size()) {
        if (!Bytes.Has(at, AsfObjectHeaderSize)) {
            list.Complete = false;
            break;
        }
        const int64_t size = ReadASFNumber(Bytes, at + 16, 8);
        // A size below the object header would not move past it, and 0 would loop forever.
        // Comparing with the bytes left avoids a sum that could overflow.
        if (size < AsfObjectHeaderSize || size > Bytes.Size() - at) {
            list.Complete = false;
            break;
        }
        if (list.Objects.empty())
            list.Objects.reserve(16);
        list.Objects.push_back({Bytes.Slice(at, 16).ToByteArray(),
                                Bytes.Slice(at + AsfObjectHeaderSize, qsizetype(size) - AsfObjectHeaderSize).ToByteArray()});
        at += qsizetype(size);
    }
    return list;
}

QByteArray JoinAsfObjects(const std::vector<TAsfObject>& Objects)
{
    QByteArray out;
    for (const TAsfObject& object : Objects)
        out += object.Bytes();
    return out;
}

const TAsfObject* TAsfHeader::Find(const char* Guid) const
{
    for (const TAsfObject& object : Children.Objects)
        if (object.Is(Guid))
            return &object;
    return nullptr;
}

bool IsAsfFile(const TFileHandle& File)
{
    QByteArray scratch;
    return File.ReadView(0, AsfGuids::Size, scratch).ToView() == AsfGuids::View(AsfGuids::Header);
}

std::optional<TAsfHeader> ReadAsfHeader(const TFileHandle& File)
{
    // Seen where the file's kept head holds them (nearly every header), without a copy.
    QByteArray preambleScratch;
    const TByteView view = File.ReadView(0, AsfHeaderPreambleSize, preambleScratch);
    if (view.Size() < AsfHeaderPreambleSize || !view.Matches(0, AsfGuids::View(AsfGuids::Header)))
        return std::nullopt;
    TAsfHeader header;
    header.StoredSize = ReadASFNumber(view, 16, 8);
    // Bounds the size before it is used as a read length; the preamble itself is 16 + 8 + 4 + 1 +
    // 1 = 30 bytes.
    if (header.StoredSize < AsfHeaderPreambleSize || header.StoredSize > File.Size())
        return std::nullopt;
    // The object count at offset 24 is not read: the split goes by sizes, and BuildAsfHeader
    // counts anew.
    header.Reserved1 = view.U8(28);
    header.Reserved2 = view.U8(29);
    QByteArray childrenScratch;
    const TByteView children =
        File.ReadView(AsfHeaderPreambleSize, header.StoredSize - AsfHeaderPreambleSize, childrenScratch);
    if (children.Size() != header.StoredSize - AsfHeaderPreambleSize)
        return std::nullopt;
    // Damaged children do not fail the read; Complete tells the caller.
    header.Children = SplitAsfObjects(children);
    return header;
}

QByteArray BuildAsfHeader(const TAsfHeader& Header)
{
    const QByteArray children = JoinAsfObjects(Header.Children.Objects);
    return AsfGuids::View(AsfGuids::Header).toByteArray()
        + AsfNumberBytes(uint64_t(AsfHeaderPreambleSize + children.size()), 8)
        + AsfNumberBytes(uint64_t(Header.Children.Objects.size()), 4) + char(Header.Reserved1)
        + char(Header.Reserved2) + children;
}
