// Renaming 10,000 catalogued files in one folder through the catalogue file operator. The
// catalogue's share (the batches that change the items' paths) is timed apart from the whole
// run, whose rest is the file work: the worker's renames and its reports to the main thread.
#include "catalogue/KXDataBase.h"
#include "filework/KXFileOperator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int FileCount = 10000;

// The catalogue, timing its outermost batches.
class TTimedDataBase : public TKXDataBase
{
public:
    void BeginUpdate() override
    {
        // The depth is read before the base call counts this batch, so only the outermost
        // BeginUpdate starts the clock; a nested one leaves it running.
        if (UpdateDepth() == 0)
            FBatch.start();
        TKXDataBase::BeginUpdate();
    }
    void EndUpdate() override
    {
        // The base call comes first, so that the work it does on closing the batch is inside the
        // measured time and the depth is already back to 0 for the outermost end.
        TKXDataBase::EndUpdate();
        if (UpdateDepth() == 0) {
            BatchNs += FBatch.nsecsElapsed();
            ++Batches;
        }
    }
    // Both totals grow over successive outermost batches until the benchmark zeroes them at the
    // start of a round.
    int64_t BatchNs = 0;
    int Batches = 0;

private:
    QElapsedTimer FBatch;
};

// Expects an absolute host path: /tmp/x/track 00001.mp3 becomes Z:\tmp\x\track 00001.mp3.
QString WinPath(const QString& host)
{
    QString path = QStringLiteral("Z:") + host;
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

void BM_RenameTenThousandFiles(benchmark::State& state)
{
    QTemporaryDir dir;
    TTimedDataBase db;
    TKXMultiQueryParam query;
    TDBFieldIDList ids;
    for (int i = 0; i < FileCount; ++i) {
        const QString host = dir.filePath(QStringLiteral("track %1.mp3").arg(i, 5, 10, QLatin1Char('0')));
        QFile file(host);
        if (!file.open(QIODevice::WriteOnly))
            state.SkipWithError("cannot create the files");
        ids.push_back(db.AddFile(WinPath(host), query));
    }
    int round = 0;
    double catalogueSeconds = 0, fileSeconds = 0;
    int batches = 0;
    for (auto _ : state) {
        ++round;
        QStringList dests;
        for (const TDBFieldID id : ids) {
            QString path = db.FilePath(id);
            const qsizetype slash = path.lastIndexOf(QLatin1Char('\\'));
            // Keeps the folder and the part of the name after its last space, so names do not grow
            // from round to round: "track 00042.mp3" becomes "r1 00042.mp3", then "r2 00042.mp3".
            // The round number makes every destination differ from the current name.
            dests << path.left(slash + 1) + QStringLiteral("r%1 ").arg(round) + path.mid(slash + 1).section(QLatin1Char(' '), -1);
        }
        db.BatchNs = 0;
        db.Batches = 0;
        bool finished = false;
        TFileOperatorServices services;
        services.OnFinished = [&] { finished = true; };
        // Started after the destinations are built, so the two counters leave that work out,
        // though the benchmark's own time includes it.
        QElapsedTimer total;
        total.start();
        TKXDBFileOperator::ProcessFiles(ids, db, dests, mfoRename, false, services);
        // OnFinished sets the flag while events are served here; leaving earlier would end the
        // round with renames still running and destroy the locals that the callback refers to.
        while (!finished)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        const double seconds = double(total.nsecsElapsed()) / 1e9;
        catalogueSeconds += double(db.BatchNs) / 1e9;
        // The file share is the remainder: 2.0 s in all with 0.3 s in batches adds 1.7 s.
        fileSeconds += seconds - double(db.BatchNs) / 1e9;
        batches += db.Batches;
        if (db.FilePath(ids.back()) != dests.back())
            state.SkipWithError("the catalogue does not follow the renames");
    }
    // The sums cover all rounds; kAvgIterations divides them by the iteration count.
    state.counters["catalogue_s"] = benchmark::Counter(catalogueSeconds, benchmark::Counter::kAvgIterations);
    state.counters["files_s"] = benchmark::Counter(fileSeconds, benchmark::Counter::kAvgIterations);
    state.counters["batches"] = benchmark::Counter(batches, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(int64_t(state.iterations()) * FileCount);
}
// Wall time is used because the worker's renames run off the main thread, whose CPU time would
// miss them.
BENCHMARK(BM_RenameTenThousandFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the worker reports to the main thread's event loop
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
