// The add run over 10,000 MP3 files (warm cache) through the delivered plug-in, beside the
// floor: a plain walk that opens each file and reads its first 64 KiB and last 128 bytes.
// Prints files per second of both and the run's ratio to the floor.
#include "catalogue/KXDataBase.h"
#include "filework/KXAddFilesRun.h"
#include "filework/KXPlugInManager.h"
#include "filework/KXViewServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int FileCount = 10000;

QString WindowsPath(const QString& hostPath)
{
    return QStringLiteral("Z:") + QString(hostPath).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

QString SourceDir()
{
    return QStringLiteral(KORVEX_SOURCE_DIR);
}

// 10,000 tagged MP3 files, albums of ten tracks in folders of 100 artists.
const QTemporaryDir& Collection()
{
    static QTemporaryDir* dir = [] {
        auto* temp = new QTemporaryDir;
        QFile source(SourceDir() + QStringLiteral("/tests/fixtures/plexor-end-to-end/id3v23.mp3"));
        source.open(QIODevice::ReadOnly);
        const QByteArray bytes = source.readAll();
        for (int i = 0; i < FileCount; ++i) {
            const QString folder = temp->filePath(QStringLiteral("Artist %1/Album %2").arg(i / 100).arg(i / 10));
            QDir().mkpath(folder);
            QFile file(folder + QStringLiteral("/%1 - Song.mp3").arg(i, 5, 10, QLatin1Char('0')));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
        }
        return temp;
    }();
    return *dir;
}

class TBenchDataSet : public TCustomKXDataSet
{
public:
    TBenchDataSet()
        : FManager(&FDataBase, FGuard.path())
    {
        FManager.LoadPlugIns(QStringLiteral(KORVEX_BINARY_DIR "/plugins"));
    }
    TKXDataBase& DataBase() const override { return FDataBase; }
    TKXPlugInManager& PluginManager() const override { return FManager; }

private:
    QTemporaryDir FGuard;
    mutable TKXDataBase FDataBase;
    mutable TKXPlugInManager FManager;
};

double FloorSeconds = 0;
double RunSeconds = 0;

void Floor(benchmark::State& state)
{
    const QString root = Collection().path();
    int64_t files = 0;
    for (auto _ : state) {
        QDirIterator it(root, {QStringLiteral("*.mp3")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            benchmark::DoNotOptimize(file.read(64 * 1024));
            file.seek(std::max<qint64>(file.size() - 128, 0));
            benchmark::DoNotOptimize(file.read(128));
            ++files;
        }
    }
    state.counters["files/s"] = benchmark::Counter(double(files), benchmark::Counter::kIsRate);
}

void AddRun(benchmark::State& state)
{
    const QString root = WindowsPath(Collection().path());
    int64_t files = 0;
    for (auto _ : state) {
        TBenchDataSet dataSet;
        TDBAddFilesThread run;
        run.SetDataSet(&dataSet);
        run.SetFileList({root});
        run.FreeOnTerminate = false;
        QEventLoop loop;
        run.OnTerminate = [&loop](TDBBaseUpdateThread*) { loop.quit(); };
        run.Resume();
        loop.exec();
        files += run.MergeResults().size();
    }
    state.counters["files/s"] = benchmark::Counter(double(files), benchmark::Counter::kIsRate);
}

class TRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const double perIteration = run.GetAdjustedRealTime();
            if (run.benchmark_name().rfind("Floor", 0) == 0)
                FloorSeconds = perIteration;
            else if (run.benchmark_name().rfind("AddRun", 0) == 0)
                RunSeconds = perIteration;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(Floor)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(AddRun)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Collection();
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (FloorSeconds > 0 && RunSeconds > 0)
        std::printf("add run / floor: %.2f (target: at most 2)\n", RunSeconds / FloorSeconds);
    benchmark::Shutdown();
    return 0;
}
