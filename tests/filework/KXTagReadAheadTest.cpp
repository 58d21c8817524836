// Reading tags ahead on worker threads gives every item what a read on the run's own thread
// gives it, across windows whose slots are used again.
#include "filework/KXTagReadAhead.h"

#include "ReaderHostTestSupport.h"
#include "UpdateRunTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// Items of every kind the run meets: files read by the first or the second plug-in or by
// none, missing files and cut tracks of a sheet, which have no file of their own.
QStringList MakeItems(const QTemporaryDir& dir, int count, std::vector<bool>& exists)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        QString name = QString::number(i) + ".mp3";
        if (i % 5 == 1)
            name = "fail-gen_areader-" + name;
        if (i % 11 == 4)
            name = "fail-gen_areader-fail-fmt_breader-" + name;
        if (i == 20)
            name = "20.flac";
        const bool missing = i % 7 == 3;
        if (missing)
            name = "missing-" + name;
        else {
            QFile file(dir.filePath(name));
            file.open(QIODevice::WriteOnly);
        }
        paths << WindowsPath(dir.filePath(name));
        exists.push_back(!missing);
        if (i == 30) {
            paths.last() = WindowsPath(dir.filePath("sheet.cue")) + "\\0.cuepart";
            exists.back() = false;
        }
    }
    return paths;
}

} // namespace

TEST(TagReadAhead, EveryItemGetsWhatAReadOnTheRunsThreadGivesIt)
{
    QTemporaryDir dir;
    std::vector<bool> exists;
    const QStringList paths = MakeItems(dir, 60, exists);
    TReaderHost ahead, alone;
    const TDBFieldIDList items = ahead.Add(paths);
    const TDBFieldIDList same = alone.Add(paths);

    TKXTagReadAhead reader(ahead.Files(), ahead.DB, items, ofFirstReading, [] { return false; }, {3, 4});
    for (size_t k = 0; k < items.size(); ++k) {
        SCOPED_TRACE(paths[int(k)].toStdString());
        TKXTagReadAhead::TRead* read = reader.Take(k);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Path, ahead.DB.AbsPath(items[k]));
        EXPECT_EQ(read->Exists, exists[k]);
        if (!read->Exists && !paths[int(k)].endsWith(".cuepart"))
            continue;
        const int32_t result = ahead.Files().FinishRead(*read->Pending, items[k], paths[int(k)]);
        // The run changes its catalogue between takes while the workers read on.
        ahead.DB.SetComment(items[k], "taken");
        same[k]->SetCustMark(CustMarkWorker);
        EXPECT_EQ(result, alone.Files().ReadTag(same[k], paths[int(k)]));
        alone.DB.SetComment(same[k], "taken");
        EXPECT_EQ(ahead.DB.Title(items[k]), alone.DB.Title(same[k]));
        EXPECT_EQ(ahead.DB.BPM(items[k]), alone.DB.BPM(same[k]));
        EXPECT_EQ(ahead.DB.State(items[k]), alone.DB.State(same[k]));
    }
    EXPECT_EQ(ahead.DB.Title(items[2]), "gen_areader:2.mp3");
    EXPECT_EQ(ahead.DB.Title(items[6]), "fmt_breader:fail-gen_areader-6.mp3");
}

TEST(TagReadAhead, StopsAtAnAbortAndAtATakeOutOfOrder)
{
    QTemporaryDir dir;
    std::vector<bool> exists;
    TReaderHost host;
    const TDBFieldIDList items = host.Add(MakeItems(dir, 40, exists));
    const auto upTo = [](size_t end) {
        std::vector<size_t> indexes;
        for (size_t i = 0; i < end; ++i)
            indexes.push_back(i);
        return indexes;
    };
    struct TCase
    {
        const char* Name;
        int Workers;
        std::vector<size_t> Taken; // in this order
        size_t AbortBefore;        // the position in Taken at which the run is aborted
        size_t ReadAhead;          // the first so many takes get a read
    };
    const TCase cases[] = {
        {"in order", 2, upTo(6), 99, 6},
        {"aborted", 2, upTo(14), 12, 12},
        {"out of order", 2, {0, 1, 3, 4}, 99, 2},
        {"no workers", 0, {0, 1}, 99, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::atomic<bool> aborted{false};
        TKXTagReadAhead reader(host.Files(), host.DB, items, 0, [&] { return aborted.load(); }, {c.Workers, 4});
        for (size_t i = 0; i < c.Taken.size(); ++i) {
            if (i == c.AbortBefore)
                aborted = true;
            EXPECT_EQ(reader.Take(c.Taken[i]) != nullptr, i < c.ReadAhead) << c.Taken[i];
        }
    }
}
