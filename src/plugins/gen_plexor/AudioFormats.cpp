#include "AudioFormats.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace {

struct TFormatRow {
    const char* Name;
    const char* Extensions;
    TTagKindSet Kinds;
};

constexpr TTagKindSet Id3Ape = KindBit(tkID3v1) | KindBit(tkID3v2) | KindBit(tkAPE);

constexpr TFormatRow Formats[AudioFormatCount] = {
    {"Wav", ".wav", 0},
    {"WAVPack", ".wv", KindBit(tkAPE)},
    {"Monkey", ".ape;.mac;.apl", Id3Ape},
    {"OGG", ".ogg;.spx", KindBit(tkID3v2) | KindBit(tkVorbis)},
    {"AC3", ".ac3", 0},
    {"AAC", ".aac", Id3Ape},
    {"DTS", ".dts", 0},
    {"TTA", ".tta", Id3Ape},
    {"WMA", ".wma;.asf", KindBit(tkWMA) | KindBit(tkExWMA)},
    {"OptimFrog", ".ofr;.ofs", Id3Ape},
    {"FLAC", ".flac;.fla", KindBit(tkID3v1) | KindBit(tkID3v2) | KindBit(tkVorbis)},
    {"TwinVQ", ".vqf", KindBit(tkAPE) | KindBit(tkTwinVQ)},
    {"CDATrack", ".cda", 0},
    {"MPEG", ".mp3;.mp2", Id3Ape},
    {"MPEGplus", ".mpc;.mpp;.mp+", Id3Ape},
    {"MP4", ".mp4;.m4a;.m4b", KindBit(tkMp4)},
    {"Unknown", "", 0},
};

constexpr const char* KindNames[TagSlotCount] = {
    "Unknown", "ID3v1", "ID3v1 Lyrics", "ID3v2", "APE", "Vorbis", "TwinVQ", "WMA", "ExWMA", "Mp4",
};

const TFormatRow& Row(TAudioFormat Format)
{
    return Formats[Format < AudioFormatCount ? Format : afUnknown];
}

} // namespace

// The formats' extension lists in upper case, made once: every read looks its file up here.
static const std::array<QString, AudioFormatCount>& UpperExtensionLists()
{
    static const std::array<QString, AudioFormatCount> lists = [] {
        std::array<QString, AudioFormatCount> upper;
        for (int code = 0; code < AudioFormatCount; ++code)
            upper[code] = QString::fromLatin1(Formats[code].Extensions).toUpper();
        return upper;
    }();
    return lists;
}

namespace {

// An ASCII extension in lower case, as the lists stand, without a text object; empty when it
// holds other characters or is too long to be in a list.
std::string_view LowerAsciiExtension(QStringView Ext, std::array<char, 16>& Buffer)
{
    if (Ext.size() > qsizetype(Buffer.size()))
        return {};
    for (qsizetype i = 0; i < Ext.size(); ++i) {
        const char16_t c = Ext[i].unicode();
        if (c >= 0x80)
            return {};
        Buffer[size_t(i)] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    return std::string_view(Buffer.data(), size_t(Ext.size()));
}

} // namespace

TAudioFormat FormatByExtension(QStringView Ext)
{
    if (Ext.isEmpty())
        return afUnknown;
    // Every read looks its file up here: ASCII extensions (all that the lists hold) are found
    // in the lists as they stand; others take the upper-case texts.
    std::array<char, 16> buffer;
    const std::string_view ascii = LowerAsciiExtension(Ext, buffer);
    if (!ascii.empty()) {
        // The files of a run mostly share their extension: the last answer is kept.
        thread_local std::array<char, 16> lastExtension;
        thread_local size_t lastLength = 0;
        thread_local TAudioFormat lastFormat = afUnknown;
        if (ascii == std::string_view(lastExtension.data(), lastLength))
            return lastFormat;
        TAudioFormat format = afUnknown;
        for (int code = 0; code < AudioFormatCount; ++code)
            if (std::string_view(Formats[code].Extensions).find(ascii) != std::string_view::npos) {
                format = TAudioFormat(code);
                break;
            }
        std::copy(ascii.begin(), ascii.end(), lastExtension.begin());
        lastLength = ascii.size();
        lastFormat = format;
        return format;
    }
    const QString wanted = Ext.toString().toUpper();
    if (wanted.isEmpty())
        return afUnknown;
    const auto& lists = UpperExtensionLists();
    for (int code = 0; code < AudioFormatCount; ++code)
        if (lists[code].contains(wanted))
            return TAudioFormat(code);
    return afUnknown;
}

QString FormatName(TAudioFormat Format)
{
    // Over texts made once, without a count of users: every read names its format, on every
    // thread, and a shared count would make each copy a write that the cores pass between them.
    static const std::array<std::u16string, AudioFormatCount> names = [] {
        std::array<std::u16string, AudioFormatCount> made;
        for (int code = 0; code < AudioFormatCount; ++code)
            for (const char* c = Formats[code].Name; *c; ++c)
                made[code] += char16_t(uchar(*c));
        return made;
    }();
    const std::u16string& name = names[Format < AudioFormatCount ? Format : afUnknown];
    return QString::fromRawData(reinterpret_cast<const QChar*>(name.data()), qsizetype(name.size()));
}

QString FormatExtensions(TAudioFormat Format)
{
    return QString::fromLatin1(Row(Format).Extensions);
}

QString TagKindName(TTagKind Kind)
{
    return QString::fromLatin1(Kind < TagSlotCount ? KindNames[Kind] : KindNames[tkNone]);
}

TTagKindSet TagKindsOfFormat(TAudioFormat Format)
{
    return Row(Format).Kinds;
}
