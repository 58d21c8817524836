// The add run over a collection of real MP3 files through the delivered plug-in, beside the
// floor: the same folders walked and every file opened and read where a scan must read it (its
// first 64 KiB and its last 128 bytes) on as many threads as the run's read-ahead has. Both run
// with at most 4 threads (the machine rule capped as on a laptop), warm (20,000 names of the
// collection's files, already in memory) and cold (1,000 copies of their own whose cached pages
// are dropped before each pass), interleaved in rounds. Prints files per second and CPU per
// file of both and the median ratios beside their targets.
#include "BenchCorpus.h"
#include "PlugInDataSet.h"

#include "catalogue/KXDataBase.h"
#include "filework/KXAddFilesRun.h"
#include "filework/KXPlugInManager.h"
#include "filework/KXViewServices.h"
#include "util/KXTaskGroup.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Threads = 4;
constexpr int WarmNames = 20000;
constexpr int ColdCopies = 1000;
constexpr int Rounds = 5;

// A collection of Count files from the corpus's MP3 files, 10 a folder, 100 folders an artist:
// hard links where Linked (the same bytes under many names), else copies of their own.
struct TCollection {
    QTemporaryDir Dir;
    QStringList Files;

    TCollection(int Count, bool Linked)
    {
        const QStringList sources = BenchCorpusFiles(QStringLiteral("mp3"));
        if (sources.isEmpty())
            std::exit(1);
        for (int i = 0; i < Count; ++i) {
            const QString folder = Dir.filePath(QStringLiteral("Artist %1/Album %2").arg(i / 100).arg(i / 10));
            QDir().mkpath(folder);
            const QString file = folder + QStringLiteral("/%1 - Song.mp3").arg(i, 5, 10, QLatin1Char('0'));
            const QString& source = sources[i % sources.size()];
            const bool made = Linked ? ::link(QFile::encodeName(source).constData(), QFile::encodeName(file).constData()) == 0
                                     : QFile::copy(source, file);
            if (!made) {
                std::fprintf(stderr, "could not make %s\n", qPrintable(file));
                std::exit(1);
            }
            Files.append(file);
        }
    }
};

struct TPass {
    double Seconds = 0;
    double Cpu = 0;
    int Files = 0;
};

template <class TWork>
TPass Measure(TWork Work)
{
    TPass pass;
    const double wall = WallNow(), cpu = ProcessCpuNow();
    pass.Files = Work();
    pass.Seconds = WallNow() - wall;
    pass.Cpu = ProcessCpuNow() - cpu;
    return pass;
}

void ReadAsScan(const std::string& Path)
{
    const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    static thread_local std::vector<char> buffer(64 * 1024);
    struct stat info;
    if (::fstat(fd, &info) == 0) {
        [[maybe_unused]] ssize_t head = ::pread(fd, buffer.data(), buffer.size(), 0);
        [[maybe_unused]] ssize_t tail = ::pread(fd, buffer.data(), 128, std::max<off_t>(info.st_size - 128, 0));
    }
    ::close(fd);
}

