// Display texts of catalogue fields: a list asks FieldAsString for every visible cell on each
// repaint, and sorting by text asks twice per comparison, with nothing cached. One round is a
// screen of 50 rows by the columns of the default list (artist, title, album, duration, size,
// rating, date added), over a catalogue of 10 000 items.
#include "catalogue/KXDataBase.h"
#include "NumberedCatalogue.h"
#include "util/KXFormatUtils.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int ItemCount = 10000;
constexpr int RowsPerScreen = 50;

TKXDataBase& Catalogue()
{
    static TKXDataBase* db = NewNumberedCatalogue(ItemCount, [](TKXDataBase& catalogue, TDBFieldID id, int i) {
        catalogue.SetFileSize(id, uint32_t(3000000 + i * 17));
        catalogue.SetRate(id, uint8_t(i % 256));
        catalogue.SetAddedTime(id, 40000 + i / 10.0);
    });
    return *db;
}

void ScreenOfCells(benchmark::State& state, std::initializer_list<TFields> columns)
{
    TKXDataBase& db = Catalogue();
    int first = 0;
    for (auto _ : state) {
        for (int row = 0; row < RowsPerScreen; ++row) {
            const TDBFieldID id = db.Items((first + row) % ItemCount);
            for (const TFields field : columns)
                benchmark::DoNotOptimize(db.FieldAsString(field, id, true));
        }
        first = (first + RowsPerScreen) % ItemCount;
    }
    state.SetItemsProcessed(state.iterations() * RowsPerScreen * int64_t(columns.size()));
}

void DefaultListScreen(benchmark::State& state)
{
    ScreenOfCells(state, {fkxArtist, fkxTitle, fkxAlbum, fkxTime, fkxFileSize, fkxRate, fkxAddedTime});
}

void DictionaryCells(benchmark::State& state)
{
    ScreenOfCells(state, {fkxArtist, fkxAlbum});
}

void DateCells(benchmark::State& state)
{
    ScreenOfCells(state, {fkxAddedTime});
}

void DerivedPathCells(benchmark::State& state)
{
    ScreenOfCells(state, {fkxFileType, fkxFolder, fkxFileName, fkxDriveName});
}

} // namespace

BENCHMARK(DefaultListScreen);
BENCHMARK(DictionaryCells);
BENCHMARK(DateCells);
BENCHMARK(DerivedPathCells);

BENCHMARK_MAIN();
