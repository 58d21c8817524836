/*
 * Reads and rewrites the text chunks in the header of a file that starts with "TWIN". TextChunks
 * ties chunk IDs to fields in both directions. DoSave takes the other header chunks from the file,
 * builds a new header and copies the rest of the file behind it, so texts may change length.
 * DoRemove is a save with the text fields cleared.
 */
#include "TagTwinVQ.h"

#include "ByteView.h"
#include "CopyRewrite.h"
#include "FileHelpers.h"
#include "TextCodec.h"

#include <QtEndian>
#include <array>

namespace {

constexpr int SignatureSize = 40;
constexpr int ChunksStart = 16;
constexpr int ChunkHeaderSize = 8;

struct TTextChunk {
    const char* ID;
    TTagField Field;
};
constexpr std::array<TTextChunk, 6> TextChunks = {{
    {"NAME", tfTitle}, {"COMT", tfComment}, {"AUTH", tfArtist},
    {"(c) ", tfCopyright}, {"FILE", tfOrigFileName}, {"ALBM", tfAlbum},
}};

const TTextChunk* TextChunkOf(QByteArrayView ID)
{
    for (const TTextChunk& chunk : TextChunks)
        if (ID == chunk.ID)
            return &chunk;
    return nullptr;
}

QByteArray Chunk(QByteArrayView ID, QByteArrayView Data)
{
    QByteArray out = ID.toByteArray();
    char size[4];
    qToBigEndian(uint32_t(Data.size()), size);
    out.append(size, 4);
    out += Data;
    return out;
}

} // namespace

TTagTwinVQ::TTagTwinVQ()
    : TTagBase(tkTwinVQ, FieldBit(tfTitle) | FieldBit(tfArtist) | FieldBit(tfAlbum) | FieldBit(tfComment)
                   | FieldBit(tfOrigFileName) | FieldBit(tfVersion))
{
}

bool TTagTwinVQ::DoRead(const TFileHandle& File)
{
    ResetTag();
    const QByteArray start = File.Read(0, SignatureSize);
    // A file without this signature is not a failed read: the tag stays empty and the result is
    // true.
    if (start.size() < SignatureSize || !start.startsWith("TWIN"))
        return true;
    Fields[tfVersion] = AnsiToUtf8(QByteArrayView(start).sliced(4, 8));
    const int64_t fileSize = File.Size();
    for (int64_t at = ChunksStart; at + ChunkHeaderSize <= fileSize;) {
        const QByteArray header = File.Read(at, ChunkHeaderSize);
        const QByteArrayView id = QByteArrayView(header).first(4);
        const uint32_t size = TByteView(header).U32BE(4);
        // "COMM" is stepped over. The first other ID without a field, or a text chunk that would
        // run past the file's end, stops the walk, and chunks behind it are not read.
        if (id != "COMM") {
            const TTextChunk* chunk = TextChunkOf(id);
            if (!chunk || at + ChunkHeaderSize + size > fileSize)
                break;
            Fields[chunk->Field] = AnsiToUtf8(File.Read(at + ChunkHeaderSize, size));
            Exists = true;
            Size += size + ChunkHeaderSize;
        }
        at += ChunkHeaderSize + int64_t(size);
    }
    return true;
}

bool TTagTwinVQ::DoSave(const QByteArray& Name)
{
    const TFileHandle file = OpenRead(Name);
    if (!file)
        return false;
    const QByteArray start = file.Read(0, ChunksStart);
    if (start.size() < ChunksStart || !start.startsWith("TWIN"))
        return false;
    // The size at offset 12 counts the chunks from offset 16 on: 24 puts the header's end at 40,
    // and everything from there is copied unchanged.
    const int64_t headerEnd = ChunksStart + int64_t(TByteView(start).U32BE(12));
    if (headerEnd > file.Size())
        return false;
    // The header chunks: "COMM" first, the text chunks of the fields, the others as they were.
    const QByteArray headerBytes = file.Read(ChunksStart, headerEnd - ChunksStart);
    const TByteView header(headerBytes);
    QByteArray comm;
    QByteArray others;
    for (qsizetype at = 0; at < header.Size();) {
        const QByteArrayView id = header.Slice(at, 4).ToView();
        const TByteView chunk = header.Slice(at, ChunkHeaderSize + qsizetype(header.U32BE(at + 4)));
        if (id == "COMM")
            comm = chunk.ToByteArray();
        else if (!TextChunkOf(id))
            others += chunk.ToView();
        at += chunk.Size();
    }
    QByteArray texts;
    for (const TTextChunk& chunk : TextChunks)
        if (!Fields[chunk.Field].isEmpty())
            texts += Chunk(chunk.ID, Utf8ToAnsi(Fields[chunk.Field]));
    const QByteArray chunks = comm + texts + others;
    QByteArray newStart = start;
    // The size must follow the new chunks: adding a 12-byte text chunk to 24 bytes stores 36, and
    // the data behind the header moves from 40 to 52.
    qToBigEndian(uint32_t(chunks.size()), newStart.data() + 12);
    const bool saved = RewriteThroughCopy(Name, [&](TFileHandle& Copy) {
        // The header has to be written first, because the rest is placed at the copy's current
        // end.
        return Copy.Write(0, newStart + chunks)
            && CopyFileRange(file, headerEnd, file.Size() - headerEnd, Copy, Copy.Size());
    });
    if (saved) {
        Exists = !texts.isEmpty();
        Size = uint32_t(texts.size());
    }
    return saved;
}

bool TTagTwinVQ::DoRemove(const QByteArray& Name)
{
    // The version comes from the signature and not from a text chunk, so it is carried over the
    // reset. With the text fields empty, DoSave writes no text chunks and sets Exists to false.
    const QByteArray version = Fields[tfVersion];
    ResetTag();
    Fields[tfVersion] = version;
    return DoSave(Name);
}
