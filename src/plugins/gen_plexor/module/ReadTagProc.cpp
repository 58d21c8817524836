#include "ReadTagProc.h"

#include "AudioFormats.h"
#include "ExportStrings.h"
#include "PackedFileName.h"
#include "ProcAudioFile.h"
#include "TagFieldMap.h"
#include "TagSettings.h"
#include "TextHelpers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>
#include <exception>
#include <utility>

namespace {

// The tag a read takes its values from, and the encoder text that goes with it.
struct TChosenTag {
    const TTagBase* Tag = nullptr;
    QString Encoder;
};

TChosenTag ChooseTag(const TAudioFile& AudioFile)
{
    const TTagBase* preferred = TagOf(AudioFile, PrefTagToRead(AudioFile.Format));
    if (preferred && preferred->Exists && preferred->HasField(tfTitle))
        return {preferred, QString()};
    for (int kind = 0; kind < TagSlotCount; ++kind) {
        const TTagBase* tag = TagOf(AudioFile, TTagKind(kind));
        if (tag && tag->Exists)
            return {tag, QString::fromUtf8(tag->GetField(tfEncoder))};
    }
    return {};
}

// The string a thread decodes the texts of its reads into before they go to the record: it
// keeps its room from text to text and read to read, where a string for each text is a heap
// block. A read within a read (a host that reads again while it serves a request) finds it
// taken and decodes into a string of its own.
class TReadText {
public:
    TReadText()
    {
        TSlot& slot = Slot();
        if (slot.Taken) {
            FText = &FOwn;
            return;
        }
        slot.Taken = true;
        FTaken = &slot.Taken;
        FText = &slot.Text;
    }
    ~TReadText()
    {
        if (FTaken)
            *FTaken = false;
    }
    TReadText(const TReadText&) = delete;
    TReadText& operator=(const TReadText&) = delete;

    QString& Text() { return *FText; }

private:
    struct TSlot {
        QString Text;
        bool Taken = false;
    };
    // Out of line, so that a caller asks for the thread's string once: the compiler would look
    // up a thread's own variable afresh at every use in a loop.
    [[gnu::noinline]] static TSlot& Slot()
    {
        thread_local TSlot slot;
        return slot;
    }

    QString FOwn;
    QString* FText = nullptr;
    bool* FTaken = nullptr;
};

// The codec text of the thread's last read and what it was made from: the files of a
// collection mostly share their format, sample width, channels and encoder, and the text is
// made again only when one of them changes. A read within a read finds it taken and makes its
// own text.
class TLastCodecText {
public:
    TLastCodecText() : FLast(Last())
    {
        if (FLast.Taken)
            return;
        FLast.Taken = true;
        FTaken = true;
    }
    ~TLastCodecText()
    {
        if (FTaken)
            FLast.Taken = false;
    }
    TLastCodecText(const TLastCodecText&) = delete;
    TLastCodecText& operator=(const TLastCodecText&) = delete;

    const QString& Of(const TAudioFile& AudioFile, const QString& Encoder)
    {
        if (!FTaken) {
            CodecTextInto(AudioFile, Encoder, FOwn);
            return FOwn;
        }
        TKept& last = FLast;
        if (!last.Made || last.Format != AudioFile.Format || last.BitsPerSample != AudioFile.BitsPerSample
            || last.Channels != AudioFile.Channels || last.Encoder != Encoder) {
            CodecTextInto(AudioFile, Encoder, last.Text);
            last.Made = true;
            last.Format = AudioFile.Format;
            last.BitsPerSample = AudioFile.BitsPerSample;
            last.Channels = AudioFile.Channels;
            last.Encoder = Encoder;
        }
        return last.Text;
    }

private:
    struct TKept {
        bool Taken = false;
        bool Made = false;
        TAudioFormat Format = afUnknown;
        uint16_t BitsPerSample = 0;
        uint16_t Channels = 0;
        QString Encoder;
        QString Text;
    };
    // Out of line, so that a caller asks for the thread's text once.
    [[gnu::noinline]] static TKept& Last()
    {
        thread_local TKept kept;
        return kept;
    }

