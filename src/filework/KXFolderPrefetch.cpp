#include "filework/KXFolderPrefetch.h"

#include "filework/KXFolderEntries.h"
#include "platform/DriveTable.h"
#include "util/KXFormatUtils.h"

#include <QDate>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

constexpr qsizetype MaxAhead = 32; // folders read ahead at most
constexpr size_t MaxDisposed = 256; // listings waiting to be freed at most

// The real path of a folder's entry that is a folder itself, not a link; empty for a name
// with a backslash, whose Windows form names some other path.
QString RealPathBelow(const QString& folder, QStringView name, bool isLink)
{
    if (isLink || name.contains(QLatin1Char('\\')))
        return QString();
    QString path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    if (!folder.endsWith(QLatin1Char('/')))
        path.append(QLatin1Char('/'));
    return path.append(name);
}

constexpr time_t SecondsADay = 86400;
constexpr time_t HourSeconds = 3600;

time_t FloorDiv(time_t value, time_t divisor)
{
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

qint64 DayOf(const tm& local)
{
    static const qint64 epochDay = QDate(1899, 12, 30).toJulianDay();
    return QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday).toJulianDay() - epochDay;
}

// The conversion of one time through its broken-down local time.
double BrokenDownDateTime(const timespec& time)
{
    tm local{};
    if (!localtime_r(&time.tv_sec, &local))
        return NowDateTime();
    const double second = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + time.tv_nsec / 1e9;
    return double(DayOf(local)) + second / 86400.0;
}

// Seconds since the TDateTime epoch (30 December 1899) of a broken-down local time.
bool LocalSeconds(time_t utc, int64_t& seconds)
{
    tm local{};
    if (!localtime_r(&utc, &local))
        return false;
    seconds = DayOf(local) * SecondsADay + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return true;
}

// The hours of UTC whose local times run on evenly, second by second, through the whole
// hour (no change of the zone's offset, no leap second inside): the local time of any second
// of such an hour is its start's plus the seconds since. A few per thread: the files of a
// folder mostly share the hours of their times, and localtime_r takes a lock of the whole
// process, which the listing threads would otherwise meet for every file.
struct THourCache
{
    struct TEntry
    {
        time_t Hour = std::numeric_limits<time_t>::min();
        int64_t LocalStart = 0; // local seconds at the hour's start
        bool Even = false;
    };
    static constexpr size_t Size = 16;
    TEntry Entries[Size];

    const TEntry* Find(time_t hour)
    {
        TEntry& entry = Entries[size_t(hour) % Size];
        if (entry.Hour == hour)
            return &entry;
        const time_t start = hour * HourSeconds;
        int64_t first = 0, last = 0;
        if (!LocalSeconds(start, first) || !LocalSeconds(start + HourSeconds - 1, last))
            return nullptr;
        entry = {hour, first, last - first == HourSeconds - 1};
        return &entry;
    }
};

} // namespace

// localtime_r reads the zone rules once per process, where a conversion through mktime (as
// QDateTime's local times do) rereads them for every file.
double FileTimeToLocalDateTime(const timespec& time)
{
    if (time.tv_sec == 0 && time.tv_nsec == 0)
        return 0;
    thread_local THourCache hours;
    const time_t hour = FloorDiv(time.tv_sec, HourSeconds);
    const THourCache::TEntry* entry = hours.Find(hour);
    if (!entry || !entry->Even)
        return BrokenDownDateTime(time);
    const int64_t seconds = entry->LocalStart + (time.tv_sec - hour * HourSeconds);
    const int64_t day = FloorDiv(seconds, SecondsADay);
    const double second = double(seconds - day * SecondsADay) + time.tv_nsec / 1e9;
    return double(day) + second / 86400.0;
}

TKXFolderPrefetch::TKXFolderPrefetch(TWanted wanted, int workers, TSpareWork spare, TSpareWork waiting)
    : FWanted(std::move(wanted)), FSpare(std::move(spare)), FWaiting(std::move(waiting))
{
    FDisposed.resize(size_t(std::max(workers, 0)));
    for (int i = 0; i < workers; ++i)
        FWorkers.emplace_back([this, i] { Work(i); });
}

