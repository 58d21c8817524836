#pragma once
// The 128-byte ID3v1 / ID3v1.1 tag at the end of a file, with the Lyrics3 block that may stand
// before it (kept when the tag is rewritten, removed with it).
//
//   offset length content
//   0      3      "TAG"
//   3      30     title
//   33     30     artist
//   63     30     album
//   93     4      year
//   97     30     comment; in version 1.1: 28 bytes of comment, a zero byte, the track number
//   127    1      genre number (GenreTable.h), 255 for none
//
// Texts are in the system code page, padded with zero bytes. A read keeps the 128 bytes and
// decodes a text only when it is asked for: most reads take their fields from another tag and
// want this one for its size alone. Thread rules: as TTagBase.

#include "TagBase.h"
#include "TagLyrics3.h"

#include <array>
#include <optional>

class TTagID3v1 : public TTagBase {
public:
    TTagID3v1();

    QByteArray GetField(TTagField Field) const override;
    void FieldTextInto(TTagField Field, QString& Text) const override;
    void SetField(TTagField Field, const QByteArray& Utf8) override;
    void ResetTag() override;

    // The 128 stored bytes for the current fields.
    QByteArray BuildTag() const;

    TTagLyrics3 Lyrics;

protected:
    bool DoRead(const TFileHandle& File) override;
    bool DoSave(const QByteArray& Name) override;
    bool DoRemove(const QByteArray& Name) override;

private:
    void ReadTag(const TByteView& Stored);
    // The stored text of Field as the read left it undecoded; none for a field that is not
    // one of them or when the texts are decoded.
    std::optional<QByteArrayView> StoredTextOf(TTagField Field) const;
    // The undecoded texts into Fields, before a field is changed.
    void DecodeStoredTexts();

    std::array<char, 128> FStored{};
    // The title, artist, album, year and comment are still in FStored, not in Fields.
    bool FTextsStored = false;
};
