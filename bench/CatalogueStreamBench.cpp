// Saving and loading the catalogue stream of 100,000 and 1,000,000 generated items, each
// beside the plain file calls that write and read the same bytes (1 MiB blocks), in one run.
// The counters give the times and their ratios. Reads are measured twice: from the page cache
// (warm: the plain read is then a memory copy) and with the file's cached pages dropped first
// (cold: the file comes from the disk, as when the program starts).
//
// Targets at a million items: load_ratio (warm load / warm plain read of the file) and
// load_ratio_cold at most 3, save_ratio (save / plain write) at most 2. Both writes go into a
// fresh file with nothing of the other write still unwritten, in alternating order.
// load_first_ms and load_later_ms split the warm loads: the first into fresh memory, the
// later ones into memory the loads before them gave back. free_ms is the time a loaded catalogue
// takes to free (not part of any ratio). faults_first_k and faults_later_k count the page
// faults (in thousands) of the first warm load and of a later one: most of the first load's
// time goes into the system handing out fresh pages.

#include "catalogue/KXDataBase.h"
#include "catalogue/KXPlayLists.h"
#include "CatalogueBenchMain.h"
#include "CatalogueGenerator.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr qint64 BlockBytes = 1 << 20;

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point since)
{
    return std::chrono::duration<double>(TClock::now() - since).count();
}

// The page faults of the process (every thread) so far.
long PageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

std::unique_ptr<TKXDataBase> Generate(int count)
{
    const TCatalogueGenerator generator(count);
    auto db = std::make_unique<TKXDataBase>();
    for (int index : generator.PathOrder())
        TCatalogueGenerator::AddTo(*db, generator.Item(index));
    for (int i = 0; i < db->Count(); i += 3)
        db->PlayHistory()->List.push_back(db->Items(i));
    if (db->PlayHistory()->Count() > 10000)
        db->PlayHistory()->List.resize(10000);
    return db;
}

double PlainWrite(const QString& name, const QByteArray& bytes)
{
    const auto start = TClock::now();
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    for (qint64 at = 0; at < bytes.size(); at += BlockBytes)
        file.write(bytes.constData() + at, std::min(BlockBytes, bytes.size() - at));
    file.close();
    return Seconds(start);
}

// The named file's data on the disc, and the file gone: the next write starts fresh, with
// nothing of an earlier write still to be written.
void SyncAndRemove(const QString& name)
{
    QFile file(name);
    if (file.open(QIODevice::ReadOnly))
        fdatasync(file.handle());
    file.close();
    QFile::remove(name);
}

