// Rendering a template over a whole catalogue: lists sort and group by templates and file
// names are made from them, so a three-field template over a million items must stay well
// under half a second (one iteration below is one pass over every item).
#include "catalogue/KXDataBaseTemplates.h"
#include "CatalogueGenerator.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int ItemCount = 1000000;

// The shared generated collection: albums in artist folders, skewed artists, Russian and
// Latin names.
TKXDataBase& Catalogue()
{
    return SharedGeneratedCatalogue(ItemCount);
}

void RenderCompiled(benchmark::State& state)
{
    TKXDataBase& db = Catalogue();
    const TKXTemplate templ(QStringLiteral(":%2: - :%3: - :%1|%f"));
    const TKXDataBaseFields fields(db);
    for (auto _ : state) {
        qsizetype total = 0;
        for (int i = 0; i < ItemCount; ++i)
            total += templ.Render(fields, db.Items(i)).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
}

// The same through the text form that callers without a compiled template use.
void RenderByText(benchmark::State& state)
{
    TKXDataBase& db = Catalogue();
    const QString text = QStringLiteral(":%2: - :%3: - :%1|%f");
    for (auto _ : state) {
        qsizetype total = 0;
        for (int i = 0; i < ItemCount; ++i)
            total += db.Format(text, db.Items(i)).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
}

// The floor under both: reading the three field texts alone, without any template.
void FieldTextsAlone(benchmark::State& state)
{
    TKXDataBase& db = Catalogue();
    for (auto _ : state) {
        qsizetype total = 0;
        for (int i = 0; i < ItemCount; ++i) {
            const TDBFieldID id = db.Items(i);
            total += db.FieldAsString(fkxArtist, id, true).size() + db.FieldAsString(fkxAlbum, id, true).size() +
                     db.FieldAsString(fkxTitle, id, true).size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
}

} // namespace

BENCHMARK(RenderCompiled)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RenderByText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FieldTextsAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
