/*
 * Turns the ten bytes at the start of a file into a tag header, whose Size stays 0 until the whole
 * tag is known to fit the file.
 */
#include "ID3v2Header.h"

#include "ByteView.h"
#include "FileHelpers.h"
#include "SyncSafe.h"

TID3v2Header ReadID3v2Header(const TFileHandle& File)
{
    TID3v2Header header;
    QByteArray scratch;
    const TByteView view = File.ReadView(0, ID3v2HeaderSize, scratch);
    if (view.Size() < ID3v2HeaderSize || !view.Matches(0, "ID3"))
        return header;
    header.HasID3 = true;
    header.Version = view.U8(3);
    header.Flags = view.U8(5);
    const std::optional<uint32_t> body = DecodeSyncSafe(view, 6);
    if (!body)
        return header;
    // A body of 200 with a footer takes 200 + 10 + 10 = 220 bytes.
    const int64_t size = int64_t(*body) + ID3v2HeaderSize + ((header.Flags & ID3v2FlagFooter) ? 10 : 0);
    if (size <= File.Size())
        header.Size = uint32_t(size);
    return header;
}

uint32_t ID3v2SizeOf(const QByteArray& Name)
{
    const TFileHandle file = OpenRead(Name);
    return file ? ReadID3v2Header(file).Size : 0;
}
