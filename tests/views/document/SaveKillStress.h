#pragma once
// Kills a child process at random moments while it saves a catalogue over and over, and after
// every kill checks that the catalogue file still loads whole (the old file or a new one).
// Shared by the short test here and the full run in bench/.

#include "DocumentTestSupport.h"

#include "views/document/KXFileReplace.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

struct TSaveKillCounts
{
    int Runs = 0;
    int KilledWhileSaving = 0; // the child was still saving when killed
    int StaleTmpFound = 0;     // a killed save left its ".tmp"
    int Damaged = 0;           // the catalogue file did not load whole afterwards
    int SavesCompleted = 0;    // by every child together
};

namespace savekill {

inline bool LoadsWhole(const QTemporaryDir& dir, const QString& fileName, int items)
{
    auto document = NewDocument(dir);
    BindOwnerBlock(*document);
    const bool loaded = document->LoadDataSetFile(fileName);
    return loaded && document->DataBase().Count() == items;
}

// The child: saves until killed, counting completed saves in a pipe.
[[noreturn]] inline void SaveForever(TKXDataSet& document, const QString& fileName, int pipeOut)
{
    for (int n = 0;; ++n) {
        document.DataBase().DataBaseComment = QStringLiteral("Сохранение %1").arg(n);
        if (!document.SaveDataSetFile(fileName))
            _exit(2);
        const char done = 1;
        if (::write(pipeOut, &done, 1) != 1)
            _exit(3);
    }
}

} // namespace savekill

inline TSaveKillCounts RunSaveKillStress(int items, int runs, int maxDelayMs, uint32_t seed)
{
    TSaveKillCounts counts;
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("каталог.dkb"));
    auto document = NewDocument(dir);
    FillSections(*document);
    AddItems(document->DataBase(), items - document->DataBase().Count(), QStringLiteral("D:\\Коллекция"));
    BindOwnerBlock(*document);
    if (!document->SaveDataSetFile(fileName))
        return counts;
    document->DataBase().SetSourceFile(QString());
    const int total = document->DataBase().Count();

    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, maxDelayMs * 1000);
    for (int run = 0; run < runs; ++run) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            break;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            savekill::SaveForever(*document, fileName, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        char buffer[256];
        ssize_t got = 0;
        while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
            counts.SavesCompleted += int(got);
        ::close(pipeFds[0]);
        ++counts.Runs;
        if (WIFSIGNALED(status))
            ++counts.KilledWhileSaving;
        if (QFileInfo::exists(TemporaryNameOf(fileName)))
            ++counts.StaleTmpFound;
        if (!savekill::LoadsWhole(dir, fileName, total))
            ++counts.Damaged;
    }
    return counts;
}
