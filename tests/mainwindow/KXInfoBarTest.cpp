/*
 * Checks that the panes around the main window's lists follow one item, the one that
 * LirMonitorItem returns. The tests put songs into the catalogue, show them in a list or tree,
 * move the focus and read back the info bar, the lyrics page and the catalogue. Clicks on the bar
 * and the actions of the lyrics page then work on that item, with dialogs answered from a script.
 * Tests that change the visible tree pages put them back, since those belong to the shared data
 * and not to a window.
 */
#include "browse/KXTreePages.h"
#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"
#include "controls/RateTrackbar.h"
#include "mainwindow/KXBottomPanel.h"
#include "mainwindow/KXFindInTreeLinks.h"
#include "mainwindow/KXInfoBar.h"
#include "mainwindow/KXLyricsPage.h"
#include <QAction>
#include "mainwindow/KXMainData.h"
#include "mainwindow/KXMainWindow.h"
#include "mainwindow/KXPlayerPanes.h"
#include "mainwindow/KXProgramStart.h"
#include "views/document/KXDataSet.h"
#include "views/list/KXList.h"
#include "views/tree/ui/ListVTree.h"
#include "views/tree/ui/KXTreeView.h"

#include "MainWindowPanesFixture.h"
#include "Screenshot.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QTest>
#include <QTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

struct TInfoBarFixture : TMainWindowPanesFixture
{
    // Builds on the base fixture's AddSong and fills the other fields that the bar shows. The
    // lyrics are made from the title, "Осень" giving "Осень — слова", so a test can tell from the
    // text whose lyrics are on the page.
    TDBFieldID AddSong(const QString& path, const QString& artist, const QString& album, const QString& title)
    {
        const TDBFieldID id = TMainWindowPanesFixture::AddSong(path, artist, title);
        DB.SetAlbum(id, album);
        DB.SetGenre(id, QStringLiteral("Рок"));
        DB.SetDate(id, QStringLiteral("1988"));
        DB.SetLirics(id, title + QStringLiteral(" — слова"));
        return id;
    }
    // A shown window whose active tab's list holds the items.
    static TKXList& ShowList(TKorvexMain& window, const TDBFieldIDList& items)
    {
        // The new page has to be the current tab before the list is fetched below, because
        // PageList is asked for the tab that is current then.
        window.BTabs()->setCurrentIndex(window.AddPage(QStringLiteral("Кино")));
        window.resize(1200, 760);
        window.show();
        TKXList& list = *window.PageList(window.BTabs()->currentIndex());
        list.SetItems(items, kxlkList, nullptr, QStringLiteral("Кино"));
        return list;
    }
    // The id must be among the list's items: it is turned into a model index, and making that
    // index current is what the panes react to.
    static void Focus(TKXList& list, TDBFieldID id) { list.setCurrentIndex(list.FindItem(id)); }
    // Reads a dynamic property and not the button's text. A property that was never set gives an
    // empty string as well, so an empty result does not tell the two cases apart.
    static QString FullText(const QPushButton* link) { return link->property("kxFullText").toString(); }
};

} // namespace

// The links come from the positions in the list that is passed in, taken from the end. Positions 1
// and 3 hold the play lists and the filters and are left out, and 99 at position 4 names no page,
// so positions 2 and 0 remain, in that order.
TEST(KXFindInTreeLinksTest, OneLinkPerPageFromTheLastLeavingOutPlayListsAndFilters)
{
    TKXTreePagesList pages; // the three built-in pages: folders, play lists (tag 1), filters (tag 2)
    TKXTreePagePropertys artists;
    artists.Name = QStringLiteral("Исполнители");
    artists.Description = QStringLiteral("По исполнителям и альбомам");
    artists.ImageIndex = 7;
    const int artistsIndex = pages.Add(artists);
    // Tab order: folders, play lists, artists, filters, an index that names no page.
    const std::vector<TKXFindInTreeLink> links = FindInTreeLinks(pages, {0, 1, artistsIndex, 2, 99});
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].Name, QStringLiteral("Исполнители"));
    // PageTab is the position in the passed list, 2 here, while PageIndex is the page's index in
    // the collection of pages. The two must not be mixed up.
    EXPECT_EQ(links[0].PageTab, 2);
    EXPECT_EQ(links[0].PageIndex, artistsIndex);
    EXPECT_EQ(links[0].Description, QStringLiteral("По исполнителям и альбомам"));
    EXPECT_EQ(links[0].ImageIndex, 7);
    EXPECT_EQ(links[1].Name, QStringLiteral("Дерево каталогов"));
    EXPECT_EQ(links[1].PageTab, 0);
}

