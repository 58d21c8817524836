/*
 * Exercises the main window's edit commands against two controls side by side: a real list and a
 * fake that offers items without being a list. The tests move the focus, rebind the toolbars and
 * then trigger actions, checking which control they reach and which items are enabled. Questions
 * and file dialogs are answered from a script, so an answer has to be queued before the command
 * that asks for it. The history and play-list saving tests work on the same document and the same
 * three songs.
 */
#include "mainwindow/commands/KXEditCommands.h"

#include "CommandsTestSupport.h"
#include "ScriptedQuestions.h"

#include "catalogue/KXPlayLists.h"
#include "mainwindow/commands/KXMenuHost.h"
#include "platform/DriveTable.h"
#include "mainwindow/commands/KXMenus.h"
#include "views/list/KXList.h"
#include "views/list/KXListHistory.h"

#include <QApplication>
#include <QFile>
#include <QStringDecoder>
#include <QMainWindow>
#include <QSplitter>

#include <gtest/gtest.h>

namespace {

// A window with a list and a control beside it that shows items but is no list.
class EditCommandsTest : public ::testing::Test
{
protected:
    // The window has to be shown and activated before any test moves the focus, since a widget
    // gets the keyboard focus only in an active window.
    void SetUp() override
    {
        document = NewCommandsDocument(dir);
        ids = AddSongs(document->DataBase(), {{"Кино", "Кукушка"}, {"ДДТ", "Осень"}, {"Ария", "Штиль"}});
        auto* split = new QSplitter(&window);
        list = new TKXList(document.get(), split);
        list->SetItems(ids, kxlkAll, nullptr, QStringLiteral("Все"));
        fake = new TFakeControl(document.get(), split);
        // The fake's selection differs from its full contents, so a command that took all items
        // instead of the selected one would show up.
        fake->Selected = {ids[1]};
        fake->All = ids;
        window.setCentralWidget(split);
        host = new TMenuHost(*document, &window);
        commands = new TKXEditCommands(*host, &window);
        // Stands in for the target when the focus gives none; here it is the list.
        commands->FallbackControl = [this]() -> QWidget* { return list; };
        window.show();
        window.activateWindow();
        QApplication::processEvents();
    }
    // Moves the focus and lets its events arrive before the toolbars are bound, so that binding
    // sees the new control. Tests go through this rather than calling setFocus alone, as the item
    // states they check belong to the control bound here.
    void FocusOn(QWidget* control)
    {
        control->setFocus();
        QApplication::processEvents();
        commands->BindEditToolbars();
    }

