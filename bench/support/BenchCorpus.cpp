/*
 * Supplies the benchmarks with a sorted list of corpus files, can evict those files from the page
 * cache before a cold read, and prints how a measured ratio compares with its target.
 */
#include "BenchCorpus.h"

#include <QDirIterator>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

QString BenchCorpusFolder(const QString& Format)
{
    return QStringLiteral(KORVEX_BENCH_CORPUS "/") + Format;
}

QStringList BenchCorpusFiles(const QString& Format)
{
    QStringList files;
    QDirIterator it(BenchCorpusFolder(Format), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    // QDirIterator promises no order, so sorting keeps runs comparable. An empty corpus prints a
    // hint and still returns an empty list.
    std::sort(files.begin(), files.end());
    if (files.isEmpty())
        std::fprintf(stderr, "no %s files in %s: build the benches target first\n", qPrintable(Format),
                     KORVEX_BENCH_CORPUS);
    return files;
}

QString WindowsPathOf(const QString& HostPath)
{
    return QStringLiteral("Z:") + QString(HostPath).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

void DropCachedPages(const QStringList& Files)
{
    for (const QString& path : Files) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        // Unopenable files are skipped. The sync comes first because POSIX_FADV_DONTNEED leaves
        // dirty pages in the cache.
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

void PrintRatio(const char* What, double Ratio, double Target)
{
    std::printf("%s: ratio %.2f (target at most %.2f)%s\n", What, Ratio, Target,
                Ratio <= Target ? "" : "  -- MISSED");
}
