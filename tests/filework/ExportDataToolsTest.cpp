#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"
#include "filework/KXExportDataTools.h"
#include "filework/KXHostArena.h"
#include "filework/KXHostCallBack.h"
#include "filework/KXPlugInManager.h"
#include "PlugInTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

// The fields of every reason-2 broadcast.
struct TChangedFields : TKXDBControlsNotificator
{
    std::vector<TFieldSet> Broadcasts;
    void KXDB_Notify(TKXDataBase*, uint32_t reason, void* data1, void*) override
    {
        if (reason == kxnFieldsChanged)
            Broadcasts.push_back(*static_cast<const TFieldSet*>(data1));
    }
};

QString Text(const char16_t* block)
{
    return QString::fromUtf16(block);
}

char16_t* StringField(const TKXExportData& record, int index)
{
    return reinterpret_cast<char16_t*>(
        KXGetCell(reinterpret_cast<const char*>(&record) + offsetof(TKXExportData, rwArtist) + index * sizeof(char16_t*)));
}

struct TItemHost
{
    TKXDataBase DB;
    TDBFieldID Add(const QString& path)
    {
        TKXMultiQueryParam query;
        return DB.AddFile(path, query);
    }
};

} // namespace

TEST(ExportDataTools, RecordIsFilledFromTheItemWithABlockForEveryString)
{
    TItemHost host;
    const TDBFieldID id = host.Add("C:\\Music\\Album\\01 Song.mp3");
    host.DB.SetTitle(id, "Песня");
    host.DB.SetArtist(id, "Исполнитель");
    host.DB.SetGenre(id, "Rock");
    host.DB.SetBPM(id, "128");
    host.DB.SetPlayCount(id, 7);
    host.DB.SetBitRate(id, 320);
    host.DB.SetState(id, KXStateHasPicture);
    id->SetCustMark(CustMarkWorker);

    TKXExportDataTools tools(&host.DB, 0x1234);
    PKXExportData record = tools.NewExportData(id);
    EXPECT_EQ(+record->roDataSize, 498u);
    EXPECT_EQ(+record->roItemID, KXExportItemID(id));
    EXPECT_EQ(+record->roHandler, 0x1234u);
    EXPECT_EQ(+record->rwOperationFlags, uint32_t(ofFirstReading));
    EXPECT_EQ(+record->rwState, KXStateHasPicture);
    EXPECT_EQ(+record->rwPlayCount, 7);
    EXPECT_EQ(+record->rwBitRate, 320);
    EXPECT_EQ(+record->rwBPM, 128u);
    EXPECT_EQ(Text(record->rwTitle), "Песня");
    EXPECT_EQ(Text(record->rwArtist), "Исполнитель");
    EXPECT_EQ(Text(record->rwGenre), "Rock");
    EXPECT_EQ(Text(record->roFilePath), "C:\\Music\\Album\\01 Song.mp3");
    EXPECT_EQ(Text(record->roFileType), "mp3");
    EXPECT_EQ(Text(record->roFileName), "01 Song");
    EXPECT_EQ(Text(record->roFolder), "Album");
    for (int i = 0; i < KXExportStringCount; ++i)
        ASSERT_NE(StringField(*record, i), nullptr) << i; // empty values too have a block
    EXPECT_EQ(Text(record->rwComment), "");
    TKXExportDataTools::DisposeData(record);
    TKXExportDataTools::DisposeData(nullptr);

    id->ClearCustMark(CustMarkWorker);
    record = tools.NewExportData(id);
    EXPECT_EQ(+record->rwOperationFlags, 0u);
    TKXExportDataTools::DisposeData(record);
}

