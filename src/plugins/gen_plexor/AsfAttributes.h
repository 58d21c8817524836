#pragma once
// The attributes of an ASF header, as the media editor of the system the plug-in was designed
// for lists them for the whole file (stream 0): the five texts of the content description
// object (Title, Author, Copyright, Description, Rating), every entry of the extended content
// description object, and the records of the metadata object (inside the header extension)
// that belong to no stream. Edits are kept in the list; Build lays the changed objects out
// again and leaves every other object, and every attribute nobody touched, byte for byte.
//
//   content description: five 16-bit byte lengths, then the five UTF-16LE texts
//   extended content description: 16-bit count; per entry 16-bit name length, name,
//     16-bit value type, 16-bit value length, value
//   metadata: 16-bit count; per record 16-bit reserved, 16-bit stream, 16-bit name length,
//     16-bit value type, 32-bit value length, name, value
//   header extension: 16-byte reserved GUID, 16-bit reserved (6), 32-bit data size, objects
// Names and text values are UTF-16LE with a terminating zero counted in their length.
//
// Thread rules: a value; one thread.

#include "AsfObjects.h"

#include <QString>
#include <vector>

// Value types in the editor's numbering (the stored numbering differs: 0 is a text there).
enum TAsfValueType : uint16_t {
    avDWord = 0, avString = 1, avBinary = 2, avBool = 3, avQWord = 4, avWord = 5, avGuid = 6, avOther = 0xFFFF
};

enum class TAsfPlace : uint8_t { apContentDescription, apExtendedContent, apMetadata };

struct TAsfAttribute {
    QString Name;
    uint16_t StoredType = 0; // as stored in the object (0 text, 1 bytes, 2 bool, 3 dword, 4 qword, 5 word, 6 GUID)
    QByteArray Value;        // the stored value bytes
    TAsfPlace Place = TAsfPlace::apExtendedContent;
    uint16_t Stream = 0;     // metadata records only
    uint16_t Reserved = 0;   // metadata records only

    TAsfValueType Type() const;
    // A text value without its terminating zeros, as UTF-8; empty for other types.
    QByteArray Utf8() const;
};

class TAsfAttributeList {
public:
    // The attributes of Header; false when one of the three objects is damaged, in which case
    // the header must not be written back.
    // TextsOnly: only the text attributes are taken (for reading a tag's fields, not for
    // writing the header back).
    bool Load(const TAsfHeader& Header, bool TextsOnly = false);

    const std::vector<TAsfAttribute>& Attributes() const { return FAttributes; }
    // The first file-wide attribute named Name (letter case ignored), -1 when none.
    int IndexOf(const QString& Name) const;
    // Turns the attribute at Index into a text of Utf8, where it is; an attribute whose new
    // value does not fit its object moves to one where it fits.
    void ModifyText(int Index, const QByteArray& Utf8);
    // Adds a file-wide text attribute: the content description's five names go there, others
    // to the extended content description, and a value too long for either to the metadata.
    void AddText(const QString& Name, const QByteArray& Utf8);
    void Delete(int Index);
    bool Changed() const { return FChanged != 0; }

    // Header with the changed objects rebuilt; an object left without attributes is dropped,
    // a missing one is added at the end of the header's objects.
    TAsfHeader Build(const TAsfHeader& Header) const;

private:
    void Touch(TAsfPlace Place) { FChanged |= 1u << int(Place); }
    bool Touched(TAsfPlace Place) const { return FChanged & (1u << int(Place)); }

    std::vector<TAsfAttribute> FAttributes;
    unsigned FChanged = 0;
};
