// Loading a catalogue large enough to be read in windows and built on several threads, and
// the helpers that loading uses: the task group and the arena's batches.

#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"
#include "catalogue/KXPlayLists.h"
#include "items/KXItemArena.h"
#include "items/KXPathOrder.h"
#include "util/BroxPathUtils.h"
#include "util/KXTaskGroup.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <cstring>
#include <memory>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int ItemCount = 7000;           // beyond the size that is loaded on several threads
constexpr int HugeItem = 4321;            // carries a text larger than a read window
const QString HugeText(5'000'000, u'ю');

QString PathOf(int i)
{
    return QStringLiteral("C:\\Музыка\\Исполнитель %1\\%2 трек.mp3").arg(i / 12, 4, 10, QChar(u'0')).arg(i, 5, 10, QChar(u'0'));
}

// Items with texts of every length, dictionary values, play history and a play list.
class LargeCatalogue : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Source = new TKXDataBase();
        TKXMultiQueryParam query;
        for (int i = 0; i < ItemCount; ++i) {
            const TDBFieldID id = Source->AddFile(PathOf(i), query);
            id->SetStr(dsTitle, QStringLiteral("Песня %1").arg(i));
            if (i % 3 == 0)
                id->SetStr(dsLirics, QString(1200 + i % 97, QChar(u'а' + i % 32)));
            if (i == HugeItem)
                id->SetStr(dsLirics, HugeText);
            id->BinData.Rate = uint8_t(i % 256);
            Source->StoreListedValue(id, dkArtists, QStringLiteral("Исполнитель %1").arg(i / 12));
            Source->StoreListedValue(id, dkGenres, i % 2 ? QStringLiteral("Рок") : QStringLiteral("Джаз"));
        }
        for (int i = 0; i < ItemCount; i += 7)
            Source->PlayHistory()->Add(Source->Items(i), nullptr);
        TCustomDBPlayList list(Source, idumDelete, nullptr, {Source->Items(5), Source->Items(ItemCount - 1)});
        Source->PlayLists()->Add(list);
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        ASSERT_EQ(Source->SaveToStream(buffer, QString()), 0u);
        Saved = new QByteArray(buffer.data());
    }

    static void TearDownTestSuite()
    {
        delete Source;
        delete Saved;
    }

    static void ExpectSameAsSource(const TKXDataBase& db)
    {
        ASSERT_EQ(db.Count(), ItemCount);
        for (int i = 0; i < ItemCount; ++i) {
            const TDBFieldID a = Source->Items(i);
            const TDBFieldID b = db.Items(i);
            ASSERT_EQ(b->FilePath(), a->FilePath()) << i;
            ASSERT_EQ(b->Str(dsTitle), a->Str(dsTitle)) << i;
            ASSERT_EQ(b->Str(dsLirics), a->Str(dsLirics)) << i;
            ASSERT_EQ(b->BinData.Rate, a->BinData.Rate) << i;
            ASSERT_EQ(b->BinData.AbsIndex, i);
            ASSERT_EQ(b->BinDataSeek, a->BinDataSeek) << i;
            ASSERT_EQ(db.Dictionary(dkArtists).ValueOf(b->BinData.ArtistID),
                      Source->Dictionary(dkArtists).ValueOf(a->BinData.ArtistID)) << i;
            ASSERT_EQ(db.Dictionary(dkGenres).ValueOf(b->BinData.GenreID),
                      Source->Dictionary(dkGenres).ValueOf(a->BinData.GenreID)) << i;
        }
        ASSERT_EQ(db.PlayHistory()->Count(), Source->PlayHistory()->Count());
        EXPECT_EQ(db.PlayHistory()->List.back()->FilePath(), Source->PlayHistory()->List.back()->FilePath());
        ASSERT_EQ(db.PlayLists()->Count(), 1);
        const TDBFieldIDList& entries = db.PlayLists()->GetItem(0)->List;
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[1]->FilePath(), PathOf(ItemCount - 1));
    }

    // The main table a load prepares finds every path, in any case, at its place.
    static void ExpectFindsEveryPath(TKXDataBase& db)
    {
        for (int i = 0; i < ItemCount; ++i) {
            bool found = false;
            ASSERT_EQ(db.FindFileEx(i % 2 ? PathOf(i).toUpper() : PathOf(i), found), i);
            ASSERT_TRUE(found) << i;
        }
    }

    static uint32_t Load(TKXDataBase& db, QIODevice& device)
    {
        uint32_t version = 0;
        return db.LoadFromStream(device, version, QString());
    }

    // Loads bytes from a file (read in parts) written into dir.
    static uint32_t LoadFromFile(TKXDataBase& db, const QByteArray& bytes, const QTemporaryDir& dir,
                                 qint64* endPosition = nullptr)
    {
        QFile file(dir.filePath(QStringLiteral("cat.dkb")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
        file.close();
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const uint32_t result = Load(db, file);
        if (endPosition)
            *endPosition = file.pos();
        return result;
    }

    // The stream header's Int32 at offset (8 the entries' position, 12 their length).
    static int32_t HeaderField(const QByteArray& bytes, int offset)
    {
        return qFromLittleEndian<int32_t>(bytes.constData() + HeaderAt(bytes) + offset);
    }

    static qsizetype HeaderAt(const QByteArray& bytes)
    {
        qsizetype at = 26; // behind the signature, the creator and the comment
        for (int i = 0; i < 2; ++i)
            at += 4 + qFromLittleEndian<int32_t>(bytes.constData() + at);
        return at;
    }

    static uint32_t Load(TKXDataBase& db, const QByteArray& bytes)
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        return Load(db, buffer);
    }

    static inline TKXDataBase* Source = nullptr;
    static inline QByteArray* Saved = nullptr;
};

} // namespace

