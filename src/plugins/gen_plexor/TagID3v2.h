#pragma once
// The ID3v2 tag at the start of a file: read in versions 2.2 to 2.4, written as version 2.3.
//
// The tag keeps its frames as stored and turns a frame into a field value only when the field
// is asked for; every frame, interpreted or not, is written back unchanged unless its field is
// set to another value. A field reads the first frame of its ID whose text is not empty; the
// comment prefers a frame without descriptor. Setting a field replaces that frame (keeping a
// comment's or lyrics' language and descriptor) and the frames other readers take for the
// same; a save leaves one frame per ID (per language and descriptor for comments and lyrics,
// per descriptor for user texts and links). The year is written the version 2.3 way: "TYER"
// with the year, "TDAT" and "TIME" with the rest of a date.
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
#include "ID3v2FrameBlocks.h"
#include "ID3v2Pictures.h"
#include "TagBase.h"

#include <QList>
#include <optional>

class TTagID3v2 : public TTagBase {
public:
    TTagID3v2();

    QByteArray GetField(TTagField Field) const override;
    bool HasField(TTagField Field) const override;
    TTagFieldSet FieldsWithText() const override;
    void FieldTextInto(TTagField Field, QString& Text) const override;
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
    // The last read left picture data unread (ReadsPictureData false): the picture frames are
    // there, empty, and the tag cannot be saved.
    bool PictureDataSkipped = false;

protected:
    bool DoRead(const TFileHandle& File) override;
    bool DoSave(const QByteArray& Name) override;
    bool DoRemove(const QByteArray& Name) override;

private:
    using TFrameFilter = bool (*)(const TID3v2Frame&);
    struct TFieldFrame {
        int Index = -1;
        QByteArray Text; // of the frame at Index
    };
    // The frame a field reads and its text (see FieldFrameIndex).
    TFieldFrame FieldFrame(QByteArrayView ID, TFrameFilter Filter = nullptr) const;
    TFieldFrame CommentFrame() const;
    // The frame a field reads: of the frames with that ID (and passing Filter), the first with
    // a text, else the first; -1 when none.
    int FieldFrameIndex(QByteArrayView ID, TFrameFilter Filter = nullptr) const;
    // The comment: a "COMM" without descriptor when one has a text, else one with a
    // descriptor that is not normalisation data.
    int CommentFrameIndex() const;
    QByteArray FieldText(QByteArrayView ID) const;
    // FieldText(ID) of the frames passing Filter, decoded straight into Text; false (and Text
    // empty) when none has a text.
    bool FieldStringInto(QByteArrayView ID, QString& Text, TFrameFilter Filter = nullptr) const;
    // The text of the frame GenreText starts from, decoded into Text; false (and Text empty)
    // when no "TCON" frame has a text.
    bool GenreFrameStringInto(QString& Text) const;
    QByteArray TextAt(int Index) const;
    QByteArray GenreText() const;
    QByteArray RatingText() const;
    void PutFrame(int Position, TID3v2Frame Frame);
    // Puts a frame of ID holding Utf8 in place of the frame at Index, keeping its language and
    // descriptor, and removes the frames other readers would take for the same; an empty
    // Utf8 removes every frame of ID that passes Filter.
    void ReplaceFieldFrame(int Index, QByteArrayView ID, const QByteArray& Utf8, TFrameFilter Filter = nullptr);
    // As ReplaceFieldFrame for the frame ID reads, leaving it alone when it holds Utf8 already.
    void SetPlainText(QByteArrayView ID, const QByteArray& Utf8);
    // The stored year is not in the form version 2.3 readers take: a "TDRC" frame, or a whole
    // date in "TYER".
    bool YearNeedsRewrite() const;
    void SetYear(const QByteArray& Utf8);
    void SetRating(const QByteArray& Utf8);
    void RemoveRepeatedFrames();
    bool Rewrite(const QByteArray& Name, const TFileHandle& File, int64_t OldTagSize, const QByteArray& Tag);
    void FramesChanged() { FPictures.reset(); }
    const TTagPictures& Pictures() const;

    mutable std::optional<TTagPictures> FPictures;
    // The frames' data blocks of the reads before, for the frames of the next.
    TID3v2FrameBlocks FFrameBlocks;
};
