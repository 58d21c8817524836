/*
 * Drives the shared popup menus of a document and checks what their commands do to a list, a tree
 * or a fake control. A popup is given its component first; an item then climbs from its submenu to
 * that popup to find the control, and the command works on the control's selection. States are set
 * by a separate pass, which the tests mostly call by hand because the popups are not opened.
 * Answers to questions are queued before the command is triggered, and the texts asked are read
 * back afterwards.
 */
#include "mainwindow/commands/KXMenuHost.h"

#include "CommandsTestSupport.h"
#include "ScriptedQuestions.h"
#include "../../players/FakePlayer.h"

#include "browse/KXColumnSets.h"
#include "browse/KXTreePages.h"
#include "catalogue/KXPlayLists.h"
#include "filework/ui/TagWriteQueryDlg.h"
#include "mainwindow/commands/KXColSetChecks.h"
#include "mainwindow/commands/KXControlTargets.h"
#include "mainwindow/commands/KXMenus.h"
#include "mainwindow/commands/KXPropertiesDialog.h"
#include "players/KXPlayer.h"
#include "views/list/KXList.h"
#include "views/tree/ui/KXListTree.h"
#include "views/tree/ui/KXTreeView.h"
#include "views/tree/ui/ListVTree.h"
#include "views/models/KXListModel.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Counts visible top-level windows of the given type across the whole application. A dialog left
// open by one check would be counted by the next, so the tests close what they open.
template <typename TDialog>
int OpenDialogs()
{
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        count += dynamic_cast<TDialog*>(window) && window->isVisible() ? 1 : 0;
    return count;
}

