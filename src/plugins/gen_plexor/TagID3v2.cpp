#include "TagID3v2.h"

#include "FileHelpers.h"
#include "GenreTable.h"
#include "ID3v2FramesWithoutPictures.h"
#include "ID3v2Date.h"
#include "ID3v2FrameReader.h"
#include "ID3v2FrameText.h"
#include "ID3v2Header.h"
#include "SyncSafe.h"
#include "TextHelpers.h"

#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <array>

namespace {

constexpr uint32_t PreferredTagSize = 4096;
constexpr QByteArrayView RatingOwner = "Windows Media Player 9 Series";

const char* FrameOfField(TTagField Field)
{
    static constexpr const char* Frames[TagFieldCount] = {
        "TRCK", "TIT2", "TPE1", "TALB", "TYER", "COMM", "TCON", "TCOM", "TENC", "TCOP", "WXXX",
        "TIT1", "TLAN", "USLT", "TOPE", "TOPE", "TOFN", "POPM", nullptr, "TPE2", "TPUB", "TBPM",
    };
    return Field < TagFieldCount ? Frames[Field] : nullptr;
}

QByteArray BigEndian32(uint32_t Value)
{
    QByteArray out(4, '\0');
    qToBigEndian(Value, out.data());
    return out;
}

// Field look-ups compare a wanted frame ID with every frame of the tag, and nearly all differ.
// Letters that match regardless of case differ at most in bit 5, so a byte that differs in any
// other bit rules a match out before Qt's case-insensitive comparison is asked.
inline bool SameFrameID(QByteArrayView A, QByteArrayView B)
{
    if (A.size() != B.size())
        return false;
    if (A.size() == 4) {
        uint32_t a, b;
        std::memcpy(&a, A.data(), 4);
        std::memcpy(&b, B.data(), 4);
        if ((a | 0x20202020u) != (b | 0x20202020u))
            return false;
        return a == b || A.compare(B, Qt::CaseInsensitive) == 0;
    }
    for (qsizetype i = 0; i < A.size(); ++i)
        if ((A[i] | 0x20) != (B[i] | 0x20))
            return false;
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// iTunes keeps its volume normalisation and gapless data in comments with descriptors such as
// "iTunNORM": they are frames of their own, never the user's comment.
bool IsUserComment(const TID3v2Frame& Frame)
{
    return !FrameDescription(Frame).startsWith("iTun");
}

bool HasEmptyDescription(const TID3v2Frame& Frame)
{
    return FrameDescriptionIsEmpty(Frame);
}

// What makes two frames the same for other readers: the ID, and for comments, lyrics and
// user texts and links also the language and descriptor.
QByteArray FrameKey(const TID3v2Frame& Frame)
{
    const QByteArray id = Frame.ID.toUpper();
    if (id == "COMM" || id == "USLT")
        return id + '\0' + FrameLanguage(Frame) + '\0' + FrameDescription(Frame);
    if (id == "TXXX" || id == "WXXX")
        return id + '\0' + FrameDescription(Frame);
    return id;
}

// Frames a tag holds once per key: text frames, comments, lyrics and the user link.
bool IsOnePerKey(const TID3v2Frame& Frame)
{
    return Frame.ID.startsWith('T') || Frame.ID == "COMM" || Frame.ID == "USLT" || Frame.ID == "WXXX";
}

} // namespace

TTagID3v2::TTagID3v2() : TTagBase(tkID3v2, AllTagFields) {}

void TTagID3v2::ResetTag()
{
    TTagBase::ResetTag();
    FFrameBlocks.Keep(FrameList);
    FrameList.clear();
    Version = 0;
    PictureDataSkipped = false;
    FramesChanged();
}

int TTagID3v2::FrameIndex(QByteArrayView ID) const
{
    for (int i = 0; i < FrameList.size(); ++i)
        if (IsFrameID(FrameList[i].ID, ID))
            return i;
    return -1;
}

TTagID3v2::TFieldFrame TTagID3v2::FieldFrame(QByteArrayView ID, TFrameFilter Filter) const
{
    // Each frame's text is decoded once: the text that decides is the one returned.
    TFieldFrame first;
    for (int i = 0; i < FrameList.size(); ++i) {
        if (!SameFrameID(FrameList[i].ID, ID) || (Filter && !Filter(FrameList[i])))
            continue;
        QByteArray text = FrameText(FrameList[i]);
        if (!text.isEmpty())
            return {i, std::move(text)};
        if (first.Index < 0)
            first = {i, std::move(text)};
    }
    return first;
}

int TTagID3v2::FieldFrameIndex(QByteArrayView ID, TFrameFilter Filter) const
{
    return FieldFrame(ID, Filter).Index;
}

QByteArray TTagID3v2::FieldText(QByteArrayView ID) const
{
    return FieldFrame(ID).Text;
}

bool TTagID3v2::FieldStringInto(QByteArrayView ID, QString& Text, TFrameFilter Filter) const
{
    for (const TID3v2Frame& frame : FrameList) {
        if (!SameFrameID(frame.ID, ID) || (Filter && !Filter(frame)))
            continue;
        FrameStringInto(frame, Text);
        if (!Text.isEmpty())
            return true;
    }
    Text.truncate(0);
    return false;
}

bool TTagID3v2::GenreFrameStringInto(QString& Text) const
{
    for (const TID3v2Frame& frame : FrameList)
        if (SameFrameID(frame.ID, "TCON") && !FrameTextIsEmpty(frame)) {
            FrameStringInto(frame, Text);
            return true;
        }
    Text.truncate(0);
    return false;
}

QByteArray TTagID3v2::TextAt(int Index) const
{
    return Index < 0 ? QByteArray() : FrameText(FrameList[Index]);
}

TTagID3v2::TFieldFrame TTagID3v2::CommentFrame() const
{
    TFieldFrame plain = FieldFrame("COMM", HasEmptyDescription);
    if (!plain.Text.isEmpty())
        return plain;
    TFieldFrame described = FieldFrame("COMM", IsUserComment);
    if (!described.Text.isEmpty())
        return described;
    return plain.Index >= 0 ? plain : described;
}

int TTagID3v2::CommentFrameIndex() const
{
    return CommentFrame().Index;
}

QByteArray TTagID3v2::GenreText() const
{
    const QByteArray text = FieldText("TCON");
    const qsizetype close = text.indexOf(')');
    if (!text.startsWith('(') || close < 0)
        return text;
    const int32_t number = NumberOr(QByteArrayView(text).sliced(1, close - 1), -1);
    const QByteArray rest = TrimCtl(QByteArrayView(text).sliced(close + 1));
    if (rest.isEmpty() && number >= 0 && number < GenreCount)
        return GenreName(number);
    return rest;
}

QByteArray TTagID3v2::RatingText() const
{
    const int mark = FrameIndex("MARK");
    if (mark >= 0 && !FrameList[mark].Data.isEmpty())
        return QByteArray::number(uint8_t(FrameList[mark].Data[0]) * 51);
    const int popm = FrameIndex("POPM");
    if (popm < 0)
        return {};
    const QByteArray& data = FrameList[popm].Data;
    const qsizetype zero = data.indexOf('\0');
    if (zero < 0 || zero + 1 >= data.size())
        return {};
    const uint8_t rating = uint8_t(data[zero + 1]);
    return QByteArray::number(rating > 5 ? rating : rating * 51);
}

QByteArray TTagID3v2::GetField(TTagField Field) const
{
    switch (Field) {
    case tfRating: return RatingText();
    case tfVersion: return QByteArray::number(Version);
    case tfGenre: return GenreText();
    case tfComment: return CommentFrame().Text;
    case tfYear: {
        // Version 2.4 keeps the date in TDRC, which replaced TYER.
        const QByteArray year = FieldText("TYER");
        return year.isEmpty() ? FieldText("TDRC") : year;
    }
    default: {
        const char* id = FrameOfField(Field);
        return id ? FieldText(id) : QByteArray();
    }
    }
}

bool TTagID3v2::HasField(TTagField Field) const
{
    // A field GetField reads from the frames of one ID has a text when one of them has one.
    const char* id = FrameOfField(Field);
    switch (Field) {
    case tfRating:
    case tfVersion:
    case tfGenre:
    case tfComment:
    case tfYear: return TTagBase::HasField(Field);
    default: break;
    }
    if (!id)
        return false;
    for (const TID3v2Frame& frame : FrameList)
        if (SameFrameID(frame.ID, id) && !FrameTextIsEmpty(frame))
            return true;
    return false;
}

namespace {

// A four-letter frame ID as one number, its letters without case: the IDs a field look-up
// takes for the same all give the same number.
constexpr uint32_t CaseBlindID(const char* ID)
{
    return (uint32_t(uint8_t(ID[0])) | uint32_t(uint8_t(ID[1])) << 8 | uint32_t(uint8_t(ID[2])) << 16
            | uint32_t(uint8_t(ID[3])) << 24)
        | 0x20202020u;
}

struct TFrameFields {
    uint32_t ID = 0; // CaseBlindID; 0: a free slot
    TTagFieldSet Fields = 0;
};

constexpr size_t FrameFieldSlots = 64;
size_t FrameFieldSlot(uint32_t ID)
{
    return (ID * 2654435761u) >> 26;
}

// The fields each frame ID may answer, by ID: FrameOfField's frames, the year's two, the
// rating's two; in a table with room to spare, as every frame of every file is looked up.
const std::array<TFrameFields, FrameFieldSlots>& FieldsByFrameID()
{
    static const std::array<TFrameFields, FrameFieldSlots> table = [] {
        std::array<TFrameFields, FrameFieldSlots> slots{};
        const auto add = [&slots](const char* ID, TTagField Field) {
            const uint32_t id = CaseBlindID(ID);
            size_t slot = FrameFieldSlot(id);
            while (slots[slot].ID != 0 && slots[slot].ID != id)
                slot = (slot + 1) % FrameFieldSlots;
            slots[slot].ID = id;
            slots[slot].Fields |= FieldBit(Field);
        };
        for (int field = 0; field < TagFieldCount; ++field)
            if (const char* id = FrameOfField(TTagField(field)))
                add(id, TTagField(field));
        add("TYER", tfYear);
        add("TDRC", tfYear);
        add("MARK", tfRating);
        add("POPM", tfRating);
        return slots;
    }();
    return table;
}

} // namespace

void TTagID3v2::FieldTextInto(TTagField Field, QString& Text) const
{
    // The fields GetField reads from frames of one ID without more ado: the text of the first
    // such frame that has one, decoded straight from the frame.
    // The year and the comment as GetField takes them, from their frames' texts alone.
    switch (Field) {
    case tfRating:
    case tfVersion: TTagBase::FieldTextInto(Field, Text); return;
    case tfGenre:
        // A genre that names its number in brackets is looked up as GetField does; any other
        // is the text of the frame GetField reads.
        if (GenreFrameStringInto(Text) && Text.startsWith(QLatin1Char('(')))
            TTagBase::FieldTextInto(Field, Text);
        return;
    case tfComment:
        if (!FieldStringInto("COMM", Text, HasEmptyDescription))
            FieldStringInto("COMM", Text, IsUserComment);
        return;
    case tfYear:
        if (!FieldStringInto("TYER", Text))
            FieldStringInto("TDRC", Text);
        return;
    default: break;
    }
    if (const char* id = FrameOfField(Field))
        FieldStringInto(QByteArrayView(id, 4), Text);
    else
        TTagBase::FieldTextInto(Field, Text);
}

TTagFieldSet TTagID3v2::FieldsWithText() const
{
    // Every field but the version is read from frames of its own IDs (GetField): a field none
    // of whose frames is there answers an empty text.
    TTagFieldSet fields = FieldBit(tfVersion);
    const std::array<TFrameFields, FrameFieldSlots>& table = FieldsByFrameID();
    for (const TID3v2Frame& frame : FrameList) {
        if (frame.ID.size() != 4)
            continue;
        const uint32_t id = CaseBlindID(frame.ID.constData());
        for (size_t slot = FrameFieldSlot(id); table[slot].ID != 0; slot = (slot + 1) % FrameFieldSlots)
            if (table[slot].ID == id) {
                fields |= table[slot].Fields;
                break;
            }
    }
    return fields;
}

void TTagID3v2::PutFrame(int Position, TID3v2Frame Frame)
{
    if (Position < 0 || Position > FrameList.size())
        FrameList.append(std::move(Frame));
    else
        FrameList.insert(Position, std::move(Frame));
}

void TTagID3v2::ReplaceFieldFrame(int Index, QByteArrayView ID, const QByteArray& Utf8, TFrameFilter Filter)
{
    if (Utf8.isEmpty()) {
        // Every frame the field could read from goes, or the field would show the next one.
        FrameList.removeIf([&](const TID3v2Frame& frame) { return SameFrameID(frame.ID, ID) && (!Filter || Filter(frame)); });
        return;
    }
    QByteArray language = "eng", description;
    if (Index >= 0) {
        language = FrameLanguage(FrameList[Index]);
        description = FrameDescription(FrameList[Index]);
    }
    TID3v2Frame frame{ID.toByteArray(), 0, BuildTextFrameData(ID, Utf8, language, description)};
    const QByteArray key = FrameKey(frame);
    int position = Index;
    for (int i = int(FrameList.size()) - 1; i >= 0; --i) {
        if (i != Index && FrameKey(FrameList[i]) != key)
            continue;
        FrameList.removeAt(i);
        if (i < position)
            --position;
    }
    PutFrame(position, std::move(frame));
}

void TTagID3v2::SetPlainText(QByteArrayView ID, const QByteArray& Utf8)
{
    if (Utf8.isEmpty() || FieldText(ID) != Utf8)
        ReplaceFieldFrame(FieldFrameIndex(ID), ID, Utf8);
}

bool TTagID3v2::YearNeedsRewrite() const
{
    return FieldFrameIndex("TDRC") >= 0 || !SplitID3v2Date(FieldText("TYER")).Date.isEmpty();
}

void TTagID3v2::SetYear(const QByteArray& Utf8)
{
    const TID3v2Date old = SplitID3v2Date(GetField(tfYear));
    const TID3v2Date date = SplitID3v2Date(Utf8);
    // The tag is written as version 2.3, which has no "TDRC": its date goes into the year,
    // day and time frames, and a day or time that belonged to another year goes with it.
    FrameList.removeIf([](const TID3v2Frame& frame) { return SameFrameID(frame.ID, "TDRC"); });
    SetPlainText("TYER", date.Year);
    if (!date.Date.isEmpty()) {
        SetPlainText("TDAT", date.Date);
        SetPlainText("TIME", date.Time);
    } else if (!date.OnlyYear || date.Year != old.Year) {
        SetPlainText("TDAT", {});
        SetPlainText("TIME", {});
    }
}

void TTagID3v2::SetRating(const QByteArray& Utf8)
{
    // "MARK" is read before "POPM" and holds whole stars only: it goes, so that the rating
    // reads back from the frame written here.
    FrameList.removeIf([](const TID3v2Frame& frame) { return frame.ID == "MARK"; });
    const int position = FrameIndex("POPM");
    if (position >= 0)
        FrameList.removeAt(position);
    // The rating frame stays, with rating 0, when the text is empty.
    QByteArray data = RatingOwner.toByteArray() + '\0';
    data += char(uint8_t(NumberOr(Utf8, 0)));
    data += QByteArray("\0\0\0\x01", 4);
    PutFrame(position, TID3v2Frame{"POPM", 0, data});
}

void TTagID3v2::SetField(TTagField Field, const QByteArray& Utf8)
{
    const char* id = FrameOfField(Field);
    if (!id)
        return;
    // A value the write leaves as it is keeps its stored frame as it was: its encoding, its
    // further values, a genre number the genre list does not name.
    const bool unchanged = Utf8 == GetField(Field) && !(Field == tfRating && Utf8.isEmpty());
    if (unchanged && !(Field == tfYear && YearNeedsRewrite()))
        return;
    FramesChanged();
    switch (Field) {
    case tfRating: SetRating(Utf8); break;
    case tfYear: SetYear(Utf8); break;
    case tfComment: ReplaceFieldFrame(CommentFrameIndex(), id, Utf8, IsUserComment); break;
    default: ReplaceFieldFrame(FieldFrameIndex(id), id, Utf8); break;
    }
}

void TTagID3v2::RemoveRepeatedFrames()
{
    // Of the frames with one key, the one a field reads stays: the first with a text, else
    // the first.
    QHash<QByteArray, int> kept;
    for (int i = 0; i < FrameList.size(); ++i) {
        if (!IsOnePerKey(FrameList[i]))
            continue;
        const auto found = kept.constFind(FrameKey(FrameList[i]));
        if (found == kept.constEnd())
            kept.insert(FrameKey(FrameList[i]), i);
        else if (TextAt(*found).isEmpty() && !TextAt(i).isEmpty())
            kept[FrameKey(FrameList[i])] = i;
    }
    QList<TID3v2Frame> frames;
    for (int i = 0; i < FrameList.size(); ++i)
        if (!IsOnePerKey(FrameList[i]) || kept.value(FrameKey(FrameList[i])) == i)
            frames.append(FrameList[i]);
    if (frames.size() == FrameList.size())
        return;
    FrameList = std::move(frames);
    FramesChanged();
}

const TTagPictures& TTagID3v2::Pictures() const
{
    if (!FPictures)
        FPictures = BuildPictures(FrameList);
    return *FPictures;
}

int TTagID3v2::PictureCount() const
{
    return int(Pictures().size());
}

TTagPicture TTagID3v2::GetPicture(int Index) const
{
    const TTagPictures& pictures = Pictures();
    return Index >= 0 && Index < pictures.size() ? pictures[Index] : TTagPicture();
}

int TTagID3v2::AddPicture(const TTagPicture& Picture)
{
    FrameList.append(BuildPictureFrame(Picture));
    FramesChanged();
    const TTagPictures& pictures = Pictures();
    for (int i = 0; i < pictures.size(); ++i)
        if (pictures[i].Frame == FrameList.size() - 1)
            return i;
    return int(pictures.size()) - 1;
}

void TTagID3v2::ReplacePicture(int Index, const TTagPicture& Picture)
{
    const int frame = GetPicture(Index).Frame;
    if (frame < 0)
        return;
    FrameList[frame] = BuildPictureFrame(Picture);
    FramesChanged();
}

void TTagID3v2::DeletePicture(int Index)
{
    const int frame = GetPicture(Index).Frame;
    if (frame < 0)
        return;
    FrameList.removeAt(frame);
    FramesChanged();
}

void TTagID3v2::DeleteAllPictures()
{
    FrameList.removeIf([](const TID3v2Frame& frame) { return frame.ID == "APIC"; });
    FramesChanged();
}

void TTagID3v2::MakePictureFirst(int Index)
{
    const int frame = GetPicture(Index).Frame;
    const int first = FrameIndex("APIC");
    if (frame < 0 || first < 0 || frame <= first)
        return;
    FrameList.swapItemsAt(first, frame);
    FramesChanged();
}

bool TTagID3v2::DoRead(const TFileHandle& File)
{
    // A read that leaves the pictures unread writes its frames over those of the read before,
    // which a run's reads of the files of one collection find much like their own.
    QList<TID3v2Frame> before;
    before.swap(FrameList);
    ResetTag();
    const TID3v2Header header = ReadID3v2Header(File);
    if (header.HasID3 && header.Size > 0 && !ReadsPictureData && TakesPictureSkip(header)) {
        Exists = true;
        Version = header.Version;
        Size = header.Size;
        PictureDataSkipped = ReadID3v2FramesWithoutPictures(File, header, before, &FFrameBlocks).SkippedPictures > 0;
        FrameList.swap(before);
        return true;
    }
    FFrameBlocks.Keep(before);
    if (!header.HasID3)
        return true;
    Exists = true;
    Version = header.Version;
    Size = header.Size;
    if (Size == 0)
        return true;
    const uint32_t footer = (header.Flags & ID3v2FlagFooter) ? 10 : 0;
    const QByteArray tag = File.Read(0, Size);
    const TByteView body = TByteView(tag).Slice(ID3v2HeaderSize, Size - ID3v2HeaderSize - footer);
    FrameList = ReadID3v2Frames(body, Version, header.Flags);
    return true;
}

uint32_t TTagID3v2::FramesSize() const
{
    uint32_t size = ID3v2HeaderSize;
    for (const TID3v2Frame& frame : FrameList)
        if (!frame.Data.isEmpty())
            size += 10 + uint32_t(frame.Data.size());
    return size;
}

QByteArray TTagID3v2::BuildTag(uint32_t TagSize) const
{
    TagSize = std::max(TagSize, FramesSize());
    QByteArray tag;
    tag.reserve(TagSize);
    tag += QByteArray("ID3\x03\0\0", 6);
    tag += EncodeSyncSafe(TagSize - ID3v2HeaderSize);
    for (const TID3v2Frame& frame : FrameList) {
        if (frame.Data.isEmpty())
            continue;
        tag += frame.ID.leftJustified(4, ' ', true);
        tag += BigEndian32(uint32_t(frame.Data.size()));
        tag += char(frame.Flags >> 8);
        tag += char(frame.Flags & 0xFF);
        tag += frame.Data;
    }
    tag.append(qsizetype(TagSize) - tag.size(), '\0');
    return tag;
}

bool TTagID3v2::Rewrite(const QByteArray& Name, const TFileHandle& File, int64_t OldTagSize, const QByteArray& Tag)
{
    const QByteArray copyName = TempCopyName(Name);
    bool copied = false;
    {
        TFileHandle copy = CreateFileRW(copyName);
        if (!copy)
            return false;
        copied = copy.Write(0, Tag)
            && CopyFileRange(File, OldTagSize, File.Size() - OldTagSize, copy, Tag.size());
    }
    if (!copied) {
        DeleteFileP(copyName);
        return false;
    }
    return ReplaceWithTempFile(Name);
}

bool TTagID3v2::DoSave(const QByteArray& Name)
{
    if (PictureDataSkipped)
        return false; // the pictures would be lost
    TFileHandle file = OpenRead(Name);
    if (!file)
        return false;
    // Other readers keep one frame per key, the last or all values merged, where this tag
    // reads the first with a text: after a save they all read the same frame.
    RemoveRepeatedFrames();
    const TID3v2Header header = ReadID3v2Header(file);
    const uint32_t old = header.HasID3 ? header.Size : 0;
    const uint32_t needed = FramesSize();
    const bool inPlace = header.HasID3 && old >= needed && old <= PreferredTagSize;
    const uint32_t size = inPlace ? old : std::max(needed, PreferredTagSize);
    const QByteArray tag = BuildTag(size);
    const TFileTimes times = GetFileTimesP(Name);
    bool saved = false;
    if (inPlace) {
        file = OpenReadWrite(Name);
        saved = file && file.Write(0, tag);
        file.Close();
    } else {
        saved = Rewrite(Name, file, old, tag);
        file.Close();
    }
    SetFileTimesP(Name, times);
    if (saved) {
        Exists = true;
        Size = size;
        Version = 3;
    }
    return saved;
}

bool TTagID3v2::DoRemove(const QByteArray& Name)
{
    TFileHandle file = OpenRead(Name);
    if (!file)
        return false;
    const TID3v2Header header = ReadID3v2Header(file);
    if (!header.HasID3 || header.Size == 0)
        return false;
    const bool removed = Rewrite(Name, file, header.Size, QByteArray());
    if (removed) {
        Exists = false;
        Size = 0;
    }
    return removed;
}
