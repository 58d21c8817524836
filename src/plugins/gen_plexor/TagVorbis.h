#pragma once
// Vorbis comments: in the VORBIS_COMMENT block of a FLAC file and in the second packet of an
// Ogg Vorbis or Ogg Speex stream (after an ID3v2 tag when the file starts with one).
//
// Comment layout (numbers 32-bit little-endian): for Ogg Vorbis the bytes 03 "vorbis"; the
// vendor length and text; the item count; per item its length and its text "KEY=value"
// (UTF-8); for Ogg Vorbis and Speex a final byte 1.
//
// A save rebuilds the file as a copy: FLAC gets the new block in place of the old one (keeping
// its last-block flag) or, without one, right after STREAMINFO; Ogg gets its header pages
// laid out again around the new packet (OggHeaderPackets.h). Every other block, item and
// packet is kept byte for byte.
//
// Thread rules: as TTagBase.

#include "TagBase.h"
#include "TagItems.h"

enum TVorbisContainer { vcOggVorbis = 0, vcOggSpeex = 1, vcFLAC = 2 };

class TTagVorbis : public TTagBase {
public:
    TTagVorbis();

    QByteArray GetField(TTagField Field) const override;
    void SetField(TTagField Field, const QByteArray& Utf8) override;
    void ResetTag() override;

    // The value of the first item with that key ("CUESHEET"), empty when none.
    QByteArray GetItem(QByteArrayView Key) const { return Items.Value(Key); }

    // The comment as stored for the current items (the FLAC block body or the Ogg packet).
    QByteArray BuildComment() const;

    TTagItems Items;
    QByteArray Vendor;
    TVorbisContainer Container = vcOggVorbis;
    int64_t CommentStart = 0;
    int64_t CommentEnd = 0;
    // PICTURE blocks of a FLAC file (they are kept as they stand by every save).
    int FlacPictureCount = 0;

protected:
    bool DoRead(const TFileHandle& File) override;
    bool DoSave(const QByteArray& Name) override;
    bool DoRemove(const QByteArray& Name) override;

private:
    void ParseComment(const QByteArray& Comment);
    bool SaveFlac(const QByteArray& Name, const TFileHandle& File, int64_t At);
    bool SaveOgg(const QByteArray& Name, const TFileHandle& File, int64_t At);
};
