#include "filework/KXExportDataTools.h"

#include "catalogue/KXDataBase.h"
#include "catalogue/KXFieldValues.h"
#include "filework/KXHostCallBack.h"
#include "util/KXUpdateScope.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

namespace {

using TMadeText = TKXExportDataTools::TMadeText;
using TPathTexts = TKXFieldValues::TPathTexts;

// A text the catalogue makes for a record: a view of where the item keeps it (path: the
// parts of its path), or the text made into made, which keeps its room from one record to the
// next.
using TMakeText = QStringView (*)(const TKXDataBase& db, TDBFieldID id, const TPathTexts& path, TMadeText& made);

template <QStringView TPathTexts::*Part>
QStringView PathPart(const TKXDataBase&, TDBFieldID, const TPathTexts& path, TMadeText&)
{
    return path.*Part;
}

template <QStringView (TKXFieldValues::*Make)(TDBFieldID, QString&) const>
QStringView MadeInto(const TKXDataBase& db, TDBFieldID id, const TPathTexts&, TMadeText& made)
{
    return (db.*Make)(id, made.Text);
}

// A text that depends on one number of the item alone is made again only when the number
// differs from the one it was made of (the items of a run mostly share their duration before
// their tags are read).
template <auto Value, QStringView (TKXFieldValues::*Make)(TDBFieldID, QString&) const>
QStringView MadeOfNumber(const TKXDataBase& db, TDBFieldID id, const TPathTexts&, TMadeText& made)
{
    const double value = double(id->BinData.*Value);
    if (made.Made && made.From == value)
        return made.Text;
    made.Made = false; // until the text is there
    (db.*Make)(id, made.Text);
    made.From = value;
    made.Made = true;
    return made.Text;
}

// The getters whose texts are shared, not made per item (the dates' kept texts, the fixed
// words of the state and the drive type).
template <QString (TKXFieldValues::*Get)(TDBFieldID) const>
QStringView SharedText(const TKXDataBase& db, TDBFieldID id, const TPathTexts&, TMadeText& made)
{
    made.Text = (db.*Get)(id);
    return made.Text;
}

// A date's text: none for a date that is not set, as its getter gives.
template <double TDBFieldBinData::*Value, QString (TKXFieldValues::*Get)(TDBFieldID) const>
QStringView DateText(const TKXDataBase& db, TDBFieldID id, const TPathTexts& path, TMadeText& made)
{
    if (id->BinData.*Value == 0)
        return QStringView();
    return SharedText<Get>(db, id, path, made);
}

#define KX_CELL(field) offsetof(TKXExportData, field)

// Where the item's value of a text lies: one of the item's own strings, the item's entry of a
// dictionary, an extra string of that entry, or a text the catalogue makes on every read
// (through its getter). The first three are read where they lie, as the getters read them,
// without a copy: a record's texts are copied once, into their blocks.
enum class TFrom : uint8_t { Own, Listed, Extra, Made };

struct TFillText
{
    size_t Offset;
    TFrom From;
    uint8_t Where; // the TDynString of Own, the TKXDictionaryKind of Listed and Extra
    uint8_t Slot;   // Extra's slot in the entry's extra strings
    TMakeText Make; // Made's text
};

constexpr TFillText Own(size_t offset, TDynString index)
{
    return {offset, TFrom::Own, index, 0, nullptr};
}
constexpr TFillText Listed(size_t offset, TKXDictionaryKind kind)
{
    return {offset, TFrom::Listed, kind, 0, nullptr};
}
constexpr TFillText Extra(size_t offset, TKXDictionaryKind kind, int slot)
{
    return {offset, TFrom::Extra, kind, uint8_t(slot), nullptr};
}
constexpr TFillText Made(size_t offset, TMakeText make)
{
    return {offset, TFrom::Made, 0, 0, make};
}

// The 50 string fields in record order, with the item value each is filled from (the one the
// catalogue's getter of that field gives).
constexpr std::array<TFillText, KXExportStringCount> FillTexts{{
    Listed(KX_CELL(rwArtist), dkArtists),
    Listed(KX_CELL(rwAlbumArtist), dkAlbumArtists),
    Listed(KX_CELL(rwAlbum), dkAlbums),
    Own(KX_CELL(rwCopyright), dsCopyright),
    Own(KX_CELL(rwCUESheet), dsCUESheet),
    Listed(KX_CELL(rwGenre), dkGenres),
    Listed(KX_CELL(rwLang), dkLangs),
    Listed(KX_CELL(rwDate), dkDates),
    Listed(KX_CELL(rwTempo), dkTempes),
    Listed(KX_CELL(rwMod), dkMods),
    Own(KX_CELL(rwAdditional1), dsAdditional1),
    Own(KX_CELL(rwAdditional2), dsAdditional2),
    Own(KX_CELL(rwTrackNo), dsTrack),
    Made(KX_CELL(roFilePath), MadeInto<&TKXFieldValues::AbsPathView>),
    Own(KX_CELL(rwTitle), dsTitle),
    Own(KX_CELL(rwComment), dsComment),
    Own(KX_CELL(rwURL), dsURL),
    Own(KX_CELL(rwLirics), dsLirics),
    Made(KX_CELL(roFileType), PathPart<&TPathTexts::FileType>),
    Made(KX_CELL(roDriveName), MadeInto<&TKXFieldValues::DriveNameView>),
    Made(KX_CELL(roFolder), PathPart<&TPathTexts::Folder>),
    Made(KX_CELL(roFileName), PathPart<&TPathTexts::FileName>),
    Made(KX_CELL(roTimeStr), MadeOfNumber<&TDBFieldBinData::Time, &TKXFieldValues::TimeStrView>),
    Made(KX_CELL(roFileSizeStr), MadeOfNumber<&TDBFieldBinData::FileSize, &TKXFieldValues::FileSizeStrView>),
    Made(KX_CELL(roLastChangeListTimeStr), DateText<&TDBFieldBinData::LastChangeListTime, &TKXFieldValues::LastChangeListTimeStr>),
    Made(KX_CELL(roLastPlayedTimeStr), DateText<&TDBFieldBinData::LastPlayedTime, &TKXFieldValues::LastPlayedTimeStr>),
    Made(KX_CELL(roAddedTimeStr), DateText<&TDBFieldBinData::AddedTime, &TKXFieldValues::AddedTimeStr>),
    Made(KX_CELL(roHotPointStr), DateText<&TDBFieldBinData::HotPoint, &TKXFieldValues::HotPointStr>),
    Made(KX_CELL(roFileDateStr), DateText<&TDBFieldBinData::FileCreationTime, &TKXFieldValues::FileDateStr>),
    Made(KX_CELL(roStateStr), SharedText<&TKXFieldValues::StateStr>),
    Made(KX_CELL(roDriveTypeStr), SharedText<&TKXFieldValues::DriveTypeStr>),
    Own(KX_CELL(rwTrackList), dsTrackList),
    Extra(KX_CELL(rwGenreTree), dkGenres, TDBGengeTable::GenreTreeSlot),
    Extra(KX_CELL(rwGenreComment), dkGenres, TDBGengeTable::GenreCommentSlot),
    Listed(KX_CELL(rwFullAlbumName), dkFullAlbumNames),
    Extra(KX_CELL(rwAlbumComment), dkFullAlbumNames, TDBFullAlbumNamesTable::AlbumCommentSlot),
    Extra(KX_CELL(rwAlbumLabel), dkFullAlbumNames, TDBFullAlbumNamesTable::AlbumLabelSlot),
    Extra(KX_CELL(rwAlbumType), dkFullAlbumNames, TDBFullAlbumNamesTable::AlbumTypeSlot),
    Extra(KX_CELL(rwArtistComment), dkArtists, TDBArtitsTable::ArtistCommentSlot),
    Extra(KX_CELL(rwArtistLang), dkArtists, TDBArtitsTable::ArtistLangSlot),
    Extra(KX_CELL(rwArtistImgFolder), dkArtists, TDBArtitsTable::ArtistImgFolderSlot),
    Extra(KX_CELL(rwArtistSub), dkArtists, TDBArtitsTable::ArtistSubSlot),
    Extra(KX_CELL(rwArtistSubOld), dkArtists, TDBArtitsTable::ArtistSubOldSlot),
    Extra(KX_CELL(rwArtistStartDate), dkArtists, TDBArtitsTable::ArtistStartDateSlot),
    Extra(KX_CELL(rwArtistSame), dkArtists, TDBArtitsTable::ArtistSameSlot),
    Extra(KX_CELL(rwArtistAlbums), dkArtists, TDBArtitsTable::ArtistAlbumsSlot),
    Listed(KX_CELL(rwFileChanelMode), dkFileChanelModes),
    Listed(KX_CELL(rwPublisher), dkPublishers),
    Listed(KX_CELL(rwComposer), dkComposers),
    Listed(KX_CELL(rwEncoder), dkEncoders),
}};

constexpr size_t FillIndexOf(size_t offset)
{
    for (size_t i = 0; i < FillTexts.size(); ++i)
        if (FillTexts[i].Offset == offset)
            return i;
    return FillTexts.size();
}

constexpr size_t MadeCount()
{
    size_t count = 0;
    for (const TFillText& text : FillTexts)
        count += text.From == TFrom::Made ? 1 : 0;
    return count;
}
static_assert(MadeCount() == TKXExportDataTools::MadeTextCount);

// The places in FillTexts of the texts of some kinds, each list in one loop of the fill.
template <size_t Count, class TTakes>
constexpr std::array<size_t, Count> FillsOf(TTakes takes)
{
    std::array<size_t, Count> places{};
    size_t count = 0;
    for (size_t i = 0; i < FillTexts.size(); ++i)
        if (takes(FillTexts[i].From))
            places[count++] = i;
    return places;
}
constexpr size_t OwnCount = dsCount - 2; // without the path and the pending file name
constexpr auto OwnFills = FillsOf<OwnCount>([](TFrom from) { return from == TFrom::Own; });
constexpr auto MadeFills = FillsOf<MadeCount()>([](TFrom from) { return from == TFrom::Made; });
constexpr auto ListedFills = FillsOf<dkCount>([](TFrom from) { return from == TFrom::Listed; });
constexpr auto ExtraFills = FillsOf<KXExportStringCount - OwnCount - MadeCount() - dkCount>(
    [](TFrom from) { return from == TFrom::Extra; });
constexpr bool FillsEveryTextOnce()
{
    std::array<int, KXExportStringCount> fills{};
    for (const auto& list : {std::span<const size_t>(OwnFills), std::span<const size_t>(MadeFills),
                             std::span<const size_t>(ListedFills), std::span<const size_t>(ExtraFills)})
        for (const size_t i : list)
            ++fills[i];
    for (const int count : fills)
        if (count != 1)
            return false;
    return true;
}
static_assert(FillsEveryTextOnce());
constexpr bool FillsInRecordOrder()
{
    for (size_t i = 0; i < FillTexts.size(); ++i)
        if (FillTexts[i].Offset != offsetof(TKXExportData, rwArtist) + i * sizeof(KXNativeUInt))
            return false;
    return sizeof(char16_t*) == sizeof(KXNativeUInt);
}
static_assert(FillsInRecordOrder());

// The rw texts in the order they are taken back, each by its place in FillTexts. The album's
// and the artist's extra texts come after FullAlbumName and Artist, since they belong to the
// item's current entries.
struct TTakeText
{
    size_t Fill;
    TFields Field;
};
#define KX_TAKE(cell, field) {FillIndexOf(KX_CELL(cell)), field}
constexpr std::array<TTakeText, 36> TakeTexts{{
    KX_TAKE(rwArtist, fkxArtist),
    KX_TAKE(rwAlbumArtist, fkxAlbumArtist),
    KX_TAKE(rwAlbum, fkxAlbum),
    KX_TAKE(rwCopyright, fkxCopyright),
    KX_TAKE(rwCUESheet, fkxCUESheet),
    KX_TAKE(rwGenre, fkxGenre),
    KX_TAKE(rwLang, fkxLang),
    KX_TAKE(rwDate, fkxDate),
    KX_TAKE(rwTempo, fkxTempo),
    KX_TAKE(rwMod, fkxMod),
    KX_TAKE(rwAdditional1, fkxAdditional1),
    KX_TAKE(rwAdditional2, fkxAdditional2),
    KX_TAKE(rwTrackNo, fkxTrack),
    KX_TAKE(rwTitle, fkxTitle),
    KX_TAKE(rwComment, fkxComment),
    KX_TAKE(rwURL, fkxURL),
    KX_TAKE(rwLirics, fkxLirics),
    KX_TAKE(rwTrackList, fkxTrackList),
    // the state goes here when the record is compared with the catalogue
    KX_TAKE(rwGenreTree, fkxGenreTree),
    KX_TAKE(rwGenreComment, fkxGenreComment),
    KX_TAKE(rwFullAlbumName, fkxFullAlbumName),
    KX_TAKE(rwAlbumComment, fkxAlbumComment),
    KX_TAKE(rwAlbumLabel, fkxAlbumLabel),
    KX_TAKE(rwAlbumType, fkxAlbumType),
    KX_TAKE(rwArtistComment, fkxArtistComment),
    KX_TAKE(rwArtistLang, fkxArtistLang),
    KX_TAKE(rwArtistImgFolder, fkxArtistImgFolder),
    KX_TAKE(rwArtistSub, fkxArtistSub),
    KX_TAKE(rwArtistSubOld, fkxArtistSubOld),
    KX_TAKE(rwArtistStartDate, fkxArtistStartDate),
    KX_TAKE(rwArtistSame, fkxArtistSame),
    KX_TAKE(rwArtistAlbums, fkxArtistAlbums),
    KX_TAKE(rwFileChanelMode, fkxFileChanelMode),
    KX_TAKE(rwEncoder, fkxEncoder),
    KX_TAKE(rwPublisher, fkxPublisher),
    KX_TAKE(rwComposer, fkxComposer),
}};
#undef KX_TAKE
constexpr bool TakesStoredTexts()
{
    for (const TTakeText& take : TakeTexts)
        if (take.Fill >= FillTexts.size() || FillTexts[take.Fill].From == TFrom::Made)
            return false;
    return true;
}
static_assert(TakesStoredTexts());
constexpr size_t StateTakenAfter = 18; // the texts before the state, against the catalogue

#undef KX_CELL

// The item's entry of a dictionary, or null for none.
const TFastStringListItem* EntryOf(const TKXDataBase& db, TDBFieldID id, TKXDictionaryKind kind)
{
    return db.Dictionary(kind).GetItem(ListedID(id->BinData, kind));
}

// The item's value of an Own, Listed or Extra text where it lies; entry: the item's entry of
// the text's dictionary (Listed and Extra). The empty text for no entry, as the getters give.
QStringView StoredText(const TKXDataBase& db, TDBFieldID id, const TFillText& text, const TFastStringListItem* entry)
{
    switch (text.From) {
    case TFrom::Own:
        return id->Str(TDynString(text.Where));
    case TFrom::Listed:
        return entry != nullptr ? QStringView(entry->Value) : QStringView();
    case TFrom::Extra:
        if (entry == nullptr || !entry->Data || text.Slot >= db.Dictionary(TKXDictionaryKind(text.Where)).ExtraCount())
            return QStringView();
        return entry->Data[text.Slot];
    case TFrom::Made:
        break;
    }
    return QStringView();
}

char16_t* StringAt(const TKXExportData& record, size_t offset)
{
    return reinterpret_cast<char16_t*>(KXGetCell(reinterpret_cast<const char*>(&record) + offset));
}

void SetStringAt(TKXExportData& record, size_t offset, char16_t* block)
{
    KXSetCell(reinterpret_cast<char*>(&record) + offset, reinterpret_cast<KXNativeUInt>(block));
}

size_t StringOffset(int index)
{
    return offsetof(TKXExportData, rwArtist) + size_t(index) * sizeof(char16_t*);
}

// The units before the first zero of text, at most units: four at a time while they fit.
size_t BoundedLength(const char16_t* text, size_t units)
{
    constexpr uint64_t Ones = 0x0001000100010001u, Highs = 0x8000800080008000u;
    size_t length = 0;
    for (; length + 4 <= units; length += 4) {
        uint64_t four;
        std::memcpy(&four, text + length, sizeof four);
        if (((four - Ones) & ~four & Highs) != 0)
            break; // a zero among these four
    }
    while (length < units && text[length] != 0)
        ++length;
    return length;
}

// The text of a block, read no further than the block reaches. A view: most texts come back
// unchanged, and only a changed one is worth a copy.
QStringView BlockText(const char16_t* block, const TKXHostArena* arena)
{
    if (block == nullptr)
        return QStringView();
    const size_t bytes = arena != nullptr && arena->Contains(block) ? TKXHostArena::SizeOf(block) : KXHostBlockSize(block);
    return QStringView(block, qsizetype(BoundedLength(block, bytes / sizeof(char16_t))));
}

// The numbers of the record, taken in one order by both take-backs. saved: only a value that
// differs from it counts (null: every value counts).
void TakeNumbers(TKXDataBase& db, TDBFieldID id, const TKXExportData& data, const TKXExportData* saved)
{
    auto take = [&](auto value, auto savedValue, auto get, auto set) {
        if (saved != nullptr && value == savedValue)
            return;
        if (value != (db.*get)(id))
            (db.*set)(id, value);
    };
    const TKXExportData& s = saved != nullptr ? *saved : data;
    take(uint8_t(data.rwRate), uint8_t(s.rwRate), &TKXFieldValues::Rate, &TKXFieldValues::SetRate);
    take(uint16_t(data.rwPlayCount), uint16_t(s.rwPlayCount), &TKXFieldValues::PlayCount, &TKXFieldValues::SetPlayCount);
    take(uint16_t(data.rwPlayListEntryCnt), uint16_t(s.rwPlayListEntryCnt), &TKXFieldValues::PlayListEntryCnt,
         &TKXFieldValues::SetPlayListEntryCnt);
    take(uint16_t(data.rwRotation), uint16_t(s.rwRotation), &TKXFieldValues::Rotation, &TKXFieldValues::SetRotation);
    take(uint32_t(data.rwFileSize), uint32_t(s.rwFileSize), &TKXFieldValues::FileSize, &TKXFieldValues::SetFileSize);
    take(double(data.rwFileDate), double(s.rwFileDate), &TKXFieldValues::FileDate, &TKXFieldValues::SetFileDate);
    take(double(data.rwTime), double(s.rwTime), &TKXFieldValues::Time, &TKXFieldValues::SetTime);
    take(int16_t(data.rwBitRate), int16_t(s.rwBitRate), &TKXFieldValues::BitRate, &TKXFieldValues::SetBitRate);
    take(uint16_t(data.rwSampleRate), uint16_t(s.rwSampleRate), &TKXFieldValues::SampleRate,
         &TKXFieldValues::SetSampleRate);
    take(uint16_t(data.rwAccesCount), uint16_t(s.rwAccesCount), &TKXFieldValues::AccesCount,
         &TKXFieldValues::SetAccesCount);
    take(uint16_t(data.rwSkipCount), uint16_t(s.rwSkipCount), &TKXFieldValues::SkipCount, &TKXFieldValues::SetSkipCount);
}

// The record cell of each text taken back, in take order.
constexpr auto TakeOffsets = [] {
    std::array<size_t, TakeTexts.size()> offsets{};
    for (size_t i = 0; i < TakeTexts.size(); ++i)
        offsets[i] = FillTexts[TakeTexts[i].Fill].Offset;
    return offsets;
}();

// The record's texts from the first on, up to end, that the plug-in gave back changed.
template <class TChanged>
size_t GatherTakenTexts(const TKXExportData& data, const TKXHostArena* arena, size_t first, size_t end,
                        TChanged changed, TKXTakenText* texts)
{
    size_t count = 0;
    for (size_t i = first; i < end; ++i) {
        const size_t offset = TakeOffsets[i];
        if (changed(offset))
            texts[count++] = {TakeTexts[i].Field, BlockText(StringAt(data, offset), arena)};
    }
    return count;
}

// The record's BPM, a 32-bit number like the item's (whose text the catalogue's BPM is).
void TakeBPM(TKXDataBase& db, TDBFieldID id, int32_t bpm)
{
    if (bpm != id->BinData.BPM)
        db.SetBPM(id, QString::number(bpm));
}

} // namespace

