/*
 * Keeps the library's current tag settings in one atomic per entry and moves them between memory
 * and the registry. The atomics are filled with the built-in values during static initialisation;
 * LoadTagSettings then lays stored values over them, and SetCurrentTagSettings replaces them all.
 * Reads and writes of files ask the single-value getters, while loading, saving and the options
 * dialog work on a whole TTagSettings copy. SaveTagSettings takes no settings of its own: it
 * stores what is current, so a change has to be set before it is saved.
 */
#include "TagSettings.h"

#include "platform/Registry.h"

#include <atomic>
#include <exception>

const char TagSettingsKey[] = "\\Software\\brox\\korvex\\plexor\\tags\\";

namespace {

// Two bytes per format, since a TTagKindSet is stored as 16 bits.
constexpr int TagToWriteSize = 2 * AudioFormatCount;

// Relaxed access is enough for these: no entry announces that other data is ready, and each is
// usable by itself.
std::array<std::atomic<TTagKindSet>, AudioFormatCount> GTagToWrite;
std::array<std::atomic<uint8_t>, AudioFormatCount> GPrefTagToRead;
std::atomic<bool> GNeedDelTag;
std::atomic<bool> GSaveOriginalWriteTime;

// The built-in values are the library's values from its start on.
const bool GStarted = [] {
    // Until this has run the atomics hold zeros, which read as no kind to write and none
    // preferred.
    SetCurrentTagSettings(BuiltInTagSettings());
    return true;
}();

bool IsFormat(TAudioFormat Format)
{
    return Format < AudioFormatCount;
}

// The type is checked before the number is read. Any number but 0 counts as set, so a stored 2 is
// true as well.
bool ReadFlag(const TRegistry& Reg, const char* Name)
{
    const QString name = QString::fromLatin1(Name);
    return Reg.GetDataType(name) == TRegDataType::rdInteger && Reg.ReadInteger(name) != 0;
}

// The stored bytes of a binary value, or nothing when it is missing or of another type.
QByteArray ReadBinary(const TRegistry& Reg, const char* Name)
{
    const QString name = QString::fromLatin1(Name);
    if (Reg.GetDataType(name) != TRegDataType::rdBinary)
        return {};
    return Reg.ReadBinaryData(name);
}

} // namespace

// A format without a row below keeps its zero entries: nothing is written to it and no kind is
// preferred.
TTagSettings BuiltInTagSettings()
{
    TTagSettings settings;
    const auto set = [&settings](TAudioFormat Format, TTagKind Kind) {
        // The set holds a bit per kind, the preference the kind's own number; the two forms are
        // not interchangeable.
        settings.TagToWrite[Format] = KindBit(Kind);
        settings.PrefTagToRead[Format] = Kind;
    };
    set(afWAVPack, tkAPE);
    set(afMonkey, tkID3v2);
    set(afOGG, tkVorbis);
    set(afAAC, tkID3v2);
    set(afTTA, tkID3v2);
    set(afWMA, tkExWMA);
    set(afOptimFrog, tkID3v2);
    set(afFLAC, tkVorbis);
    set(afTwinVQ, tkTwinVQ);
    set(afMPEG, tkID3v2);
    set(afMPEGplus, tkID3v2);
    set(afMP4, tkMp4);
    settings.NeedDelTag = false;
    settings.SaveOriginalWriteTime = true;
    return settings;
}

// The entries are loaded one after another, so a copy taken during a change can mix old and new
// ones.
TTagSettings CurrentTagSettings()
{
    TTagSettings settings;
    for (int format = 0; format < AudioFormatCount; ++format) {
        settings.TagToWrite[format] = GTagToWrite[format].load(std::memory_order_relaxed);
        settings.PrefTagToRead[format] = GPrefTagToRead[format].load(std::memory_order_relaxed);
    }
    settings.NeedDelTag = GNeedDelTag.load(std::memory_order_relaxed);
    settings.SaveOriginalWriteTime = GSaveOriginalWriteTime.load(std::memory_order_relaxed);
    return settings;
}

void SetCurrentTagSettings(const TTagSettings& Settings)
{
    for (int format = 0; format < AudioFormatCount; ++format) {
        GTagToWrite[format].store(Settings.TagToWrite[format], std::memory_order_relaxed);
        GPrefTagToRead[format].store(Settings.PrefTagToRead[format], std::memory_order_relaxed);
    }
    GNeedDelTag.store(Settings.NeedDelTag, std::memory_order_relaxed);
    GSaveOriginalWriteTime.store(Settings.SaveOriginalWriteTime, std::memory_order_relaxed);
}