TEST_F(LargeCatalogue, ComesBackWholeFromAFile)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("cat.dkb")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(*Saved), Saved->size());
    file.close();
    // In the system's cache (read in parts), then dropped from it where the system lets it
    // (walked in order, reading ahead).
    for (bool dropped : {false, true}) {
        SCOPED_TRACE(dropped);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        if (dropped) {
            fdatasync(file.handle());
            posix_fadvise(file.handle(), 0, 0, POSIX_FADV_DONTNEED);
        }
        TKXDataBase fromFile;
        ASSERT_EQ(Load(fromFile, file), 1u);
        ExpectSameAsSource(fromFile);
        ExpectFindsEveryPath(fromFile);
        EXPECT_EQ(file.pos(), Saved->size());
        file.close();
    }
    TKXDataBase fromMemory; // walked in runs
    ASSERT_EQ(Load(fromMemory, *Saved), 1u);
    ExpectFindsEveryPath(fromMemory);
}

TEST_F(LargeCatalogue, DamageAnywhereFailsAndLeavesNothing)
{
    const qsizetype hugeAt = Source->Items(HugeItem)->BinDataSeek;
    const qsizetype lastAt = Source->Items(ItemCount - 1)->BinDataSeek;
    std::vector<QByteArray> damaged;
    for (qsizetype cut : {qsizetype(Source->Items(0)->BinDataSeek / 2), qsizetype(Source->Items(0)->BinDataSeek + 500),
                          qsizetype(8 << 20), hugeAt + 3'000'000,
                          lastAt + 10, Saved->size() - 100})
        damaged.push_back(Saved->left(cut));
    // A string count in the middle that runs far past the end.
    QByteArray badCount = *Saved;
    qToLittleEndian<int32_t>(0x7FFFFFF0, badCount.data() + Source->Items(3000)->BinDataSeek + 149);
    damaged.push_back(badCount);
    QTemporaryDir dir;
    for (const QByteArray& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        QFile file(dir.filePath(QStringLiteral("damaged.dkb"))); // a file is read ahead on the helpers
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TKXDataBase fromFile, fromMemory;
        EXPECT_GT(Load(fromFile, file), 1u);
        EXPECT_GT(Load(fromMemory, bytes), 1u);
        for (const TKXDataBase* db : {&fromFile, &fromMemory}) {
            EXPECT_EQ(db->Count(), 0);
            EXPECT_EQ(db->PlayLists()->Count(), 0);
            EXPECT_EQ(db->PlayHistory()->Count(), 0);
            EXPECT_EQ(db->Dictionary(dkArtists).Count(), 0);
            EXPECT_FALSE(db->DataIsChanged());
        }
    }
}

TEST_F(LargeCatalogue, AnOrderBrokenWhereTwoPartsMeetIsSorted)
{
    // The first entry of the second part gets a path below its predecessor's ("C:\\Азыка..."
    // for "C:\\Музыка..."); every part is in order on its own.
    QByteArray bytes = *Saved;
    bytes[Source->Items(1536)->BinDataSeek + 149 + 6 + 2 * 3] = char(0x10);
    TKXDataBase db;
    ASSERT_EQ(Load(db, bytes), 1u);
    db.Notify(kxnLoaded);
    EXPECT_TRUE(db.DataIsChanged());
    ASSERT_EQ(db.Count(), ItemCount);
    for (int i = 1; i < db.Count(); ++i) {
        ASSERT_LE(ComparePathsWOCase(db.Items(i - 1)->FilePath(), db.Items(i)->FilePath()), 0) << i;
        ASSERT_EQ(db.AbsIndex(db.Items(i)), i);
    }
}

