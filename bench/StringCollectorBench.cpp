// The string collector on the move/copy preview's worst case: the folder names of one depth of
// many target paths, most of them distinct. Index lists grow geometrically, so the memory they
// hold follows the number of indexes (counter index_bytes) instead of growing with the square
// of the distinct names: 50 000 distinct names cost well under a megabyte of index storage.
#include "util/KXStringCollector.h"

#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

QStringList FolderNames(int count, int distinct)
{
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("Исполнитель %1 - Альбом").arg(i % distinct);
    return names;
}

void CollectFolderNames(benchmark::State& state)
{
    const int distinct = int(state.range(0));
    const QStringList names = FolderNames(2 * distinct, distinct); // every name twice
    int64_t indexBytes = 0;
    for (auto _ : state) {
        TStringCollector collector;
        collector.FillItems(names);
        state.PauseTiming();
        indexBytes = 0;
        for (int i = 0; i < collector.Count(); ++i)
            indexBytes += int64_t(collector.Record(i).Indexs.capacity() * sizeof(int32_t));
        state.ResumeTiming();
    }
    state.counters["distinct"] = double(distinct);
    state.counters["index_bytes"] = double(indexBytes);
    state.SetItemsProcessed(state.iterations() * names.size());
}

} // namespace

BENCHMARK(CollectFolderNames)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
