#pragma once
// The catalogue document: what every view, dialog and command binds to. It holds the
// catalogue and everything that belongs to one open catalogue: tree pages, filters, user
// templates, the format plug-ins, the two cover caches (128 x 128 with shadow, and 130 x 130
// without for hints), column sets, the tag-format and rename-template lists and the favourite
// folders. It is what the update runs (TCustomKXDataSet) and the lists (IKXCatalogueDocument)
// ask of a document.
//
// TCustomKXDocument holds the parts by reference; TKXDataSet owns them; TBufferedKXDataSet
// (KXBufferedDataSet.h) owns only the part a dialog edits and shares the rest with its parent.
//
// Notifications raised through the catalogue: the tree pages' changes (reasons 20 to 26, Data1
// the document, Data2 the list's data) and a deleted user template (28, Data2 its ID).
//
// Thread rules: main thread only.

#include "catalogue/KXCatalogueDocument.h"
#include "filework/KXViewServices.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QByteArray;
class QIODevice;
class TCueFilesCashe;
class TDSFormatStrList;
class TKXColSetList;
class TKXCoverCashe;
class TKXTreePagesList;

class TCustomKXDocument : public TCustomKXDataSet, public IKXCatalogueDocument
{
public:
    using TOnGetImageIndex = std::function<void(TCustomKXDocument* sender, int fieldId, int& imageIndex)>;
    using TOnDataSetAdditionalDataSave = std::function<void(TCustomKXDocument* sender, QIODevice& stream)>;

    // --- what the update runs and lists ask of a document ---
    TKXDataBase& DataBase() const override { return *FDataBase; }
    TKXPlugInManager& PluginManager() const override { return *FPluginManager; }
    TFilterList* FilterList() const override { return FFilterList; }
    QStringList TagFormatList() const override { return *FTagFormatList; }
    TKXDataBase* DocumentDataBase() const override { return FDataBase; }

    TKXTreePagesList& TreePagesList() const { return *FTreePagesList; }
    TKXCoverCashe& AlbumCoverCashe() const { return *FCoverCashe; }
    TKXCoverCashe& AlbumHintCoverCashe() const { return *FHintCoverCashe; }
    // nil in a buffered document that shares no column sets.
    TKXColSetList* ColSetList() const { return FColSetList; }
    // nil in a buffered document that edits no templates.
    TDSFormatStrList* FormatStrList() const { return FFormatStrList; }
    QStringList& TagFormats() const { return *FTagFormatList; }
    QStringList& RenamePaterns() const { return *FRenamePaterns; }
    // Sorted without regard to case; a folder already there is not added again.
    const QStringList& FavFolders() const { return *FFavFolders; }
    void AddFavFolder(const QString& folder);
    void SetFavFolders(const QStringList& folders);

    // -1 without a handler; else the handler's answer, asked with -1 preset.
    int ImageIndexOf(int fieldId);

    // --- the catalogue file (KXCatalogueFile.h) ---
    bool LoadDataSetFile(const QString& fileName);
    bool SaveDataSetFile(const QString& fileName);
    void LoadAdditionalData(const QString& rootDir);
    void SaveAdditionalData(const QString& rootDir);
    bool LoadTreeFile(const QString& fileName);
    bool SaveTreeFile(const QString& fileName);
    void LoadDefTreePagesList();
    void LoadDefFilterList();
    void LoadDefFormatStrList();
    void LoadDefTagFormatList();
    void LoadDefColSetList();
    void LoadDefRenamePat();

    // The text of the exception of the last failed save; empty after a good one.
    QString LastSaveFileExeption;

    TOnGetImageIndex OnGetImageIndex;
    TOnDataSetAdditionalDataSave OnSaveAdditionalData;
    TOnDataSetAdditionalDataSave OnLoadAdditionalData;

protected:
    bool ReadCatalogueBytes(QByteArray& bytes, const QString& fileName, uint32_t& fileVersion);

    // Binds the tree pages' and templates' notifications to this document.
    void BindTreePages(TKXTreePagesList& pages);
    void BindFormatStrList(TDSFormatStrList& templates);

    TKXDataBase* FDataBase = nullptr;
    TKXTreePagesList* FTreePagesList = nullptr;
    TKXPlugInManager* FPluginManager = nullptr;
    TKXCoverCashe* FCoverCashe = nullptr;
    TKXCoverCashe* FHintCoverCashe = nullptr;
    TKXColSetList* FColSetList = nullptr;
    TFilterList* FFilterList = nullptr;
    TDSFormatStrList* FFormatStrList = nullptr;
    QStringList* FTagFormatList = nullptr;
    QStringList* FRenamePaterns = nullptr;
    QStringList* FFavFolders = nullptr;

private:
    qint64 FOwnerBlockAt = -1; // where the owner's block starts in the bytes just read
};

class TKXDataSet : public TCustomKXDocument
{
public:
    // initGuardFolder: where the plug-in host keeps its crash markers (tests give their own).
    explicit TKXDataSet(const QString& initGuardFolder = QString());
    ~TKXDataSet() override;
    TKXDataSet(const TKXDataSet&) = delete;
    TKXDataSet& operator=(const TKXDataSet&) = delete;

    // Loads the plug-ins of the folder, then creates the process's cue cache over them, so that
    // cue tracks resolve.
    void LoadPlugIns(const QString& plugInDir);

private:
    struct TParts;
    std::unique_ptr<TParts> FParts;
};
