// Display texts of catalogue fields: a list asks FieldAsString for every visible cell on each
// repaint, and sorting by text asks twice per comparison, with nothing cached. One round is a
// screen of 50 rows by the columns of the default list (artist, title, album, duration, size,
// rating, date added), over a catalogue of 10 000 items.
#include "KXDataBase.h"
#include "KXFormatUtils.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int ItemCount = 10000;
constexpr int RowsPerScreen = 50;

TKXDataBase& Catalogue()
{
    static TKXDataBase* db = [] {
        auto* catalogue = new TKXDataBase;
        TKXMultiQueryParam query;
        catalogue->BeginUpdate();
        for (int i = 0; i < ItemCount; ++i) {
            const TDBFieldID id = catalogue->AddFile(QStringLiteral("C:\\Music\\Artist %1\\Album %2\\%3 - Song.mp3")
                                                         .arg(i % 300).arg(i % 1200).arg(i), query);
            catalogue->SetArtist(id, QStringLiteral("Исполнитель %1").arg(i % 300));
            catalogue->SetAlbum(id, QStringLiteral("Альбом %1").arg(i % 1200));
            catalogue->SetTitle(id, QStringLiteral("Песня номер %1").arg(i));
            catalogue->SetTime(id, 180 + i % 240);
            catalogue->SetFileSize(id, uint32_t(3000000 + i * 17));
            catalogue->SetRate(id, uint8_t(i % 256));
            catalogue->SetAddedTime(id, 40000 + i / 10.0);
        }
        catalogue->EndUpdate();
        return catalogue;
    }();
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
