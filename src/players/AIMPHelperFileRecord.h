#pragma once
// The file-information records that hand catalogue items to the AIMP helper window, and the
// chunks that carry them.
//
// Item (numbers 32-bit little-endian):
//   0 StructSize 88      4 Active -1        8 BitRate        12 Channels 2
//  16 Duration ms       20 FileSize (64)   28 Mark (rating / 51)   32 SampleRate
//  36 TrackNumber       40 AlbumLength     44 ArtistLength  48 DateLength
//  52 FileNameLength    56 GenreLength     60 TitleLength   64 six pointer slots, 0
//  88 album, artist, date, file name, genre, title: UTF-16LE, each followed by two NULs
// Size = 88 + 2 x (sum of the six lengths + 12).
// Chunk: {uint32 Size, Size bytes of an item}..., ended by a Size of 0.
//
// Any thread; the catalogue is read under its own rules.

#include "items/KXItemRecord.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

class TKXDataBase;

struct TAIMPHelperFileRecord
{
    int32_t BitRate = 0;
    int32_t DurationMs = 0;
    uint64_t FileSize = 0;
    int32_t Mark = 0;
    int32_t SampleRate = 0;
    int32_t TrackNumber = 0;
    QString Album, Artist, Date, FileName, Genre, Title;
};

constexpr int AIMPHelperFileRecordSize = 88;

// What the helper gets of a catalogue item; a virtual cue-sheet track is named by its source
// file, a colon and its track number.
TAIMPHelperFileRecord AIMPFileInfoOf(const TKXDataBase& dataBase, TDBFieldID id);
// The file name the helper gets for an absolute path.
QString AIMPFileNameOf(const QString& absPath);
// The whole item: header and texts.
QByteArray FillAIMPFileInfo(const TAIMPHelperFileRecord& info);

// Gathers items into chunks of at most the capacity (grown for an item larger than it) and
// hands each full chunk, ended by its Size of 0, to send; send returns false when the
// receiver is gone, after which nothing more is sent.
class TAIMPChunkWriter
{
public:
    using TSend = std::function<bool(const QByteArray& chunk)>;
    static constexpr int DefaultCapacity = 4096000;

    explicit TAIMPChunkWriter(TSend send, int capacity = DefaultCapacity);
    // False once a chunk could not be sent.
    bool Add(const QByteArray& item);
    // Sends what is left; false when the receiver is gone.
    bool Finish();
    int ChunksSent() const { return FSent; }

private:
    bool Flush();

    TSend FSend;
    qsizetype FCapacity;
    QByteArray FChunk;
    bool FGone = false;
    int FSent = 0;
};
