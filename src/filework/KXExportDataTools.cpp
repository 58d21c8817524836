#include "filework/KXExportDataTools.h"

#include "catalogue/KXDataBase.h"
#include "catalogue/KXFieldValues.h"
#include "filework/KXHostCallBack.h"
#include "util/KXUpdateScope.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

using TGetText = QString (TKXFieldValues::*)(TDBFieldID) const;
using TSetText = void (TKXFieldValues::*)(TDBFieldID, const QString&);

#define KX_CELL(field) offsetof(TKXExportData, field)

// The 50 string fields in record order, with the item value each is filled from.
struct TFillText
{
    size_t Offset;
    TGetText Get;
};
const std::array<TFillText, KXExportStringCount> FillTexts{{
    {KX_CELL(rwArtist), &TKXFieldValues::Artist},
    {KX_CELL(rwAlbumArtist), &TKXFieldValues::AlbumArtist},
    {KX_CELL(rwAlbum), &TKXFieldValues::Album},
    {KX_CELL(rwCopyright), &TKXFieldValues::Copyright},
    {KX_CELL(rwCUESheet), &TKXFieldValues::CUESheet},
    {KX_CELL(rwGenre), &TKXFieldValues::Genre},
    {KX_CELL(rwLang), &TKXFieldValues::Lang},
    {KX_CELL(rwDate), &TKXFieldValues::Date},
    {KX_CELL(rwTempo), &TKXFieldValues::Tempo},
    {KX_CELL(rwMod), &TKXFieldValues::TrackMod},
    {KX_CELL(rwAdditional1), &TKXFieldValues::Additional1},
    {KX_CELL(rwAdditional2), &TKXFieldValues::Additional2},
    {KX_CELL(rwTrackNo), &TKXFieldValues::Track},
    {KX_CELL(roFilePath), &TKXFieldValues::AbsPath},
    {KX_CELL(rwTitle), &TKXFieldValues::Title},
    {KX_CELL(rwComment), &TKXFieldValues::Comment},
    {KX_CELL(rwURL), &TKXFieldValues::Url},
    {KX_CELL(rwLirics), &TKXFieldValues::Lirics},
    {KX_CELL(roFileType), &TKXFieldValues::FileType},
    {KX_CELL(roDriveName), &TKXFieldValues::DriveName},
    {KX_CELL(roFolder), &TKXFieldValues::Folder},
    {KX_CELL(roFileName), &TKXFieldValues::FileName},
    {KX_CELL(roTimeStr), &TKXFieldValues::TimeStr},
    {KX_CELL(roFileSizeStr), &TKXFieldValues::FileSizeStr},
    {KX_CELL(roLastChangeListTimeStr), &TKXFieldValues::LastChangeListTimeStr},
    {KX_CELL(roLastPlayedTimeStr), &TKXFieldValues::LastPlayedTimeStr},
    {KX_CELL(roAddedTimeStr), &TKXFieldValues::AddedTimeStr},
    {KX_CELL(roHotPointStr), &TKXFieldValues::HotPointStr},
    {KX_CELL(roFileDateStr), &TKXFieldValues::FileDateStr},
    {KX_CELL(roStateStr), &TKXFieldValues::StateStr},
    {KX_CELL(roDriveTypeStr), &TKXFieldValues::DriveTypeStr},
    {KX_CELL(rwTrackList), &TKXFieldValues::TrackList},
    {KX_CELL(rwGenreTree), &TKXFieldValues::GenreTree},
    {KX_CELL(rwGenreComment), &TKXFieldValues::GenreComment},
    {KX_CELL(rwFullAlbumName), &TKXFieldValues::FullAlbumName},
    {KX_CELL(rwAlbumComment), &TKXFieldValues::AlbumComment},
    {KX_CELL(rwAlbumLabel), &TKXFieldValues::AlbumLabel},
    {KX_CELL(rwAlbumType), &TKXFieldValues::AlbumType},
    {KX_CELL(rwArtistComment), &TKXFieldValues::ArtistComment},
    {KX_CELL(rwArtistLang), &TKXFieldValues::ArtistLang},
    {KX_CELL(rwArtistImgFolder), &TKXFieldValues::ArtistImgFolder},
    {KX_CELL(rwArtistSub), &TKXFieldValues::ArtistSub},
    {KX_CELL(rwArtistSubOld), &TKXFieldValues::ArtistSubOld},
    {KX_CELL(rwArtistStartDate), &TKXFieldValues::ArtistStartDate},
    {KX_CELL(rwArtistSame), &TKXFieldValues::ArtistSame},
    {KX_CELL(rwArtistAlbums), &TKXFieldValues::ArtistAlbums},
    {KX_CELL(rwFileChanelMode), &TKXFieldValues::ChanelMode},
    {KX_CELL(rwPublisher), &TKXFieldValues::Publisher},
    {KX_CELL(rwComposer), &TKXFieldValues::Composer},
    {KX_CELL(rwEncoder), &TKXFieldValues::Encoder},
}};

