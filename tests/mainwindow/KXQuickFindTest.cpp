/*
 * Checks the search box of the main window and the commands that apply saved filters. The history
 * is tested alone first; the later tests share a fixture with a small catalogue, one finder and
 * one main list. A search goes from the box to the quick find object, through the finder, and on
 * success into the list and the history; on failure it leaves both alone and at most shows a
 * toast. Filter commands end in the same list and toasts, so these tell whether anything happened.
 */
#include "mainwindow/KXFilterCommands.h"
#include "mainwindow/KXFilterMenus.h"
#include "mainwindow/KXQuickFind.h"
#include "mainwindow/KXQuickFindBox.h"

#include "../views/list/ListTestSupport.h"

#include "browse/KXFilterList.h"
#include "browse/KXFilters.h"
#include "views/list/VTHighLightOptions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QCompleter>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Types Cyrillic text as a keyboard does (QTest's key clicks know Latin letters only).
void Type(QWidget* widget, const QString& text)
{
    // Each character is a key press of its own, carrying its text but no known key code, as an
    // edit inserts the event's text. sendEvent handles it before returning, so the event may live
    // on the stack.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

TEST(KXQuickFindHistoryTest, KeepsEachTextOnceMostRecentFirstAndAtMostForty)
{
    TKXQuickFindHistory history;
    // After the second Кино the order is Кино, ДДТ: a repeat moves up instead of being added. The
    // empty text is dropped, and Ария goes on top.
    for (const char* value : {"Кино", "ДДТ", "Кино", "", "Ария"})
        history.Add(QString::fromUtf8(value));
    EXPECT_EQ(history.Entries(), QStringList({"Ария", "Кино", "ДДТ"}));
    // Fifty new texts on a limit of 40 leave numbers 49 down to 10; the three names from above are
    // pushed out too.
    for (int i = 0; i < 50; ++i)
        history.Add(QStringLiteral("запрос %1").arg(i));
    ASSERT_EQ(history.Entries().size(), TKXQuickFindHistory::Limit);
    EXPECT_EQ(history.Entries().constFirst(), "запрос 49");
    EXPECT_EQ(history.Entries().constLast(), "запрос 10");
}

TEST(KXQuickFindHistoryTest, FiltersByPrefixWithoutCaseInHistoryOrder)
{
    TKXQuickFindHistory history;
    history.SetEntries({"Кукушка", "ДДТ", "кино", "Кино и немцы"});
    EXPECT_EQ(history.Entries(), QStringList({"Кукушка", "ДДТ", "кино", "Кино и немцы"}));
    // КИН finds both entries that start with it in spite of case and keeps them in stored order.
    // An empty prefix passes the whole history.
    const std::pair<QString, QStringList> cases[] = {
        {"", {"Кукушка", "ДДТ", "кино", "Кино и немцы"}},
        {"КИН", {"кино", "Кино и немцы"}},
        {"ку", {"Кукушка"}},
        {"Аквариум", {}},
    };
    for (const auto& [prefix, expected] : cases)
        EXPECT_EQ(history.Filtered(prefix), expected) << prefix.toStdString();
}

// A catalogue of five songs with a saved filter "Кино"; the quick search and the filter
// commands act on one main list and tell the user through recorded toasts.
class QuickFindTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document = NewListDocument(dir);
        // The second song's title, Кинозал, contains Кино but is another word, so a search by part
        // finds four songs, while a search by whole word or a filter by artist finds three.
        ids = AddSongs(db(), {{"Кино", "Звезда по имени Солнце"},
                              {"ДДТ", "Кинозал"},
                              {"Кино", "Группа крови"},
                              {"Ария", "Беспечный ангел"},
                              {"Кино", "Кукушка"}});
        TKXFilter* filter = document->FilterList()->Add("Кино");
        filter->AddFrame(fkxArtist, "Кино", 0, 0, 0, 0, 5, false, false);
        TKXFilter* nobody = document->FilterList()->Add("Аквариум");
        nobody->AddFrame(fkxArtist, "Аквариум", 0, 0, 0, 0, 5, false, false);
        finder = std::make_unique<TKXFinder>(db());
        finder->SetFieldSet({fkxTitle, fkxArtist, fkxAlbum, fkxFileName, fkxFolder, fkxComment});
        finder->SetFindMode(fmInclude);
        list = std::make_unique<TKXList>(document.get());
        list->SetColumnSet({{fkxArtist, 120}, {fkxTitle, 200}});
        list->SetItems(ids, kxlkAll, nullptr, "Все");
        quickFind = std::make_unique<TKXQuickFind>(*finder);
        quickFind->MainList = [this] { return list.get(); };
        quickFind->Toast = [this](const QString& text, int) { toasts << text; };
        filters = std::make_unique<TKXFilterCommands>(*document);
        // Reads the member when called, so a test can switch from no active list to the main list
        // after the commands are built.
        filters->ActiveList = [this] { return activeList; };
        filters->MainList = [this] { return list.get(); };
        filters->Toast = [this](const QString& text, int) { toasts << text; };
    }
    TKXDataBase& db() { return document->DataBase(); }

    // Members are destroyed in reverse order: the commands and the search before the list, finder
    // and document they use, and the folder last, after the document made in it.
    QTemporaryDir dir;
    std::unique_ptr<TKXDataSet> document;
    TDBFieldIDList ids;
    std::unique_ptr<TKXFinder> finder;
    std::unique_ptr<TKXList> list;
    std::unique_ptr<TKXQuickFind> quickFind;
    std::unique_ptr<TKXFilterCommands> filters;
    TKXList* activeList = nullptr;
    QStringList toasts;
};

