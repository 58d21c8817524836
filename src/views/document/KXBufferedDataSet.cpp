/*
 * Gives a dialog a document whose pointers lead to the parent's parts, except for the part being
 * edited, which is copied into TOwnParts. Edits stay in that copy until UpdateParent assigns it
 * back, and destroying the object without that call leaves them out of the parent. The parent is
 * held by reference and must outlive the copy.
 */
#include "views/document/KXBufferedDataSet.h"

#include "browse/KXFilterList.h"
#include "browse/KXTreePages.h"
#include "catalogue/KXDataBaseBuffer.h"

struct TBufferedKXDataSet::TOwnParts
{
    // The buffer catalogue goes last: the tree pages notify through the catalogue as they go.
    std::unique_ptr<TKXDataBaseBuffer> DataBase;
    std::unique_ptr<TKXTreePagesList> TreePages;
    std::unique_ptr<TFilterList> Filters;
    std::unique_ptr<TDSFormatStrList> FormatStrs;
    QStringList RenamePaterns;

    ~TOwnParts()
    {
        // The handler is detached first, so that destroying the pages cannot call back into a
        // document that is itself being destroyed.
        if (TreePages)
            TreePages->OnChange = nullptr;
        TreePages.reset();
    }
};

TBufferedKXDataSet::TBufferedKXDataSet(TKXDataSet& parent, TDataSetBufferedData bufferedData,
                                       const TDBFieldIDList& items)
    : FParent(parent), FBufferedData(bufferedData), FOwn(std::make_unique<TOwnParts>())
{
    FRenamePaterns = &FOwn->RenamePaterns;
    FDataBase = &parent.DataBase();
    FTreePagesList = &parent.TreePagesList();
    FPluginManager = &parent.PluginManager();
    FTagFormatList = &parent.TagFormats();
    FFilterList = parent.FilterList();
    OnGetImageIndex = parent.OnGetImageIndex;
    FCoverCashe = &parent.AlbumCoverCashe();
    FHintCoverCashe = &parent.AlbumHintCoverCashe();
    FFavFolders = const_cast<QStringList*>(&parent.FavFolders());

    // The shared pointers set above are redirected here to the owned part. Buffering tree pages
    // falls through to the filters, so both get copied. The filter and template cases dereference
    // the parent's list, which must exist.
    switch (bufferedData) {
    case dsdTreePagesList:
        FOwn->TreePages = std::make_unique<TKXTreePagesList>();
        FOwn->TreePages->Assign(parent.TreePagesList());
        BindTreePages(*FOwn->TreePages);
        FTreePagesList = FOwn->TreePages.get();
        [[fallthrough]];
    case dsdFilterList:
        FOwn->Filters = std::make_unique<TFilterList>();
        FOwn->Filters->Assign(*parent.FilterList());
        FFilterList = FOwn->Filters.get();
        break;
    case dsdFormatStrList:
        FOwn->FormatStrs = std::make_unique<TDSFormatStrList>();
        FOwn->FormatStrs->SetFormatStrs(parent.FormatStrList()->FormatStrs());
        FFormatStrList = FOwn->FormatStrs.get();
        break;
    case dsdDataBase:
        FOwn->DataBase = std::make_unique<TKXDataBaseBuffer>(parent.DataBase(), items);
        FDataBase = FOwn->DataBase.get();
        break;
    }
}

// Defined here because destroying the unique_ptr needs the full definition of TOwnParts, which the
// header only declares.
TBufferedKXDataSet::~TBufferedKXDataSet() = default;

void TBufferedKXDataSet::UpdateParent()
{
    // The cases mirror the constructor's, so only parts that were created are touched. Assigning
    // into the parent's own objects keeps pointers to them valid.
    switch (FBufferedData) {
    case dsdTreePagesList:
        FParent.TreePagesList().Assign(*FOwn->TreePages);
        [[fallthrough]];
    case dsdFilterList:
        // A copy made to edit filters gives them back too; nothing else would.
        FParent.FilterList()->Assign(*FOwn->Filters);
        break;
    case dsdFormatStrList:
        FParent.FormatStrList()->SetFormatStrs(FOwn->FormatStrs->FormatStrs());
        break;
    case dsdDataBase:
        FOwn->DataBase->UpdateParent();
        break;
    }
}
