#pragma once
// ASF files built byte by byte for the WMA tests: a header object of given child objects and a
// data object of filler bytes after it.

#include "AsfGuids.h"
#include "AsfObjects.h"
#include "PlexorTestFiles.h"
#include "TextCodec.h"

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace AsfTest {

inline QByteArray Word(uint32_t Value) { return AsfNumberBytes(Value, 2); }
inline QByteArray DWord(uint32_t Value) { return AsfNumberBytes(Value, 4); }
inline QByteArray QWord(uint64_t Value) { return AsfNumberBytes(Value, 8); }

inline QByteArray Object(const char* Guid, const QByteArray& Contents)
{
    return TAsfObject{AsfGuids::View(Guid).toByteArray(), Contents}.Bytes();
}

inline QByteArray WideZ(const QString& Text)
{
    return Utf8ToUtf16LE(Text.toUtf8()) + QByteArray(2, '\0');
}

// Title, author, copyright, description, rating; an empty text is left out (length 0).
inline QByteArray ContentDescription(const std::vector<QString>& Texts)
{
    QByteArray lengths, texts;
    for (size_t i = 0; i < 5; ++i) {
        const QByteArray text = i < Texts.size() && !Texts[i].isEmpty() ? WideZ(Texts[i]) : QByteArray();
        lengths += Word(uint32_t(text.size()));
        texts += text;
    }
    return Object(AsfGuids::ContentDescription, lengths + texts);
}

struct TEntry {
    QString Name;
    uint16_t StoredType; // 0 text, 1 bytes, 3 dword ...
    QByteArray Value;
};
inline TEntry Text(const QString& Name, const QString& Value) { return {Name, 0, WideZ(Value)}; }
inline TEntry Number(const QString& Name, uint32_t Value) { return {Name, 3, DWord(Value)}; }

inline QByteArray ExtendedDescription(const std::vector<TEntry>& Entries)
{
    QByteArray out = Word(uint32_t(Entries.size()));
    for (const TEntry& e : Entries)
        out += Word(uint32_t(WideZ(e.Name).size())) + WideZ(e.Name) + Word(e.StoredType)
            + Word(uint32_t(e.Value.size())) + e.Value;
    return Object(AsfGuids::ExtendedContentDescription, out);
}

// A header extension holding a metadata object with the entries on Stream.
inline QByteArray HeaderExtension(const std::vector<TEntry>& Entries, uint16_t Stream = 0)
{
    QByteArray records = Word(uint32_t(Entries.size()));
    for (const TEntry& e : Entries)
        records += Word(0) + Word(Stream) + Word(uint32_t(WideZ(e.Name).size())) + Word(e.StoredType)
            + DWord(uint32_t(e.Value.size())) + WideZ(e.Name) + e.Value;
    const QByteArray data = Object(AsfGuids::Metadata, records);
    return Object(AsfGuids::HeaderExtension,
                  AsfGuids::View(AsfGuids::HeaderExtensionReserved).toByteArray() + Word(6)
                      + DWord(uint32_t(data.size())) + data);
}

// Play duration in 100 ns units, preroll in ms, maximum bit rate in bit/s.
inline QByteArray FileProperties(uint64_t PlayDuration, uint64_t Preroll, uint32_t MaxBitRate)
{
    QByteArray contents(80, '\0');
    contents.replace(40, 8, QWord(PlayDuration));
    contents.replace(48, 8, QWord(PlayDuration));
    contents.replace(56, 8, QWord(Preroll));
    contents.replace(72, 4, DWord(MaxBitRate));
    contents.replace(76, 4, DWord(MaxBitRate));
    return Object(AsfGuids::FileProperties, contents);
}

// A stream of the given type whose format holds channels and sample rate as audio would.
inline QByteArray StreamProperties(uint16_t Channels, uint32_t SampleRate, const char* Type = AsfGuids::AudioMedia)
{
    QByteArray contents(54, '\0');
    contents.replace(0, 16, AsfGuids::View(Type).toByteArray());
    contents += Word(0x161) + Word(Channels) + DWord(SampleRate) + QByteArray(10, '\0');
    return Object(AsfGuids::StreamProperties, contents);
}

inline QByteArray Header(const std::vector<QByteArray>& Children)
{
    QByteArray children;
    for (const QByteArray& c : Children)
        children += c;
    return AsfGuids::View(AsfGuids::Header).toByteArray() + QWord(uint64_t(30 + children.size()))
        + DWord(uint32_t(Children.size())) + char(1) + char(2) + children;
}

// Stands for the data object and the audio packets after the header.
inline QByteArray Audio()
{
    static const char DataGuid[] = "\x36\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C";
    return Object(DataGuid, FillerBytes(4000));
}

} // namespace AsfTest