QByteArray ReadWhole(const QString& name)
{
    QFile file(name);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

bool SaveTo(TKXDataBase& db, const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && db.SaveToStream(file, name) == 0;
}

double TimedSave(TKXDataBase& db, const QString& name, benchmark::State& state)
{
    state.PauseTiming();
    SyncAndRemove(name);
    state.ResumeTiming();
    const auto start = TClock::now();
    if (!SaveTo(db, name))
        state.SkipWithError("save failed");
    return Seconds(start);
}

double TimedPlainWrite(const QString& name, const QByteArray& bytes, benchmark::State& state)
{
    state.PauseTiming();
    SyncAndRemove(name);
    state.ResumeTiming();
    return PlainWrite(name, bytes);
}

// Drops the file's pages from the page cache, so that the next read comes from the disk.
void DropCached(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return;
    fdatasync(file.handle());
    posix_fadvise(file.handle(), 0, 0, POSIX_FADV_DONTNEED);
}

bool LoadInto(TKXDataBase& db, const QString& name)
{
    QFile file(name);
    uint32_t version = 0;
    return file.open(QIODevice::ReadOnly) && db.LoadFromStream(file, version, name) == 1;
}

// The time of the load; freeing the loaded catalogue afterwards (not timed by the benchmark)
// is added to freed.
double Load(const QString& name, const TKXDataBase& source, benchmark::State& state, double& freed,
            long* faults = nullptr)
{
    auto loaded = std::make_unique<TKXDataBase>();
    const long faultsBefore = PageFaults();
    const auto start = TClock::now();
    if (!LoadInto(*loaded, name) || loaded->Count() != source.Count())
        state.SkipWithError("load failed");
    const double seconds = Seconds(start);
    if (faults)
        *faults = PageFaults() - faultsBefore;
    state.PauseTiming();
    const auto freeing = TClock::now();
    loaded.reset();
    freed += Seconds(freeing);
    state.ResumeTiming();
    return seconds;
}

double PlainRead(const QString& name, qint64& total)
{
    const auto start = TClock::now();
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QByteArray block(BlockBytes, '\0');
    total = 0;
    for (qint64 got; (got = file.read(block.data(), BlockBytes)) > 0;)
        total += got;
    return Seconds(start);
}

void BM_SaveAndLoad(benchmark::State& state)
{
    const std::unique_ptr<TKXDataBase> db = Generate(int(state.range(0)));
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("cat.dkb"));
    const QString plain = dir.filePath(QStringLiteral("plain.bin"));
    double save = 0, write = 0, load = 0, read = 0, loadCold = 0, readCold = 0, loadFirst = 0, freed = 0;
    long faultsFirst = 0, faultsLater = 0;
    qint64 bytes = 0;
    // The plain write writes the bytes of a save.
    if (!SaveTo(*db, saved))
        state.SkipWithError("save failed");
    const QByteArray contents = ReadWhole(saved);
    for (int round = 0; state.KeepRunning(); ++round) {
        // The save and the plain write take turns at going first.
        if (round % 2 == 0) {
            save += TimedSave(*db, saved, state);
            write += TimedPlainWrite(plain, contents, state);
        } else {
            write += TimedPlainWrite(plain, contents, state);
            save += TimedSave(*db, saved, state);
        }
        read += PlainRead(plain, bytes);

        long faults = 0;
        const double warm = Load(saved, *db, state, freed, &faults);
        (round == 0 ? faultsFirst : faultsLater) = faults;
        load += warm;
        if (round == 0)
            loadFirst = warm;
        DropCached(plain);
        readCold += PlainRead(plain, bytes);
        DropCached(saved);
        loadCold += Load(saved, *db, state, freed);
    }
    const double n = double(state.iterations());
    state.counters["items"] = db->Count();
    state.counters["MiB"] = double(bytes) / (1 << 20);
    state.counters["save_ms"] = 1000 * save / n;
    state.counters["write_ms"] = 1000 * write / n;
    state.counters["save_ratio"] = save / write;
    state.counters["load_ms"] = 1000 * load / n;
    state.counters["read_ms"] = 1000 * read / n;
    state.counters["load_ratio"] = load / read;
    // The first warm load takes fresh memory pages from the system (as a load at the program's
    // start does); the later ones reuse what the loads before them freed. Shown apart, since
    // the cost of fresh pages depends much on the machine (a virtual one may back them late).
    state.counters["load_first_ms"] = 1000 * loadFirst;
    if (n > 1)
        state.counters["load_later_ms"] = 1000 * (load - loadFirst) / (n - 1);
    state.counters["faults_first_k"] = double(faultsFirst) / 1000;
    if (n > 1)
        state.counters["faults_later_k"] = double(faultsLater) / 1000;
    state.counters["load_cold_ms"] = 1000 * loadCold / n;
    state.counters["read_cold_ms"] = 1000 * readCold / n;
    state.counters["load_ratio_cold"] = loadCold / readCold;
    // Freeing a loaded catalogue, outside the timed loads: the memory the next load reuses.
    state.counters["free_ms"] = 1000 * freed / (2 * n);
}

// "--load-only N": a million items saved once, then N warm loads and nothing else, for a profiler.
int LoadOnly(int loads)
{
    const std::unique_ptr<TKXDataBase> db = Generate(1000000);
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("cat.dkb"));
    if (!SaveTo(*db, saved))
        return 1;
    for (int pass = 0; pass < loads; ++pass) {
        TKXDataBase loaded;
        const auto start = TClock::now();
        if (!LoadInto(loaded, saved))
            return 1;
        std::printf("load: %.1f ms\n", 1000 * Seconds(start));
    }
    return 0;
}

} // namespace

BENCHMARK(BM_SaveAndLoad)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--load-only")
        return LoadOnly(std::atoi(argv[2]));
    return RunCatalogueBenchmarks(argc, argv, {{"BM_SaveAndLoad/1000000", "save_ratio", 2.0},
                                               {"BM_SaveAndLoad/1000000", "load_ratio", 3.0},
                                               {"BM_SaveAndLoad/1000000", "load_ratio_cold", 3.0}});
}