// The rw texts in the order they are taken back. The album's and the artist's extra texts
// come after FullAlbumName and Artist, since they belong to the item's current entries.
struct TTakeText
{
    size_t Offset;
    TGetText Get;
    TSetText Set;
};
const std::array<TTakeText, 36> TakeTexts{{
    {KX_CELL(rwArtist), &TKXFieldValues::Artist, &TKXFieldValues::SetArtist},
    {KX_CELL(rwAlbumArtist), &TKXFieldValues::AlbumArtist, &TKXFieldValues::SetAlbumArtist},
    {KX_CELL(rwAlbum), &TKXFieldValues::Album, &TKXFieldValues::SetAlbum},
    {KX_CELL(rwCopyright), &TKXFieldValues::Copyright, &TKXFieldValues::SetCopyright},
    {KX_CELL(rwCUESheet), &TKXFieldValues::CUESheet, &TKXFieldValues::SetCUESheet},
    {KX_CELL(rwGenre), &TKXFieldValues::Genre, &TKXFieldValues::SetGenre},
    {KX_CELL(rwLang), &TKXFieldValues::Lang, &TKXFieldValues::SetLang},
    {KX_CELL(rwDate), &TKXFieldValues::Date, &TKXFieldValues::SetDate},
    {KX_CELL(rwTempo), &TKXFieldValues::Tempo, &TKXFieldValues::SetTempo},
    {KX_CELL(rwMod), &TKXFieldValues::TrackMod, &TKXFieldValues::SetTrackMod},
    {KX_CELL(rwAdditional1), &TKXFieldValues::Additional1, &TKXFieldValues::SetAdditional1},
    {KX_CELL(rwAdditional2), &TKXFieldValues::Additional2, &TKXFieldValues::SetAdditional2},
    {KX_CELL(rwTrackNo), &TKXFieldValues::Track, &TKXFieldValues::SetTrack},
    {KX_CELL(rwTitle), &TKXFieldValues::Title, &TKXFieldValues::SetTitle},
    {KX_CELL(rwComment), &TKXFieldValues::Comment, &TKXFieldValues::SetComment},
    {KX_CELL(rwURL), &TKXFieldValues::Url, &TKXFieldValues::SetUrl},
    {KX_CELL(rwLirics), &TKXFieldValues::Lirics, &TKXFieldValues::SetLirics},
    {KX_CELL(rwTrackList), &TKXFieldValues::TrackList, &TKXFieldValues::SetTrackList},
    // the state goes here when the record is compared with the catalogue
    {KX_CELL(rwGenreTree), &TKXFieldValues::GenreTree, &TKXFieldValues::SetGenreTree},
    {KX_CELL(rwGenreComment), &TKXFieldValues::GenreComment, &TKXFieldValues::SetGenreComment},
    {KX_CELL(rwFullAlbumName), &TKXFieldValues::FullAlbumName, &TKXFieldValues::SetFullAlbumName},
    {KX_CELL(rwAlbumComment), &TKXFieldValues::AlbumComment, &TKXFieldValues::SetAlbumComment},
    {KX_CELL(rwAlbumLabel), &TKXFieldValues::AlbumLabel, &TKXFieldValues::SetAlbumLabel},
    {KX_CELL(rwAlbumType), &TKXFieldValues::AlbumType, &TKXFieldValues::SetAlbumType},
    {KX_CELL(rwArtistComment), &TKXFieldValues::ArtistComment, &TKXFieldValues::SetArtistComment},
    {KX_CELL(rwArtistLang), &TKXFieldValues::ArtistLang, &TKXFieldValues::SetArtistLang},
    {KX_CELL(rwArtistImgFolder), &TKXFieldValues::ArtistImgFolder, &TKXFieldValues::SetArtistImgFolder},
    {KX_CELL(rwArtistSub), &TKXFieldValues::ArtistSub, &TKXFieldValues::SetArtistSub},
    {KX_CELL(rwArtistSubOld), &TKXFieldValues::ArtistSubOld, &TKXFieldValues::SetArtistSubOld},
    {KX_CELL(rwArtistStartDate), &TKXFieldValues::ArtistStartDate, &TKXFieldValues::SetArtistStartDate},
    {KX_CELL(rwArtistSame), &TKXFieldValues::ArtistSame, &TKXFieldValues::SetArtistSame},
    {KX_CELL(rwArtistAlbums), &TKXFieldValues::ArtistAlbums, &TKXFieldValues::SetArtistAlbums},
    {KX_CELL(rwFileChanelMode), &TKXFieldValues::ChanelMode, &TKXFieldValues::SetChanelMode},
    {KX_CELL(rwEncoder), &TKXFieldValues::Encoder, &TKXFieldValues::SetEncoder},
    {KX_CELL(rwPublisher), &TKXFieldValues::Publisher, &TKXFieldValues::SetPublisher},
    {KX_CELL(rwComposer), &TKXFieldValues::Composer, &TKXFieldValues::SetComposer},
}};
constexpr size_t StateTakenAfter = 18; // the texts before the state, against the catalogue