    TKept& FLast;
    bool FTaken = false;
    QString FOwn;
};

// Text into the record's field at Offset, unless the field holds it already.
void PutText(TKXExportData& Record, size_t Offset, QStringView Text)
{
    // A new record holds no texts: their sizes tell them apart without a comparison.
    const QStringView held = RecordTextView(Record, Offset);
    if (held.size() != Text.size() || held != Text)
        AllocHostString(Record, Offset, Text);
}

void ReadTechnicalData(const TAudioFile& AudioFile, TKXExportData& Record)
{
    // A duration the reader could not tell stays 0 rather than a negative count.
    Record.rwTime = AudioFile.Duration > 0 ? std::nearbyint(AudioFile.Duration) : 0.0;
    Record.rwBitRate = int16_t(uint16_t(AudioFile.BitRate));
    Record.rwSampleRate = uint16_t(AudioFile.SampleRate);
    Record.rwState |= esNoTag;
    const QString mode = ChannelModeTextOf(AudioFile);
    if (!mode.isEmpty())
        PutText(Record, offsetof(TKXExportData, rwFileChanelMode), mode);
}

// The audio file objects a thread read with, one per format, taken again by its next read of
// that format: every read resets all of the object's tags, which costs far less than making
// them anew. A read that finds its format's object taken (a read within a read) makes its own.
class TAudioFileLease {
public:
    explicit TAudioFileLease(TAudioFormat Format)
    {
        if (Format >= afUnknown)
            return;
        thread_local std::array<std::unique_ptr<TAudioFile>, AudioFormatCount> files;
        thread_local std::array<bool, AudioFormatCount> taken{};
        if (taken[Format]) {
            FOwn = CreateAudioFile(Format);
            FFile = FOwn.get();
            return;
        }
        if (!files[Format])
            files[Format] = CreateAudioFile(Format);
        FFile = files[Format].get();
        if (FFile) {
            FTaken = &taken[Format];
            *FTaken = true;
        }
    }
    ~TAudioFileLease()
    {
        if (FTaken)
            *FTaken = false;
    }
    TAudioFileLease(TAudioFileLease&& Other) noexcept
        : FOwn(std::move(Other.FOwn)), FFile(std::exchange(Other.FFile, nullptr)),
          FTaken(std::exchange(Other.FTaken, nullptr))
    {
    }
    TAudioFileLease& operator=(TAudioFileLease&& Other) noexcept
    {
        if (this != &Other) {
            if (FTaken)
                *FTaken = false;
            FOwn = std::move(Other.FOwn);
            FFile = std::exchange(Other.FFile, nullptr);
            FTaken = std::exchange(Other.FTaken, nullptr);
        }
        return *this;
    }
    TAudioFileLease(const TAudioFileLease&) = delete;
    TAudioFileLease& operator=(const TAudioFileLease&) = delete;

    explicit operator bool() const { return FFile != nullptr; }
    TAudioFile& operator*() const { return *FFile; }
    TAudioFile* operator->() const { return FFile; }
    void Release() { *this = TAudioFileLease(afUnknown); }

private:
    std::unique_ptr<TAudioFile> FOwn;
    TAudioFile* FFile = nullptr;
    bool* FTaken = nullptr;
};

TAudioFileLease ReadFileAt(const QString& Path)
{
    TAudioFileLease file(FormatOfPath(Path));
    if (!file)
        return file;
    // The record takes the fields and whether the file has a picture, never its bytes.
    LeavePictureDataUnread(*file);
    if (!ReadAudioFile(*file, PackFileName(Path)))
        file.Release();
    return file;
}

int32_t ReadTag(TKXExportData& Record)
{
    // The record's own text, which stays as it is while the read runs: no copy of it is made
    // unless the guess misses.
    const QStringView recordPath = RecordTextView(Record, offsetof(TKXExportData, roFilePath));
    QString path = GuessHostFilePath(recordPath);
    TAudioFileLease file = ReadFileAt(path);
    // The guess names no file (or one that is not audio): its folder looked up without case,
    // then the whole look-up decide. A path already tried is not read again.
    const auto wholeLookUp = [](QStringView RecordPath) { return HostFilePath(RecordPath.toString()); };
    for (QString (*lookUp)(QStringView) : {&GuessHostFilePathWithoutCase, +wholeLookUp}) {
        if (file)
            break;
        const QString named = lookUp(recordPath);
        if (named == path)
            continue;
        path = named;
        file = ReadFileAt(path);
    }
    if (!file)
        return prFailed;
    ReadTechnicalData(*file, Record);
    if (HasPicture(*file, path))
        Record.rwState |= esHasPicture;
    const TChosenTag chosen = ChooseTag(*file);
    if (chosen.Tag)
        TagToExportData(*chosen.Tag, Record);
    // As every text of the read: a record that holds it already is not given it again.
    TLastCodecText codec;
    PutText(Record, offsetof(TKXExportData, rwEncoder), codec.Of(*file, chosen.Encoder));
    return prDone;
}

} // namespace

