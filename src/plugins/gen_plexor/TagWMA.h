#pragma once
// The tags of WMA and ASF files: the attributes of the ASF header (AsfEditor.h). One class
// serves two kinds:
// - ExWMA holds every text attribute of the file by name, in the order the header lists them,
//   and maps the tag fields to the attribute names below; it is the kind the settings read
//   and write by default.
// - WMA holds the five texts of the content description (title, author, description,
//   copyright, rating) in the plain fields.
//
//   field       attribute         field          attribute
//   track       WM/TrackNumber    URL            WM/URL
//   title       Title             description    Description
//   artist      Author            lyrics         WM/Lyrics
//   album       WM/AlbumTitle     rating         WM/Rating
//   year        WM/Year           version        WMFSDKVersion (read only)
//   comment     Description       album artist   WM/AlbumArtist
//   genre       WM/Genre          publisher      WM/Publisher
//   composer    WM/Composer       encoder        WM/Encoder (read only)
//   copyright   Copyright
//
// Saving sets each mapped attribute to its field's value: the first attribute of that name is
// replaced by a text (also one stored as a number), an empty value deletes it, a missing one is
// added. Other attributes, and other objects of the header, stay as they were.
//
// Thread rules: an object belongs to one audio file and one thread.

#include "AsfAttributes.h"
#include "TagBase.h"

#include <QString>
#include <vector>

// One text attribute of the ExWMA kind.
struct TExTag {
    QString Name;
    QByteArray Value;      // UTF-8
    uint32_t ValueType = 0; // 1 (text) for every attribute read from the file
};

class TTagWMA : public TTagBase {
public:
    explicit TTagWMA(bool Extended);

    QByteArray GetField(TTagField Field) const override;
    void SetField(TTagField Field, const QByteArray& Utf8) override;
    void ResetTag() override;

    // Reads the tag from the attributes of a header the caller has read already.
    void ReadFromAttributes(const TAsfAttributeList& Attributes);
    // The same for the extended and the plain kind of one file at once (either may be null).
    static void ReadKinds(const TAsfAttributeList& Attributes, TTagWMA* ExtendedKind, TTagWMA* PlainKind);

    // The attribute name behind a field of this kind; empty when it has none.
    QString AttributeName(TTagField Field) const;
    // The same as it stands in the tables (null where the field has no attribute).
    const char* AttributeNameLatin1(TTagField Field) const;

    const bool Extended;
    std::vector<TExTag> Entries; // ExWMA only

protected:
    bool DoRead(const TFileHandle& File) override;
    bool DoSave(const QByteArray& Name) override;
    bool DoRemove(const QByteArray& Name) override;

private:
    const TExTag* Entry(TTagField Field) const;
};
