// Building catalogue trees over the generated collection of a million items, as the user
// opens a page: an artist / album / year page and the folders page, each built by the
// worker and taken over by the main thread. Targets: under 1 s in the worker, under 50 ms
// of main-thread take-over (the request's copies on the main thread are shown beside it).
// The floor is the grouping alone of the first two levels on the same single thread. Last,
// restoring a state with every album of the page selected.
#include "views/document/KXDataSet.h"
#include "views/tree/BaseKXTree.h"

#include "browse/KXDBItemsCollecror.h"
#include "browse/KXTreePages.h"
#include "catalogue/KXDataBase.h"
#include "CatalogueBenchMain.h"
#include "CatalogueGenerator.h"

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int ItemCount = 1000000;
using TClock = std::chrono::steady_clock;

struct TBenchDocument
{
    TBenchDocument() : Document(QDir::tempPath() + QStringLiteral("/korvex-tree-bench-init"))
    {
        TKXDataBase& db = Document.DataBase();
        const TCatalogueGenerator generator(ItemCount);
        db.BeginUpdate();
        for (int index : generator.PathOrder())
            TCatalogueGenerator::AddTo(db, generator.Item(index));
        db.EndUpdate();
        Items = db.AllItem();
        TKXTreePagePropertys page;
        page.Name = QStringLiteral("Исполнитель / альбом / год");
        for (const int field : {int(fkxArtist), int(fkxAlbum), int(fkxDate)})
            page.Levels.push_back(MakeTreeLevel(field, 0, true, false, fkxNull, 1, -1, 0));
        ArtistAlbumYear = Document.TreePagesList().Add(page);
    }

    TKXDataSet Document;
    TDBFieldIDList Items;
    int ArtistAlbumYear = -1;
};

TBenchDocument& Bench()
{
    static TBenchDocument document;
    return document;
}

double Ms(TClock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// One request: its main-thread part, the worker's run until its result is queued, and the
// main-thread take-over, each timed apart.
void BuildInWorker(benchmark::State& state, int pageIndex)
{
    TBenchDocument& bench = Bench();
    TBaseKXTree tree;
    tree.SetDataSet(&bench.Document);
    tree.SetItemsPtr(&bench.Items);
    tree.KXReindex(pageIndex);
    double request = 0, worker = 0, takeOver = 0;
    for (auto _ : state) {
        const auto start = TClock::now();
        tree.RebuildTreeInThread();
        const auto requested = TClock::now();
        TClock::time_point before = requested, after = requested;
        while (tree.BuildRunning()) {
            before = TClock::now();
            QCoreApplication::processEvents();
            after = TClock::now();
        }
        request += Ms(requested - start);
        worker += Ms(before - requested);
        takeOver += Ms(after - before);
        state.SetIterationTime(std::chrono::duration<double>(after - start).count());
    }
    const double n = double(state.iterations());
    state.counters["request_ms"] = request / n;
    state.counters["worker_ms"] = worker / n;
    state.counters["takeover_ms"] = takeOver / n;
    state.counters["top_nodes"] = tree.Nodes().TopCount();
    state.SetLabel("targets: worker < 1000 ms, take-over < 50 ms");
}

void ArtistAlbumYearPage(benchmark::State& state)
{
    BuildInWorker(state, Bench().ArtistAlbumYear);
}

void FoldersPage(benchmark::State& state)
{
    BuildInWorker(state, 0);
}

// The floor: the artist level and the album level inside every artist, nothing else.
void GroupingFloorArtistAlbum(benchmark::State& state)
{
    TBenchDocument& bench = Bench();
    TKXDataBase& db = bench.Document.DataBase();
    for (auto _ : state) {
        TKXDBItemsCollecror artists(db);
        artists.Execute(bench.Items, fkxArtist, 0, false);
        for (int32_t i = 0; i < artists.Count(); ++i) {
            TKXDBItemsCollecror albums(db);
            albums.Execute(artists.GetItem(i)->Data, fkxAlbum, 0, false);
            benchmark::DoNotOptimize(albums.Count());
        }
    }
}

// Putting back a state in which every artist is open and every album selected: matching is
// by hash per level, so it grows with the nodes, not with nodes times entries.
void RestoreEveryAlbumSelected(benchmark::State& state)
{
    TBenchDocument& bench = Bench();
    TBaseKXTree tree;
    tree.SetDataSet(&bench.Document);
    tree.SetItemsPtr(&bench.Items);
    tree.KXReindex(bench.ArtistAlbumYear);
    tree.RebuildTree();
    TKXTreeNodes& nodes = tree.Nodes();
    int64_t selected = 0;
    for (int row = 0; row < nodes.TopCount(); ++row) {
        TKXTreeNode* artist = nodes.Root()->Child(row);
        tree.ExpandNode(artist);
        for (int album = 0; album < artist->ChildCount(); ++album, ++selected)
            nodes.SetSelected(artist->Child(album), true);
    }
    TTreeStateStorage remembered;
    remembered.Snapshot(tree);
    for (auto _ : state)
        remembered.UpdateTree(tree, false);
    state.counters["selected"] = double(selected);
    state.SetItemsProcessed(state.iterations() * selected);
}

} // namespace

BENCHMARK(ArtistAlbumYearPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(FoldersPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(GroupingFloorArtistAlbum)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(RestoreEveryAlbumSelected)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    return RunCatalogueBenchmarks(argc, argv);
}
