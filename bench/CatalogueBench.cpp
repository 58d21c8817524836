// The catalogue at a million items: adding in path order and in random order, finding by
// path, merging a worker's 10,000 new items, deleting a tenth in one batch, and the memory an
// item costs beyond its texts. Each case builds its own catalogue from the generator.
//
// Targets on the development machine: 1,000,000 random-order adds under 3 s, the merge under
// 100 ms, under 250 bytes per item beyond the texts.

#include "catalogue/KXDataBase.h"
#include "CatalogueBenchMain.h"
#include "CatalogueGenerator.h"

#include <QStringList>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

namespace {

constexpr int Million = 1000000;

// Makes all the path strings up front, so that a timed loop over them does not pay for the
// generator.
QStringList PathsInOrder(const TCatalogueGenerator& generator, const std::vector<int>& order)
{
    QStringList paths;
    paths.reserve(qsizetype(order.size()));
    for (int index : order)
        paths << generator.Path(index);
    return paths;
}

// Ignores what AddFile returns; a caller that needs every path added must compare Count() with the
// number of paths.
void AddAll(TKXDataBase& db, const QStringList& paths)
{
    TKXMultiQueryParam query;
    for (const QString& path : paths)
        db.AddFile(path, query);
}

// Times filling an empty catalogue, a new one per iteration, with the same paths in one of two
// orders. Generator and paths are ready before the clock starts.
void AddPaths(benchmark::State& state, bool randomOrder)
{
    const TCatalogueGenerator generator(int(state.range(0)));
    const QStringList paths =
        PathsInOrder(generator, randomOrder ? generator.RandomOrder() : generator.PathOrder());
    for (auto _ : state) {
        auto db = std::make_unique<TKXDataBase>();
        AddAll(*db, paths);
        state.PauseTiming();
        // A path that was refused or taken for a duplicate shows up as a lower count, which would
        // make the time look better than it is.
        if (db->Count() != paths.size())
            state.SkipWithError("some paths were not added");
        // Freed while the clock is stopped; left to the end of the scope, freeing a million items
        // would count as adding.
        db.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = double(paths.size());
}

void BM_AddInPathOrder(benchmark::State& state)
{
    AddPaths(state, false);
}

void BM_AddInRandomOrder(benchmark::State& state)
{
    AddPaths(state, true);
}

void BM_FindByPath(benchmark::State& state)
{
    const TCatalogueGenerator generator(Million);
    TKXDataBase db;
    AddAll(db, PathsInOrder(generator, generator.RandomOrder()));
    QStringList probes;
    for (int i = 0; i < 100000; ++i)
        probes << (i % 2 ? generator.Path((i * 7919) % Million).toUpper() : generator.Path((i * 104729) % Million));
    // The sum is passed to DoNotOptimize, which keeps the compiler from dropping the lookups.
    int found = 0;
    for (auto _ : state)
        for (const QString& probe : probes)
            found += db.FindFile(probe) != nullptr;
    benchmark::DoNotOptimize(found);
    // Reported as lookups per second: iterations times the number of probes.
    state.SetItemsProcessed(int64_t(state.iterations()) * probes.size());
}

// Merges into one catalogue that grows with each iteration: after five merges it holds 1,050,000
// items if all are new.
void BM_Merge10kInto1M(benchmark::State& state)
{
    // The extra 200,000 items are enough for 20 iterations of 10,000; raising the iterations
    // beyond that needs a larger generator.
    const TCatalogueGenerator generator(Million + 10000 * 20);
    TKXDataBase db;
    TKXMultiQueryParam query;
    for (int i = 0; i < Million; ++i)
        TCatalogueGenerator::AddTo(db, generator.Item(i));
    // Runs on across iterations, so no child repeats items: the first takes 1,000,000 to
    // 1,009,999, the second starts at 1,010,000.
    int next = Million;
    for (auto _ : state) {
        // Building the worker's child catalogue is kept off the clock.
        state.PauseTiming();
        TKXDataBaseUpdates child(db);
        for (int i = 0; i < 10000; ++i)
            TCatalogueGenerator::AddTo(child, generator.Item(next++));
        state.ResumeTiming();
        db.Append(child);
    }
    state.counters["items"] = db.Count();
}

void BM_Delete10Percent(benchmark::State& state)
{
    const TCatalogueGenerator generator(Million);
    const QStringList paths = PathsInOrder(generator, generator.RandomOrder());
    for (auto _ : state) {
        state.PauseTiming();
        TKXDataBase db;
        AddAll(db, paths);
        // The victims are gathered before any is deleted, while positions are still stable. Every
        // tenth position gives 100,000 items spread over the whole catalogue, not one run of
        // neighbours.
        TDBFieldIDList victims;
        for (int i = 0; i < db.Count(); i += 10)
            victims.push_back(db.Items(i));
        state.ResumeTiming();
        db.DelItems(victims);
        state.PauseTiming();
        // A million less 100,000 victims must leave 900,000.
        if (db.Count() != Million - int(victims.size()))
            state.SkipWithError("wrong count after deleting");
        state.ResumeTiming();
    }
}

// Linux gives ru_maxrss in KiB. It is the highest value so far and does not fall when memory is
// freed.
long PeakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Must run first: peak RSS only grows.
void BM_MemoryPerItem(benchmark::State& state)
{
    const int count = int(state.range(0));
    const TCatalogueGenerator generator(count);
    const std::vector<int> order = generator.RandomOrder();
    for (auto _ : state) {
        // Read after the generator and the order exist, so their memory is already in the starting
        // value.
        const long before = PeakRssKiB();
        auto db = std::make_unique<TKXDataBase>();
        size_t ownText = 0;
        for (int index : order) {
            // Items are made one at a time and dropped again, so their texts do not pile up in the
            // peak beside the catalogue.
            const TGeneratedItem item = generator.Item(index);
            // Text is counted only for items the catalogue took.
            if (TCatalogueGenerator::AddTo(*db, item))
                ownText += TCatalogueGenerator::OwnTextBytes(item);
        }
        const double items = db->Count();
        // Growth of the peak in bytes: 400,000 KiB over 1,000,000 items would be 409.6 bytes an
        // item, and with 200 bytes of text 209.6 beyond it.
        const double total = double(PeakRssKiB() - before) * 1024.0;
        // Each item's own text was summed above; the dictionaries' text is added once for the
        // whole catalogue.
        const double text = double(ownText + DictionaryTextBytes(*db));
        state.counters["items"] = items;
        state.counters["bytes_per_item"] = total / items;
        state.counters["text_bytes_per_item"] = text / items;
        state.counters["beyond_text_per_item"] = (total - text) / items;
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}

} // namespace

// Benchmarks run in the order registered, which puts this one first. It has a single iteration
// because a second would reuse memory below the peak already reached and show almost no growth.
BENCHMARK(BM_MemoryPerItem)->Arg(Million)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddInPathOrder)->Arg(Million)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddInRandomOrder)->Arg(Million)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindByPath)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge10kInto1M)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delete10Percent)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The limits repeat the targets at the top: 3 s, 0.1 s and 250 bytes. The counter name must
    // stay the same as the one BM_MemoryPerItem sets.
    return RunCatalogueBenchmarks(argc, argv, {{"BM_AddInRandomOrder", "", 3.0}, {"BM_Merge10kInto1M", "", 0.1},
                                               {"BM_MemoryPerItem", "beyond_text_per_item", 250}});
}
