#pragma once
// The base of every tag object: 22 fields of UTF-8 text and the state of the tag in one file.
// Each tag kind derives from it and parses its own stored form; an audio file owns one object
// per tag kind its format can carry.
//
// Reading, saving and removing never throw: a broken tag makes the call report false and
// leaves what was read so far. Names are packed file names (PackedFileName.h).
//
// Thread rules: an object belongs to one audio file and one thread.

#include "AudioTypes.h"
#include "ByteView.h"
#include "FileHandle.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

class TTagBase {
public:
    TTagBase(TTagKind Kind, TTagFieldSet SupportedFields);
    virtual ~TTagBase();
    TTagBase(const TTagBase&) = delete;
    TTagBase& operator=(const TTagBase&) = delete;

    virtual QByteArray GetField(TTagField Field) const;
    // !GetField(Field).isEmpty(); kinds that store texts in another form may tell it without
    // decoding the text.
    virtual bool HasField(TTagField Field) const { return !GetField(Field).isEmpty(); }
    // The fields whose GetField may answer a text: every other one answers an empty text. For
    // a reader of many fields, which asks for those alone; kinds without a cheaper answer than
    // GetField itself name every field.
    virtual TTagFieldSet FieldsWithText() const { return AllTagFields; }
    // QString::fromUtf8(GetField(Field)).
    QString GetFieldText(TTagField Field) const;
    // GetFieldText into Text, in place of what it held: a reader of many fields decodes them
    // all into one string, which keeps its room. Kinds that store texts in another form may
    // decode them straight from there.
    virtual void FieldTextInto(TTagField Field, QString& Text) const;
    virtual void SetField(TTagField Field, const QByteArray& Utf8);
    // Exists false, GenreIndex 255, Size 0 and every field empty.
    virtual void ResetTag();

    // Reads the tag of the named file (or of a file the caller has open already, so that a
    // format reader opens each file once).
    bool ReadFromFile(const QByteArray& Name);
    bool ReadFromOpenFile(const TFileHandle& File);
    bool SaveTag(const QByteArray& Name);
    bool RemoveTag(const QByteArray& Name);

    bool Supports(TTagField Field) const { return (SupportedFields & FieldBit(Field)) != 0; }
    // False for a kind the plug-in reads but does not write: its saves never happen.
    virtual bool CanSave() const { return true; }

    const TTagKind Kind;
    const TTagFieldSet SupportedFields;
    std::array<QByteArray, TagFieldCount> Fields;
    bool Exists = false;
    uint8_t GenreIndex = 255;
    uint32_t Size = 0;
    // False for a read that needs the fields and only whether pictures are there: kinds that
    // can leave picture bytes unread do so, and then refuse to save, as they lack them. Kept
    // by ResetTag.
    bool ReadsPictureData = true;

protected:
    // The kind's own steps; they may throw (EByteRange for a broken tag), the public calls catch.
    virtual bool DoRead(const TFileHandle& File) = 0;
    virtual bool DoSave(const QByteArray& Name) = 0;
    virtual bool DoRemove(const QByteArray& Name) = 0;
};