TKXFolderPrefetch::~TKXFolderPrefetch()
{
    {
        std::lock_guard lock(FLock);
        FStop = true;
    }
    FWork.notify_all();
    for (std::thread& worker : FWorkers)
        worker.join();
}

namespace {

// The folder opened where its parent's listing saw it (realPath), else as named, else looked
// up without case (the run's own starting folders may need it). Answers the folder's real
// path, empty when it could not be opened.
QString OpenListed(const QString& folder, const QString& realPath, std::optional<TKXFolderEntries>& opened)
{
    // The parent's real path and the name need no look-up of the drive: the folder that opens
    // there is the one the parent's listing saw.
    if (!realPath.isEmpty() && opened.emplace(realPath).Opened())
        return realPath;
    // The walk's folders are named as their parents list them: looked up without case only
    // when the names as given find nothing.
    QString host = TDriveTable::Current().ToHostPathAsGiven(folder);
    if (host.isEmpty() || !opened.emplace(host).Opened()) {
        host = TDriveTable::Current().ToHostPath(folder);
        if (host.isEmpty())
            return QString();
        opened.emplace(host);
    }
    const QString real = opened->RealPath();
    return real.isEmpty() ? QFileInfo(host).canonicalFilePath() : real;
}

} // namespace

TKXFolderListing TKXFolderPrefetch::Read(const QString& folder, const TWanted& wanted, const QString& realPath)
{
    TKXFolderListing listing;
    std::optional<TKXFolderEntries> opened;
    listing.Canonical = OpenListed(folder, realPath, opened);
    if (listing.Canonical.isEmpty())
        return listing;
    const TKXFolderEntries& entries = *opened;
    listing.Names = entries.Names();
    for (const TKXFolderEntries::TEntry& entry : entries.Entries()) {
        const QStringView name = entries.Name(entry);
        if (entry.IsFolder) {
            if (!name.startsWith(QLatin1Char('.'))) { // a hidden folder is not entered
                listing.SubFolders << name.toString();
                listing.SubFolderRealPaths << RealPathBelow(listing.Canonical, name, entry.IsLink);
            }
            continue;
        }
        const int kind = wanted(name);
        if (kind == 0)
            continue;
        TKXFolderListing::TFile file{entry.NameStart, entry.NameLength, kind};
        struct stat status;
        if (entries.Status(entry, status)) {
            file.Found = true;
            file.Size = uint32_t(status.st_size);
            file.LastAccess = FileTimeToLocalDateTime(status.st_atim);
            file.LastWrite = FileTimeToLocalDateTime(status.st_mtim);
        }
        if (listing.Files.empty())
            listing.Files.reserve(entries.Entries().size());
        listing.Files.push_back(file);
    }
    return listing;
}

int TKXFolderPrefetch::Ask(const QStringList& folders, const QStringList& realPaths)
{
    if (FWorkers.empty())
        return 0;
    std::unique_lock lock(FLock);
    int taken = 0;
    std::vector<std::shared_ptr<TJob>> added;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const QString& folder = folders.at(i);
        if (!FJobs.contains(folder)) {
            if (FJobs.size() >= MaxAhead)
                break;
            auto job = std::make_shared<TJob>();
            job->Folder = folder;
            if (i < realPaths.size())
                job->RealPath = realPaths.at(i);
            FJobs.insert(folder, job);
            added.push_back(job);
        }
        ++taken;
    }
    // The folders asked now come before those asked earlier, in the order given.
    FQueue.insert(FQueue.begin(), added.begin(), added.end());
    const size_t wakes = std::min(added.size(), size_t(FIdle));
    // Woken after the lock is let go: a worker woken under it would only wait for the lock.
    lock.unlock();
    for (size_t i = 0; i < wakes; ++i)
        FWork.notify_one();
    return taken;
}

TKXFolderListing TKXFolderPrefetch::Take(const QString& folder, const QString& realPath)
{
    std::unique_lock lock(FLock);
    const auto found = FJobs.constFind(folder);
    if (found == FJobs.cend()) {
        lock.unlock();
        return Read(folder, FWanted, realPath);
    }
    const std::shared_ptr<TJob> job = found.value();
    FJobs.erase(found);
    if (!job->Started) {
        // Still waiting for a worker: read it here rather than wait.
        std::erase(FQueue, job);
        lock.unlock();
        return Read(folder, FWanted, job->RealPath);
    }
    job->Awaited = true;
    while (!job->Done && FWaiting) {
        lock.unlock();
        const bool worked = FWaiting();
        lock.lock();
        if (!worked)
            break;
        FSpareOffered = true;
        if (FIdle > 0) {
            lock.unlock();
            FWork.notify_one();
            lock.lock();
        }
    }
    FDone.wait(lock, [&] { return job->Done; });
    if (job->Error)
        std::rethrow_exception(job->Error);
    return std::move(job->Listing);
}