uint32_t KXExportItemID(TDBFieldID id)
{
    return uint32_t(reinterpret_cast<uintptr_t>(id));
}

TKXExportDataTools::TKXExportDataTools(TKXDataBase* parent, KXNativeUInt handler) : FParent(parent), FHandler(handler)
{
}

PKXExportData TKXExportDataTools::NewExportData(TDBFieldID id)
{
    auto* record = static_cast<PKXExportData>(KXHostAlloc(sizeof(TKXExportData)));
    try {
        FillExportData(id, *record);
    } catch (...) {
        DisposeData(record);
        throw;
    }
    return record;
}

char16_t* TKXExportDataTools::AllocExportString(QStringView text)
{
    const size_t bytes = (size_t(text.size()) + 1) * sizeof(char16_t);
    auto* block = static_cast<char16_t*>(KXHostAlloc(bytes));
    if (!text.isEmpty()) // an empty view may have no data at all
        std::memcpy(block, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    return block; // the block came zero-filled: the terminator is there
}

void TKXExportDataTools::ReplaceExportString(TKXExportData& record, size_t fieldOffset, QStringView text)
{
    char16_t* block = AllocExportString(text);
    KXHostFree(StringAt(record, fieldOffset));
    SetStringAt(record, fieldOffset, block);
}

void TKXExportDataTools::FillExportData(TDBFieldID id, TKXExportData& record, uint32_t operationFlags)
{
    TRecordTexts texts;
    GatherExportData(id, record, texts, operationFlags);
    StoreExportTexts(record, texts);
}

void TKXExportDataTools::GatherExportData(TDBFieldID id, TKXExportData& record, TRecordTexts& texts,
                                          uint32_t operationFlags, size_t givenText)
{
    TKXDataBase& db = *FParent;
    if ((id->CustMark() & CustMarkWorker) == CustMarkWorker)
        operationFlags |= ofFirstReading;
    record.rwOperationFlags = operationFlags;
    record.roDataSize = sizeof(TKXExportData);
    record.roItemID = KXExportItemID(id);
    record.roHandler = FHandler;
    record.rwState = db.State(id);
    record.roMark = db.Mark(id);
    record.rwRate = db.Rate(id);
    record.roLastChangeListTime = db.LastChangeListTime(id);
    record.roLastPlayedTime = db.LastPlayedTime(id);
    record.roHotPoint = db.HotPoint(id);
    record.roAddedTime = db.AddedTime(id);
    record.rwPlayCount = db.PlayCount(id);
    record.rwPlayListEntryCnt = db.PlayListEntryCnt(id);
    record.rwRotation = db.Rotation(id);
    record.roDiscSN = db.DiscSN(id);
    record.rwFileSize = db.FileSize(id);
    record.rwFileDate = db.FileDate(id);
    record.rwTime = db.Time(id);
    record.rwBitRate = db.BitRate(id);
    record.rwSampleRate = db.SampleRate(id);
    record.rwAccesCount = db.AccesCount(id);
    record.rwSkipCount = db.SkipCount(id);
    record.roDriveType = db.DriveType(id);
    // Each entry once: the artist's entry alone serves nine texts.
    std::array<const TFastStringListItem*, dkCount> entries;
    for (size_t kind = 0; kind < entries.size(); ++kind)
        entries[kind] = EntryOf(db, id, TKXDictionaryKind(kind));
    for (const size_t i : OwnFills)
        texts.Views[i] = id->Str(TDynString(FillTexts[i].Where));
    for (const size_t i : ListedFills) {
        const TFastStringListItem* entry = entries[FillTexts[i].Where];
        texts.Views[i] = entry != nullptr ? QStringView(entry->Value) : QStringView();
    }
    for (const size_t i : ExtraFills) {
        // Most entries have no extra texts at all.
        const TFastStringListItem* entry = entries[FillTexts[i].Where];
        texts.Views[i] = entry != nullptr && entry->Data ? StoredText(db, id, FillTexts[i], entry) : QStringView();
    }
    // Each made text has a buffer of its own, so that a buffer kept from the record before
    // is of the same kind (a shared text, or one of the item's own) and keeps its room.
    const TPathTexts path = db.PathTexts(id);
    for (size_t made = 0; made < MadeFills.size(); ++made) {
        const size_t i = MadeFills[made];
        if (i != givenText)
            texts.Views[i] = FillTexts[i].Make(db, id, path, texts.Made[made]);
    }
    record.rwBPM = uint32_t(id->BinData.BPM);
}

void TKXExportDataTools::StoreExportTexts(TKXExportData& record, const TRecordTexts& texts)
{
    // The string fields are null here, so a step that raises leaves only null blocks behind it.
    for (size_t i = 0; i < FillTexts.size(); ++i)
        SetStringAt(record, FillTexts[i].Offset, AllocExportString(texts.Views[i]));
}

size_t TKXExportDataTools::TextIndexOf(size_t fieldOffset)
{
    return FillIndexOf(fieldOffset);
}

void TKXExportDataTools::UpdateItemDataFrom(TDBFieldID id, const TKXExportData& data)
{
    TakeReadBack(id, data, nullptr);
}

void TKXExportDataTools::TakeReadBack(TDBFieldID id, const TKXExportData& data, const TKXExportData* filled,
                                      const TKXHostArena* arena)
{
    TKXDataBase& db = *FParent;
    TKXUpdateScope batch(db);
    const auto changing = db.ChangeLock(); // released before the batch ends and broadcasts
    TakeNumbers(db, id, data, nullptr);
    const auto changed = [&](size_t offset) {
        return filled == nullptr || StringAt(data, offset) != StringAt(*filled, offset);
    };
    std::array<TKXTakenText, TakeTexts.size()> texts;
    db.TakeTexts(id, std::span(texts.data(), GatherTakenTexts(data, arena, 0, StateTakenAfter, changed, texts.data())));
    const uint8_t state = data.rwState;
    if (state != db.State(id) || (data.rwOperationFlags & ofStateChanged) != 0)
        db.SetState(id, state);
    db.TakeTexts(id, std::span(texts.data(),
                               GatherTakenTexts(data, arena, StateTakenAfter, TakeTexts.size(), changed, texts.data())));
    TakeBPM(db, id, int32_t(data.rwBPM));
}

void TKXExportDataTools::UpdateItemDataFrom(TDBFieldID id, const TKXExportData& data, const TKXExportData& saved)
{
    TKXDataBase& db = *FParent;
    TKXUpdateScope batch(db);
    const auto changing = db.ChangeLock(); // released before the batch ends and broadcasts
    TakeNumbers(db, id, data, &saved);
    const uint8_t state = data.rwState;
    if ((data.rwOperationFlags & ofStateChanged) != 0
        || (state != uint8_t(saved.rwState) && state != db.State(id)))
        db.SetState(id, state);
    const auto changed = [&](size_t offset) { return StringAt(data, offset) != StringAt(saved, offset); };
    std::array<TKXTakenText, TakeTexts.size()> texts;
    db.TakeTexts(id, std::span(texts.data(), GatherTakenTexts(data, nullptr, 0, TakeTexts.size(), changed, texts.data())));
    if (data.rwBPM != saved.rwBPM)
        TakeBPM(db, id, int32_t(data.rwBPM));
}

void TKXExportDataTools::FreeExportStrings(TKXExportData& record)
{
    for (int i = 0; i < KXExportStringCount; ++i) {
        KXHostFree(StringAt(record, StringOffset(i)));
        SetStringAt(record, StringOffset(i), nullptr);
    }
}

void TKXExportDataTools::FreeChangedStrings(TKXExportData& data, TKXExportData& saved)
{
    std::array<char16_t*, 2 * KXExportStringCount> blocks{};
    for (int i = 0; i < KXExportStringCount; ++i) {
        blocks[size_t(i)] = StringAt(data, StringOffset(i));
        blocks[size_t(KXExportStringCount + i)] = StringAt(saved, StringOffset(i));
    }
    // A record pair that holds no blocks (a helper's first PrepareRecord) sorts nothing.
    const auto held = std::remove(blocks.begin(), blocks.end(), nullptr);
    std::sort(blocks.begin(), held);
    const auto end = std::unique(blocks.begin(), held);
    for (auto it = blocks.begin(); it != end; ++it)
        KXHostFree(*it);
    std::memset(static_cast<void*>(&data), 0, sizeof data);
    std::memset(static_cast<void*>(&saved), 0, sizeof saved);
}

void TKXExportDataTools::DisposeData(PKXExportData data)
{
    if (data == nullptr)
        return;
    FreeExportStrings(*data);
    KXHostFree(data);
}

void TKXExportDataTools::DisposeExportDataWBuffer(PKXExportData& data, PKXExportData& dataBuf)
{
    if (data != nullptr && dataBuf != nullptr) {
        FreeChangedStrings(*data, *dataBuf);
    } else {
        DisposeData(data == nullptr ? dataBuf : data);
        data = dataBuf = nullptr;
        return;
    }
    KXHostFree(data);
    KXHostFree(dataBuf);
    data = dataBuf = nullptr;
}

TKXExportDataHelper::TKXExportDataHelper(TKXDataBase* parent, KXNativeUInt handler)
    : TKXExportDataTools(parent, handler)
{
    std::memset(static_cast<void*>(&FExportBuffer), 0, sizeof FExportBuffer);
    std::memset(static_cast<void*>(&FExportData), 0, sizeof FExportData);
    // A run makes a helper for every read it holds at once: they share one empty block.
    FEmptyBlock = KXHostEmptyText();
}

TKXExportDataHelper::~TKXExportDataHelper()
{
    Release();
}

// As FreeChangedStrings, for a pair whose blocks are the arena's but those the plug-in got
// from the heap.
void TKXExportDataHelper::Release()
{
    if (!FHolding)
        return; // released before: a read's release and the next gather's both come here
    FHolding = false;
    // The saved copy's blocks are the arena's or the shared empty one (StoreTexts). The
    // record holds them too, except where the plug-in put a block of its own; those of the
    // heap, a large one or one allocated on another thread, are freed here, each once.
    std::array<char16_t*, KXExportStringCount> heap; // the first heapCount are set
    size_t heapCount = 0;
    // A block that is still the saved copy's of its field is the host's: only the few the
    // plug-in replaced are looked at.
    for (int i = 0; i < KXExportStringCount; ++i) {
        char16_t* block = StringAt(FExportData, StringOffset(i));
        if (block == StringAt(FExportBuffer, StringOffset(i)))
            continue;
        if (block && block != FEmptyBlock && !FArena.Contains(block)
            && std::find(heap.begin(), heap.begin() + heapCount, block) == heap.begin() + heapCount)
            heap[heapCount++] = block;
    }
    for (size_t i = 0; i < heapCount; ++i)
        KXHostFree(heap[i]);
    FArena.Reset();
    // The saved copy is written whole by the next gather before anything reads it, and its
    // blocks are never freed one by one: only the record may hold a block of the heap.
    std::memset(static_cast<void*>(&FExportData), 0, sizeof FExportData);
}

void TKXExportDataHelper::StoreTexts(const TRecordTexts& texts)
{
    if (FArena.Empty()) {
        size_t blockBytes = 0;
        for (const QStringView text : texts.Views)
            if (!text.isEmpty())
                blockBytes += TKXHostArena::BlockBytes((size_t(text.size()) + 1) * sizeof(char16_t));
        FArena.Reserve(blockBytes);
    }
    // The saved copy's blocks are never freed one by one, and the record stays empty until the
    // copy is complete: a step that raises leaves nothing to free twice. The cells are written
    // at once, as they lie in the record.
    std::array<char16_t*, KXExportStringCount> blocks;
    for (size_t i = 0; i < texts.Views.size(); ++i) {
        const QStringView text = texts.Views[i];
        blocks[i] = text.isEmpty() ? FEmptyBlock : FArena.AllocText(text);
    }
    std::memcpy(reinterpret_cast<char*>(&FExportBuffer) + StringOffset(0), blocks.data(), sizeof blocks);
}

// The texts go into their blocks here, on the thread that took them from the catalogue: the
// texts it made are freed where they were allocated, and the path, when given, is not made.
void TKXExportDataHelper::GatherRecord(TDBFieldID id, uint32_t operationFlags, const QString& fileName)
{
    static const size_t filePath = TextIndexOf(offsetof(TKXExportData, roFilePath));
    Release();
    FHolding = true;
    try {
        // The thread's: the texts made for a record are copied into its blocks before this
        // returns, and the buffers they were made in serve the thread's next record.
        thread_local TRecordTexts texts;
        GatherExportData(id, FExportBuffer, texts, operationFlags, fileName.isEmpty() ? texts.Views.size() : filePath);
        if (!fileName.isEmpty())
            texts.Views[filePath] = fileName;
        StoreTexts(texts);
    } catch (...) {
        Release();
        throw;
    }
}

void TKXExportDataHelper::CompleteRecord(const QString& fileName)
{
    if (!fileName.isEmpty()) {
        static const size_t filePath = offsetof(TKXExportData, roFilePath);
        if (BlockText(StringAt(FExportBuffer, filePath), &FArena) != fileName)
            SetStringAt(FExportBuffer, filePath, FArena.AllocText(fileName)); // the old block goes with the arena
    }
    FHolding = true;
    std::memcpy(static_cast<void*>(&FExportData), &FExportBuffer, sizeof FExportData);
}

void TKXExportDataHelper::PrepareRecord(TDBFieldID id, const QString& fileName, uint32_t operationFlags)
{
    GatherRecord(id, operationFlags, fileName);
    CompleteRecord(QString());
}

int32_t TKXExportDataHelper::CallPrepared(TExportDataProc exportFnc)
{
    int32_t result = prNotSupported;
    if (exportFnc != nullptr) {
        FHolding = true; // whatever the plug-in puts into the record
        try {
            const TKXHostArena::TScope scope(FArena);
            result = exportFnc(&FExportData);
        } catch (...) {
            result = prError;
        }
    }
    if (result != prDone)
        Release();
    return result;
}

int32_t TKXExportDataHelper::ReadRecord(TDBFieldID id, TExportDataProc exportFnc, const QString& fileName,
                                        uint32_t operationFlags)
{
    if (exportFnc == nullptr)
        return prNotSupported;
    try {
        PrepareRecord(id, fileName, operationFlags);
    } catch (...) {
        return prError;
    }
    return CallPrepared(exportFnc);
}

void TKXExportDataHelper::TakeBack(TDBFieldID id)
{
    TakeReadBack(id, FExportData, &FExportBuffer, &FArena);
}

int32_t TKXExportDataHelper::DoImportData(TDBFieldID id, TExportDataProc exportFnc, const QString& fileName)
{
    int32_t result = ReadRecord(id, exportFnc, fileName, 0);
    if (result == prDone) {
        try {
            TakeBack(id);
        } catch (...) {
            result = prError;
        }
    }
    Release();
    return result;
}

int32_t TKXExportDataHelper::DoExportData(TDBFieldID id, TExportDataProc exportFnc, const QString& fileName)
{
    if (exportFnc == nullptr)
        return prNotSupported;
    int32_t result = prError;
    try {
        PrepareRecord(id, fileName, 0);
        const TKXHostArena::TScope scope(FArena);
        result = exportFnc(&FExportData);
    } catch (...) {
        Release();
        throw;
    }
    Release();
    return result;
}

void TKXExportDataHelper::ClearStateBits(TDBFieldID id, uint8_t mask)
{
    TKXDataBase& db = *Parent();
    const uint8_t state = db.State(id);
    if ((state & mask) != 0)
        db.SetState(id, uint8_t(state & ~mask));
}
