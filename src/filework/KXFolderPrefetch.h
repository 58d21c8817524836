#pragma once
// TKXFolderPrefetch: reads the folders an add run's walk is about to enter on a few worker
// threads, so that the walk's own thread only adds the files. A listing holds what the walk
// needs of a folder: where it really is (to enter it once), its sub-folders to enter and its
// wanted files with their sizes and times, each in name order (TKXFolderEntries).
//
// The walk asks for the folders it will take next, the soonest first, and takes each listing
// when it gets there: one read ahead (waiting for it when a worker has it in hand) or, for a
// folder nobody read yet, one read there and then. No more than a few folders are read ahead.
//
// Thread rules: create, Ask, Take and destroy on the walk's thread; wanted is asked on the
// workers, so it must be safe on any thread. The destructor waits for the reads in work.

#include <QHash>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <ctime>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A file system time (UTC) as a local TDateTime: 0 for a zero time, now when it cannot be
// converted.
double FileTimeToLocalDateTime(const timespec& time);

struct TKXFolderListing
{
    struct TFile
    {
        QString Name;
        bool Found = false; // its status could be read (not a broken link)
        uint32_t Size = 0;  // the low 32 bits
        double LastAccess = 0;
        double LastWrite = 0;
    };
    QString Canonical;      // the folder's real host path; empty when it is not there
    QStringList SubFolders; // the names of the sub-folders to enter (hidden ones are not)
    std::vector<TFile> Files;
};

class TKXFolderPrefetch
{
public:
    using TWanted = std::function<bool(const QString& fileName)>;

    TKXFolderPrefetch(TWanted wanted, int workers);
    ~TKXFolderPrefetch();
    TKXFolderPrefetch(const TKXFolderPrefetch&) = delete;
    TKXFolderPrefetch& operator=(const TKXFolderPrefetch&) = delete;

    // Folders (Windows form) to read ahead, the soonest first; those asked already count as
    // taken. Answers how many of them were taken: the rest come back when there is room.
    int Ask(const QStringList& folders);
    // The listing of a folder, read ahead or now.
    TKXFolderListing Take(const QString& folder);
    static TKXFolderListing Read(const QString& folder, const TWanted& wanted);

private:
    struct TJob
    {
        QString Folder;
        TKXFolderListing Listing;
        std::exception_ptr Error;
        bool Started = false;
        bool Done = false;
    };

    void Work();

    const TWanted FWanted;
    std::mutex FLock;
    std::condition_variable FWork; // workers wait for a folder
    std::condition_variable FDone; // the walk waits for one in work
    std::deque<std::shared_ptr<TJob>> FQueue; // the soonest first
    QHash<QString, std::shared_ptr<TJob>> FJobs;
    bool FStop = false;
    int FIdle = 0; // workers waiting for a folder
    std::vector<std::thread> FWorkers;
};
