// Grouping the generated collection of a million items as the catalogue tree builds its
// artist and album levels, and the statistics of the status line. Targets: artist then album
// under 1 s, statistics under 0.3 s. Each run starts from the same shuffled list.
#include "browse/KXDBItemsCollecror.h"
#include "catalogue/KXDataBaseStatistics.h"
#include "CatalogueGenerator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

constexpr int ItemCount = 1000000;

TKXDataBase& Catalogue()
{
    return SharedGeneratedCatalogue(ItemCount);
}

const TDBFieldIDList& Shuffled()
{
    static const TDBFieldIDList list = [] {
        TDBFieldIDList ids = Catalogue().AllItem();
        std::mt19937_64 random(7);
        std::shuffle(ids.begin(), ids.end(), random);
        return ids;
    }();
    return list;
}

// The artist level, then the album level inside every artist group.
void GroupByArtistThenAlbum(benchmark::State& state)
{
    const TDBFieldIDList& items = Shuffled();
    for (auto _ : state) {
        TKXDBItemsCollecror artists(Catalogue());
        artists.Execute(items, fkxArtist, 0, false);
        int64_t albums = 0;
        for (int32_t i = 0; i < artists.Count(); ++i) {
            TKXDBItemsCollecror byAlbum(Catalogue());
            byAlbum.Execute(artists.GetItem(i)->Data, fkxAlbum, 0, false);
            albums += byAlbum.Count();
        }
        state.counters["artists"] = artists.Count();
        state.counters["albums"] = double(albums);
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
}

// The folder levels of the tree: the drive's first folder, then the one below it.
void GroupByFolderLevels(benchmark::State& state)
{
    const TDBFieldIDList& items = Shuffled();
    for (auto _ : state) {
        TKXDBItemsCollecror top(Catalogue());
        top.Execute(items, 1, 0);
        for (int32_t i = 0; i < top.Count(); ++i) {
            TKXDBItemsCollecror below(Catalogue());
            below.Execute(top.GetItem(i)->Data, 2, top.GetItem(i)->levelLen);
            benchmark::DoNotOptimize(below.Count());
        }
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
}

void StatisticsOfAll(benchmark::State& state)
{
    const TDBFieldIDList& items = Shuffled();
    const TKXDataBaseStatistics stats(Catalogue());
    for (auto _ : state) {
        const QString text = stats.Format(items, QStringLiteral("%7 файлов (%2, %3)"), QString(), QString());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
}

} // namespace

BENCHMARK(GroupByArtistThenAlbum)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(GroupByFolderLevels)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(StatisticsOfAll)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK_MAIN();
