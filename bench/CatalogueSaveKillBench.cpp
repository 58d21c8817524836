// The crash-safety stress of the catalogue file: a child saves a 50,000-item catalogue over
// and over and is killed at a random moment, 200 times; after every kill the file must load
// whole. Prints the counts; exits with 1 when any file was damaged.
//   CatalogueSaveKillBench [runs] [items]

#include "SaveKillStress.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
    const int items = argc > 2 ? std::atoi(argv[2]) : 50000;
    QElapsedTimer timer;
    timer.start();
    // A save of 50,000 items takes a few hundred milliseconds: kill anywhere within it.
    const TSaveKillCounts counts = RunSaveKillStress(items, runs, 600, uint32_t(std::random_device{}()));
    std::printf("catalogue of %d items, %d kills in %.1f s\n", items, counts.Runs, timer.elapsed() / 1000.0);
    std::printf("  killed while saving:      %d\n", counts.KilledWhileSaving);
    std::printf("  saves completed in total: %d\n", counts.SavesCompleted);
    std::printf("  stale .tmp left by a kill:%d\n", counts.StaleTmpFound);
    std::printf("  damaged catalogue files:  %d\n", counts.Damaged);
    return counts.Damaged == 0 && counts.Runs == runs ? 0 : 1;
}
