#pragma once
// What building a tree page needs of the document, copied on the main thread so that a build
// worker reads nothing of the document that the main thread may change meanwhile: the page,
// its level templates and images, a refreshed copy of the page filter, the filter names, the
// play lists' names and records, and the drives' labels. Only the catalogue itself is read
// live (under its read lock in a worker).
//
// Thread rules: made on the main thread; afterwards read-only, by any one thread.

#include "browse/KXTreePages.h"
#include "items/KXIDLists.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class TCustomDBPlayList;
class TCustomKXDocument;
class TKXFilter;

struct TKXTreeBuildSource
{
    enum TParts : unsigned { bsPage = 0, bsTopLevel = 1, bsPlayLists = 2 };

    struct TPlayListCopy
    {
        TCustomDBPlayList* List = nullptr;
        QString Name;
        TDBFieldIDList Items;
    };

    TKXTreeBuildSource();
    ~TKXTreeBuildSource();
    TKXTreeBuildSource(TKXTreeBuildSource&&) noexcept;
    TKXTreeBuildSource& operator=(TKXTreeBuildSource&&) noexcept;

    // The page at pageIndex of the document; with bsTopLevel also the page filter, with
    // bsPlayLists the play lists. No page (a bad index): Valid stays false.
    static TKXTreeBuildSource Make(TCustomKXDocument& document, int pageIndex, unsigned parts);

    bool Valid = false;
    TKXTreePagePropertys Page;
    std::vector<QString> LevelTemplates; // per level: the template text of a template level
    std::vector<int> LevelImages;        // per level: the level's image index
    std::unique_ptr<TKXFilter> Filter;   // the page filter, refreshed; nil: none
    QStringList FilterNames;
    bool HavePlayLists = false;
    std::vector<TPlayListCopy> PlayLists;
    QHash<const TCustomDBPlayList*, int> PlayListIndex;
    std::array<QString, 26> DriveLabels; // " [label]" per drive letter, or empty
    bool ShowAlbumArtAtLastDirLevel = false;

    // A play list's name and records: from the copy when there is one, else from the list.
    QString PlayListName(const TCustomDBPlayList* list) const;
    const TDBFieldIDList& PlayListItems(const TCustomDBPlayList* list) const;
    QString DriveLabelText(QChar letter) const;
};