TEST_F(QuickFindTest, AFoundTextFillsTheMainListAsASearchResultWithTheTextHighlighted)
{
    finder->SetCaseSens(true);
    ASSERT_TRUE(quickFind->QuickFind("Кин"));
    EXPECT_EQ(list->Items(), (TDBFieldIDList{ids[0], ids[1], ids[2], ids[4]}));
    EXPECT_EQ(list->ItemType(), kxlkFound);
    EXPECT_EQ(list->Title(), "Кин");
    EXPECT_EQ(list->ImageIndex(), TKXQuickFind::FoundImageIndex);
    const TVTHighLightOptions& options = *list->HighLightOptions();
    EXPECT_EQ(options.HighLightText(), "Кин");
    EXPECT_TRUE(options.CaseSens());
    EXPECT_TRUE(options.NeedHighLight());
    EXPECT_FALSE(options.SelectionOnly());
    EXPECT_FALSE(options.FirstOnly());
    EXPECT_EQ(options.HLFocusPos(), -1);
    EXPECT_TRUE(toasts.isEmpty());

    finder->SetFindMode(fmBeginer);
    ASSERT_TRUE(quickFind->QuickFind("Кино"));
    EXPECT_TRUE(list->HighLightOptions()->FirstOnly()); // only a match at the start counts
}

TEST_F(QuickFindTest, SearchingTheSameTextTwiceKeepsOneHistoryEntryAtTheTop)
{
    int historyChanges = 0;
    quickFind->OnHistoryChanged = [&historyChanges] { ++historyChanges; };
    // Three successful searches give three notices, though the last only moves Кино from second
    // place to first.
    for (const char* value : {"Кино", "Ария", "Кино"})
        quickFind->QuickFind(QString::fromUtf8(value));
    EXPECT_EQ(quickFind->History().Entries(), QStringList({"Кино", "Ария"}));
    EXPECT_EQ(historyChanges, 3);
}

TEST_F(QuickFindTest, NothingFoundOrNothingToSeekLeavesListAndHistoryAlone)
{
    // An empty text is refused silently, while a real text without a match gives one toast.
    // Neither enters the history, so a failed search is not offered again.
    EXPECT_FALSE(quickFind->QuickFind(""));
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_FALSE(quickFind->QuickFind("Аквариум"));
    EXPECT_EQ(toasts, QStringList({"\"Аквариум\" не найдено в базе данных."}));
    EXPECT_EQ(list->Items(), ids);
    EXPECT_EQ(list->ItemType(), kxlkAll);
    EXPECT_TRUE(quickFind->History().Entries().isEmpty());
}

TEST_F(QuickFindTest, AModeItemSearchesOnceInItsModeAndPutsTheFormerModeBack)
{
    ASSERT_TRUE(quickFind->QuickFindInMode("Кино", fmWholeWord));
    EXPECT_EQ(list->Items(), (TDBFieldIDList{ids[0], ids[2], ids[4]})); // not "Кинозал"
    EXPECT_EQ(finder->FindMode(), fmInclude);

    // A regular expression that does not compile is told, and the mode still comes back.
    EXPECT_FALSE(quickFind->QuickFindInMode("(Кино", fmRegExp));
    EXPECT_EQ(toasts.size(), 1);
    EXPECT_EQ(finder->FindMode(), fmInclude);
    EXPECT_EQ(list->Items(), (TDBFieldIDList{ids[0], ids[2], ids[4]}));
}

TEST_F(QuickFindTest, TheBoxMarksTheFindersModeInBoldAndFollowsTheSettings)
{
    TKXQuickFindBox box(*quickFind);
    const auto bold = [&box](TFinderWorkMode mode) { return box.ModeAction(mode)->font().bold(); };
    EXPECT_TRUE(bold(fmInclude));
    EXPECT_FALSE(bold(fmWholeWord));

    box.FindEdit()->setText("Кино");
    box.ModeAction(fmWholeWord)->trigger();
    // Whole-word search finds 3 songs where the bold mode would find 4, which proves the clicked
    // mode was used.
    EXPECT_EQ(list->GetItemsCount(), 3);
    EXPECT_TRUE(bold(fmInclude)); // one search only: the mark stays

    // Unlike a click on a mode item, this changes the finder lastingly, so the bold mark moves
    // with it.
    quickFind->ApplyFinderSettings({fkxTitle}, fmEq, true);
    EXPECT_EQ(finder->FieldSet(), TFieldSet({fkxTitle}));
    EXPECT_TRUE(finder->CaseSens());
    EXPECT_TRUE(bold(fmEq));
    EXPECT_FALSE(bold(fmInclude));
}

