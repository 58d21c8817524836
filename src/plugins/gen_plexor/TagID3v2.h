#pragma once
// The ID3v2 tag at the start of a file: read in versions 2.2 to 2.4, written as version 2.3.
//
// The tag keeps its frames as stored and turns a frame into a field value only when the field
// is asked for; every frame, interpreted or not, is written back unchanged unless its field is
// set. A field reads the first frame of its ID whose text is not empty.
//
// Written layout (version 2.3):
//   header  10 bytes: "ID3" 03 00, flags 0, synch-safe size of everything after the header
//   frames  ID (4), size (32-bit big-endian), flags (2), data
//   padding zero bytes
// A save writes in place when the frames fit into the existing tag of at most 4096 bytes;
// otherwise the file is rebuilt as a copy with a tag of 4096 bytes (or exactly the frames
// when they need more) and moved over the original.
//
// Thread rules: as TTagBase.

#include "ID3v2Frame.h"
#include "ID3v2Pictures.h"
#include "TagBase.h"

#include <QList>
#include <optional>

class TTagID3v2 : public TTagBase {
public:
    TTagID3v2();

    QByteArray GetField(TTagField Field) const override;
    void SetField(TTagField Field, const QByteArray& Utf8) override;
    void ResetTag() override;

    // Position of the first frame with exactly this ID, -1 when none.
    int FrameIndex(QByteArrayView ID) const;

    int PictureCount() const;
    TTagPicture GetPicture(int Index) const;
    int AddPicture(const TTagPicture& Picture);
    void ReplacePicture(int Index, const TTagPicture& Picture);
    void DeletePicture(int Index);
    void DeleteAllPictures();
    void MakePictureFirst(int Index);

    // The whole stored tag for the current frames, TagSize bytes with padding (at least the
    // frames' size).
    QByteArray BuildTag(uint32_t TagSize) const;
    // Header and frames without padding.
    uint32_t FramesSize() const;

    QList<TID3v2Frame> FrameList;
    uint8_t Version = 0;

protected:
    bool DoRead(const TFileHandle& File) override;
    bool DoSave(const QByteArray& Name) override;
    bool DoRemove(const QByteArray& Name) override;

private:
    int FieldFrameIndex(QByteArrayView ID) const;
    QByteArray FieldText(QByteArrayView ID) const;
    QByteArray GenreText() const;
    QByteArray RatingText() const;
    // Removes the frame a field reads from and returns its position (-1 when there is none).
    int RemoveFieldFrame(QByteArrayView ID);
    void PutFrame(int Position, TID3v2Frame Frame);
    bool Rewrite(const QByteArray& Name, const TFileHandle& File, int64_t OldTagSize, const QByteArray& Tag);
    void FramesChanged() { FPictures.reset(); }
    const TTagPictures& Pictures() const;

    mutable std::optional<TTagPictures> FPictures;
};
