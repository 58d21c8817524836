#pragma once
// TDBAddFilesThread: the add run. It walks the input folders depth-first (each folder listed
// once; a folder's own files before its sub-folders, hidden sub-folders not entered), keeps the
// files whose extensions a format plug-in accepts (and play lists and cue sheets when asked),
// adds one item per file to a private child catalogue, reads the files' tags through the
// plug-ins, fills missing fields from the file name by the document's tag-format templates,
// imports the found play lists and checks the links of the catalogue's items under the input
// folders. MergeResults then merges the child into the catalogue, on the main thread.
//
// Removable and optical drives: with kxaSkipRemovable their files are skipped; otherwise the
// file is added on the main thread (naming a new disc is a question to the user).
//
// The folders about to be walked are listed, and the files' tags read, on a few helper
// threads (TKXFolderPrefetch, TKXWalkReadAhead while the walk goes on, TKXTagReadAhead after
// it); the items are still added, finished and reported one by one in the run's own order, on
// the run's thread.
//
// Thread rules: as TDBBaseUpdateThread. The child belongs to the worker until the run has
// ended (its helpers read it only while the worker waits for them); the catalogue is only
// read (under its read lock) and its broken-link bits set.

#include "filework/KXUpdateRun.h"

#include <QSet>
#include <QStringList>

#include <memory>
#include <thread>
#include <vector>

class TFileNameToTagProcessor;
class TKXFolderPrefetch;
class TKXTagReadAhead;
class TKXWalkReadAhead;
struct TKXFolderListing;

// The input of an add run without duplicates (case ignored) and without paths inside a folder
// that a shorter path of the list names; shortest first.
QStringList RemoveNestedPaths(const QStringList& paths);

// What cut tracks take over from the audio file of their sheet.
struct TCueAudioData
{
    double Time = 0;
    int16_t BitRate = 0;
    uint16_t SampleRate = 0;
    double LastChangeListTime = 0;
    double FileDate = 0;
    QString Genre;
    QString Date;
    QString Comment;

    static TCueAudioData Of(const TKXDataBase& db, TDBFieldID id);
};

class TDBAddFilesThread : public TDBBaseUpdateThread
{
public:
    explicit TDBAddFilesThread(QObject* owner = nullptr);
    ~TDBAddFilesThread() override;

    // Stores the document and makes a fresh child catalogue of its catalogue.
    void SetDataSet(TCustomKXDataSet* dataSet) override;
    const QStringList& FileList() const { return FFileList; }
    void SetFileList(const QStringList& paths) { FFileList = RemoveNestedPaths(paths); }
    // Name of the filter whose matching files are not added; empty for none.
    QString FFilter;
    // Fill missing fields from the file name (the main window's setting).
    bool FileNameToTag = true;
    // Derive album and genre fields of the new items at the end of the run (the main
    // window's settings "AutoFillFieldsOnUpdate" and "AutoFillfkx..."); the full album name
    // is always derived when the run fills at all.
    struct TAutoFillSettings
    {
        bool OnUpdate = true;
        bool AlbumArtist = true;
        bool AlbumType = true;
        bool GenreTree = true;
        bool Lang = true;
    };
    TAutoFillSettings AutoFill;

    TKXDataBaseUpdates* DBUpdates() const { return FDBUpdates.get(); }
    // Main thread, after the run: merges the child into the catalogue unless the run was
    // aborted; returns the IDs of the merged items.
    TDBFieldIDList MergeResults();

protected:
    void run() override;
    void UpdateStatus() override;

private:
    void PrepareExtensions();
    struct TWalkEntry
    {
        QString Folder;
        QString RealPath;   // as its parent's listing told it; empty when it did not
        bool Asked = false; // to be read ahead
        std::unique_ptr<TKXFolderListing> Listing; // read already, along with its parent's
    };
    void WalkFolder(const QString& folder);
    void AskAhead(TKXFolderPrefetch& prefetch, std::vector<TWalkEntry>& stack);
    void ListFolder(const QString& folder, TKXFolderListing& listing, std::vector<TWalkEntry>& subFolders);
    // What a listed file is to the walk.
    enum TFoundKind { fkSkipped = 0, fkItem, fkPlayList };
    TFoundKind KindOfFound(QStringView fileName) const;
    void AddSingleFile(const QString& path);
    // The kind of drive a found file lies on, when the caller knows it.
    enum TDriveKind { dkLookUp, dkFixed, dkRemovable };
    void AddFoundFile(uint32_t size, double lastAccess, double lastWrite, TDriveKind drive = dkLookUp);
    // AddFoundFile for a file that is no play list.
    void AddFoundItem(uint32_t size, double lastAccess, double lastWrite, TDriveKind drive);
    bool OnRemovableDrive(const QString& path) const;
    // Something else than adding a new item changed the child: the tags read during the walk
    // are read again.
    void SpoilWalkReads();
    void ImportCueFile();
    QString FindCueSourceFile(const class TCueParser& sheet) const;
    void AddCueTracks(const class TCueParser& sheet, const QString& basePath, const TCueAudioData& audio);
    void AddPlayListEntries();
    void ReadTags();
    bool ReadItemTags();
    void FreeReads(std::unique_ptr<TKXTagReadAhead> ahead);
    void JoinWalkReadsFreeing();
    void TagFromFileName(TDBFieldID id);
    void AutoFillNewItems();
    void ImportPlayLists();
    void CheckLinks();
    bool ValidExt(QStringView fileName) const;

    std::unique_ptr<TKXDataBaseUpdates> FDBUpdates;
    QStringList FFileList;
    QStringList FM3UList;
    QSet<QString> FExtensions; // lower case, without the dot
    uint64_t FExtensionsSerial = 0; // which run's extensions FExtensions are, of all the process's
    QStringList FAudioExtensions; // the supported ones that are no play lists, in list order
    TDBFieldIDList FCueItems;     // items whose tags hold a cue sheet
    QSet<QString> FVisited;    // canonical folders already walked
    QStringList FTagFormats;
    // FTagFormats parsed, once the first file without a tag needs them; null where one does not parse.
    std::vector<std::unique_ptr<TFileNameToTagProcessor>> FTagProcessors;
    class TKXFilter* FFilterObj = nullptr;
    TDBFieldID NewItemID = nullptr;
    std::unique_ptr<TKXWalkReadAhead> FWalkReads; // from the walk's start to the tag reading's end
    std::thread FWalkReadsFreeing; // frees the reads after the tag reading, joined by the run's end
};