TEST_F(QuickFindTest, TypingNarrowsTheDropDownAndANonMatchingPrefixClosesIt)
{
    TKXQuickFindBox box(*quickFind);
    box.show();
    // Newest first, the history is now Ария, Кино, Кукушка; typing К then leaves the last two in
    // that order.
    for (const char* value : {"Кукушка", "Кино", "Ария"})
        quickFind->QuickFind(QString::fromUtf8(value));
    QLineEdit* edit = box.FindEdit();
    edit->setFocus();

    Type(edit, "К");
    ASSERT_TRUE(box.DropDownShown());
    QAbstractItemModel* shown = box.DropDown()->completionModel();
    ASSERT_EQ(shown->rowCount(), 2);
    EXPECT_EQ(shown->index(0, 0).data().toString(), "Кино");
    EXPECT_EQ(shown->index(1, 0).data().toString(), "Кукушка");

    // The edit now holds Кз, which starts no entry. Asking for the whole history ignores that text
    // and shows all three.
    Type(edit, "з");
    EXPECT_FALSE(box.DropDownShown());

    box.ShowWholeHistory();
    ASSERT_TRUE(box.DropDownShown());
    EXPECT_EQ(box.DropDown()->completionModel()->rowCount(), 3);
    box.DropDown()->popup()->hide();

    edit->setText("Ария");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(list->Items(), (TDBFieldIDList{ids[3]}));
}

TEST_F(QuickFindTest, ListFilterCommandsActOnlyOnACatalogueListAndTellWhenNoRowPasses)
{
    filters->SelectByFilter("Кино"); // no active list: nothing happens
    filters->FiltrateList("Кино");
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(list->ItemType(), kxlkAll);

    activeList = list.get();
    filters->SelectByFilter("Кино");
    EXPECT_EQ(list->SelectedItems(), (TDBFieldIDList{ids[0], ids[2], ids[4]}));
    // No row passes, so the user is told and the three rows selected before stay selected.
    filters->SelectByFilter("Аквариум");
    EXPECT_EQ(toasts, QStringList({"В списке нет элементов удовлетворяющих условиям фильтра Аквариум"}));
    EXPECT_EQ(list->SelectedItems().size(), 3u);

    filters->FiltrateList("Кино");
    EXPECT_EQ(list->Items(), (TDBFieldIDList{ids[0], ids[2], ids[4]}));
    EXPECT_EQ(list->ItemType(), kxlkFound);
}

TEST_F(QuickFindTest, FindingInTheCatalogueByFilterShowsThePassingItemsInCatalogueOrder)
{
    // The list holds only the song by Ария, which fails the filter, so the three songs shown must
    // come from the catalogue.
    list->SetItems({ids[3]}, kxlkList, nullptr, "Один");
    filters->FiltrateBase("Кино");
    EXPECT_EQ(list->Items(), (TDBFieldIDList{ids[0], ids[2], ids[4]}));
    EXPECT_EQ(list->Title(), "Фильтр \"Кино\"");
    EXPECT_EQ(list->ImageIndex(), TKXFilterCommands::FoundImageIndex);
    EXPECT_EQ(list->ItemType(), kxlkFound);

    // The short list is put back so that an untouched list can be told from a new result. An
    // unknown filter name is ignored in silence; a known one without matches gives a toast.
    list->SetItems({ids[3]}, kxlkList, nullptr, "Один");
    filters->FiltrateBase("Нет такого");
    EXPECT_TRUE(toasts.isEmpty());
    filters->FiltrateBase("Аквариум");
    EXPECT_EQ(toasts, QStringList({"В базен нет элементов удовлетворяющих условиям филтра + \"Аквариум\"."}));
    EXPECT_EQ(list->Items(), (TDBFieldIDList{ids[3]}));
    EXPECT_EQ(list->Title(), "Один");
}

TEST_F(QuickFindTest, AFilterMenuListsTheDocumentsFiltersWhenItOpens)
{
    QMenu menu;
    AttachFilterMenu(menu, *filters, &TKXFilterCommands::FiltrateBase);
    // Sends the signal by name, which fills the menu without opening it on the screen.
    QMetaObject::invokeMethod(&menu, "aboutToShow");
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[0]->text(), "Кино");
    EXPECT_EQ(menu.actions()[1]->text(), "Аквариум");
    document->FilterList()->Del(1);
    // The menu is rebuilt at this second opening: one entry is left, not the two old ones plus
    // one.
    QMetaObject::invokeMethod(&menu, "aboutToShow");
    ASSERT_EQ(menu.actions().size(), 1);
    menu.actions()[0]->trigger();
    EXPECT_EQ(list->Title(), "Фильтр \"Кино\"");
}

} // namespace