// A value outside the formats gets the empty set instead of indexing past the array.
TTagKindSet TagToWrite(TAudioFormat Format)
{
    return IsFormat(Format) ? GTagToWrite[Format].load(std::memory_order_relaxed) : 0;
}

TTagKind PrefTagToRead(TAudioFormat Format)
{
    return IsFormat(Format) ? TTagKind(GPrefTagToRead[Format].load(std::memory_order_relaxed)) : tkNone;
}

// WriteTags asks again at each slot it does not write, so a change made during a write counts for
// the slots still to come.
bool NeedDelTag()
{
    return GNeedDelTag.load(std::memory_order_relaxed);
}

// TWrittenFile asks in its destructor, so the value at the end of a write decides.
bool SaveOriginalWriteTime()
{
    return GSaveOriginalWriteTime.load(std::memory_order_relaxed);
}

void LoadTagSettings(TRegistryHive& Hive)
{
    (void)GStarted;
    try {
        TRegistry reg(Hive);
        if (!reg.OpenKeyReadOnly(QString::fromLatin1(TagSettingsKey)))
            return;
        // Everything is gathered in this copy and published in one call at the end: an exception
        // half-way changes nothing, and entries beyond a short stored value keep their current
        // ones.
        TTagSettings settings = CurrentTagSettings();
        // The cut to full size keeps the indexes below inside the array, however long the stored
        // value is.
        const QByteArray toWrite = ReadBinary(reg, "TagToWrite").left(TagToWriteSize);
        // Low byte first: 04 01 becomes 0x0104. The casts to uint8_t stop a byte from 0x80 up from
        // spreading its sign over the high half. With 5 bytes this loop fills entries 0 and 1, and
        // the fifth goes to entry 2, whose high half stays.
        for (int i = 0; i + 1 < toWrite.size(); i += 2)
            settings.TagToWrite[i / 2] = TTagKindSet(uint8_t(toWrite[i]) | uint8_t(toWrite[i + 1]) << 8);
        // An odd last byte is the low half of its entry.
        if (toWrite.size() % 2)
            settings.TagToWrite[toWrite.size() / 2] =
                TTagKindSet((settings.TagToWrite[toWrite.size() / 2] & 0xFF00) | uint8_t(toWrite.back()));
        const QByteArray pref = ReadBinary(reg, "PrefTagToRead").left(AudioFormatCount);
        for (int i = 0; i < pref.size(); ++i)
            settings.PrefTagToRead[i] = uint8_t(pref[i]);
        settings.NeedDelTag = ReadFlag(reg, "NeedDelTag");
        settings.SaveOriginalWriteTime = ReadFlag(reg, "SaveOriginalWriteTime");
        SetCurrentTagSettings(settings);
    } catch (const std::exception&) {
        // An unreadable registry leaves the settings as they were.
    }
}

void LoadTagSettings()
{
    LoadTagSettings(TRegistryHive::Default());
}

bool SaveTagSettings(TRegistryHive& Hive)
{
    const TTagSettings settings = CurrentTagSettings();
    QByteArray toWrite;
    for (const TTagKindSet set : settings.TagToWrite) {
        // Written byte by byte, so the stored order does not depend on the machine's: 0x0104 gives
        // 04 01, as LoadTagSettings expects.
        toWrite.append(char(set & 0xFF));
        toWrite.append(char(set >> 8));
    }
    // The entries are single bytes, so the array's memory is already the stored form.
    const QByteArray pref(reinterpret_cast<const char*>(settings.PrefTagToRead.data()), AudioFormatCount);
    try {
        TRegistry reg(Hive);
        if (!reg.OpenKey(QString::fromLatin1(TagSettingsKey), true))
            return false;
        reg.WriteBinaryData(QStringLiteral("TagToWrite"), toWrite);
        reg.WriteBinaryData(QStringLiteral("PrefTagToRead"), pref);
        reg.WriteInteger(QStringLiteral("NeedDelTag"), settings.NeedDelTag ? 1 : 0);
        reg.WriteInteger(QStringLiteral("SaveOriginalWriteTime"), settings.SaveOriginalWriteTime ? 1 : 0);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool SaveTagSettings()
{
    return SaveTagSettings(TRegistryHive::Default());
}
