/*
 * Builds and wires the parts of a catalogue document. TKXDataSet creates them in TParts and points
 * the base class's pointers at them, so the common methods work on parts they do not own. Tree
 * page changes and deleted templates go out through the catalogue with the document as sender, and
 * both cover caches load through the plug-in manager. LoadPlugIns later adds the cue cache and
 * registers it for the process.
 */
#include "views/document/KXDataSet.h"

#include "views/document/KXCoverCashe.h"

#include "browse/KXColumnSets.h"
#include "browse/KXFilterList.h"
#include "browse/KXTreePages.h"
#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"
#include "filework/KXCueCache.h"
#include "filework/KXPlugInManager.h"

#include <algorithm>

namespace {

bool LessWithoutCase(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

} // namespace

// --- the common part ---

void TCustomKXDocument::AddFavFolder(const QString& folder)
{
    QStringList& folders = *FFavFolders;
    // The search needs the list sorted in this same case-blind order; an equal folder can then
    // only be at the found place. With "C:\Music" present, "c:\music" is dropped and the first
    // spelling stays.
    const auto at = std::lower_bound(folders.begin(), folders.end(), folder, LessWithoutCase);
    if (at != folders.end() && QString::compare(*at, folder, Qt::CaseInsensitive) == 0)
        return;
    folders.insert(at, folder);
}

void TCustomKXDocument::SetFavFolders(const QStringList& folders)
{
    FFavFolders->clear();
    for (const QString& folder : folders)
        AddFavFolder(folder);
}

int TCustomKXDocument::ImageIndexOf(int fieldId)
{
    int index = -1;
    if (OnGetImageIndex)
        OnGetImageIndex(this, fieldId, index);
    return index;
}

void TCustomKXDocument::BindTreePages(TKXTreePagesList& pages)
{
    // FDataBase is read when a change arrives, not when binding. The handler keeps this, so it
    // must not fire after the document is gone.
    pages.OnChange = [this](TKXTreePagesList*, uint32_t reason, void* data) {
        FDataBase->Notify(reason, this, data);
    };
}

void TCustomKXDocument::BindFormatStrList(TDSFormatStrList& templates)
{
    templates.OnDeleteItem = [this](TKXFormatStrList*, int deletedID, int) {
        FDataBase->Notify(kxnTemplateDeleted, this, NotifyNumber(deletedID));
    };
}

// --- the program's document ---

// Declared in the order of creation, so that destruction runs backwards: the cover caches
// (whose loaders call the plug-ins and whose clearing notifies through the catalogue) and the
// cue cache go before the plug-ins, and the catalogue, which every part notifies through, last.
struct TKXDataSet::TParts
{
    TKXDataBase DataBase;
    TKXTreePagesList TreePages;
    TFilterList Filters;
    TDSFormatStrList FormatStrs;
    std::unique_ptr<TKXPlugInManager> PlugIns;
    std::unique_ptr<TKXCoverCashe> CoverCashe;
    std::unique_ptr<TKXCoverCashe> HintCoverCashe;
    std::unique_ptr<TKXColSetList> ColSets;
    QStringList TagFormats;
    QStringList RenamePaterns;
    QStringList FavFolders;
    std::unique_ptr<TCueFilesCashe> CueCashe;

    ~TParts()
    {
        // Unregisters only its own cache, as another document may have registered a later one.
        if (CueCashe && CueFilesCashe() == CueCashe.get())
            SetCueFilesCashe(nullptr);
        CueCashe.reset();
        HintCoverCashe.reset();
        CoverCashe.reset();
        // A change raised while the tree pages are destroyed then no longer reaches the catalogue.
        TreePages.OnChange = nullptr;
    }
};

TKXDataSet::TKXDataSet(const QString& initGuardFolder)
    : FParts(std::make_unique<TParts>())
{
    TParts& parts = *FParts;
    FDataBase = &parts.DataBase;
    FTreePagesList = &parts.TreePages;
    FFilterList = &parts.Filters;
    FFormatStrList = &parts.FormatStrs;
    BindFormatStrList(parts.FormatStrs);
    BindTreePages(parts.TreePages);
    parts.PlugIns = initGuardFolder.isEmpty()
        ? std::make_unique<TKXPlugInManager>(FDataBase)
        : std::make_unique<TKXPlugInManager>(FDataBase, initGuardFolder);
    FPluginManager = parts.PlugIns.get();

    TKXPlugInManager* plugIns = FPluginManager;
    // Captures the manager, not the document, and runs on the loader threads, so the manager must
    // live until both loaders have stopped.
    auto albumArt = [plugIns](const QString& fileName, QImage& picture, uint32_t width, uint32_t height) {
        return plugIns->FileSupport().DrawAlbumArt(fileName, picture, width, height);
    };
    parts.CoverCashe = std::make_unique<TKXCoverCashe>(*FDataBase, this, albumArt);
    parts.HintCoverCashe = std::make_unique<TKXCoverCashe>(*FDataBase, this, albumArt);
    parts.HintCoverCashe->SetHeight(130);
    parts.HintCoverCashe->SetWidth(130);
    parts.HintCoverCashe->ShowShadow = false;
    FCoverCashe = parts.CoverCashe.get();
    FHintCoverCashe = parts.HintCoverCashe.get();

    // The column sets get the document while its tag-format, rename and folder lists are still
    // null, so their constructor must not ask for those.
    parts.ColSets = std::make_unique<TKXColSetList>(this);
    FColSetList = parts.ColSets.get();
    FTagFormatList = &parts.TagFormats;
    FRenamePaterns = &parts.RenamePaterns;
    FFavFolders = &parts.FavFolders;
}

// Defined here because unique_ptr can delete TParts only where the type is complete.
TKXDataSet::~TKXDataSet() = default;

void TKXDataSet::LoadPlugIns(const QString& plugInDir)
{
    FPluginManager->LoadPlugIns(plugInDir);
    // A second call loads plug-ins again but keeps the cue cache created by the first.
    if (FParts->CueCashe)
        return;
    FParts->CueCashe = std::make_unique<TCueFilesCashe>(FPluginManager->FileSupport());
    SetCueFilesCashe(FParts->CueCashe.get());
}
