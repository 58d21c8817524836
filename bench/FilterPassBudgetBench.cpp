// A regular-expression filter whose pattern backtracks on every item, over the generated
// collection of a million items: each match gives up at its own limit after milliseconds, so
// without a budget for the pass the list would be held for about an hour. The pass stops at
// the budget (TKXFilter::DefaultRegExpPassBudget); the counter shows how far it got. An
// ordinary pattern over the same items is SortFilterBench's FilterRegExp.
#include "browse/KXFilters.h"
#include "util/KXError.h"
#include "CatalogueGenerator.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int ItemCount = 1000000;

void BacktrackingPatternPass(benchmark::State& state)
{
    TKXDataBase& db = SharedGeneratedCatalogue(ItemCount);
    TKXFilter filter(QStringLiteral("Медленный"));
    filter.AddFrame(fkxTitle, QStringLiteral("^(.*.*)*[\\x{1}-\\x{2}]$"), 0, 0, 0, 0, fmoRegExp, true, false);
    int64_t evaluated = 0;
    bool stopped = false;
    for (auto _ : state) {
        filter.Refresh();
        try {
            for (int i = 0; i < db.Count(); ++i) {
                benchmark::DoNotOptimize(filter.Calculate(db, db.Items(i)));
                ++evaluated;
            }
        } catch (const EKXError&) {
            stopped = true;
        }
    }
    state.counters["items_before_stop"] = double(evaluated) / double(state.iterations());
    state.counters["stopped"] = stopped ? 1 : 0;
}
BENCHMARK(BacktrackingPatternPass)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
