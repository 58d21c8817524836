/*
 * Turns catalogue items into the binary records the AIMP helper reads and gathers them into
 * chunks. AIMPFileInfoOf collects an item's values, FillAIMPFileInfo lays them out as bytes, and
 * TAIMPChunkWriter packs the results and passes each chunk to its send function. After the last
 * Add the caller must call Finish, or the items still gathered are not sent.
 */
#include "players/AIMPHelperFileRecord.h"

#include "catalogue/KXDataBase.h"
#include "platform/MessageTarget.h"

#include <QtEndian>

namespace {

void AppendInt32(QByteArray& out, int32_t value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void AppendUInt64(QByteArray& out, uint64_t value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    out.append(bytes, 8);
}

} // namespace

// "C:\Music\a.flac\3.cuepart" becomes "C:\Music\a.flac:3". The suffix is matched in either case,
// and other paths come back unchanged.
QString AIMPFileNameOf(const QString& absPath)
{
    if (!absPath.toUpper().endsWith(QStringLiteral(".CUEPART")))
        return absPath;
    // "<source audio file>\<track number>.cuepart": the source file, a colon, the number.
    const qsizetype slash = absPath.lastIndexOf(u'\\');
    const QString folder = slash < 0 ? QString() : absPath.left(slash);
    const QString name = slash < 0 ? absPath : absPath.mid(slash + 1);
    return folder + u':' + name.left(name.lastIndexOf(u'.'));
}

TAIMPHelperFileRecord AIMPFileInfoOf(const TKXDataBase& dataBase, TDBFieldID id)
{
    TAIMPHelperFileRecord info;
    info.BitRate = dataBase.BitRate(id);
    info.DurationMs = int32_t(dataBase.Duration(id) * 1000);
    info.FileSize = dataBase.FileSize(id);
    // The fraction is dropped: a rating of 255 gives 5, one of 254 gives 4.
    info.Mark = dataBase.Rate(id) / 51;
    info.SampleRate = dataBase.SampleRate(id);
    // A track text that is not a plain number, such as "3/12", is sent as 0.
    bool number = false;
    const int track = dataBase.Track(id).toInt(&number);
    info.TrackNumber = number ? track : 0;
    info.Album = dataBase.Album(id);
    info.Artist = dataBase.Artist(id);
    info.Date = dataBase.Date(id);
    info.FileName = AIMPFileNameOf(dataBase.AbsPath(id));
    info.Genre = dataBase.Genre(id);
    info.Title = dataBase.Title(id);
    return info;
}

QByteArray FillAIMPFileInfo(const TAIMPHelperFileRecord& info)
{
    // This one order serves both the length fields and the texts below; it must match the record
    // layout, or the helper would pair lengths with the wrong texts.
    const QString* const texts[] = {&info.Album, &info.Artist, &info.Date, &info.FileName, &info.Genre, &info.Title};
    qsizetype characters = 0;
    for (const QString* text : texts)
        characters += text->size();
    QByteArray item;
    // The 12 are two NULs for each of six texts: with 10 characters in all, 88 + 2 x 22 = 132
    // bytes.
    item.reserve(AIMPHelperFileRecordSize + 2 * (characters + 12));
    AppendInt32(item, AIMPHelperFileRecordSize);
    AppendInt32(item, -1);
    AppendInt32(item, info.BitRate);
    AppendInt32(item, 2);
    AppendInt32(item, info.DurationMs);
    AppendUInt64(item, info.FileSize);
    AppendInt32(item, info.Mark);
    AppendInt32(item, info.SampleRate);
    AppendInt32(item, info.TrackNumber);
    for (const QString* text : texts)
        AppendInt32(item, int32_t(text->size()));
    item.append(24, '\0');
    for (const QString* text : texts)
        item.append(CopyDataText(*text)).append(2, '\0'); // the text's own NUL and a second one
    return item;
}

TAIMPChunkWriter::TAIMPChunkWriter(TSend send, int capacity) : FSend(std::move(send)), FCapacity(capacity)
{
}

// True means the item was gathered, not that it was sent.
bool TAIMPChunkWriter::Add(const QByteArray& item)
{
    if (FGone)
        return false;
    const qsizetype needed = item.size() + 8; // its Size, and room for the closing 0
    // The grown capacity stays for later chunks, and an oversized item still goes out whole.
    FCapacity = std::max(FCapacity, needed);
    // The chunk is sent before the new item joins it, so no item is split. With a capacity of 100,
    // a chunk of 60 and an item of 40, 60 + 48 reaches the limit and the 60 bytes go first.
    if (!FChunk.isEmpty() && FChunk.size() + needed >= FCapacity && !Flush())
        return false;
    AppendInt32(FChunk, int32_t(item.size()));
    FChunk.append(item);
    return true;
}

bool TAIMPChunkWriter::Finish()
{
    if (FGone)
        return false;
    // With nothing gathered no chunk is sent, and the result is true.
    return FChunk.isEmpty() || Flush();
}

// The chunk is dropped even when sending fails; FGone then makes further calls of Add and Finish
// return false at once.
bool TAIMPChunkWriter::Flush()
{
    AppendInt32(FChunk, 0);
    ++FSent;
    FGone = !FSend(FChunk);
    FChunk.clear();
    return !FGone;
}