// Six songs in a list of a shown window, with the menu host of the document.
class MenuHostTest : public ::testing::Test
{
protected:
    // Attaches the list to the host, makes it the component of both list popups, and only then
    // shows the window and gives the list the focus. Commands that work on the focused control
    // depend on that last part.
    void SetUp() override
    {
        document = NewCommandsDocument(dir);
        ids = AddSongs(db(), {{"Кино", "Звезда по имени Солнце"}, {"ДДТ", "Осень"}, {"Кино", "Группа крови"},
                              {"Ария", "Беспечный ангел"}, {"Кино", "Кукушка"}, {"Алиса", "Трасса Е95"}});
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        list = new TKXList(document.get(), window.get());
        layout->addWidget(list);
        // The columns are set explicitly so that the tests don't depend on a default set.
        list->SetColumnSet({{fkxArtist, 120}, {fkxTitle, 200}});
        list->SetItems(ids, kxlkAll, nullptr, QStringLiteral("Все"));
        host = std::make_unique<TMenuHost>(*document, nullptr);
        host->AttachList(list);
        host->ListPopUp->SetPopupComponent(list);
        host->ListEditorPopUp->SetPopupComponent(list);
        window->show();
        window->activateWindow();
        list->setFocus();
        QApplication::processEvents();
    }
    TKXDataBase& db() { return document->DataBase(); }
    // Replaces the selection with whole rows, as the commands work on items and not on cells. An
    // empty list of rows just clears it.
    void Select(std::initializer_list<int> rows)
    {
        list->clearSelection();
        for (int row : rows)
            list->selectionModel()->select(list->Model().index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Looks an item up by its caption in the list popup. The same caption elsewhere, as in the
    // tree popup, needs ItemNamed with that popup.
    QAction* Item(const QString& caption) { return ItemNamed(host->ListPopUp, caption); }

    QTemporaryDir dir;
    // The order of these members matters: they are destroyed from the last to the first, so the
    // host goes before the window with its list, and the document outlives both.
    std::unique_ptr<TKXDataSet> document;
    TDBFieldIDList ids;
    std::unique_ptr<QWidget> window;
    TKXList* list = nullptr;
    std::unique_ptr<TMenuHost> host;
    TScriptedQuestions questions;
};

TEST_F(MenuHostTest, AnItemDeepInASubmenuFindsTheListThePopupWasOpenedOver)
{
    // The item sits in a submenu, so the search has to climb through the parent menus to reach the
    // popup that knows the list. The popup itself is accepted as a starting point too, and null
    // gives no target.
    QAction* album = Item(QStringLiteral("Альбом"));
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(host->QueryKXControlInterface(album), static_cast<IKXControlWithDBItems*>(list));
    EXPECT_EQ(host->QueryKXControlInterface(host->ListPopUp), static_cast<IKXControlWithDBItems*>(list));
    EXPECT_EQ(host->QueryKXControlInterface(nullptr), nullptr);
}

TEST_F(MenuHostTest, AClosedControlIsNoTargetAndItsCommandDoesNothing)
{
    Select({0, 1});
    // Deleting the widget also takes it out of the window's children, so the window won't delete
    // it again. The popup still has it as its component and must notice that it is gone.
    delete list;
    list = nullptr;
    EXPECT_EQ(host->QueryKXControlInterface(Item(QStringLiteral("Удалить с диска"))), nullptr);
    // With no target the command must end before its question, which is why no answer is queued
    // and the list of questions stays empty.
    Item(QStringLiteral("Удалить с диска"))->trigger();
    Item(QStringLiteral("Пометить"))->trigger();
    EXPECT_TRUE(questions.Asked.isEmpty());
    EXPECT_EQ(db().Count(), 6);
}

TEST_F(MenuHostTest, AControlOfAnotherDocumentIsNoTargetAndEveryTopItemIsDisabled)
{
    QTemporaryDir otherDir;
    std::unique_ptr<TKXDataSet> other = NewCommandsDocument(otherDir);
    // Declared after its document so that it is destroyed first. It is a real list, and the only
    // thing wrong with it is the document it belongs to.
    TKXList foreign(other.get());
    host->ListPopUp->SetPopupComponent(&foreign);
    host->ListPopUpUpdateItemsState(host->ListPopUp);
    // Separators are passed over because the check concerns only items that run a command.
    for (QAction* item : host->ListPopUp->actions())
        if (!item->isSeparator())
            EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    EXPECT_EQ(host->QueryKXControlInterface(Item(QStringLiteral("Копировать"))), nullptr);
}

TEST_F(MenuHostTest, ThePopupStatesFollowTheSelection)
{
    Select({});
    // Nothing is selected but the list has six rows, which separates playing (rows are enough)
    // from deleting (needs a selection) and the explorer (needs one row).
    host->ListPopUpUpdateItemsState(host->ListPopUp);
    EXPECT_TRUE(Item(QStringLiteral("Воспроизвести"))->isEnabled()) << "Tag 3: the list has rows";
    EXPECT_FALSE(Item(QStringLiteral("Удалить"))->isEnabled()) << "Tag 1";
    EXPECT_FALSE(Item(QStringLiteral("Проводник"))->isEnabled()) << "Tag 2";
    EXPECT_FALSE(Item(QStringLiteral("Найти на странице дерева"))->isVisible()) << "the list is linked to no tree";
    Select({2});
    host->ListPopUpUpdateItemsState(host->ListPopUp);
    EXPECT_TRUE(Item(QStringLiteral("Удалить"))->isEnabled());
    EXPECT_TRUE(Item(QStringLiteral("Проводник"))->isEnabled());
    EXPECT_TRUE(Item(QStringLiteral("Исполнителя"))->isEnabled()) << "negative Tags of run-time items";
    EXPECT_FALSE(host->tpCloseTab->isVisible()) << "only over the page tabs";
}

TEST_F(MenuHostTest, AListFedByTheTreeOfTreePagesFindsItsItemOnTheChosenPage)
{
    // The pages are loaded before the tree gets the document, as the submenu checked below must
    // have pages to offer.
    ASSERT_TRUE(LoadDefaultTreePages(document->TreePagesList()));
    TKXListTree trees(window.get());
    trees.SetKXList(list);
    trees.SetDataSet(document.get());
    // Setting the tree's items comes after it is tied to the list, and it is this tie that makes
    // the find item visible, unlike in the test before.
    trees.SetItems(ids);
    ASSERT_EQ(list->TreeLink(), &trees);
    Select({1});
    host->ListPopUpUpdateItemsState(host->ListPopUp);
    QAction* findInTree = Item(QStringLiteral("Найти на странице дерева"));
    ASSERT_NE(findInTree, nullptr);
    EXPECT_TRUE(findInTree->isVisible());
    ASSERT_NE(findInTree->menu(), nullptr);
    const QList<QAction*> pages = findInTree->menu()->actions();
    ASSERT_FALSE(pages.isEmpty());
    QAction* page = pages.back();
    // Items created at run time carry a negative Tag, here the page's number with its sign turned.
    // A Tag of -4, for example, leads to page 4.
    const int kxPage = -ItemTag(page);
    page->trigger();
    ASSERT_NE(trees.ActiveTree(), nullptr);
    EXPECT_EQ(trees.ActiveTree()->Tree().KXPageIndex(), kxPage);
    // The node found may stand for several songs, so the check asks only that the chosen song is
    // among those selected.
    const TDBFieldIDList shown = trees.ActiveTree()->GetSelectedItems();
    EXPECT_NE(std::find(shown.begin(), shown.end(), ids[1]), shown.end());

    // The list outlives this local tree, so the link is cut before the tree is destroyed.
    trees.SetKXList(nullptr);
    EXPECT_EQ(list->TreeLink(), nullptr) << "a tree that lets go of the list unlinks it";
}

TEST_F(MenuHostTest, DeletingSixFilesFromTheDiscNamesFourAndAnsweringNoKeepsThem)
{
    // With six files the question gives the number, names the first four in row order and ends in
    // dots. A single file gets the shorter wording, which the last check builds directly.
    Select({0, 1, 2, 3, 4, 5});
    questions.Answer(mrNo);
    Item(QStringLiteral("Удалить с диска"))->trigger();
    ASSERT_EQ(questions.Messages.size(), 1u);
    const TKXMessage& asked = questions.Messages[0];
    EXPECT_EQ(asked.Caption, QStringLiteral("Удаление"));
    EXPECT_EQ(asked.Buttons, TMsgDlgButtons(mbYes | mbNo | mbCancel));
    EXPECT_EQ(asked.DefaultButton, mbNo) << "nobody to ask deletes nothing";
    EXPECT_EQ(asked.Text, QStringLiteral("Вы действительно хотите удалить\n\rвыбранные файлы (6 штук)\n\r\n\r"
                                         "Кино - Звезда по имени Солнце.mp3\n\rДДТ - Осень.mp3\n\r"
                                         "Кино - Группа крови.mp3\n\rАрия - Беспечный ангел.mp3\n\r..."));
    EXPECT_EQ(db().Count(), 6);
    EXPECT_EQ(list->GetItemsCount(), 6);
    EXPECT_EQ(BuildDeleteQuestion(db(), {ids[1]}), QStringLiteral("Вы действительно хотите удалить файл:\n\rДДТ - Осень.mp3"));
}

TEST_F(MenuHostTest, DeletingFromTheCatalogueAnsweredYesDropsRowsAndItems)
{
    Select({1, 3});
    questions.Answer(mrYes);
    // The command is called directly, and the item serves only as the sender from which the popup
    // and its list are found. Its own command would delete from the list and not from the
    // catalogue.
    host->_DeleteFromBase(Item(QStringLiteral("Удалить")));
    EXPECT_EQ(questions.Asked, QStringList{QStringLiteral("Вы действительно хотите удалить выделенные композиции из базы данных?")});
    EXPECT_EQ(db().Count(), 4);
    // Rows 1 and 3 are gone without a refill by the test: the list itself follows the removal from
    // the catalogue and keeps the order of the rest.
    EXPECT_EQ(list->Items(), (TDBFieldIDList{ids[0], ids[2], ids[4], ids[5]}));
}

TEST_F(MenuHostTest, DeletingFromTheListNeedsItsFocusAndAsksOnlyForAPlayList)
{
    Select({0});
    // The selection and the popup's component stay as they were, so the focus is the one thing
    // that makes the first attempt fail.
    window->setFocus(); // the list loses the focus
    QApplication::processEvents();
    Item(QStringLiteral("Удалить"))->trigger();
    EXPECT_EQ(list->GetItemsCount(), 6) << "an unfocused list keeps its rows";

    list->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(list->hasFocus());
    Item(QStringLiteral("Удалить"))->trigger();
    EXPECT_EQ(list->GetItemsCount(), 5);
    // No answer was queued, since a list filled from elsewhere than a play list loses its rows
    // without a question.
    EXPECT_TRUE(questions.Asked.isEmpty()) << "only a shown play list asks";
    EXPECT_EQ(db().Count(), 6) << "the catalogue keeps the item";
}

TEST_F(MenuHostTest, MarkingAndUnmarkingSetTheUserFlagOfTheSelection)
{
    Select({1, 4});
    Item(QStringLiteral("Пометить"))->trigger();
    EXPECT_TRUE(db().UserFlag(ids[1]));
    EXPECT_TRUE(db().UserFlag(ids[4]));
    EXPECT_FALSE(db().UserFlag(ids[0]));
    // Only one of the two marked songs is selected again, so the other must keep its flag.
    Select({4});
    Item(QStringLiteral("Снять пометку"))->trigger();
    EXPECT_FALSE(db().UserFlag(ids[4]));
    EXPECT_TRUE(db().UserFlag(ids[1]));
}

TEST_F(MenuHostTest, WritingChangedTagsWhenNothingDiffersOpensNoDialog)
{
    for (TDBFieldID id : ids)
        db().SetState(id, 0); // every item matches its file's tag
    // The same single row is used for both commands. The first one filters out songs whose tags
    // match the file and has nothing left, the second writes the selection regardless.
    Select({0});
    Item(QStringLiteral("Записать теги в измененные файлы"))->trigger();
    EXPECT_EQ(OpenDialogs<TTagWriteQueryDlg>(), 0);
    Item(QStringLiteral("Записать теги в выделенные файлы"))->trigger();
    EXPECT_EQ(OpenDialogs<TTagWriteQueryDlg>(), 1) << "the selected files are written whether changed or not";
    // The dialog does not block the test, so it is closed here and can't be counted by a later
    // one.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (dynamic_cast<TTagWriteQueryDlg*>(window))
            window->close();
}

TEST_F(MenuHostTest, ThePropertiesOpenTheTagEditorOverTheSelection)
{
    Select({0, 1, 2, 3, 4, 5});
    Item(QStringLiteral("Свойства"))->trigger();
    TKXPropertiesDialog* dialog = nullptr;
    // The dialog is reached through the application's windows because the command returns no
    // pointer to it. Hidden ones are ignored.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<TKXPropertiesDialog*>(window); found && found->isVisible())
            dialog = found;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Свойства - Все")) << "every row selected: the list's title";
    EXPECT_TRUE(dialog->isModal());
    dialog->close();
}

TEST_F(MenuHostTest, CommandsReachAControlThatIsNeitherListNorTree)
{
    // The fake counts its calls, so each command can be seen to arrive exactly once through the
    // common interface, without a list or tree behind it.
    TFakeControl fake(document.get());
    fake.Selected = {ids[0]};
    fake.All = ids;
    fake.CanUndo = true;
    host->TreePopUp->SetPopupComponent(&fake);
    ItemNamed(host->TreePopUp, QStringLiteral("Отменить правку"))->trigger();
    ItemNamed(host->TreePopUp, QStringLiteral("Копировать"))->trigger();
    ItemNamed(host->TreePopUp, QStringLiteral("Вставить"))->trigger();
    EXPECT_EQ(fake.Undos, 1);
    EXPECT_EQ(fake.Copies, 1);
    EXPECT_EQ(fake.Pastes, 1);

    host->ListEditorPopUp->SetPopupComponent(&fake);
    // Changing the case of letters needs an editor list. For the fake the command shows an error,
    // and the queued answer closes it.
    questions.Answer(mrOk);
    ItemNamed(host->ListEditorPopUp, QStringLiteral("ВСЕ ЗАГЛАВНЫЕ"))->trigger();
    ASSERT_EQ(questions.Messages.size(), 1u);
    EXPECT_EQ(questions.Messages[0].Text, QStringLiteral("Невозможно выполнить операцию для данного контрола"));
    EXPECT_EQ(questions.Messages[0].Type, mtError);
}

TEST_F(MenuHostTest, TheSortSubmenuOffersSixtyFourFieldsAndTicksTheListsSortField)
{
    QMenu* sort = host->lhpSortSubitem;
    // The count covers every action in the submenu, so a separator or an extra item would break it
    // as well as a missing field.
    ASSERT_EQ(sort->actions().size(), 64);
    EXPECT_EQ(sort->actions().front()->text(), FieldCaption(fkxTitle));
    EXPECT_EQ(sort->actions().back()->text(), FieldCaption(fkxBrokenLink));
    host->ListHeaderPopUpSrc->SetPopupComponent(list);
    ItemNamed(sort, FieldCaption(fkxAlbum))->trigger();
    EXPECT_EQ(list->SortField(), fkxAlbum);
    host->ListHeaderPopUpSrcUpdateItemsState(host->ListHeaderPopUpSrc);
    // Each item's tick is compared with whether its caption is the album's, which checks in one go
    // that the album is ticked and the others are not.
    for (QAction* item : sort->actions())
        EXPECT_EQ(item->isChecked(), item->text() == FieldCaption(fkxAlbum)) << item->text().toStdString();
    EXPECT_EQ(host->lhSortSubitem->actions().size(), 64) << "the other header popup sorts as well";
}

TEST_F(MenuHostTest, TheSelectorTicksTheSetWithTheListsFieldsWhateverTheirWidths)
{
    TKXColSetList& sets = *document->ColSetList();
    // Cleared first so that only the two sets added below can match the list's fields.
    sets.Clear();
    sets.Add(QStringLiteral("Стандарт"), {{fkxArtist, 100}, {fkxTitle, 200}});
    sets.Add(QStringLiteral("Подробно"), {{fkxArtist, 100}, {fkxTitle, 200}, {fkxAlbum, 90}});
    QMenu* selector = host->ListColSetSelector;
    ASSERT_NE(ItemNamed(selector, QStringLiteral("Стандарт")), nullptr) << "rebuilt on the sets' notification";
    // The fields and their order are those of the first set, but the widths are 300 and 50 instead
    // of 100 and 200. The second set has one more field and must stay unticked.
    list->SetColumnSet({{fkxArtist, 300}, {fkxTitle, 50}});
    UpdateColSetSelectorChecks(*list, selector);
    EXPECT_TRUE(ItemNamed(selector, QStringLiteral("Стандарт"))->isChecked());
    EXPECT_FALSE(ItemNamed(selector, QStringLiteral("Подробно"))->isChecked());
    EXPECT_FALSE(ItemNamed(selector, QStringLiteral("Эскизы обложек альбомов"))->isChecked());

    // In the album view the tick moves from the column set to the group field and the view's own
    // item, although the columns are still those of the first set.
    list->SetGroupField(fkxGenre);
    list->SetViewType(tvtAlbums);
    UpdateColSetSelectorChecks(*list, selector);
    EXPECT_FALSE(ItemNamed(selector, QStringLiteral("Стандарт"))->isChecked());
    EXPECT_TRUE(ItemNamed(selector, FieldCaption(fkxGenre))->isChecked());
    EXPECT_FALSE(ItemNamed(selector, FieldCaption(fkxArtist))->isChecked());
    EXPECT_TRUE(ItemNamed(selector, QStringLiteral("Эскизы обложек альбомов"))->isChecked());

    list->SetViewType(tvtList);
    // The selector's component is handed over as a property and its opening is imitated by the
    // signal. The chosen set must then reach this list and give it three columns.
    selector->setProperty("popupComponent", QVariant::fromValue<QObject*>(list));
    Q_EMIT selector->aboutToShow();
    ItemNamed(selector, QStringLiteral("Подробно"))->trigger();
    EXPECT_EQ(list->ColumnSet().size(), 3u);
}

TEST_F(MenuHostTest, ThePopupsKeysActOnTheFocusedListWithCurrentStates)
{
    Select({0, 1});
    // Two rows are selected and the popup was never opened, so a key has to be judged by states
    // brought up to date at that moment. Otherwise F12 might run on stale ones.
    QTest::keyClick(list, Qt::Key_F12);
    EXPECT_TRUE(questions.Asked.isEmpty()) << "the explorer item needs exactly one selected row";
    questions.Answer(mrNo);
    QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_EQ(questions.Messages.size(), 1u);
    EXPECT_EQ(questions.Messages[0].Caption, QStringLiteral("Удаление"));
    EXPECT_EQ(host->ListPopUp->PopupComponent(), list);
}

TEST_F(MenuHostTest, PlayListsAreOfferedNestedByTheirNameLevelsAndTakeTheSelection)
{
    TDBPlayLists& lists = *db().PlayLists();
    // The backslash separates the levels of a name. "Рок" and "рок" fall into one group, shown in
    // the spelling that came first, which leaves three entries at the top.
    for (const QString& name : {QStringLiteral("Рок\\Кино"), QStringLiteral("Поп"), QStringLiteral("рок\\ДДТ"),
                                QStringLiteral("Авторские")}) {
        TCustomDBPlayList made(&db(), idumDelete, nullptr);
        made.SetName(name);
        lists.Add(made);
    }
    QMenu* sendTo = host->lpSendToSubmenu;
    ASSERT_TRUE(sendTo->menuAction()->isVisible()) << "rebuilt on the play lists' notification";
    QStringList top;
    for (QAction* item : sendTo->actions())
        top << item->text();
    EXPECT_EQ(top, (QStringList{QStringLiteral("Рок"), QStringLiteral("Авторские"), QStringLiteral("Поп")}))
        << "groups first, then the lists of the level by name";
    QMenu* rock = sendTo->actions().front()->menu();
    ASSERT_NE(rock, nullptr);
    ASSERT_EQ(rock->actions().size(), 2);
    // "ДДТ" was added after "Кино" but sorts before it, so the item triggered below, number 1, is
    // "Кино".
    EXPECT_EQ(rock->actions()[0]->text(), QStringLiteral("ДДТ"));

    // Rows 0 and 3 are sent, and the play list must receive them in row order.
    Select({0, 3});
    rock->actions()[1]->trigger();
    const TCustomDBPlayList* kino = lists.GetItem(lists.IndexOfName(QStringLiteral("Рок\\Кино")));
    EXPECT_EQ(kino->List, (TDBFieldIDList{ids[0], ids[3]}));
}

TEST_F(MenuHostTest, DeletingPlayListsAsksFirstAndDeletesOnlyOnYes)
{
    TDBPlayLists& lists = *db().PlayLists();
    TCustomDBPlayList made(&db(), idumDelete, nullptr);
    made.SetName(QStringLiteral("Дорога"));
    lists.Add(made);
    TFakeControl fake(document.get());
    // The fake points to the catalogue's own play list and not to the local copy, since the
    // command has to delete that one.
    fake.PlayLists = {lists.GetItem(0)};
    host->TreePopUp->SetPopupComponent(&fake);
    // Whether the delete item is visible depends on the selected play lists, so the pass runs
    // after they are set.
    host->ListPopUpUpdateItemsState(host->TreePopUp);
    QAction* remove = ItemNamed(host->TreePopUp, QStringLiteral("Удалить список"));
    ASSERT_TRUE(remove->isVisible());
    questions.Answer(mrNo);
    remove->trigger();
    EXPECT_EQ(lists.Count(), 1);
    ASSERT_EQ(questions.Messages.size(), 1u);
    EXPECT_EQ(questions.Messages[0].Caption, QStringLiteral("Удаление списков воспроизведения"));
    // The same item is triggered a second time with yes, so the only difference from the first run
    // is the answer.
    questions.Answer(mrYes);
    remove->trigger();
    EXPECT_EQ(lists.Count(), 0);
}

TEST_F(MenuHostTest, PlayingFromAControlThatIsNoListPlaysItsSelection)
{
    // Declared before the player that uses it, so it is destroyed after it. Both flags are set so
    // that the player finds a driver it can play with.
    TFakePlayer driver;
    driver.IsReady = true;
    driver.CanUse = true;
    TKXPlayer player(&db(), TKXPlayer::TWatchMode::wmManual);
    player.SetControl(&driver);
    host->Player = &player;
    TFakeControl tree(document.get());
    // Chosen out of catalogue order, so the result shows that the play list keeps the order of the
    // selection and takes nothing else from All.
    tree.Selected = {ids[4], ids[2]};
    tree.All = ids;
    host->ListPopUp->SetPopupComponent(&tree);
    host->ListPopUpUpdateItemsState(host->ListPopUp);
    Item(QStringLiteral("Воспроизвести"))->trigger();
    ASSERT_NE(player.PlayList(), nullptr);
    EXPECT_EQ(player.PlayList()->List, (TDBFieldIDList{ids[4], ids[2]}));
    // The host outlives this local player and must not keep a pointer to it; the player in turn
    // lets go of the driver.
    host->Player = nullptr;
    player.SetControl(nullptr);
}

} // namespace
