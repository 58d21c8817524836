// The host's share of every tag read of an add run: fill an exchange record from the item
// (50 texts in host blocks), call the plug-in's procedure, take the changed fields back, free
// every block. The procedures here are in-process stand-ins, so only the host's work counts.
#include "catalogue/KXDataBase.h"
#include "filework/KXExportDataTools.h"
#include "filework/KXHostCallBack.h"
#include "NumberedCatalogue.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int ItemCount = 10000;

TKXDataBase& Catalogue()
{
    static TKXDataBase* db = NewNumberedCatalogue(ItemCount, [](TKXDataBase& catalogue, TDBFieldID id, int) {
        catalogue.SetGenre(id, QStringLiteral("Rock"));
    });
    return *db;
}

int32_t ReadNothing(PKXExportData)
{
    return 0;
}

// A read that finds a new title and bit rate, as a first reading of a file does.
int32_t ReadTitle(PKXExportData data)
{
    static const char16_t title[] = u"Заголовок из тега";
    PlugInHostCallBack(0, hcAllocMem, sizeof title, KX_EXPORT_FIELD_CELL(data, rwTitle));
    std::memcpy(data->rwTitle, title, sizeof title);
    data->rwBitRate = int16_t(data->rwBitRate + 1);
    return 0;
}

void BM_FillAndFree(benchmark::State& state)
{
    TKXDataBase& db = Catalogue();
    TKXExportDataTools tools(&db, 0);
    int i = 0;
    for (auto _ : state) {
        PKXExportData record = tools.NewExportData(db.Items(i++ % ItemCount));
        benchmark::DoNotOptimize(record);
        TKXExportDataTools::DisposeData(record);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FillAndFree);

enum TBatching { bNone, bOneForTheRun };

// bOneForTheRun: the reads run inside one batch of the catalogue, as an update run's do; on
// their own, each read that changes something ends a batch of its own.
void ReadRoundTrip(benchmark::State& state, TExportDataProc proc, TBatching batching = bNone)
{
    TKXDataBase& db = Catalogue();
    TKXExportDataHelper helper(&db, 0);
    if (batching == bOneForTheRun)
        db.BeginUpdate();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(helper.DoImportData(db.Items(i++ % ItemCount), proc, QString()));
    if (batching == bOneForTheRun)
        db.EndUpdate();
    state.SetItemsProcessed(state.iterations());
}

void BM_ReadUnchanged(benchmark::State& state)
{
    ReadRoundTrip(state, &ReadNothing);
}
BENCHMARK(BM_ReadUnchanged);

void BM_ReadChangingTitle(benchmark::State& state)
{
    ReadRoundTrip(state, &ReadTitle);
}
BENCHMARK(BM_ReadChangingTitle);

void BM_ReadChangingTitleInOneBatch(benchmark::State& state)
{
    ReadRoundTrip(state, &ReadTitle, bOneForTheRun);
}
BENCHMARK(BM_ReadChangingTitleInOneBatch);

} // namespace

BENCHMARK_MAIN();
