/*
 * Takes a snapshot of one tree page and of the document data its nodes are built from. Make copies
 * the page first, because the helpers for levels and filters read source.Page, and the page's Tag
 * decides whether play lists or drive labels are needed. The lookups at the end then answer from
 * these copies.
 */
#include "views/tree/TreeBuildSource.h"

#include "views/tree/BaseKXTree.h"

#include "browse/KXFilterList.h"
#include "browse/KXFilters.h"
#include "catalogue/KXDataBase.h"
#include "catalogue/KXPlayLists.h"
#include "util/BroxShellUtils.h"
#include "util/KXError.h"
#include "views/document/KXDataSet.h"

// Defined here because the header only declares TKXFilter, and a unique_ptr needs the complete
// type to destroy it.
TKXTreeBuildSource::TKXTreeBuildSource() = default;
TKXTreeBuildSource::~TKXTreeBuildSource() = default;
TKXTreeBuildSource::TKXTreeBuildSource(TKXTreeBuildSource&&) noexcept = default;
TKXTreeBuildSource& TKXTreeBuildSource::operator=(TKXTreeBuildSource&&) noexcept = default;

namespace {

void CopyLevels(TCustomKXDocument& document, TKXTreeBuildSource& source)
{
    const TDSFormatStrList& templates = document.TreePagesList().FormatStrList();
    // Each level adds exactly one template and one image, so both vectors share the level's index.
    // Only a Field of 0 or less that the template list knows gets a text; other levels get an
    // empty one. An ImageIndex of 0 is kept, while -1 falls back to the field's image.
    for (const TKXTreeLevelPropertys& level : source.Page.Levels) {
        QString text;
        if (level.Field <= 0 && templates.ItemIDToListIdx(level.Field) >= 0)
            text = templates.GetFormatString(level.Field);
        source.LevelTemplates.push_back(text);
        source.LevelImages.push_back(level.ImageIndex >= 0 ? level.ImageIndex : document.ImageIndexOf(level.Field));
    }
}

void CopyFilters(TCustomKXDocument& document, TKXTreeBuildSource& source, bool withPageFilter)
{
    TFilterList* filters = document.FilterList();
    if (!filters)
        return;
    for (int i = 0; i < filters->Count(); ++i)
        source.FilterNames.push_back(filters->GetFilter(i)->FilterName());
    if (!withPageFilter || source.Page.FilterName.isEmpty())
        return;
    const int index = filters->IndexOf(source.Page.FilterName);
    if (index < 0)
        return;
    // From here on Filter is set even if Assign throws; it stays null when the page names no
    // filter or one the list lacks.
    source.Filter = std::make_unique<TKXFilter>(source.Page.FilterName);
    try {
        source.Filter->Assign(*filters->GetFilter(index));
    } catch (const EKXError&) {
        // A pattern that does not compile never matches; the rest of the filter still counts.
    }
}

void CopyPlayLists(TCustomKXDocument& document, TKXTreeBuildSource& source)
{
    TDBPlayLists* lists = document.DataBase().PlayLists();
    // Set even when there is no list object: it tells that the play lists were looked up, not that
    // there are some.
    source.HavePlayLists = true;
    if (!lists)
        return;
    for (int i = 0; i < lists->Count(); ++i) {
        TCustomDBPlayList* list = lists->GetItem(i);
        // The size before the push is the position the copy will get, so the first list maps to 0.
        source.PlayListIndex.insert(list, int(source.PlayLists.size()));
        source.PlayLists.push_back({list, list->Name(), list->List});
    }
}

} // namespace

TKXTreeBuildSource TKXTreeBuildSource::Make(TCustomKXDocument& document, int pageIndex, unsigned parts)
{
    TKXTreeBuildSource source;
    TKXTreePagesList& pages = document.TreePagesList();
    if (pageIndex < 0 || pageIndex >= pages.Count())
        return source;
    source.Page = *pages.GetItem(pageIndex);
    source.Valid = true;
    source.ShowAlbumArtAtLastDirLevel = TBaseKXTree::ShowAlbumArtAtLastDirLevel;
    CopyLevels(document, source);
    CopyFilters(document, source, parts & bsTopLevel);
    if ((parts & bsPlayLists) && source.Page.Tag == 1)
        CopyPlayLists(document, source);
    if (source.Page.Tag == 0)
        for (int i = 0; i < 26; ++i) {
            // For i = 2 the letter is C, and a label "Data" is stored as " [Data]" in slot 2,
            // where DriveLabelText finds it for both 'c' and 'C'.
            const QString label = DriveVolumeLabel(QChar(u'A' + i));
            if (!label.isEmpty())
                source.DriveLabels[size_t(i)] = QStringLiteral(" [") + label + QLatin1Char(']');
        }
    return source;
}

QString TKXTreeBuildSource::PlayListName(const TCustomDBPlayList* list) const
{
    const auto found = PlayListIndex.find(list);
    return found != PlayListIndex.end() ? PlayLists[size_t(*found)].Name : list->Name();
}

const TDBFieldIDList& TKXTreeBuildSource::PlayListItems(const TCustomDBPlayList* list) const
{
    // The result refers into this source or into the live list, so it is valid only as long as
    // that owner keeps it.
    const auto found = PlayListIndex.find(list);
    return found != PlayListIndex.end() ? PlayLists[size_t(*found)].Items : list->List;
}

QString TKXTreeBuildSource::DriveLabelText(QChar letter) const
{
    const char16_t upper = letter.toUpper().unicode();
    if (upper < u'A' || upper > u'Z')
        return {};
    return DriveLabels[size_t(upper - u'A')];
}
