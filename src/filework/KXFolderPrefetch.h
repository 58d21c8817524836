#pragma once
// TKXFolderPrefetch: reads the folders an add run's walk is about to enter on a few worker
// threads, so that the walk's own thread only adds the files. A listing holds what the walk
// needs of a folder: where it really is (to enter it once), its sub-folders to enter and its
// wanted files with their sizes and times, each in name order (TKXFolderEntries).
//
// The walk asks for the folders it will take next, the soonest first, and takes each listing
// when it gets there: one read ahead (waiting for it when a worker has it in hand) or, for a
// folder nobody read yet, one read there and then. No more than a few folders are read ahead.
// A worker that reads a folder with sub-folders reads the few the walk enters next along with
// it (ReadAlong), unless the walk waits for the folder meanwhile: the walk learns of them only
// from the listing, and as no worker is free at once for what it asks then, it would read
// them itself.
//
// A worker with no folder to read does the walk's spare work meanwhile (the tags of the files
// found so far), a little at a time, so that a folder asked for waits no longer than that; a
// worker that finds none goes to sleep until spare work is offered. The walk's thread itself,
// while it waits for a folder, does work of its own that makes spare work (the records of the
// files found), and offers what it made.
//
// Thread rules: create, Ask, Take, OfferSpareWork and destroy on the walk's thread; wanted and
// spare are called on the workers, so they must be safe on any thread. The destructor waits
// for the reads and the spare work in work.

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
        uint32_t NameStart = 0; // in Names
        uint32_t NameLength = 0;
        int Kind = 0;       // what wanted told of it: never 0
        bool Found = false; // its status could be read (not a broken link)
        uint32_t Size = 0;  // the low 32 bits
        double LastAccess = 0;
        double LastWrite = 0;
    };
    QString Canonical;      // the folder's real host path; empty when it is not there
    QStringList SubFolders; // the names of the sub-folders to enter (hidden ones are not)
    // Beside each of them its real host path, where the listing tells it (a folder, not a
    // link to one); else empty.
    QStringList SubFolderRealPaths;
    // The names of the folder's entries one after the other: the files' among them. The path
    // of a file is the folder's and its name, made where it is needed.
    QString Names;
    std::vector<TFile> Files;
    // The worker that read it, whose heap its texts lie in; -1 for one read by the walk itself.
    int Reader = -1;
    // The listings of the sub-folders the walk enters first, where the worker that read this
    // one read them too: of the last of SubFolders, the one before it and so on.
    std::vector<std::unique_ptr<TKXFolderListing>> ReadAlong;

    QStringView Name(const TFile& file) const { return QStringView(Names).mid(file.NameStart, file.NameLength); }
};

class TKXFolderPrefetch
{
public:
    // The kind a file of that name is to the caller (Kind), 0 for one it does not want.
    using TWanted = std::function<int(QStringView fileName)>;
    // Does a little of the spare work; false when there was none.
    using TSpareWork = std::function<bool()>;

    // waiting: what the walk's thread does, a little at a time, while it waits for a folder
    // in a worker's hands; what it did may give the workers spare work.
    TKXFolderPrefetch(TWanted wanted, int workers, TSpareWork spare = {}, TSpareWork waiting = {});
    ~TKXFolderPrefetch();
    TKXFolderPrefetch(const TKXFolderPrefetch&) = delete;
    TKXFolderPrefetch& operator=(const TKXFolderPrefetch&) = delete;

    // Folders (Windows form) to read ahead, the soonest first; those asked already count as
    // taken. Answers how many of them were taken: the rest come back when there is room.
    // realPaths: beside each folder its real host path as its parent's listing told it, or
    // empty (a run's starting folder, a link); none at all when no folder has one.
    int Ask(const QStringList& folders, const QStringList& realPaths = {});
    // The listing of a folder, read ahead or now; realPath as Ask's.
    TKXFolderListing Take(const QString& folder, const QString& realPath = {});
    // There is spare work: a sleeping worker wakes for it.
    void OfferSpareWork();
    // A listing the walk is done with: the worker that read it frees its texts when it has
    // nothing else to do (the caller, when a few hundred wait; the destructor at the latest),
    // so that no thread gives back blocks of another's heap, which takes that heap's lock.
    void Dispose(TKXFolderListing&& listing);
    // realPath: the folder's real host path as its parent's listing told it, or empty: the
    // folder is opened there, and else as named.
    static TKXFolderListing Read(const QString& folder, const TWanted& wanted, const QString& realPath = {});

private:
    struct TJob
    {
        QString Folder;
        QString RealPath;
        TKXFolderListing Listing;
        std::exception_ptr Error;
        bool Started = false;
        bool Done = false;
        bool Awaited = false; // the walk waits for it: nothing more is read along
    };

    void Work(int index);
    void ReadSubFoldersAlong(TJob& job, TKXFolderListing& listing);

    const TWanted FWanted;
    const TSpareWork FSpare;
    const TSpareWork FWaiting;
    std::mutex FLock;
    std::condition_variable FWork; // workers wait for a folder
    std::condition_variable FDone; // the walk waits for one in work
    std::deque<std::shared_ptr<TJob>> FQueue; // the soonest first
    std::vector<std::vector<TKXFolderListing>> FDisposed; // to be freed, by the worker that read them
    QHash<QString, std::shared_ptr<TJob>> FJobs;
    bool FStop = false;
    int FIdle = 0; // workers waiting for a folder
    bool FSpareOffered = false; // offered since a worker last looked for spare work
    std::vector<std::thread> FWorkers;
};
