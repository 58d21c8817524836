#include "PictureFiles.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// The answer of the last listing on this thread and the folder state it was made from.
struct TFolderPictureCache {
    QString FolderText; // as the caller named it
    QByteArray Folder;  // as the system names it
    dev_t Device = 0;
    ino_t Inode = 0;
    timespec Modified{};
    timespec Changed{};
    bool Trusted = false;
    bool HasPictures = false;
};

// Folder times may be as coarse as two seconds (FAT) and the kernel stamps them from a clock
// that lags the wall clock a little: a listing made within this margin of the folder's last
// change could miss an entry added in the same tick, so it is not reused.
constexpr qint64 RacyMarginNs = 3'000'000'000;
// Times that show parts of 10 ms come from a file system that keeps them finer than that: a
// later change then bears another time once the stamping clock has passed the last change by
// its tick (at most 10 ms), so a listing made this long after the change can be reused.
constexpr qint64 FineRacyMarginNs = 100'000'000;
constexpr long CoarseStepNs = 10'000'000;

qint64 RacyMarginOf(const struct stat& Info)
{
    const bool fine = Info.st_mtim.tv_nsec % CoarseStepNs != 0 && Info.st_ctim.tv_nsec % CoarseStepNs != 0;
    return fine ? FineRacyMarginNs : RacyMarginNs;
}

qint64 Nanoseconds(const timespec& Time)
{
    return qint64(Time.tv_sec) * 1'000'000'000 + Time.tv_nsec;
}

bool SameTime(const timespec& A, const timespec& B)
{
    return A.tv_sec == B.tv_sec && A.tv_nsec == B.tv_nsec;
}

// The same test as HasPictureExtension on a name as the file system gives it: the extensions
// are ASCII, so the bytes after the last dot decide without decoding the name.
bool HasPictureExtensionBytes(const char* Name)
{
    const char* dot = std::strrchr(Name, '.');
    if (dot == nullptr)
        return false;
    char lower[6] = {};
    for (int i = 0; i < 5; ++i) {
        const char c = dot[i];
        if (c == 0)
            break;
        if (i == 4 && dot[5] != 0)
            return false; // longer than ".jpeg"
        lower[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    for (const char* extension : {".gif", ".jpeg", ".jpg", ".png"})
        if (std::strcmp(lower, extension) == 0)
            return true;
    return false;
}

// Every entry that is not a folder counts, hidden and system ones and broken links too. The
// name is looked at first: the file system is asked what an entry is only for a picture name
// whose kind the listing does not tell. The entries are read straight from the open folder
// into a buffer the thread keeps: a directory stream would ask for the folder's status and
// take a block of 32 KiB from the heap for every listing.
bool ListHasPictures(int Folder)
{
    thread_local std::array<char, 32 * 1024> buffer;
    bool found = false;
    while (!found) {
        const ssize_t got = ::getdents64(Folder, buffer.data(), buffer.size());
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got && !found;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
            at += entry->d_reclen;
            if (entry->d_type == DT_DIR || !HasPictureExtensionBytes(entry->d_name))
                continue;
            struct stat status {};
            const bool unknown = entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
            found = !unknown || ::fstatat(Folder, entry->d_name, &status, 0) != 0 || !S_ISDIR(status.st_mode);
        }
    }
    return found;
}

// The folder listed anew, its state kept with the answer. The state is taken from the open
// folder itself before its entries are read: the one that is listed, at no cost of a look-up
// by its path.
bool ListAndKeep(QStringView FolderText, const QByteArray& Folder, TFolderPictureCache& Cache)
{
    Cache = {};
    const int folder = ::open(Folder.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_DIRECTORY);
    if (folder < 0)
        return false;
    struct stat info {};
    if (::fstat(folder, &info) == 0) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const qint64 lastChange = std::max(Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim));
        Cache.FolderText = FolderText.toString();
        Cache.Folder = Folder;
        Cache.Device = info.st_dev;
        Cache.Inode = info.st_ino;
        Cache.Modified = info.st_mtim;
        Cache.Changed = info.st_ctim;
        Cache.Trusted = Nanoseconds(now) - lastChange > RacyMarginOf(info);
    }
    Cache.HasPictures = ListHasPictures(folder);
    ::close(folder);
    return Cache.HasPictures;
}

} // namespace

const QStringList& PictureExtensions()
{
    static const QStringList extensions = {QStringLiteral(".gif"), QStringLiteral(".jpeg"),
                                           QStringLiteral(".jpg"), QStringLiteral(".png")};
    return extensions;
}

bool HasPictureExtension(const QString& Name)
{
    const qsizetype dot = Name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && PictureExtensions().contains(Name.mid(dot).toLower());
}

void ListFolderPictures(const QString& Folder, QStringList& List)
{
    List.clear();
    const QDir folder(Folder);
    const QStringList entries =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& name : entries)
        if (HasPictureExtension(name))
            List.append(Folder + name);
}

namespace {

// Out of line, so that a caller asks for the thread's cache once rather than at every use.
[[gnu::noinline]] TFolderPictureCache& FolderPictureCache()
{
    thread_local TFolderPictureCache cache;
    return cache;
}

} // namespace

bool FolderHasPictures(QStringView Folder)
{
    TFolderPictureCache& cache = FolderPictureCache();
    // Only the folder listed last can be answered without a listing: its path is looked up
    // for its state, which must be the one the listing was made in. It is known by the name
    // the caller gives, so that the files of one folder need no 8-bit path of their own.
    if (cache.Trusted && cache.FolderText == Folder) {
        struct stat info {};
        if (::stat(cache.Folder.constData(), &info) == 0 && cache.Device == info.st_dev
            && cache.Inode == info.st_ino && SameTime(cache.Modified, info.st_mtim)
            && SameTime(cache.Changed, info.st_ctim))
            return cache.HasPictures;
    }
    return ListAndKeep(Folder, QFile::encodeName(Folder.toString()), cache);
}