QString CodecText(const TAudioFile& AudioFile, const QString& Encoder)
{
    QString text;
    CodecTextInto(AudioFile, Encoder, text);
    return text;
}

void CodecTextInto(const TAudioFile& AudioFile, const QString& Encoder, QString& Text)
{
    // Put together in one text of its final size: this runs for every file read, and arg(),
    // formatted printing and the chain of temporary texts are slow.
    const QString format = FormatName(AudioFile.Format);
    char numbers[48];
    char* end = numbers;
    const auto put = [&end](std::string_view Text) {
        std::memcpy(end, Text.data(), Text.size());
        end += Text.size();
    };
    put(", ");
    end = std::to_chars(end, std::end(numbers), int(AudioFile.BitsPerSample)).ptr;
    put(" bit, ");
    end = std::to_chars(end, std::end(numbers), int(AudioFile.Channels)).ptr;
    put(" ch");
    const int numbersLength = int(end - numbers);
    Text.truncate(0);
    Text.reserve(format.size() + (Encoder.isEmpty() ? 0 : Encoder.size() + 3) + numbersLength);
    Text += format;
    if (!Encoder.isEmpty())
        Text.append(QLatin1String(" (")).append(Encoder).append(QLatin1Char(')'));
    Text += QLatin1String(numbers, numbersLength);
}

void TagToExportData(const TTagBase& Tag, TKXExportData& Record)
{
    Record.rwState &= uint8_t(~esNoTag);
    // A field without a text changes nothing: only those that may have one are asked for.
    const TTagFieldSet withText = Tag.FieldsWithText();
    const auto mayHaveText = [&](TTagField Field) { return (withText & FieldBit(Field)) != 0; };
    TReadText text;
    QString& value = text.Text();
    for (const TTagFieldMapRow& row : TagFieldMap) {
        if ((!row.Always && !Tag.Supports(row.Field)) || !mayHaveText(row.Field))
            continue;
        Tag.FieldTextInto(row.Field, value);
        if (!value.isEmpty())
            PutText(Record, row.Offset, value);
    }
    if (Tag.Supports(tfBPM) && mayHaveText(tfBPM)) {
        const QByteArray text = Tag.GetField(tfBPM);
        const uint32_t bpm = uint32_t(NumberOr(text, 0));
        if (!text.isEmpty() && bpm != Record.rwBPM)
            Record.rwBPM = bpm;
    }
    // A rating without a text leaves the record's as it is.
    if (Tag.Supports(tfRating) && mayHaveText(tfRating) && (Record.rwOperationFlags & ofFirstReading))
        Record.rwRate = uint8_t(NumberOr(Tag.GetField(tfRating), Record.rwRate));
    if (const std::optional<QByteArray> cue = CueSheetOf(Tag))
        AllocHostString(Record, offsetof(TKXExportData, rwCUESheet), *cue);
}

int32_t PluginReadTag(PKXExportData data)
{
    if (!data)
        return prFailed;
    try {
        return ReadTag(*data);
    } catch (const std::exception&) {
        return prFailed;
    } catch (...) {
        return prFailed;
    }
}