    QTemporaryDir dir;
    // Declared before the window and therefore destroyed after it: the list and the fake are
    // children of the window's splitter and refer to this document until they go.
    std::unique_ptr<TKXDataSet> document;
    TDBFieldIDList ids;
    QMainWindow window;
    TKXList* list = nullptr;
    TFakeControl* fake = nullptr;
    TMenuHost* host = nullptr;
    TKXEditCommands* commands = nullptr;
    TScriptedQuestions questions;
};

TEST_F(EditCommandsTest, WithTheFocusOutsideAListDeleteIsOffButDeletingFromTheDiscWorksOnItsSelection)
{
    FocusOn(fake);
    ASSERT_EQ(commands->ActiveControl(), fake);
    EXPECT_EQ(commands->MainMenu->KXControl(), fake);
    EXPECT_FALSE(commands->lpDelFromList->isEnabled());
    EXPECT_FALSE(commands->ListModeSwith->isEnabled()) << "editing mode is a list's";
    QAction* fromDisc = ItemNamed(commands->FilesMenu(), QStringLiteral("Удалить с диска"));
    ASSERT_NE(fromDisc, nullptr);
    EXPECT_TRUE(fromDisc->isEnabled());
    // Answering no keeps the file and the item. The question alone proves that the command took
    // its selection from the fake, since it names only the second song.
    questions.Answer(mrNo);
    fromDisc->trigger();
    EXPECT_EQ(questions.Asked, QStringList{QStringLiteral("Вы действительно хотите удалить файл:\n\rДДТ - Осень.mp3")});

    FocusOn(list);
    EXPECT_TRUE(commands->lpDelFromList->isEnabled());
    EXPECT_TRUE(commands->ListModeSwith->isEnabled());
}

TEST_F(EditCommandsTest, ToolbarItemsActOnTheFocusedControlThroughTheirToolbar)
{
    // Set before FocusOn brings the item states up to date, because triggering a disabled QAction
    // does nothing and the undo would never arrive.
    fake->CanUndo = true;
    FocusOn(fake);
    // Items are picked by object name, and paste is left out on purpose so that its count of 0
    // shows each item reaches its own method only.
    for (QAction* item : commands->ListEditTool->actions())
        if (item->objectName() == QStringLiteral("ListUndo") || item->objectName() == QStringLiteral("ListCopy"))
            item->trigger();
    EXPECT_EQ(fake->Undos, 1);
    EXPECT_EQ(fake->Copies, 1);
    EXPECT_EQ(fake->Pastes, 0);
}

TEST_F(EditCommandsTest, FindAndReplaceIsOfferedForAListInEditorModeOnly)
{
    FocusOn(list);
    EXPECT_FALSE(commands->mmFindReplace->isEnabled());
    EXPECT_FALSE(commands->mmRegChangeSubmenu->isEnabled());
    // The switch is a toggle: the first trigger enters editor mode and brings the replace items to
    // life, the second one returns the list to play-list mode.
    commands->ListModeSwith->trigger();
    EXPECT_EQ(list->WorkMode(), wmEditor);
    EXPECT_TRUE(commands->ListModeSwith->isChecked());
    EXPECT_TRUE(commands->mmFindReplace->isEnabled());
    EXPECT_TRUE(commands->mmRegChangeSubmenu->isEnabled());
    commands->mmFindReplace->trigger(); // runs nothing
    commands->ListModeSwith->trigger();
    EXPECT_EQ(list->WorkMode(), wmPlayList);
}

TEST_F(EditCommandsTest, TheBackDropDownListsTheTwentyNearestEarlierFillings)
{
    // History follows the list attached here as the main one, so it is attached before the
    // fillings start.
    commands->AttachMainList(list);
    FocusOn(list);
    EXPECT_FALSE(commands->aGoBack->isEnabled()) << "the toolbar's pass leaves the history buttons alone";
    // The 31 fillings leave the 31st shown and 30 behind it. The menu takes the nearest 20, which
    // are numbers 30 down to 11. Taking i modulo 3 gives neighbouring fillings different songs.
    for (int i = 1; i <= 31; ++i)
        list->SetItems({ids[size_t(i % 3)]}, kxlkFound, nullptr, QStringLiteral("Поиск %1").arg(i));
    EXPECT_TRUE(commands->aGoBack->isEnabled());
    EXPECT_FALSE(commands->aGoForward->isEnabled());
    QMenu menu;
    commands->FillHistoryMenu(&menu, true);
    ASSERT_EQ(menu.actions().size(), TKXEditCommands::HistoryMenuMax);
    EXPECT_EQ(menu.actions().front()->text(), QStringLiteral("Поиск 30"));
    EXPECT_EQ(menu.actions().back()->text(), QStringLiteral("Поиск 11"));
    EXPECT_EQ(list->Title(), QStringLiteral("Поиск 31")) << "building the drop-down moves nothing";

    // Index 2 is the third step back: 30, 29, 28. The three fillings jumped over, 29 to 31, then
    // become the way forward, nearest first.
    menu.actions().at(2)->trigger();
    EXPECT_EQ(list->Title(), QStringLiteral("Поиск 28"));
    EXPECT_TRUE(commands->aGoForward->isEnabled());
    // The same menu is filled again, and the size of 3 shows that the twenty earlier entries were
    // dropped and not added to.
    commands->FillHistoryMenu(&menu, false);
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions().front()->text(), QStringLiteral("Поиск 29"));
}

TEST_F(EditCommandsTest, TheSelectionIsSavedAsAPlayListFileWithoutANewPlayList)
{
    FocusOn(fake);
    // The two chosen songs are not neighbours, so the missing "ДДТ" in the text proves that just
    // the selection is written.
    fake->Selected = {ids[0], ids[2]};
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("Избранное.m3u"));
    // The save dialog's answer is expected as a Windows path, while the test reads the file back
    // by its native path.
    questions.Answer(QStringList{TDriveTable::Current().ToWindowsPath(file)});
    const int playLists = document->DataBase().PlayLists()->Count();
    ASSERT_TRUE(commands->SaveSelectionAsPlayList());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QStringDecoder ansi("windows-1251"); // a ".m3u" file is written in the ANSI code page
    const QString text = ansi.decode(written.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Кино - Кукушка.mp3")));
    EXPECT_TRUE(text.contains(QStringLiteral("Ария - Штиль.mp3")));
    EXPECT_FALSE(text.contains(QStringLiteral("ДДТ")));
    EXPECT_EQ(document->DataBase().PlayLists()->Count(), playLists);
    // An empty list of names is what a cancelled file dialog returns.
    questions.Answer(QStringList());
    EXPECT_FALSE(commands->SaveSelectionAsPlayList()) << "cancelled: nothing written";
}

} // namespace