TEST(ExportDataTools, TakeBackChangesOnlyWhatDiffers)
{
    TItemHost host;
    const TDBFieldID id = host.Add("C:\\m\\a.mp3");
    host.DB.SetTitle(id, "Old");
    host.DB.SetArtist(id, "Artist");
    host.DB.SetBPM(id, "0");
    TKXExportDataTools tools(&host.DB, 0);
    TChangedFields changes;

    struct Case
    {
        const char* Name;
        std::function<void(TKXExportData&)> Change;
        TFieldSet Fields; // of the one broadcast; empty: no broadcast at all
    };
    const Case cases[] = {
        {"nothing", [](TKXExportData&) {}, {}},
        {"title", [](TKXExportData& r) { KXHostFree(r.rwTitle); r.rwTitle = static_cast<char16_t*>(KXHostAlloc(8)); std::memcpy(r.rwTitle, u"New", 8); }, {fkxTitle}},
        {"bpm", [](TKXExportData& r) { r.rwBPM = 120; }, {fkxBPM}},
        {"ro fields", [](TKXExportData& r) { r.roMark = 0xFF; r.roDiscSN = 5; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PKXExportData record = tools.NewExportData(id);
        c.Change(*record);
        changes.Broadcasts.clear();
        tools.UpdateItemDataFrom(id, *record);
        if (c.Fields.empty()) {
            EXPECT_TRUE(changes.Broadcasts.empty());
        } else {
            // The catalogue adds what it derives (the state, the change time) by itself.
            ASSERT_EQ(changes.Broadcasts.size(), 1u);
            const TFieldSet& changed = changes.Broadcasts[0];
            for (TFields field : {fkxTitle, fkxArtist, fkxBPM, fkxRate, fkxMark, fkxDiscSN}) {
                const bool expected = FieldSetIndexOf(c.Fields, field) >= 0;
                EXPECT_EQ(FieldSetIndexOf(changed, field) >= 0, expected) << int(field);
            }
        }
        TKXExportDataTools::DisposeData(record);
    }
    EXPECT_EQ(host.DB.Title(id), "New");
    EXPECT_EQ(host.DB.BPM(id), "120");
    EXPECT_EQ(host.DB.Mark(id), 0);
}

TEST(ExportDataTools, TakeBackAgainstTheSavedCopyTakesOnlyReplacedTexts)
{
    TItemHost host;
    const TDBFieldID id = host.Add("C:\\m\\a.mp3");
    host.DB.SetTitle(id, "Title");
    host.DB.SetAlbum(id, "Album");
    TKXExportDataTools tools(&host.DB, 0);
    PKXExportData record = tools.NewExportData(id);
    auto* saved = static_cast<PKXExportData>(KXHostAlloc(sizeof(TKXExportData)));
    std::memcpy(static_cast<void*>(saved), record, sizeof(TKXExportData));

    // Meanwhile the user renamed the title: an untouched field of the record must not undo it.
    host.DB.SetTitle(id, "Edited");
    record->rwAlbum = static_cast<char16_t*>(KXHostAlloc(12)); // the saved copy keeps the old one
    std::memcpy(record->rwAlbum, u"Other", 12);
    record->rwRate = 200;
    tools.UpdateItemDataFrom(id, *record, *saved);
    EXPECT_EQ(host.DB.Title(id), "Edited");
    EXPECT_EQ(host.DB.Album(id), "Other");
    EXPECT_EQ(host.DB.Rate(id), 200);
    TKXExportDataTools::DisposeExportDataWBuffer(record, saved);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(saved, nullptr);
}

TEST(ExportDataTools, BlocksThePlugInSharedOrMovedAreFreedOnce)
{
    // Under AddressSanitizer a block freed twice fails the run.
    TTestPlugInFolder folder;
    folder.Add("gen_areader");
    TKXDataBase db;
    TKXPlugInManager manager(&db, folder.GuardDir());
    manager.LoadPlugIns(folder.Dir());
    TKXMultiQueryParam query;

    const TDBFieldID twice = db.AddFile("C:\\m\\twice.mp3", query);
    ASSERT_EQ(manager.FileSupport().ReadTag(twice, "C:\\m\\twice.mp3"), 0);
    EXPECT_EQ(db.Title(twice), "gen_areader:twice.mp3");
    EXPECT_EQ(db.Comment(twice), "gen_areader:twice.mp3");

    const TDBFieldID swap = db.AddFile("C:\\m\\swap.mp3", query);
    db.SetArtist(swap, "A");
    db.SetAlbum(swap, "B");
    ASSERT_EQ(manager.FileSupport().ReadTag(swap, "C:\\m\\swap.mp3"), 0);
    EXPECT_EQ(db.Artist(swap), "B");
    EXPECT_EQ(db.Album(swap), "A");
}

namespace {

// Every rw text of a record with the item's getter and setter of its field, in the order the
// setters must run (an entry's value before its extra texts).
struct TRwText
{
    size_t Cell;
    QString (TKXFieldValues::*Get)(TDBFieldID) const;
    void (TKXFieldValues::*Set)(TDBFieldID, const QString&);
};
#define KX_RW(field, name) {offsetof(TKXExportData, field), &TKXFieldValues::name, &TKXFieldValues::Set##name}
const TRwText RwTexts[] = {
    KX_RW(rwArtist, Artist), KX_RW(rwAlbumArtist, AlbumArtist), KX_RW(rwAlbum, Album),
    KX_RW(rwCopyright, Copyright), KX_RW(rwCUESheet, CUESheet), KX_RW(rwGenre, Genre), KX_RW(rwLang, Lang),
    KX_RW(rwDate, Date), KX_RW(rwTempo, Tempo), KX_RW(rwMod, TrackMod), KX_RW(rwAdditional1, Additional1),
    KX_RW(rwAdditional2, Additional2), KX_RW(rwTrackNo, Track), KX_RW(rwTitle, Title), KX_RW(rwComment, Comment),
    KX_RW(rwURL, Url), KX_RW(rwLirics, Lirics), KX_RW(rwTrackList, TrackList), KX_RW(rwGenreTree, GenreTree),
    KX_RW(rwGenreComment, GenreComment), KX_RW(rwFullAlbumName, FullAlbumName),
    KX_RW(rwAlbumComment, AlbumComment), KX_RW(rwAlbumLabel, AlbumLabel), KX_RW(rwAlbumType, AlbumType),
    KX_RW(rwArtistComment, ArtistComment), KX_RW(rwArtistLang, ArtistLang),
    KX_RW(rwArtistImgFolder, ArtistImgFolder), KX_RW(rwArtistSub, ArtistSub), KX_RW(rwArtistSubOld, ArtistSubOld),
    KX_RW(rwArtistStartDate, ArtistStartDate), KX_RW(rwArtistSame, ArtistSame),
    KX_RW(rwArtistAlbums, ArtistAlbums), KX_RW(rwFileChanelMode, ChanelMode), KX_RW(rwEncoder, Encoder),
    KX_RW(rwPublisher, Publisher), KX_RW(rwComposer, Composer),
};
#undef KX_RW

char16_t*& CellAt(TKXExportData& record, size_t cell)
{
    return *reinterpret_cast<char16_t**>(reinterpret_cast<char*>(&record) + cell);
}

// A text of the plug-in in a new host block of the field.
void PutText(TKXExportData& record, size_t cell, const QString& text)
{
    KXNativeUInt* at = reinterpret_cast<KXNativeUInt*>(&CellAt(record, cell));
    PlugInHostCallBack(0, hcAllocMem, KXNativeUInt((text.size() + 1) * 2), at);
    std::memcpy(CellAt(record, cell), text.utf16(), size_t(text.size()) * 2);
}

QString NewText(size_t index)
{
    return QStringLiteral("новое %1").arg(index);
}

// A read that puts a new text into every rw field, in blocks of the host.
int32_t ReplaceEveryRwText(PKXExportData data)
{
    for (size_t i = 0; i < std::size(RwTexts); ++i)
        PutText(*data, RwTexts[i].Cell, NewText(i));
    return 0;
}

} // namespace

// Each text of the record is read where the catalogue keeps it: every rw field must get the
// value its own getter gives, and a new value must reach its own field, not a neighbour's.
TEST(ExportDataTools, EveryRwTextIsFilledFromAndTakenBackToItsOwnField)
{
    TItemHost host;
    const TDBFieldID id = host.Add("C:\\Музыка\\Альбом\\01 Песня.mp3");
    for (size_t i = 0; i < std::size(RwTexts); ++i)
        (host.DB.*RwTexts[i].Set)(id, QStringLiteral("текст %1").arg(i));
    TKXExportDataTools tools(&host.DB, 0);
    TChangedFields changes;

    PKXExportData record = tools.NewExportData(id);
    for (size_t i = 0; i < std::size(RwTexts); ++i)
        EXPECT_EQ(Text(CellAt(*record, RwTexts[i].Cell)), QStringLiteral("текст %1").arg(i)) << i;
    // Every value is already there: the catalogue hears of nothing.
    tools.UpdateItemDataFrom(id, *record);
    EXPECT_TRUE(changes.Broadcasts.empty());
    TKXExportDataTools::DisposeData(record);

    TKXExportDataHelper helper(&host.DB, 0);
    ASSERT_EQ(helper.DoImportData(id, &ReplaceEveryRwText, QString()), 0);
    for (size_t i = 0; i < std::size(RwTexts); ++i)
        EXPECT_EQ((host.DB.*RwTexts[i].Get)(id), NewText(i)) << i;
    ASSERT_EQ(changes.Broadcasts.size(), 1u);
    EXPECT_EQ(FieldSetIndexOf(changes.Broadcasts[0], fkxArtistAlbums) >= 0, true);
}

namespace {

QString ReadTitle, ReadComment, ReadArtist; // what the procedure below puts into the record

int32_t PutTitleAndComment(PKXExportData data)
{
    PutText(*data, offsetof(TKXExportData, rwTitle), ReadTitle);
    PutText(*data, offsetof(TKXExportData, rwComment), ReadComment);
    PutText(*data, offsetof(TKXExportData, rwArtist), ReadArtist);
    return 0;
}

} // namespace

// Take-backs of one helper in a row: each item keeps exactly the texts of its own read, longer
// or shorter than the one before, and a value the dictionary took stays as it was.
TEST(ExportDataTools, TakeBacksOfOneHelperLeaveEveryItemItsOwnTexts)
{
    TItemHost host;
    TKXExportDataHelper helper(&host.DB, 0);
    const struct
    {
        QString Title, Comment, Artist;
    } reads[] = {
        {"Длинное название песни", "к", "Исполнитель"},
        {"Коротко", QString(3000, QChar(u'ж')), "Исполнитель"},
        {"", "Комментарий", "Другой"},
        {"Песня", "", "Исполнитель"},
    };
    std::vector<TDBFieldID> items;
    for (const auto& read : reads) {
        items.push_back(host.Add(QStringLiteral("C:\\m\\%1.mp3").arg(items.size())));
        host.DB.SetTitle(items.back(), "Было");
        ReadTitle = read.Title;
        ReadComment = read.Comment;
        ReadArtist = read.Artist;
        ASSERT_EQ(helper.DoImportData(items.back(), &PutTitleAndComment, QString()), 0);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(host.DB.Title(items[i]), reads[i].Title) << i;
        EXPECT_EQ(host.DB.Comment(items[i]), reads[i].Comment) << i;
        EXPECT_EQ(host.DB.Artist(items[i]), reads[i].Artist) << i;
    }
    EXPECT_EQ(host.DB.Artists().Count(), 2);
}

namespace {

size_t TitleBytes = 0;       // the block the procedure below asks for
qsizetype TitleUnits = 0;    // the text it writes there, before a zero; -1: the whole block
qsizetype WrittenUnits = 0;  // what it wrote

int32_t PutTitleOfBlock(PKXExportData data)
{
    KXNativeUInt* cell = reinterpret_cast<KXNativeUInt*>(&CellAt(*data, offsetof(TKXExportData, rwTitle)));
    PlugInHostCallBack(0, hcAllocMem, KXNativeUInt(TitleBytes), cell);
    char16_t* block = data->rwTitle;
    WrittenUnits = TitleUnits < 0 ? qsizetype(KXHostBlockSize(block) / 2) : TitleUnits;
    for (qsizetype i = 0; i < WrittenUnits; ++i)
        block[i] = u'ф';
    if (TitleUnits >= 0)
        block[TitleUnits] = 0;
    return 0;
}

} // namespace

// A text the plug-in stored ends at its first zero, or where its block ends when it has none,
// whatever its length, in a block of the read's own memory or of the heap.
TEST(ExportDataTools, ATextEndsAtItsZeroOrAtTheEndOfItsBlock)
{
    TItemHost host;
    TKXExportDataHelper helper(&host.DB, 0);
    const struct
    {
        size_t Bytes;
        qsizetype Units;
    } cases[] = {
        {2, 0}, {4, 1}, {16, 3}, {16, 4}, {16, 5}, {18, 8}, {20, 9}, {64, 15}, {64, 29},
        {10, -1}, {16, -1}, {40, -1}, {20000, 7}, {20000, 9999}, {20002, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Bytes << " bytes, " << c.Units << " units");
        const TDBFieldID id = host.Add(QStringLiteral("C:\\m\\%1-%2.mp3").arg(c.Bytes).arg(c.Units));
        host.DB.SetTitle(id, "Было");
        TitleBytes = c.Bytes;
        TitleUnits = c.Units;
        ASSERT_EQ(helper.DoImportData(id, &PutTitleOfBlock, QString()), 0);
        EXPECT_EQ(host.DB.Title(id), QString(WrittenUnits, QChar(u'ф')));
    }
}

namespace {

// What a read procedure was handed, for the test below.
std::vector<std::vector<QString>> HandedTexts;

int32_t RecordHandedTexts(PKXExportData data)
{
    std::vector<QString> texts;
    for (int i = 0; i < KXExportStringCount; ++i)
        texts.push_back(Text(StringField(*data, i)));
    HandedTexts.push_back(texts);
    return 0;
}

} // namespace

// One helper reads many files in a row and keeps the blocks of a record for the next: each
// record still holds the texts of its own item, long and short, full and empty.
TEST(ExportDataTools, AHelperReadingOneItemAfterAnotherHandsEachItsOwnTexts)
{
    TItemHost host;
    const TDBFieldID first = host.Add("C:\\m\\first.mp3");
    host.DB.SetArtist(first, "An artist whose name is far longer than a small block");
    host.DB.SetTitle(first, "Short");
    host.DB.SetComment(first, "c");
    const TDBFieldID second = host.Add("C:\\m\\second.mp3");
    host.DB.SetTitle(second, "Another title");
    host.DB.SetGenre(second, "Rock");
    // Short and long texts in different fields of the two; the long ones need more than the
    // helper's first chunk of memory, and more again, so that its chunks grow and are given up.
    host.DB.SetLirics(first, QString(300, QChar(u'л')));
    host.DB.SetCUESheet(first, QString(5000, QChar(u'ш')));
    host.DB.SetComment(second, QString(700, QChar(u'к')));
    host.DB.SetLirics(second, QString(40, QChar(u'ж')));
    host.DB.SetTrackList(second, QString(20000, QChar(u'т')));

    TKXExportDataHelper helper(&host.DB, 0);
    TKXExportDataTools fresh(&host.DB, 0);
    HandedTexts.clear();
    for (TDBFieldID id : {first, second, first, second})
        ASSERT_EQ(helper.DoImportData(id, &RecordHandedTexts, QString()), 0);
    ASSERT_EQ(HandedTexts.size(), 4u);
    for (size_t read = 0; read < HandedTexts.size(); ++read) {
        PKXExportData expected = fresh.NewExportData(read % 2 == 0 ? first : second);
        for (int i = 0; i < KXExportStringCount; ++i)
            EXPECT_EQ(HandedTexts[read][size_t(i)], Text(StringField(*expected, i))) << read << " " << i;
        TKXExportDataTools::DisposeData(expected);
    }
    // A path given for the read stands in the record for the item's own, long or short.
    const int filePath = int((offsetof(TKXExportData, roFilePath) - offsetof(TKXExportData, rwArtist)) / sizeof(char16_t*));
    for (const QString& path : {QStringLiteral("D:\\Музыка\\") + QString(200, QChar(u'п')) + QStringLiteral(".mp3"),
                                QStringLiteral("E:\\a.mp3")}) {
        HandedTexts.clear();
        ASSERT_EQ(helper.DoImportData(first, &RecordHandedTexts, path), 0);
        ASSERT_EQ(HandedTexts.size(), 1u);
        EXPECT_EQ(HandedTexts[0][size_t(filePath)], path);
    }
}

// Every helper hands out one shared empty text: a plug-in that frees it against the rules
// must not take it from the records of every other read.
TEST(ExportDataTools, TheSharedEmptyTextSurvivesBeingFreed)
{
    TItemHost host;
    const TDBFieldID id = host.Add("C:\\m\\a.mp3");
    TKXExportDataHelper first(&host.DB, 0), second(&host.DB, 0);
    const auto freeComment = [](PKXExportData data) -> int32_t {
        KXNativeUInt cell = reinterpret_cast<KXNativeUInt>(data->rwComment);
        PlugInHostCallBack(0, hcFreeMem, 0, &cell);
        PlugInHostCallBack(0, hcFreeMem, 0, &cell);
        return 0;
    };
    ASSERT_EQ(first.DoImportData(id, freeComment, QString()), 0);
    HandedTexts.clear();
    ASSERT_EQ(second.DoImportData(id, &RecordHandedTexts, QString()), 0);
    ASSERT_EQ(HandedTexts.size(), 1u);
    EXPECT_EQ(HandedTexts[0][size_t((offsetof(TKXExportData, rwComment) - offsetof(TKXExportData, rwArtist)) / sizeof(char16_t*))], "");
    EXPECT_GE(KXHostBlockSize(KXHostEmptyText()), sizeof(char16_t));
}

namespace {

constexpr size_t TitleCell = offsetof(TKXExportData, rwTitle);
constexpr size_t LiricsCell = offsetof(TKXExportData, rwLirics);
void* KeptBlock = nullptr; // a block the procedure below keeps after its read

void* AskBlock(size_t bytes)
{
    KXNativeUInt block = 0;
    if (PlugInHostCallBack(0, hcAllocMem, bytes, &block) != prDone)
        return nullptr;
    return reinterpret_cast<void*>(block);
}

void StoreText(TKXExportData& record, size_t cell, const QString& text)
{
    const size_t bytes = size_t(text.size() + 1) * sizeof(char16_t);
    void* block = AskBlock(bytes);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(KXHostBlockSize(block), bytes);
    EXPECT_EQ(static_cast<const char*>(block)[bytes - 1], 0); // zero-filled
    std::memcpy(block, text.utf16(), bytes);
    KXSetCell(reinterpret_cast<char*>(&record) + cell, reinterpret_cast<KXNativeUInt>(block));
}

// A procedure that asks the host for memory as a plug-in does: a scratch block it frees
// itself, a title, lyrics larger than a read's own blocks, and one block it keeps.
int32_t ReadThroughHostMemory(PKXExportData data)
{
    KXNativeUInt scratch = reinterpret_cast<KXNativeUInt>(AskBlock(64));
    if (scratch == 0 || PlugInHostCallBack(0, hcFreeMem, 0, &scratch) != prDone)
        return prError;
    StoreText(*data, TitleCell, QStringLiteral("Песня из файла"));
    StoreText(*data, LiricsCell, QString(int(TKXHostArena::LargestBlock), QChar(u'я')));
    KeptBlock = AskBlock(16);
    return prDone;
}

} // namespace

// Memory a plug-in asks for while it reads comes from the read's own blocks, where the
// host's free and size calls still work for it, from any thread, and a large block from the
// heap; what it stored reaches the item, read after read.
TEST(ExportDataTools, APlugInsHostMemoryDuringAReadWorksAsBefore)
{
    TItemHost host;
    TKXExportDataHelper helper(&host.DB, 0);
    for (int read = 0; read < 3; ++read) {
        const TDBFieldID id = host.Add(QStringLiteral("C:\\m\\%1.mp3").arg(read));
        ASSERT_EQ(helper.DoImportData(id, &ReadThroughHostMemory, QString()), 0);
        EXPECT_EQ(host.DB.Title(id), QStringLiteral("Песня из файла"));
        EXPECT_EQ(host.DB.Lirics(id), QString(int(TKXHostArena::LargestBlock), QChar(u'я')));
        ASSERT_NE(KeptBlock, nullptr);
        EXPECT_GE(KXHostBlockSize(KeptBlock), 16u);
        std::thread([] { KXHostFree(KeptBlock); }).join(); // a read's block: left alone
    }
    // Outside a read the plug-in's memory is the heap's.
    void* block = AskBlock(32);
    EXPECT_FALSE(KXHostArenaBlock(block));
    KXHostFree(block);
}

namespace {

constexpr size_t CommentCell = offsetof(TKXExportData, rwComment);
size_t CommentUnits = 0; // what the procedure below gives back as the comment

// A comment of CommentUnits units in a block of the read's own, and the title beside it.
int32_t ReadSizedComment(PKXExportData data)
{
    StoreText(*data, TitleCell, QStringLiteral("Песня"));
    StoreText(*data, CommentCell, QString(qsizetype(CommentUnits), QChar(u'ж')));
    return prDone;
}

} // namespace

// Each helper sizes its first chunk after the reads before it: a read that needs far more, or
// far less, than the one before still gets every text, each in a block of the read.
// A chunk an arena lets go serves the arenas after it: a block cut from it again is zero-filled
// whatever the read before left there, and a block of a released read that a plug-in frees late
// is still the host's, left alone, while a heap block is not.
TEST(ExportDataTools, ArenaChunksLetGoServeTheNextReadsClean)
{
    constexpr size_t Bytes = 200;
    std::vector<void*> late;
    for (int read = 0; read < 50; ++read) {
        TKXHostArena arena;
        arena.Reserve(TKXHostArena::BlockBytes(Bytes));
        auto* block = static_cast<unsigned char*>(arena.Alloc(Bytes));
        for (size_t i = 0; i < Bytes; ++i)
            ASSERT_EQ(block[i], 0) << "read " << read << ", byte " << i;
        std::memset(block, 0xA5, Bytes);
        late.push_back(block);
        const char16_t* text = arena.AllocText(u"Дорога домой");
        EXPECT_EQ(std::u16string_view(text), u"Дорога домой");
    }
    for (void* block : late) {
        EXPECT_TRUE(KXHostArenaBlock(block));
        KXHostFree(block);
    }
    void* heap = KXHostAlloc(Bytes);
    EXPECT_FALSE(KXHostArenaBlock(heap));
    KXHostFree(heap);
}

TEST(ExportDataTools, AReadThatOutgrowsTheRoomOfTheReadBeforeKeepsItsTexts)
{
    TItemHost host;
    int file = 0;
    for (const size_t units : {size_t(10), size_t(7000), size_t(3), size_t(4000), size_t(0), size_t(7000)}) {
        TKXExportDataHelper helper(&host.DB, 0); // a fresh one per read, as a walk makes them
        const TDBFieldID id = host.Add(QStringLiteral("C:\\m\\%1.mp3").arg(++file));
        ASSERT_NE(id, nullptr);
        CommentUnits = units;
        ASSERT_EQ(helper.DoImportData(id, &ReadSizedComment, QString()), 0);
        EXPECT_EQ(host.DB.Comment(id), QString(qsizetype(units), QChar(u'ж')));
        EXPECT_EQ(host.DB.Title(id), QStringLiteral("Песня"));
    }
}

// The texts the catalogue makes for a record are made into buffers that one item's read hands
// to the next: whatever came before, each record holds its own item's texts, as the getters
// give them, and the numbers beside them.
TEST(ExportDataTools, MadeTextsOfVariedItemsReadInARowAreTheGettersTexts)
{
    TItemHost host;
    TKXDataBase& db = host.DB;
    const double day = 40238.5; // 1 March 2010, noon
    const struct {
        const char* Path;
        uint32_t Size;
        double Time;
        double Played;
        uint8_t State;
        uint32_t DiscSN;
        const char16_t* PendingName;
    } items[] = {
        {"C:\\Музыка\\Кино\\Группа крови\\01 Группа крови.mp3", 5, 59.9, day, 0, 0, nullptr},
        {"D:\\a.b\\noext", 1536, 3601.5, 0, KXStateNoTag, 0, u"новое имя"},
        {"C:\\track.", 3 * 1024 * 1024, 90061, day + 0.25, KXStateHasPicture | KXStateMayBeDamaged, 0, nullptr},
        {"\\\\srv\\share\\x.y\\b.flac", 1536u * 1024 * 1024 + 7, 0, day, 0, 0, nullptr},
        {"[Disc]:\\Сборник\\песня.ogg", 1024, 1, 0, KXStateVirtual, 0x80000000u, nullptr},
        {"z:\\a.mp3", 1025, 600, day - 1, 0, 0, nullptr},
    };
    std::vector<TDBFieldID> ids;
    for (const auto& item : items) {
        const TDBFieldID id = host.Add(QString::fromUtf8(item.Path));
        ASSERT_TRUE(id) << item.Path;
        db.SetFileSize(id, item.Size);
        db.SetTime(id, item.Time);
        db.SetLastPlayedTime(id, item.Played);
        db.SetFileDate(id, item.Played);
        db.SetState(id, item.State);
        db.SetDiscSN(id, item.DiscSN);
        if (item.PendingName != nullptr)
            id->SetStr(dsFileNameBuf, item.PendingName);
        db.SetTitle(id, QString::fromUtf8(item.Path).right(5));
        ids.push_back(id);
    }
    const auto cell = [](size_t offset) { return (offset - offsetof(TKXExportData, rwArtist)) / sizeof(char16_t*); };
    const std::pair<size_t, QString (TKXFieldValues::*)(TDBFieldID) const> made[] = {
        {offsetof(TKXExportData, roFilePath), &TKXFieldValues::AbsPath},
        {offsetof(TKXExportData, roFileType), &TKXFieldValues::FileType},
        {offsetof(TKXExportData, roDriveName), &TKXFieldValues::DriveName},
        {offsetof(TKXExportData, roFolder), &TKXFieldValues::Folder},
        {offsetof(TKXExportData, roFileName), &TKXFieldValues::FileName},
        {offsetof(TKXExportData, roTimeStr), &TKXFieldValues::TimeStr},
        {offsetof(TKXExportData, roFileSizeStr), &TKXFieldValues::FileSizeStr},
        {offsetof(TKXExportData, roLastChangeListTimeStr), &TKXFieldValues::LastChangeListTimeStr},
        {offsetof(TKXExportData, roLastPlayedTimeStr), &TKXFieldValues::LastPlayedTimeStr},
        {offsetof(TKXExportData, roAddedTimeStr), &TKXFieldValues::AddedTimeStr},
        {offsetof(TKXExportData, roHotPointStr), &TKXFieldValues::HotPointStr},
        {offsetof(TKXExportData, roFileDateStr), &TKXFieldValues::FileDateStr},
        {offsetof(TKXExportData, roStateStr), &TKXFieldValues::StateStr},
        {offsetof(TKXExportData, roDriveTypeStr), &TKXFieldValues::DriveTypeStr},
    };
    ASSERT_EQ(std::size(made), TKXExportDataTools::MadeTextCount);

    TKXExportDataHelper helper(&db, 0);
    HandedTexts.clear();
    // Forth and back, so that every item follows a longer and a shorter one.
    std::vector<TDBFieldID> order = ids;
    order.insert(order.end(), ids.rbegin(), ids.rend());
    for (TDBFieldID id : order)
        ASSERT_EQ(helper.DoImportData(id, &RecordHandedTexts, QString()), 0);
    ASSERT_EQ(HandedTexts.size(), order.size());
    for (size_t read = 0; read < order.size(); ++read) {
        const TDBFieldID id = order[read];
        const QString path = db.FilePath(id);
        for (const auto& [offset, getter] : made)
            EXPECT_EQ(HandedTexts[read][cell(offset)], (db.*getter)(id)) << path.toStdString() << " cell " << cell(offset);
        EXPECT_EQ(HandedTexts[read][cell(offsetof(TKXExportData, rwTitle))], db.Title(id)) << path.toStdString();
    }
    // And the getters' texts are those the program shows.
    const struct {
        size_t Read;
        size_t Offset;
        const char* Text;
    } shown[] = {
        {0, offsetof(TKXExportData, roFileSizeStr), "5 б"},
        {1, offsetof(TKXExportData, roFileSizeStr), "1,5 кб"},
        {3, offsetof(TKXExportData, roFileSizeStr), "1,5 Гб"},
        {1, offsetof(TKXExportData, roTimeStr), "1:0:01"},
        {2, offsetof(TKXExportData, roTimeStr), "1 дней, 1:1:01"},
        {1, offsetof(TKXExportData, roFileName), "новое имя"},
        {1, offsetof(TKXExportData, roFolder), "a.b"},
        {2, offsetof(TKXExportData, roFileType), "."},
        {3, offsetof(TKXExportData, roDriveName), "\\\\srv\\share\\"},
        {4, offsetof(TKXExportData, roDriveName), "[Disc]"},
        {5, offsetof(TKXExportData, roDriveName), "z"},
    };
    for (const auto& c : shown)
        EXPECT_EQ(HandedTexts[c.Read][cell(c.Offset)], QString::fromUtf8(c.Text)) << c.Read << " " << c.Text;
}