// The floor: folders listed and their files read on Threads threads, each taking the next
// folder; the root's folders are found as the run finds them, by walking.
int FloorPass(const QString& Root)
{
    std::vector<std::string> folders;
    std::vector<std::string> walk{Root.toStdString()};
    while (!walk.empty()) {
        const std::string folder = walk.back();
        walk.pop_back();
        folders.push_back(folder);
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (const dirent* entry = ::readdir(dir))
                if (entry->d_type == DT_DIR && entry->d_name[0] != '.')
                    walk.push_back(folder + '/' + entry->d_name);
            ::closedir(dir);
        }
    }
    std::atomic<size_t> next{0};
    std::atomic<int> files{0};
    const auto work = [&] {
        for (size_t i = next++; i < folders.size(); i = next++) {
            DIR* dir = ::opendir(folders[i].c_str());
            if (!dir)
                continue;
            while (const dirent* entry = ::readdir(dir)) {
                if (entry->d_type != DT_REG)
                    continue;
                ReadAsScan(folders[i] + '/' + entry->d_name);
                ++files;
            }
            ::closedir(dir);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 1; t < Threads; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    return files;
}

int AddRunPass(const QString& Root)
{
    TBenchDataSet dataSet;
    TDBAddFilesThread run;
    run.SetDataSet(&dataSet);
    run.SetFileList({WindowsPathOf(Root)});
    run.FreeOnTerminate = false;
    QEventLoop loop;
    run.OnTerminate = [&loop](TDBBaseUpdateThread*) { loop.quit(); };
    run.Resume();
    loop.exec();
    return int(run.MergeResults().size());
}

struct TSeries {
    const char* Name;
    double Target;
    std::vector<double> Ratios;
    std::vector<double> CpuRatios;
    TPass Floor, Run;

    void Add(const TPass& Floor, const TPass& Run)
    {
        Ratios.push_back(Run.Seconds / Floor.Seconds);
        CpuRatios.push_back((Run.Cpu / Run.Files) / (Floor.Cpu / Floor.Files));
        this->Floor.Seconds += Floor.Seconds;
        this->Floor.Cpu += Floor.Cpu;
        this->Floor.Files += Floor.Files;
        this->Run.Seconds += Run.Seconds;
        this->Run.Cpu += Run.Cpu;
        this->Run.Files += Run.Files;
    }

    void Print()
    {
        std::sort(Ratios.begin(), Ratios.end());
        std::sort(CpuRatios.begin(), CpuRatios.end());
        std::printf("%s: floor %.0f files/s, %.1f us CPU a file; add run %.0f files/s, %.1f us CPU a file\n", Name,
                    Floor.Files / Floor.Seconds, Floor.Cpu / Floor.Files * 1e6, Run.Files / Run.Seconds,
                    Run.Cpu / Run.Files * 1e6);
        PrintRatio((std::string(Name) + " add run / floor, time").c_str(), Ratios[Ratios.size() / 2], Target);
        PrintRatio((std::string(Name) + " add run / floor, CPU a file").c_str(), CpuRatios[CpuRatios.size() / 2], 2.0);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TKXTaskGroup::LimitMachineThreads(Threads);
    const TCollection warm(WarmNames, true);
    // "--add-run-only N": N warm add runs and nothing else, for a profiler.
    if (argc == 3 && std::string(argv[1]) == "--add-run-only") {
        for (int pass = std::atoi(argv[2]); pass > 0; --pass) {
            const TPass run = Measure([&] { return AddRunPass(warm.Dir.path()); });
            std::printf("add run: %d files, %.1f ms, %.1f us CPU a file\n", run.Files, run.Seconds * 1e3,
                        run.Cpu / run.Files * 1e6);
        }
        return 0;
    }
    const TCollection cold(ColdCopies, false);
    TSeries warmSeries{"warm, 20,000 files", 2.0, {}, {}, {}, {}};
    TSeries coldSeries{"cold, 1,000 files", 1.3, {}, {}, {}, {}};
    FloorPass(warm.Dir.path());
    AddRunPass(warm.Dir.path());
    for (int round = 0; round < Rounds; ++round) {
        const bool floorFirst = round % 2 == 0;
        TPass floor, run;
        if (floorFirst)
            floor = Measure([&] { return FloorPass(warm.Dir.path()); });
        run = Measure([&] { return AddRunPass(warm.Dir.path()); });
        if (!floorFirst)
            floor = Measure([&] { return FloorPass(warm.Dir.path()); });
        warmSeries.Add(floor, run);

        DropCachedPages(cold.Files);
        const TPass coldFloor = Measure([&] { return FloorPass(cold.Dir.path()); });
        DropCachedPages(cold.Files);
        const TPass coldRun = Measure([&] { return AddRunPass(cold.Dir.path()); });
        coldSeries.Add(coldFloor, coldRun);
    }
    warmSeries.Print();
    coldSeries.Print();
    return 0;
}
