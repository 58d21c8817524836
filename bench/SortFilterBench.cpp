// Sorting and filtering the whole generated collection of a million items, as the list view
// does when the user clicks a column or picks a filter. Targets: every sort under 1.5 s,
// every filter pass under 0.5 s. Each iteration starts from the same shuffled list.
#include "browse/KXFilters.h"
#include "CatalogueBenchMain.h"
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

TDBFieldIDList Shuffled()
{
    TDBFieldIDList list = Catalogue().AllItem();
    std::mt19937_64 random(7);
    std::shuffle(list.begin(), list.end(), random);
    return list;
}

// Times sort on a fresh copy of the shuffled list in every iteration.
template <class TSort> void TimeSort(benchmark::State& state, TSort sort)
{
    const TDBFieldIDList shuffled = Shuffled();
    for (auto _ : state) {
        state.PauseTiming();
        TDBFieldIDList list = shuffled;
        state.ResumeTiming();
        sort(list);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
}

void SortByField(benchmark::State& state, TFields field)
{
    TimeSort(state, [field](TDBFieldIDList& list) { Catalogue().ComplexSortIDList(list, field, 1); });
}

void SortByArtist(benchmark::State& state) { SortByField(state, fkxArtist); }
void SortByAlbum(benchmark::State& state) { SortByField(state, fkxAlbum); }
void SortByTrack(benchmark::State& state) { SortByField(state, fkxTrack); }
void SortByTitle(benchmark::State& state) { SortByField(state, fkxTitle); }

// A three-field template, as a column of artist, album and title.
void SortByTemplate(benchmark::State& state)
{
    TimeSort(state, [](TDBFieldIDList& list) { Catalogue().SortIDListByFmt(list, QStringLiteral(":%2: - :%3: - :%1"), 1); });
}

void RunFilter(benchmark::State& state, TKXFilter& filter)
{
    TKXDataBase& db = Catalogue();
    filter.Refresh();
    for (auto _ : state) {
        int passed = 0;
        for (int i = 0; i < ItemCount; ++i)
            passed += filter.Calculate(db, db.Items(i));
        benchmark::DoNotOptimize(passed);
        state.counters["passed"] = passed;
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
}

// A text frame without case: the title holds one of three words.
void FilterText(benchmark::State& state)
{
    TKXFilter filter;
    filter.AddFrame(fkxTitle, QStringLiteral("remix\r\nмор\r\nkaro"), 0, 0, 0, 0, 2, false, false);
    RunFilter(state, filter);
}

void FilterRegExp(benchmark::State& state)
{
    TKXFilter filter;
    filter.AddFrame(fkxTitle, QStringLiteral("^(ка|ro)\\w*\\s+\\w+$"), 0, 0, 0, 0, 6, false, false);
    RunFilter(state, filter);
}

} // namespace

BENCHMARK(SortByArtist)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SortByAlbum)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SortByTrack)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SortByTitle)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SortByTemplate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FilterText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FilterRegExp)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return RunCatalogueBenchmarks(argc, argv, {{"SortBy", "", 1.5}, {"Filter", "", 0.5}});
}
