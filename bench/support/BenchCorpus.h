#pragma once
// The collection the benchmarks read: real files that bench/corpus/make-corpus.sh made with
// Debian's encoders and taggers when the benchmarks were built (covers, ID3v1 on some).

#include <QString>
#include <QStringList>
#include <ctime>

// The corpus folder of one format ("mp3", "flac", "ogg", "m4a", "wma").
QString BenchCorpusFolder(const QString& Format);
// Every file below the corpus folder of Format, in a fixed order.
QStringList BenchCorpusFiles(const QString& Format);
// The same path the Windows way, on the drive that maps the host's root ("Z:\...").
QString WindowsPathOf(const QString& HostPath);
// Asks the kernel to forget the cached pages of every file: the next read comes from the disc.
void DropCachedPages(const QStringList& Files);

inline double ProcessCpuNow()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

inline double WallNow()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

// The closing line of a comparison: the ratio, its target and whether it was met.
void PrintRatio(const char* What, double Ratio, double Target);