#undef KX_CELL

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

// The text of a block, read no further than the block reaches. A view: most texts come back
// unchanged, and only a changed one is worth a copy.
QStringView BlockText(const char16_t* block, const TKXHostArena* arena)
{
    if (block == nullptr)
        return QStringView();
    const size_t bytes = arena != nullptr && arena->Contains(block) ? TKXHostArena::SizeOf(block) : KXHostBlockSize(block);
    const size_t units = bytes / sizeof(char16_t);
    size_t length = 0;
    while (length < units && block[length] != 0)
        ++length;
    return QStringView(block, qsizetype(length));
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

void TakeText(TKXDataBase& db, TDBFieldID id, const TKXExportData& data, const TTakeText& field,
              const TKXHostArena* arena)
{
    const QStringView text = BlockText(StringAt(data, field.Offset), arena);
    if (text != (db.*field.Get)(id))
        (db.*field.Set)(id, text.toString());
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
    for (size_t i = 0; i < FillTexts.size(); ++i)
        if (i != givenText)
            texts[i] = (db.*FillTexts[i].Get)(id);
    record.rwBPM = uint32_t(id->BinData.BPM);
}

void TKXExportDataTools::StoreExportTexts(TKXExportData& record, const TRecordTexts& texts)
{
    // The string fields are null here, so a step that raises leaves only null blocks behind it.
    for (size_t i = 0; i < FillTexts.size(); ++i)
        SetStringAt(record, FillTexts[i].Offset, AllocExportString(texts[i]));
}

size_t TKXExportDataTools::StringOffsetOfText(size_t index)
{
    return FillTexts[index].Offset;
}

size_t TKXExportDataTools::TextIndexOf(size_t fieldOffset)
{
    for (size_t i = 0; i < FillTexts.size(); ++i)
        if (FillTexts[i].Offset == fieldOffset)
            return i;
    return FillTexts.size();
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
    for (size_t i = 0; i < TakeTexts.size(); ++i) {
        if (i == StateTakenAfter) {
            const uint8_t state = data.rwState;
            if (state != db.State(id) || (data.rwOperationFlags & ofStateChanged) != 0)
                db.SetState(id, state);
        }
        const size_t offset = TakeTexts[i].Offset;
        if (filled == nullptr || StringAt(data, offset) != StringAt(*filled, offset))
            TakeText(db, id, data, TakeTexts[i], arena);
    }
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
    for (const TTakeText& field : TakeTexts) {
        if (StringAt(data, field.Offset) != StringAt(saved, field.Offset))
            TakeText(db, id, data, field, nullptr);
    }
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
    FEmptyBlock = static_cast<char16_t*>(KXHostAlloc(sizeof(char16_t)));
}

TKXExportDataHelper::~TKXExportDataHelper()
{
    Release();
    KXHostFree(FEmptyBlock);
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
    std::array<char16_t*, KXExportStringCount> heap{};
    size_t heapCount = 0;
    for (int i = 0; i < KXExportStringCount; ++i) {
        char16_t* block = StringAt(FExportData, StringOffset(i));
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
        for (const QString& text : texts)
            if (!text.isEmpty())
                blockBytes += TKXHostArena::BlockBytes((size_t(text.size()) + 1) * sizeof(char16_t));
        FArena.Reserve(blockBytes);
    }
    // The string fields are null here, so a step that raises leaves only null blocks behind it.
    for (size_t i = 0; i < texts.size(); ++i) {
        const QString& text = texts[i];
        SetStringAt(FExportBuffer, StringOffsetOfText(i), text.isEmpty() ? FEmptyBlock : FArena.AllocText(text));
    }
}

// The texts go into their blocks here, on the thread that took them from the catalogue: the
// texts it made are freed where they were allocated, and the path, when given, is not made.
void TKXExportDataHelper::GatherRecord(TDBFieldID id, uint32_t operationFlags, const QString& fileName)
{
    static const size_t filePath = TextIndexOf(offsetof(TKXExportData, roFilePath));
    Release();
    FHolding = true;
    try {
        // On the stack: a run's helpers take turns, and the texts are gone again at the end.
        TRecordTexts texts;
        GatherExportData(id, FExportBuffer, texts, operationFlags, fileName.isEmpty() ? texts.size() : filePath);
        if (!fileName.isEmpty())
            texts[filePath] = fileName;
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
