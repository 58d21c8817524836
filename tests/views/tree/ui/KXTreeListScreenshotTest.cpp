// The trees of two tree pages beside the catalogue list, as the main window embeds them:
// artists with their albums as cover rows, and the folders page; a selected artist fills the
// list. Also how the splitter hands page switches to its trees.
#include "views/tree/ui/KXTreeListSplitter.h"

#include "views/tree/ui/KXTreeView.h"
#include "views/tree/ui/ListVTree.h"

#include "../../list/ListTestSupport.h"
#include "../TreeTestSupport.h"
#include "Screenshot.h"

#include "browse/KXTreePages.h"
#include "controls/KXIconTheme.h"
#include "controls/XPImageList.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TKXDataSet> CollectionOfThreeHundredSongs(const QTemporaryDir& dir)
{
    const QStringList artists{"Кино", "ДДТ", "Аквариум", "Наутилус Помпилиус", "Алиса", "Сплин", "Мумий Тролль",
                              "Земфира", "Агата Кристи", "Чайф", "Пикник", "Ария"};
    const QStringList words{"Звезда", "Осень", "Город", "Дождь", "Ветер", "Песня", "Небо", "Дорога", "Ночь",
                            "Солнце", "Река", "Зима", "Весна", "Свет", "Сон"};
    auto document = NewListDocument(dir);
    TKXDataBase& db = document->DataBase();
    TKXMultiQueryParam query;
    db.BeginUpdate();
    for (int i = 0; i < 300; ++i) {
        const int a = i / 10; // ten songs an album, three albums an artist
        const QString artist = artists[(a / 3) % artists.size()];
        const QString album = QStringLiteral("%1 и %2").arg(words[a % words.size()], words[(a * 7 + 3) % words.size()].toLower());
        const QString title = QStringLiteral("%1 %2").arg(words[(i * 11) % words.size()], words[(i * 13 + 5) % words.size()].toLower());
        const TDBFieldID id = db.AddFile(
            QStringLiteral("C:\\Музыка\\%1\\%2\\%3 %4.mp3").arg(artist, album).arg(i % 10 + 1, 2, 10, QChar(u'0')).arg(title),
            query);
        db.SetArtist(id, artist);
        db.SetTitle(id, title);
        db.SetAlbum(id, album);
        db.SetTrack(id, QString::number(i % 10 + 1));
        db.SetDate(id, QString::number(1982 + a % 25));
        db.SetTime(id, 150 + (i * 37) % 200);
        db.SetFileSize(id, uint32_t(3000000 + (i * 7919) % 5000000));
        db.SetRate(id, uint8_t(a % 4 == 0 ? 0 : 100 + (a * 37) % 156));
    }
    db.EndUpdate();
    return document;
}

std::unique_ptr<TXPImageList> TreeIcons()
{
    UseProgramIconTheme();
    auto images = std::make_unique<TXPImageList>(16, 16);
    QStringList names{"view-media-artist", "media-album-cover", "drive-harddisk", "folder", "folder-open",
                      "audio-x-generic"};
    while (names.size() < 50) // the folders page's own icons sit further on
        names << "folder";
    images->AddThemeIcons(names);
    return images;
}

TEST(TreeListScreenshotTest, ArtistsAndFoldersBesideTheList)
{
    QTemporaryDir dir;
    auto document = CollectionOfThreeHundredSongs(dir);
    TKXTreePagePropertys artists;
    artists.Name = "Исполнители";
    artists.ImageIndex = 0;
    artists.Levels = {MakeTreeLevel(fkxArtist, 0, true, false, fkxNull, 1, 0, lvfSeparator),
                      MakeTreeLevel(fkxAlbum, 0, true, false, fkxNull, 1, 1, lvfCoverRow)};
    const int artistPage = document->TreePagesList().Add(artists);
    document->TreePagesList().GetItem(0)->ImageIndex = 3;

    auto images = TreeIcons();
    TKXList* list = new TKXList(document.get());
    TKXTreeListSplitter pane(*document, list, nullptr);
    pane.SetImages(images.get());
    TKXTreeView* tree = pane.AddTreePage(artistPage, document->DataBase().AllItem(), false);
    TKXTreeView* folders = pane.AddTreePage(0, document->DataBase().AllItem(), false);
    EXPECT_EQ(pane.Trees().ActivePageIndex(), 0);
    EXPECT_EQ(pane.ActiveTree(), tree);
    EXPECT_EQ(pane.Trees().ActivePageName(), "Исполнители");

    // Switching pages asks the shown tree to refill from its focused node when clicked again.
    pane.Trees().SetActivePage(1);
    EXPECT_TRUE(folders->HandleNextFocusChanging);
    pane.Trees().SetActivePage(0);

    TKXTreeNode* kino = ChildTitled(tree->Tree().Nodes().Root(), "Кино");
    ASSERT_TRUE(kino);
    tree->expand(tree->IndexOfNode(kino));
    tree->selectionModel()->select(tree->IndexOfNode(kino), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tree->setCurrentIndex(tree->IndexOfNode(kino));
    ASSERT_TRUE(WaitForFill(*list));
    EXPECT_EQ(list->Items().size(), 30u);
    EXPECT_EQ(list->Title(), "Кино");

    pane.resize(1400, 720);
    pane.setSizes({430, 970});
    SaveScreenshot(pane, "CatalogueTreeBesideList");

    pane.Trees().SetActivePage(1);
    TKXTreeNode* drives = folders->Tree().Nodes().Root()->Child(0);
    folders->expand(folders->IndexOfNode(drives));
    folders->expand(folders->IndexOfNode(drives->Child(0)));
    SaveScreenshot(pane, "CatalogueFoldersTreeBesideList");
}

} // namespace