TEST_F(TInfoBarFixture, TheInfoBarAndTheLyricsFollowTheFocusOfTheActiveList)
{
    const TDBFieldID blood = AddSong(QStringLiteral("C:\\Музыка\\Кино\\01 Группа крови.mp3"), QStringLiteral("Кино"),
                                     QStringLiteral("Группа крови"), QStringLiteral("Группа крови"));
    const TDBFieldID star = AddSong(QStringLiteral("C:\\Музыка\\Кино\\02 Закрой за мной дверь.mp3"),
                                    QStringLiteral("Кино"), QStringLiteral("Группа крови"),
                                    QStringLiteral("Закрой за мной дверь"));
    // Only one of the two songs gets a play count, so that both wordings of the play count text
    // are seen.
    DB.SetPlayCount(star, 4);
    TKorvexMain window(Data, {});
    TKXPlayerPanes& panes = Panes(window);
    TDBFieldIDList told; // what the plug-ins hear
    // Set before a list is filled, so that a call made too early or once too often would show up
    // in the exact comparison of told further down.
    panes.OnItemFocused = [&](TDBFieldID focused) { told.push_back(focused); };
    TKXInfoBar& bar = panes.InfoBar();
    TKXLyricsPage& lyrics = *panes.BottomPanel().LyricsPage();
    EXPECT_EQ(panes.LirMonitorItem(), nullptr);
    EXPECT_FALSE(lyrics.Memo()->isEnabled());

    TKXList& list = ShowList(window, {blood, star});
    Focus(list, blood);
    EXPECT_EQ(panes.LirMonitorItem(), blood);
    EXPECT_EQ(bar.windowTitle(), QStringLiteral("Группа крови"));
    EXPECT_EQ(FullText(bar.ValueLink(fkxArtist)), QStringLiteral("Кино"));
    EXPECT_EQ(FullText(bar.ValueLink(fkxAlbum)), QStringLiteral("Группа крови"));
    EXPECT_EQ(FullText(bar.ValueLink(fkxGenre)), QStringLiteral("Рок"));
    EXPECT_EQ(FullText(bar.ValueLink(fkxDate)), QStringLiteral("1988"));
    EXPECT_EQ(bar.PlayCount()->text(), QStringLiteral("Ни разу не проигран."));
    EXPECT_EQ(FullText(bar.FilePathLink()), QStringLiteral("C:\\Музыка\\Кино\\01 Группа крови.mp3"));
    EXPECT_EQ(lyrics.Memo()->toPlainText(), QStringLiteral("Группа крови — слова"));

    // An unsaved edit of the lyrics is lost when the focus moves on.
    lyrics.Memo()->setPlainText(QStringLiteral("правка"));
    // Moving the focus loads the other song's lyrics over the edited text. The save action is off
    // again and the catalogue still holds the old lyrics of the first song.
    Focus(list, star);
    EXPECT_EQ(panes.LirMonitorItem(), star);
    EXPECT_FALSE(lyrics.LirSave()->isEnabled());
    EXPECT_EQ(DB.Lirics(blood), QStringLiteral("Группа крови — слова"));
    EXPECT_TRUE(bar.PlayCount()->text().startsWith(QStringLiteral("Проигран раз - 4")));
    // Exactly one call for each change of focus, in order; neither creating the window nor filling
    // the list added one.
    EXPECT_EQ(told, (TDBFieldIDList{blood, star}));

    // A changed field shows at once; an emptied list keeps the item; a deleted item goes.
    DB.SetGenre(star, QStringLiteral("Пост-панк"));
    // The notification follows the write, so a bar that reads the catalogue when told finds the
    // new genre.
    DB.Notify(kxnFieldsChanged);
    EXPECT_EQ(FullText(bar.ValueLink(fkxGenre)), QStringLiteral("Пост-панк"));
    // The followed item is bound to the catalogue and not to the list's contents: emptying the
    // list leaves it, and only the deletion below clears it.
    list.SetItems({}, kxlkList, nullptr, QStringLiteral("Пусто"));
    EXPECT_EQ(panes.LirMonitorItem(), star);
    DB.Del(star);
    EXPECT_EQ(panes.LirMonitorItem(), nullptr);
    EXPECT_TRUE(FullText(bar.ValueLink(fkxArtist)).isEmpty());
    // With nothing followed the caption falls back to the bare heading.
    EXPECT_EQ(lyrics.Caption()->text(), QStringLiteral("Лирика"));
}

