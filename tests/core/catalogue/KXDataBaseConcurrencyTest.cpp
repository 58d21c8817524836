// Workers read the catalogue while the main thread changes it. This test runs them together;
// it passes in the ordinary run, and its real job is the ThreadSanitizer run, which must
// report no race:
//
//   cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
//         -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
//   cmake --build build-tsan --target core_tests
//   QT_QPA_PLATFORM=offscreen build-tsan/tests/core/core_tests --gtest_filter='KXDataBaseConcurrency.*'

#include "catalogue/KXDataBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TDBFieldID Add(TKXDataBase& db, const QString& path)
{
    TKXMultiQueryParam q;
    return db.AddFile(path, q);
}

} // namespace

TEST(KXDataBaseConcurrency, WorkersReadWhileTheMainThreadChanges)
{
    TKXDataBase db;
    for (int i = 0; i < 2000; i += 2) {
        const TDBFieldID id = Add(db, QStringLiteral("C:\\Music\\%1.mp3").arg(i, 5, 10, QChar(u'0')));
        db.StoreListedValue(id, dkArtists, QStringLiteral("Исполнитель %1").arg(i % 37));
    }
    std::atomic<bool> stop{false};
    std::atomic<long> seen{0};
    std::vector<std::thread> workers;
    // Readers: paths, positions, dictionary values; they also flag unreachable files, as
    // the dead-link run does, without recording a change.
    for (int w = 0; w < 2; ++w) {
        workers.emplace_back([&, w] {
            while (!stop.load()) {
                const auto lock = db.ReadLock();
                for (int i = w; i < db.Count(); i += 7) {
                    const TDBFieldID id = db.Items(i);
                    seen += int(id->FilePath().size() > 0) + int(db.AbsIndex(id) == i);
                    seen += int(db.ListedValue(id, dkArtists).size());
                    id->SetStateBits(KXStateBrokenLink);
                    id->ClearStateBits(KXStateBrokenLink);
                }
                db.FindFile(QStringLiteral("c:\\music\\00100.mp3"));
                const auto again = db.ReadLock(); // a second read lock on the same thread
                (void)db.UnicList({db.Items(0), db.Items(0)});
            }
        });
    }
    // A worker filling its own child catalogue consults the parent.
    std::vector<std::unique_ptr<TKXDataBaseUpdates>> children;
    for (int c = 0; c < 3; ++c)
        children.push_back(std::make_unique<TKXDataBaseUpdates>(db));
    std::thread filler([&] {
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 2000; ++i) {
                const TDBFieldID id = Add(*children[c], QStringLiteral("C:\\Music\\%1.mp3").arg(i, 5, 10, QChar(u'0')));
                if (id)
                    children[c]->StoreListedValue(id, dkAlbums, QStringLiteral("Альбом %1").arg(c));
            }
    });
    // The main thread: adds, deletes, changes in batches.
    for (int round = 0; round < 20; ++round) {
        db.BeginUpdate();
        for (int i = 0; i < db.Count(); i += 11)
            db.FieldChanged(fkxTitle, db.Items(i));
        db.Del(db.Items(round));
        db.EndUpdate();
        Add(db, QStringLiteral("D:\\New\\%1.mp3").arg(round));
        db.Del(db.Items(db.Count() / 2));
    }
    filler.join();
    stop = true;
    for (std::thread& w : workers)
        w.join();
    const int before = db.Count();
    int added = 0;
    for (auto& child : children) {
        added += child->Count();
        db.Append(*child);
    }
    EXPECT_EQ(db.Count(), before + added);
    EXPECT_GT(seen.load(), 0);
    for (int i = 0; i < db.Count(); ++i)
        ASSERT_EQ(db.AbsIndex(db.Items(i)), i);
}