// A large file is read in parts that find their first entries by themselves. Whatever the
// stored positions and the header's length of the entries say, the result is the same.
TEST_F(LargeCatalogue, PartsOfAFileJoinWhateverTheFileSays)
{
    const int32_t itemsAt = HeaderField(*Saved, 8);
    const int32_t itemsLength = HeaderField(*Saved, 12);
    const auto setLength = [](QByteArray& bytes, int32_t length) {
        qToLittleEndian<int32_t>(length, bytes.data() + HeaderAt(bytes) + 12);
    };
    const auto setStoredPositions = [](QByteArray& bytes, const std::function<int32_t(int)>& position) {
        for (int i = 0; i < ItemCount; ++i)
            qToLittleEndian<int32_t>(position(i), bytes.data() + Source->Items(i)->BinDataSeek);
    };
    const std::vector<std::pair<const char*, std::function<void(QByteArray&)>>> cases = {
        {"as saved", [](QByteArray&) {}},
        {"positions shifted", [&](QByteArray& b) { setStoredPositions(b, [](int i) { return i + 5; }); }},
        {"positions all zero", [&](QByteArray& b) { setStoredPositions(b, [](int) { return 0; }); }},
        {"positions backwards", [&](QByteArray& b) { setStoredPositions(b, [](int i) { return ItemCount - i; }); }},
        {"length too short", [&](QByteArray& b) { setLength(b, itemsLength / 3); }},
        {"length over the lists", [&](QByteArray& b) { setLength(b, int32_t(b.size()) - itemsAt); }},
        {"length beyond the file", [&](QByteArray& b) { setLength(b, int32_t(b.size())); }},
    };
    QTemporaryDir dir;
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        QByteArray bytes = *Saved;
        change(bytes);
        TKXDataBase db;
        qint64 end = 0;
        ASSERT_EQ(LoadFromFile(db, bytes, dir, &end), 1u);
        ExpectSameAsSource(db);
        ExpectFindsEveryPath(db);
        EXPECT_EQ(end, bytes.size());
        db.Notify(kxnLoaded);
        EXPECT_FALSE(db.DataIsChanged()); // found in order: not sorted again
    }
}

// Parts check their order on their own; where two of them meet is checked on joining.
TEST_F(LargeCatalogue, AnOrderBrokenWhereTwoPartsOfAFileMeetIsSorted)
{
    const qint64 itemsAt = HeaderField(*Saved, 8);
    const qint64 itemsLength = HeaderField(*Saved, 12);
    const qint64 parts = (itemsLength + (qint64(2) << 20) - 1) / (qint64(2) << 20); // of about 2 MiB
    QTemporaryDir dir;
    // The first entries of a few parts.
    for (qint64 part : {qint64(1), qint64(2), parts - 1}) {
        const qint64 at = itemsAt + part * itemsLength / parts;
        int item = 0;
        while (item < ItemCount - 1 && Source->Items(item)->BinDataSeek < at)
            ++item;
        for (int broken : {item - 1, item, item + 1}) {
            SCOPED_TRACE(broken);
            QByteArray bytes = *Saved;
            bytes[Source->Items(broken)->BinDataSeek + 149 + 6 + 2 * 3] = char(0x10); // "C:\\Азыка..."
            TKXDataBase db;
            ASSERT_EQ(LoadFromFile(db, bytes, dir), 1u);
            db.Notify(kxnLoaded);
            EXPECT_TRUE(db.DataIsChanged());
            ASSERT_EQ(db.Count(), ItemCount);
            for (int i = 1; i < db.Count(); ++i)
                ASSERT_LE(ComparePathsWOCase(db.Items(i - 1)->FilePath(), db.Items(i)->FilePath()), 0) << i;
        }
    }
}

