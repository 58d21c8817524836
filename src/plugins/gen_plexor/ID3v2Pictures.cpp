/*
 * Converts between a tag's frame list and picture records: one direction cuts picture frames into
 * their parts, the other joins a record into frame data again. A record points back to its frame
 * by position, so it fits only the list it was built from, in the same order.
 */
#include "ID3v2Pictures.h"

#include "ByteView.h"
#include "ID3v2FrameText.h"
#include "TextCodec.h"

namespace {

uint8_t KindOfMime(const QByteArray& Mime)
{
    const QByteArray mime = Mime.toLower();
    if (mime == "image/jpeg" || mime == "image/jpg")
        return pkJPEG;
    if (mime == "image/png")
        return pkPNG;
    return pkOther;
}

QByteArray DescriptionText(QByteArrayView Stored, uint8_t Encoding)
{
    // The encoding byte was cut off before Stored, so it is put back in front for FrameText to
    // decode by.
    TID3v2Frame text{"TXXX", 0, QByteArray(1, char(Encoding)) + Stored.toByteArray()};
    return Utf8ToAnsi(FrameText(text));
}

} // namespace

TTagPictures BuildPictures(const QList<TID3v2Frame>& Frames)
{
    TTagPictures pictures;
    for (int i = 0; i < Frames.size(); ++i) {
        if (Frames[i].ID != "APIC")
            continue;
        TTagPicture picture;
        picture.Frame = i;
        const TByteView data(Frames[i].Data);
        // Too short even for a MIME type, as are frames whose picture data was skipped: the walk
        // ends with this bare record.
        if (data.Size() < 2) {
            pictures.append(picture);
            break;
        }
        const uint8_t encoding = data.U8(0);
        const qsizetype mimeEnd = data.FindByte('\0', 1);
        // The encoding byte is left out of the length: a zero at 11 gives the ten characters of
        // "image/jpeg".
        const QByteArray mime = data.Slice(1, (mimeEnd < 0 ? data.Size() : mimeEnd) - 1).ToByteArray();
        picture.Kind = KindOfMime(mime);
        if (picture.Kind == pkOther || mimeEnd < 0 || !data.Has(mimeEnd + 1, 1)) {
            pictures.append(picture);
            break;
        }
        picture.PictureType = data.U8(mimeEnd + 1);
        const QByteArrayView rest = data.From(mimeEnd + 2).ToView();
        const TTerminatedString description = FindTerminated(rest, encoding);
        picture.Description = DescriptionText(rest.first(description.Length), encoding);
        picture.Data = rest.sliced(description.Next).toByteArray();
        picture.DataSize = uint32_t(picture.Data.size());
        pictures.append(picture);
    }
    return pictures;
}

TID3v2Frame BuildPictureFrame(const TTagPicture& Picture)
{
    const char* mime = Picture.Kind == pkJPEG ? "image/jpg" : Picture.Kind == pkPNG ? "image/png" : "image/";
    QByteArray data(1, '\0');
    data += mime;
    data += '\0';
    data += char(Picture.PictureType);
    // Encoding 0 makes one zero the terminator, so a zero inside Description would end it early.
    data += Picture.Description;
    data += '\0';
    data += Picture.Data;
    return TID3v2Frame{"APIC", 0, data};
}
