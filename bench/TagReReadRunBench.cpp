// The tag re-read run over catalogues of 2,500, 25,000 and 200,000 items whose files are the
// corpus's real MP3 files (under as many names), through the delivered plug-in: the run on its
// buffer and the write-back into the catalogue. Prints the cost per item at each size and the
// ratio of the largest catalogue's cost per item to the smallest's, which should stay flat.
// An argument caps the largest size (for a quick look at a slow build).
#include "BenchCorpus.h"
#include "PlugInDataSet.h"

#include "catalogue/KXDataBase.h"
#include "filework/KXPlugInManager.h"
#include "filework/KXTagRuns.h"
#include "filework/KXViewServices.h"
#include "util/KXTaskGroup.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double FlatTarget = 1.25;

// Count names of the corpus's MP3 files, 100 a folder.
QStringList Names(const QTemporaryDir& Dir, int Count)
{
    const QStringList sources = BenchCorpusFiles(QStringLiteral("mp3"));
    if (sources.isEmpty())
        std::exit(1);
    QStringList names;
    for (int i = 0; i < Count; ++i) {
        const QString folder = Dir.filePath(QStringLiteral("Album %1").arg(i / 100));
        if (i % 100 == 0)
            QDir().mkpath(folder);
        const QString name = folder + QStringLiteral("/%1.mp3").arg(i);
        if (::link(QFile::encodeName(sources[i % sources.size()]).constData(), QFile::encodeName(name).constData()) != 0) {
            std::fprintf(stderr, "could not make %s\n", qPrintable(name));
            std::exit(1);
        }
        names.append(name);
    }
    return names;
}

// Seconds of one re-read of the first Count names, the write-back included.
double ReReadSeconds(const QStringList& Names, int Count)
{
    TBenchDataSet dataSet;
    TKXDataBase& db = dataSet.DataBase();
    TDBFieldIDList items;
    items.reserve(size_t(Count));
    db.BeginUpdate();
    for (int i = 0; i < Count; ++i) {
        const TDBFieldID id = db.NewItem();
        db.RelocateItem(id, WindowsPathOf(Names[i]));
        items.push_back(id);
    }
    db.EndUpdate();
    const double start = WallNow();
    TDBTagReaderThread run;
    run.SetDataSet(&dataSet);
    run.SetUpdateList(items);
    QEventLoop loop;
    run.FreeOnTerminate = false;
    run.OnTerminate = [&loop](TDBBaseUpdateThread*) { loop.quit(); };
    run.Resume();
    loop.exec();
    run.UpdateParent();
    return WallNow() - start;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TKXTaskGroup::LimitMachineThreads(4);
    const int largest = argc > 1 ? std::atoi(argv[1]) : 200000;
    std::vector<int> sizes;
    for (int size : {2500, 25000, 200000})
        if (size <= largest)
            sizes.push_back(size);
    const QTemporaryDir dir;
    const QStringList names = Names(dir, sizes.back());
    ReReadSeconds(names, sizes.front()); // the plug-in and the files warm
    std::vector<double> perItem;
    for (int size : sizes) {
        const double seconds = ReReadSeconds(names, size);
        perItem.push_back(seconds / size);
        std::printf("tag re-read of %d items: %.2f s, %.1f us an item\n", size, seconds, seconds / size * 1e6);
        std::fflush(stdout);
    }
    if (perItem.size() > 1) {
        const std::string what = "re-read cost an item, " + std::to_string(sizes.back()) + " items / "
            + std::to_string(sizes.front());
        PrintRatio(what.c_str(), perItem.back() / perItem.front(), FlatTarget);
    }
    return 0;
}