// The entries are encoded in parts on several threads: the bytes and the positions the
// records keep must not depend on how many, with paths stored as they are or relative.
TEST_F(LargeCatalogue, SavedOnSeveralThreadsByteForByteAsOnOne)
{
    const QString name = QStringLiteral("C:\\Музыка\\каталог.dkb");
    const auto save = [](int threads, const QString& destination) {
        TKXTaskGroup::LimitMachineThreads(threads);
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        EXPECT_EQ(Source->SaveToStream(buffer, destination), 0u);
        TKXTaskGroup::LimitMachineThreads(0);
        return buffer.data();
    };
    const auto seeks = [] {
        std::vector<int32_t> all;
        for (int i = 0; i < ItemCount; ++i)
            all.push_back(Source->Items(i)->BinDataSeek);
        return all;
    };
    for (bool relative : {false, true}) {
        SCOPED_TRACE(relative);
        Source->RelativeFileNames = relative;
        const QByteArray serial = save(1, name);
        const std::vector<int32_t> serialSeeks = seeks();
        const QByteArray parallel = save(4, name);
        ASSERT_TRUE(serial == parallel);
        ASSERT_EQ(seeks(), serialSeeks);
        for (int i = 0; i < ItemCount; ++i) {
            // The position names the item's own entry: its stored position, then its path.
            const char* entry = parallel.constData() + serialSeeks[size_t(i)];
            ASSERT_EQ(qFromLittleEndian<int32_t>(entry), i);
            const int32_t bytes = qFromLittleEndian<int32_t>(entry + 149);
            const QString path = relative ? MakeRelPath(name, PathOf(i)) : PathOf(i);
            ASSERT_EQ(bytes, 2 + 2 * path.size()) << i;
            ASSERT_EQ(QByteArray(entry + 155, bytes - 2),
                      QByteArray(reinterpret_cast<const char*>(path.utf16()), 2 * path.size())) << i;
        }
        QBuffer buffer;
        buffer.setData(parallel);
        buffer.open(QIODevice::ReadOnly);
        TKXDataBase db;
        uint32_t version = 0;
        ASSERT_EQ(db.LoadFromStream(buffer, version, name), 1u);
        ExpectSameAsSource(db);
    }
    Source->RelativeFileNames = false;
    EXPECT_TRUE(save(4, QString()) == *Saved); // the positions the other tests expect
}

// A device that takes only so many bytes, as a full disc does.
class TFullDevice : public QBuffer
{
public:
    explicit TFullDevice(qint64 room) : FRoom(room) { open(QIODevice::ReadWrite); }

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        if (pos() + length > FRoom)
            return -1;
        return QBuffer::writeData(data, length);
    }

private:
    qint64 FRoom;
};

// A write that fails in the dictionaries, among the entries or behind them fails the save,
// while the parts still being encoded are dropped; the next save is whole.
TEST_F(LargeCatalogue, AFailedWriteOnSeveralThreadsFailsTheSave)
{
    const TDBFieldID middle = Source->Items(ItemCount / 2);
    for (qint64 room : {qint64(100), qint64(middle->BinDataSeek), qint64(Saved->size() - 10)}) {
        SCOPED_TRACE(room);
        TFullDevice device(room);
        EXPECT_NE(Source->SaveToStream(device, QString()), 0u);
    }
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ASSERT_EQ(Source->SaveToStream(buffer, QString()), 0u);
    EXPECT_TRUE(buffer.data() == *Saved);
}

TEST(KXTaskGroup, RunsEveryTaskAndRaisesTheFirstFailure)
{
    for (int helpers : {0, 3}) {
        SCOPED_TRACE(helpers);
        std::atomic<int> done{0};
        {
            TKXTaskGroup group(helpers);
            for (int i = 0; i < 1000; ++i)
                group.Run([&done] { done.fetch_add(1); });
            group.Wait();
            EXPECT_EQ(done.load(), 1000);
            const auto fail = [&group] {
                group.Run([] { throw std::runtime_error("task failed"); });
                group.Wait();
            };
            EXPECT_THROW(fail(), std::runtime_error);
        }
    }
}

TEST(KXItemArena, BatchesAndTheSharedListsNeverHandOutMemoryTwice)
{
    std::mt19937 random(7);
    std::map<char*, size_t> live; // start -> size
    std::vector<char*> starts;     // the same, for picking one at random
    const auto take = [&](void* memory, size_t size) {
        char* start = static_cast<char*>(memory);
        const auto next = live.lower_bound(start);
        ASSERT_TRUE(next == live.end() || start + size <= next->first);
        if (next != live.begin()) {
            ASSERT_LE(std::prev(next)->first + std::prev(next)->second, start);
        }
        live[start] = size;
        starts.push_back(start);
        std::memset(start, int(size & 0xFF), size);
    };
    const auto release = [&] {
        const size_t pick = random() % starts.size();
        char* start = starts[pick];
        starts[pick] = starts.back();
        starts.pop_back();
        const size_t size = live[start];
        ASSERT_EQ(uint8_t(start[0]), uint8_t(size & 0xFF));
        ASSERT_EQ(uint8_t(start[size - 1]), uint8_t(size & 0xFF));
        ArenaFree(start, size);
        live.erase(start);
    };
    for (int round = 0; round < 4; ++round) {
        auto first = std::make_unique<TArenaBatch>();
        TArenaBatch second;
        for (int i = 0; i < 20000; ++i) {
            const size_t size = 1 + random() % 1100;
            switch (random() % 4) {
            case 0: take(ArenaAllocate(size), size); break;
            case 1: take(first->Allocate(size), size); break;
            case 2: take(second.Allocate(size), size); break;
            default:
                if (!starts.empty())
                    release();
            }
            if (i == 10000)
                first = std::make_unique<TArenaBatch>(); // gives back what it held mid-way
        }
    }
    while (!starts.empty())
        release();
}