// A tree counts only while it has the keyboard focus. The test therefore moves the tree's current
// row twice, once without the focus and once with it, and expects only the second move to be
// followed.
TEST_F(TInfoBarFixture, TheFocusOfATreeBesideTheListIsFollowedWhileTheTreeHasTheKeyboard)
{
    const TDBFieldID blood = AddSong(QStringLiteral("C:\\Музыка\\Кино\\01 Группа крови.mp3"), QStringLiteral("Кино"),
                                     QStringLiteral("Группа крови"), QStringLiteral("Группа крови"));
    TKXTreePagesList& pages = Data.KXDataSet().TreePagesList();
    const TBaseList shown = pages.VisibleList();
    // With the folder page as the only visible one, page 0 of the trees is sure to be the folder
    // tree. The old list is put back as soon as the window has made its tab.
    pages.SetVisibleList({0}); // the folder tree
    TKorvexMain window(Data, {});
    TKXPlayerPanes& panes = Panes(window);
    ShowList(window, {blood}); // the first page tab has the trees
    pages.SetVisibleList(shown);
    QCoreApplication::processEvents();
    TListVTree* trees = panes.MainTrees();
    ASSERT_NE(trees, nullptr);
    ASSERT_GT(trees->PageCount(), 0);
    // The cast gives null if the page holds another kind of tree, and the assertion then ends the
    // test before the reference is taken.
    auto* pageTree = dynamic_cast<TKXTreeView*>(trees->GetPage(0)->Tree);
    ASSERT_NE(pageTree, nullptr);
    TKXTreeView& tree = *pageTree;
    // The rows may come only after some events, so this waits for them before the tree is
    // expanded.
    QTRY_VERIFY(tree.model()->rowCount() > 0);
    tree.expandAll();
    QModelIndex deepest = tree.model()->index(0, 0);
    // Walks down the first child of each level until a row has none. The song's path has several
    // levels, so the row found has a parent to move to later.
    while (tree.model()->rowCount(deepest) > 0)
        deepest = tree.model()->index(0, 0, deepest);
    tree.setCurrentIndex(deepest); // without the keyboard: not followed
    EXPECT_EQ(panes.LirMonitorItem(), nullptr);
    tree.setFocus();
    // Keyboard focus arrives through the event loop, hence a wait and not a plain check.
    QTRY_VERIFY(tree.hasFocus());
    // Going to the parent is a real change of the current row. Setting the deepest row again would
    // change nothing, and Qt would send no signal for the panes to follow.
    tree.setCurrentIndex(deepest.parent());
    EXPECT_EQ(panes.LirMonitorItem(), blood);
}