void TKXFolderPrefetch::Dispose(TKXFolderListing&& listing)
{
    if (listing.Reader < 0 || size_t(listing.Reader) >= FDisposed.size())
        return; // the walk's own: freed here, by the caller's copy going
    std::vector<TKXFolderListing> late;
    {
        std::lock_guard lock(FLock);
        std::vector<TKXFolderListing>& disposed = FDisposed[size_t(listing.Reader)];
        disposed.push_back(std::move(listing));
        // Workers that never run out of folders free none: the walk's memory stays bounded.
        if (disposed.size() >= MaxDisposed)
            late.swap(disposed);
    }
}

void TKXFolderPrefetch::OfferSpareWork()
{
    if (!FSpare)
        return;
    std::unique_lock lock(FLock);
    FSpareOffered = true;
    if (FIdle > 0) {
        lock.unlock();
        FWork.notify_one();
    }
}

// The walk enters a folder's sub-folders right after the folder, the last first: asked only
// then, they would mostly be read by the walk itself, which goes through several of them in
// the time a worker takes to be free. Past the first few dozen the walk asks in time.
// Once the walk waits for the folder itself, it gets it at once: on a slow disc it would wait
// for one worker reading the sub-folders one after another, where several could read them.
void TKXFolderPrefetch::ReadSubFoldersAlong(TJob& job, TKXFolderListing& listing)
{
    constexpr qsizetype Along = 64;
    const auto awaited = [&] {
        std::lock_guard lock(FLock);
        return job.Awaited;
    };
    for (qsizetype i = listing.SubFolders.size() - 1; i >= 0 && i >= listing.SubFolders.size() - Along; --i) {
        if (awaited())
            return;
        try {
            auto sub = std::make_unique<TKXFolderListing>(Read(job.Folder + listing.SubFolders.at(i) + QLatin1Char('\\'),
                                                               FWanted, listing.SubFolderRealPaths.at(i)));
            sub->Reader = listing.Reader;
            listing.ReadAlong.push_back(std::move(sub));
        } catch (...) {
            return; // the walk reads the rest when it gets there, and meets what went wrong itself
        }
    }
}

void TKXFolderPrefetch::Work(int index)
{
    std::unique_lock lock(FLock);
    for (;;) {
        if (FStop)
            return;
        if (FQueue.empty()) {
            if (!FDisposed[size_t(index)].empty()) {
                // Freeing the texts of a few hundred files costs the walk's thread more than
                // taking the next listing.
                std::vector<TKXFolderListing> disposed;
                disposed.swap(FDisposed[size_t(index)]);
                lock.unlock();
                disposed.clear();
                lock.lock();
                continue;
            }
            if (FSpare) {
                // An offer made while this worker looks is seen at the wait below.
                FSpareOffered = false;
                lock.unlock();
                bool worked = false;
                try {
                    worked = FSpare();
                } catch (...) {
                    // spare work that fails is left to its owner, who does it again
                }
                lock.lock();
                if (worked)
                    continue;
            }
            ++FIdle;
            FWork.wait(lock, [this] { return FStop || !FQueue.empty() || FSpareOffered; });
            --FIdle;
            continue;
        }
        const std::shared_ptr<TJob> job = FQueue.front();
        FQueue.pop_front();
        job->Started = true;
        lock.unlock();
        TKXFolderListing listing;
        std::exception_ptr error;
        try {
            listing = Read(job->Folder, FWanted, job->RealPath);
            listing.Reader = index;
            ReadSubFoldersAlong(*job, listing);
        } catch (...) {
            error = std::current_exception(); // the walk meets it as if it read the folder
        }
        lock.lock();
        job->Listing = std::move(listing);
        job->Error = error;
        job->Done = true;
        FDone.notify_all();
    }
}
