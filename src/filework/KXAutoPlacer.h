#pragma once
// TPlacer: plans where the smart grouping puts a set of catalogue items: one destination path
// per file under Root, in folders named after artists and albums, with the files of small
// groups gathered in the folder OtherDirName. It plans only; the file operator moves.
//
// Folder and file names come from tag texts and are made safe before they are joined: first
// OnFolderNameProcess (the caller's rules), then every character a file name cannot hold
// (\ / : * ? " < > |) becomes "_", and a name made of dots alone ("..") has its dots replaced
// too, so no planned path leaves Root. Two files that would get the same path (without regard
// to letter case) become name.ext and name_(2).ext.
//
// Items that the catalogue currently hides get no path; NewFileNames then holds fewer paths
// than items were given.
//
// Thread rules: main thread; Exec runs inside one catalogue batch.

#include "items/KXIDLists.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class TKXDataBase;

class TPlacer
{
public:
    // s comes in as the file name of the item's stored path; the handler may change it.
    using TOnGetFileName = std::function<void(TPlacer* sender, QString& s, TDBFieldID id)>;
    using TSampleStrFnc = std::function<QString(const QString& s)>;
    using TNotifyEvent = std::function<void(TPlacer* sender)>;

    // Plans a path for every visible item of ids.
    void Exec(TKXDataBase& adb, const TDBFieldIDList& ids);

    QString Root;
    bool ArtistPrefere = true; // artist folders first, albums inside them
    int32_t AlbumLimit = 0;    // groups of at most this many items are not kept apart; 0: all are
    int32_t ArtistLimit = 0;
    QString OtherDirName;
    TOnGetFileName OnGetFileName;
    TSampleStrFnc OnFolderNameProcess;
    TNotifyEvent OnProgress;

    TKXDataBase* DataBase() const { return Fdb; }
    // The planned full paths, sorted without regard to case, and the item of each.
    const QStringList& NewFileNames() const { return FNewFileNames; }
    const TDBFieldIDList& NewFileList() const { return FNewFileList; }
    // The drive type of Root (PathDriveType), the object of every planned path.
    int32_t RootDriveType() const { return FRootDriveType; }
    // The folder being planned, for progress texts.
    QString FufelString() const { return MakeRoot; }

private:
    struct TPlanned
    {
        QString Path;
        TDBFieldID ID;
    };

    void PlaceArtistsFirst();
    void PlaceAlbumsFirst();
    void Place(const TDBFieldIDList& items, const QStringList& folderNames);
    QString SafeName(const QString& name) const;
    bool Planned(const QString& path) const;
    void Progress();

    TKXDataBase* Fdb = nullptr;
    TDBFieldIDList FFileList;
    std::vector<TPlanned> FPlanned; // sorted without case
    QStringList FNewFileNames;
    TDBFieldIDList FNewFileList;
    int32_t FRootDriveType = 0;
    QString MakeRoot;
};