// Two of the three songs share an artist, so the artist link has to bring the list from three
// items down to two. The later steps rely on the first song still being followed after that
// search.
TEST_F(TInfoBarFixture, TheLinksActOnTheFollowedItem)
{
    const TDBFieldID blood = AddSong(QStringLiteral("C:\\Музыка\\Кино\\01 Группа крови.mp3"), QStringLiteral("Кино"),
                                     QStringLiteral("Группа крови"), QStringLiteral("Группа крови"));
    const TDBFieldID other = AddSong(QStringLiteral("C:\\Музыка\\ДДТ\\Осень.mp3"), QStringLiteral("ДДТ"),
                                     QStringLiteral("Актриса весна"), QStringLiteral("Что такое осень"));
    const TDBFieldID sleep = AddSong(QStringLiteral("C:\\Музыка\\Кино\\Спокойная ночь.mp3"), QStringLiteral("Кино"),
                                     QStringLiteral("Группа крови"), QStringLiteral("Спокойная ночь"));
    TKorvexMain window(Data, {});
    TKXPlayerPanes& panes = Panes(window);
    TKXInfoBar& bar = panes.InfoBar();
    // Nothing followed: a link does nothing.
    TKXList& list = ShowList(window, {blood, other, sleep});
    // The list is filled but no row has been made current, so there is no artist to search for and
    // all three items stay.
    bar.ValueLink(fkxArtist)->click();
    EXPECT_EQ(list.GetItemsCount(), 3);

    Focus(list, blood);
    bar.ValueLink(fkxArtist)->click();
    const TDBFieldIDList found = list.Items();
    EXPECT_EQ(found.size(), 2u);
    EXPECT_EQ(list.Title(), QStringLiteral("Кино"));

    // The rating bar rates the followed item.
    TRateTrackbar& rate = *bar.RateBar();
    // The size is set first because the point is worked out from the width: two pixels from the
    // right edge is close to the highest rate.
    rate.resize(rate.sizeHint());
    const QPoint top(rate.width() - 2, rate.height() / 2);
    QMouseEvent hover(QEvent::MouseMove, top, rate.mapToGlobal(top), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // mouseClick sends only a press and a release, so the move over the same point is sent by hand
    // beforehand.
    QApplication::sendEvent(&rate, &hover);
    QTest::mouseClick(&rate, Qt::LeftButton, {}, top);
    EXPECT_GT(DB.Rate(blood), 200);
    EXPECT_EQ(DB.Rate(other), 0);

    // A path that is not there is told and marks the item as a broken link.
    Questions.Answer(mrOk);
    // The question comes up inside click(), so its answer has to be queued before this line. The
    // same order holds for each scripted dialog in these tests.
    bar.FilePathLink()->click();
    EXPECT_EQ(Questions.Asked.value(0), QStringLiteral("Файл не найден"));
    ASSERT_FALSE(Questions.Messages.empty());
    EXPECT_EQ(Questions.Messages[0].Caption, QStringLiteral("Ошибка запуска проводника"));
    EXPECT_TRUE(DB.BrokenLink(blood));
}

// Goes through opening, saving and a failed opening with one song. The item is set directly
// through SetLirMonitorItem, so neither a shown window nor a list is needed.
TEST_F(TInfoBarFixture, TheLyricsFilesAreAskedForAndStoredAndAFailureIsTold)
{
    const TDBFieldID id = AddSong(QStringLiteral("C:\\Музыка\\ДДТ\\Осень.mp3"), QStringLiteral("ДДТ"),
                                  QStringLiteral("Актриса весна"), QStringLiteral("Осень"));
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("осень.txt"));
    {
        // The inner block closes the file, which writes out its buffered bytes before the page
        // reads it.
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("Что такое осень — это небо").toUtf8());
    }
    TKorvexMain window(Data, {});
    TKXPlayerPanes& panes = Panes(window);
    TKXLyricsPage& lyrics = *panes.BottomPanel().LyricsPage();
    panes.SetLirMonitorItem(id);
    Questions.Answer(QStringList{text});
    lyrics.LirOpenFile()->trigger();
    EXPECT_EQ(DB.Lirics(id), QStringLiteral("Что такое осень — это небо"));

    const QString copy = dir.filePath(QStringLiteral("копия"));
    Questions.Answer(QStringList{copy});
    lyrics.LirSaveFile()->trigger();
    // The chosen name has no extension, and ".txt" is added to it.
    EXPECT_TRUE(QFile::exists(copy + QStringLiteral(".txt")));

    // Two answers are used up in order: the path for the file dialog, then the button for the
    // error message. The path lies in a folder that does not exist, so opening has to fail.
    Questions.Answer(QStringList{dir.filePath(QStringLiteral("нет/такого.txt"))});
    Questions.Answer(mrOk);
    lyrics.LirOpenFile()->trigger();
    // One message in the whole test means that the earlier opening and saving reported nothing;
    // the failed opening also leaves the stored lyrics as they were.
    ASSERT_EQ(Questions.Messages.size(), 1u);
    EXPECT_TRUE(Questions.Messages[0].Text.startsWith(QStringLiteral("Не удалось открыть файл")));
    EXPECT_EQ(DB.Lirics(id), QStringLiteral("Что такое осень — это небо"));
}

// The new page is added after the window has made its bar, so the bar can only know it by building
// its links anew. Of the four visible pages the play lists and filters get no link, which leaves
// two, the last page first.
TEST_F(TInfoBarFixture, ShowingTheInfoBarRebuildsItsPageLinks)
{
    TKorvexMain window(Data, {});
    TKXInfoBar& bar = Panes(window).InfoBar();
    TKXTreePagesList& pages = Data.KXDataSet().TreePagesList();
    const TBaseList shown = pages.VisibleList();
    TKXTreePagePropertys years;
    years.Name = QStringLiteral("Годы выпуска");
    const int yearsIndex = pages.Add(years);
    pages.SetVisibleList({0, 1, 2, yearsIndex});
    window.show();
    bar.hide();
    bar.show();
    QCoreApplication::processEvents(); // the links are built once the showing is over
    ASSERT_EQ(bar.FindInTreeButtons().size(), 2u);
    EXPECT_EQ(bar.FindInTreeButtons()[0]->property("kxFullText").toString(), QStringLiteral("Годы выпуска"));
    EXPECT_EQ(bar.FindInTreeButtons()[1]->property("kxFullText").toString(), QStringLiteral("Дерево каталогов"));
    // The visible list is put back before the page is deleted, so that it never names an index
    // that is gone.
    pages.SetVisibleList(shown);
    pages.Delete(yearsIndex);
}

// Makes a picture of the window with every part of the bar filled; it checks no values itself.
TEST_F(TInfoBarFixture, Screenshot)
{
    const TDBFieldID id = AddSong(QStringLiteral("C:\\Музыка\\Кино\\Группа крови\\01 Группа крови.mp3"),
                                  QStringLiteral("Кино"), QStringLiteral("Группа крови"), QStringLiteral("Группа крови"));
    DB.SetLirics(id, QStringLiteral("Тёплое место, но улицы ждут\nОтпечатков наших ног.\nЗвёздная пыль на сапогах."));
    // The numbers fit together: 285 seconds at 320 kbit/s make 285 × 320000 / 8 = 11 400 000
    // bytes, close to the file size set below.
    DB.SetBitRate(id, 320);
    DB.SetSampleRate(id, 44100);
    DB.SetDuration(id, 285);
    DB.SetFileSize(id, 11403264);
    DB.SetPlayCount(id, 12);
    DB.SetRate(id, 204);
    DB.SetLastPlayedTime(id, 46000.875); // 9 December 2025, 21:00
    const TDBFieldID second = AddSong(QStringLiteral("C:\\Музыка\\Кино\\Группа крови\\02 Закрой за мной дверь.mp3"),
                                      QStringLiteral("Кино"), QStringLiteral("Группа крови"),
                                      QStringLiteral("Закрой за мной дверь, я ухожу"));
    TKXTreePagesList& pages = Data.KXDataSet().TreePagesList();
    const TBaseList shown = pages.VisibleList();
    TKXTreePagePropertys artists;
    artists.Name = QStringLiteral("Исполнители и альбомы");
    artists.Description = QStringLiteral("По исполнителям, затем по альбомам");
    artists.ImageIndex = 18;
    const int artistsIndex = pages.Add(artists);
    TKXTreePagePropertys years;
    years.Name = QStringLiteral("Годы выпуска");
    years.ImageIndex = 27;
    const int yearsIndex = pages.Add(years);
    pages.SetVisibleList({0, 1, artistsIndex, yearsIndex, 2});
    {
        // The window lives only in this block, so it is gone before the pages it shows are taken
        // away.
        TKorvexMain window(Data, {});
        TKXList& list = ShowList(window, {id, second});
        QCoreApplication::processEvents();
        Focus(list, id);
        // Lets the bar and the lyrics take over the focused song before the picture is taken.
        QCoreApplication::processEvents();
        SaveScreenshot(window, QStringLiteral("MainWindowInfoBar"));
    }
    pages.SetVisibleList(shown);
    // The page added last is deleted first, so that artistsIndex still names its page on the next
    // line.
    pages.Delete(yearsIndex);
    pages.Delete(artistsIndex);
}
