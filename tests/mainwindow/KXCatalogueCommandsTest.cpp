/*
 * Checks how the catalogue commands save, load, open and close a catalogue, using real files in a
 * temporary folder and user answers scripted in advance. The fixture replaces the tick counter by
 * a number the tests advance by hand, and ties a block of additional data to the document's
 * streams. A typical test adds items straight to the database, runs a command, and then looks at
 * the file, the open catalogue with its name, and the questions asked. Answers must be queued in
 * the order in which the command will ask for them.
 */
#include "catalogue/KXDataBase.h"
#include "catalogue/KXPlayLists.h"
#include "mainwindow/KXCatalogueCommands.h"
#include "mainwindow/KXMainBlock.h"
#include "platform/DriveTable.h"
#include "views/document/KXDataSet.h"

#include "ScriptedQuestions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class KXCatalogueCommandsTest : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    TKXDataSet Document{Dir.filePath(QStringLiteral("guard"))};
    TKXCatalogueCommands Commands{Document};
    // Unsigned and 32 bits wide, so differences of ticks stay right across the wrap-around.
    uint32_t Now = 100000;
    TKXMainBlock Block;

    void SetUp() override
    {
        Commands.TickCount = [this] { return Now; };
        Document.OnSaveAdditionalData = [this](TCustomKXDocument*, QIODevice& stream) { Block.Write(stream); };
        Document.OnLoadAdditionalData = [this](TCustomKXDocument*, QIODevice& stream) { Block.Read(stream); };
        Document.LoadAdditionalData(QString());
    }
    QString ProgramPath(const QString& name) const
    {
        return TDriveTable::Current().ToWindowsPath(Dir.filePath(name));
    }
    // Adds an entry without creating the .mp3 file itself. The change mark is set explicitly, so
    // that the commands find unsaved work.
    void AddItem(const QString& title)
    {
        TKXMultiQueryParam query;
        const TDBFieldID id = Document.DataBase().AddFile(ProgramPath(title + QStringLiteral(".mp3")), query);
        Document.DataBase().ChangeFieldValue(fkxTitle, id, title);
        Document.DataBase().MarkChanged();
    }
};

TEST_F(KXCatalogueCommandsTest, SavedCataloguesOpenAgainAndACopyLeavesTheOpenFileAlone)
{
    TScriptedQuestions questions;
    const QString main = ProgramPath(QStringLiteral("Коллекция.dkb"));
    const QString copy = ProgramPath(QStringLiteral("Копия.dkb"));
    questions.Answer(QStringList{main}); // save without a name asks for one
    questions.Answer(QStringList{copy});
    AddItem(QStringLiteral("Осень"));

    ASSERT_TRUE(Commands.Save());
    EXPECT_EQ(Commands.FDBFileName, main);
    EXPECT_FALSE(Document.DataBase().DataIsChanged());
    EXPECT_EQ(Commands.Caption(), main + QStringLiteral(" (1 файлов в базе) - Korvex"));
    // Writes the copy under the second scripted name, while the open name and the recent files
    // stay with the first file.
    Commands.SaveAs();
    EXPECT_EQ(Commands.FDBFileName, main);
    EXPECT_EQ(Commands.RecentFiles, QStringList{main});
    EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("Копия.dkb"))));

    // Emptied first, so the one item counted after loading must have come from the copy.
    Document.DataBase().Clear();
    Commands.FDBFileName = copy;
    ASSERT_TRUE(Commands.Load());
    EXPECT_EQ(Document.DataBase().Count(), 1);
    // The file opened last stands first.
    EXPECT_EQ(Commands.RecentFiles, QStringList({copy, main}));
}

TEST_F(KXCatalogueCommandsTest, TheCloseQueryNeverLosesAnUnsavedCatalogue)
{
    struct TCase
    {
        const char* Name;
        bool AutoSave, HasName, RenamesPending;
        std::vector<TScriptedQuestions::TAnswer> Answers;
        TKXCatalogueCommands::TCloseAnswer Expected;
        bool Saved;
    };
    using A = TKXCatalogueCommands::TCloseAnswer;
    // The answers of a row are used in turn. In the last row the yes must go to the question about
    // renames and the no to the one about saving; the other way round the file would exist. In the
    // row before it the file is saved although the close is then refused.
    const TCase cases[] = {
        {"no closes unsaved", false, true, false, {mrNo}, A::caClose, false},
        {"cancel refuses", false, true, false, {mrCancel}, A::caRefuse, false},
        {"yes saves", false, true, false, {mrYes}, A::caClose, true},
        {"yes without a name, no file chosen", false, false, false, {mrYes, QStringList()}, A::caRefuse, false},
        {"saved at exit", true, true, false, {}, A::caClose, true},
        {"renames kept on no", true, true, true, {mrNo}, A::caRefuse, true},
        {"renames dropped on yes", false, true, true, {mrYes, mrNo}, A::caClose, false},
    };
    int round = 0;
    for (const TCase& c : cases) {
        TScriptedQuestions questions;
        for (const auto& answer : c.Answers)
            questions.Answer(answer);
        Document.DataBase().Clear();
        AddItem(QStringLiteral("Трек"));
        // A fresh name for each case, so a file left by an earlier one cannot influence the check
        // for existence.
        const QString file = QStringLiteral("закрытие%1.dkb").arg(round++);
        Commands.FDBFileName = c.HasName ? ProgramPath(file) : QString();
        Commands.AutoSaveAtExit = c.AutoSave;
        Document.DataBase().FileNamesChangedCnt = c.RenamesPending ? 1 : 0;
        EXPECT_EQ(Commands.CloseQuery(false, false, false), c.Expected) << c.Name;
        EXPECT_EQ(QFile::exists(Dir.filePath(file)), c.Saved) << c.Name;
        // Equal counts mean that no question came beyond the script and no scripted answer was
        // left over.
        EXPECT_EQ(questions.Asked.size(), qsizetype(c.Answers.size())) << c.Name;
    }
    Document.DataBase().FileNamesChangedCnt = 0;
}

TEST_F(KXCatalogueCommandsTest, AFailedSaveAtExitKeepsTheWindowOpen)
{
    TScriptedQuestions questions;
    questions.Answer(mrOk); // the failure is reported
    AddItem(QStringLiteral("Трек"));
    // The folder does not exist, so the file cannot be created. The single scripted answer goes to
    // the failure report, which means the save is tried without asking first.
    Commands.FDBFileName = ProgramPath(QStringLiteral("нет такой папки/база.dkb"));
    EXPECT_EQ(Commands.CloseQuery(false, false, false), TKXCatalogueCommands::TCloseAnswer::caRefuse);
    EXPECT_TRUE(questions.Messages.at(0).Caption == QStringLiteral("Ошибка сохранения базы данных"));
}

TEST_F(KXCatalogueCommandsTest, ThePlayerHidesTheWindowToTheTrayUnlessTheExitCommandCloses)
{
    // The next two calls each differ from this one in a single argument: setting the first or
    // clearing the last turns hiding into closing.
    EXPECT_EQ(Commands.CloseQuery(false, true, true), TKXCatalogueCommands::TCloseAnswer::caHideToTray);
    EXPECT_EQ(Commands.CloseQuery(true, true, true), TKXCatalogueCommands::TCloseAnswer::caClose);
    EXPECT_EQ(Commands.CloseQuery(false, true, false), TKXCatalogueCommands::TCloseAnswer::caClose);
}

TEST_F(KXCatalogueCommandsTest, ContinuousAutoSaveWaitsForQuietAndSavesAtMostEveryTenSeconds)
{
    Commands.AutoSaveAllTime = true;
    Commands.FDBFileName = ProgramPath(QStringLiteral("авто.dkb"));
    // Puts the last save twenty seconds back, so that just the wait for quiet can hold up the
    // first save.
    Commands.FLastSaveTime = Now - 20000;
    AddItem(QStringLiteral("Первый"));
    Commands.Changed();
    EXPECT_EQ(Commands.Caption().left(1), Commands.FDBFileName.left(1)); // no "*" with auto-save
    // The quiet must last longer than 300 ticks: exactly 300 is refused, 301 saves.
    Now += 300;
    EXPECT_FALSE(Commands.IdleAutoSave());
    Now += 1;
    EXPECT_TRUE(Commands.IdleAutoSave());
    AddItem(QStringLiteral("Второй"));
    Commands.Changed();
    // Quiet for long enough, but only 5000 ticks after the last save, so the ten-second limit
    // refuses. The next step makes it 10001 and the save goes through.
    Now += 5000;
    EXPECT_FALSE(Commands.IdleAutoSave());
    Now += 5001;
    EXPECT_TRUE(Commands.IdleAutoSave());

    // Across the wrap-around of the tick counter.
    AddItem(QStringLiteral("Третий"));
    // The last save lies 4096 ticks before the wrap and the change 256, so at tick 20000 they are
    // 24096 and 20256 ticks old. Comparing the raw values would put both in the future.
    Commands.FLastSaveTime = 0xFFFFF000u;
    Commands.FChangeTime = 0xFFFFFF00u;
    Now = 20000;
    EXPECT_TRUE(Commands.IdleAutoSave());
}

TEST_F(KXCatalogueCommandsTest, ADamagedFileIsRestoredFromItsBackupAndRewritten)
{
    TScriptedQuestions questions;
    const QString main = ProgramPath(QStringLiteral("Дом.dkb"));
    AddItem(QStringLiteral("Сохранённый"));
    Commands.FDBFileName = main;
    ASSERT_TRUE(Commands.SaveDataBase(main));
    ASSERT_TRUE(Commands.Load()); // writes the backup
    {
        // Opening for writing empties the file, and the block closes it again before Load reads
        // it.
        QFile damaged(Dir.filePath(QStringLiteral("Дом.dkb")));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("испорчено");
    }
    questions.Answer(mrYes);
    // Load reports failure even though the backup has brought the catalogue back, so the result
    // speaks of the file and not of the contents.
    EXPECT_FALSE(Commands.Load());
    EXPECT_EQ(Document.DataBase().Count(), 1);
    // Emptied so that the item can come from nowhere but the rewritten file.
    Document.DataBase().Clear();
    ASSERT_TRUE(Commands.Load()) << "the damaged file was rewritten from the backup";
    EXPECT_EQ(Document.DataBase().Count(), 1);

    // Without a backup the open catalogue stays on show under its own name.
    QFile::remove(Dir.filePath(QStringLiteral("Дом.dkbbak")));
    QFile(Dir.filePath(QStringLiteral("Дом.dkb"))).resize(10);
    // With no backup there is nothing to choose, just a message to confirm.
    questions.Answer(mrOk);
    EXPECT_FALSE(Commands.Load());
    EXPECT_EQ(Commands.FDBFileName, main);
    EXPECT_EQ(Document.DataBase().Count(), 1);
    EXPECT_EQ(questions.Asked.last(), QStringLiteral("Файл базы данных поврежден или имеет недопустимый формат."));
}

TEST_F(KXCatalogueCommandsTest, OpeningABrokenFileKeepsTheOpenCatalogueAndItsName)
{
    TScriptedQuestions questions;
    const QString main = ProgramPath(QStringLiteral("Моя.dkb"));
    const QString broken = ProgramPath(QStringLiteral("Чужая.dkb"));
    AddItem(QStringLiteral("Первый"));
    AddItem(QStringLiteral("Второй"));
    Commands.FDBFileName = main;
    ASSERT_TRUE(Commands.Save());
    {
        QFile file(Dir.filePath(QStringLiteral("Чужая.dkb")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("не база данных");
    }
    // The first round declines the restore and the second accepts it; both must leave the open
    // catalogue, its name and its caption as they were.
    for (TModalResult onBackup : {mrNo, mrYes}) {
        questions.Answer(QStringList{broken});
        questions.Answer(mrOk); // no backup: the damage is told
        Commands.Open();
        EXPECT_EQ(Commands.FDBFileName, main);
        EXPECT_EQ(Document.DataBase().Count(), 2);
        EXPECT_EQ(Document.DataBase().SourceFile(), main);
        EXPECT_EQ(Commands.Caption(), main + QStringLiteral(" (2 файлов в базе) - Korvex"));

        // With a backup that is itself broken, or the restore declined, likewise.
        QFile::copy(Dir.filePath(QStringLiteral("Чужая.dkb")), Dir.filePath(QStringLiteral("Чужая.dkbbak")));
        questions.Answer(QStringList{broken});
        questions.Answer(onBackup);
        if (onBackup == mrYes)
            questions.Answer(mrOk); // the backup did not restore
        Commands.Open();
        EXPECT_EQ(Commands.FDBFileName, main);
        EXPECT_EQ(Document.DataBase().Count(), 2);
        // Removed so that the next round starts without a backup again; QFile::copy also refuses
        // to overwrite an existing file.
        QFile::remove(Dir.filePath(QStringLiteral("Чужая.dkbbak")));
    }
    EXPECT_FALSE(Commands.FDoDBLoadFailProcess);
}

TEST_F(KXCatalogueCommandsTest, FlaggedItemsAndPlayListFilesCoverTheWholeCatalogue)
{
    for (const char* title : {"Первый", "Второй", "Третий"})
        AddItem(QString::fromUtf8(title));
    TKXDataBase& db = Document.DataBase();
    EXPECT_TRUE(Commands.FlaggedItems().empty());
    const TDBFieldIDList all = db.AllItem();
    db.SetUserFlag(all[2], true);
    db.SetUserFlag(all[0], true);
    // The flags were set on the third item and then the first, but the result follows the order of
    // the catalogue.
    EXPECT_EQ(Commands.FlaggedItems(), TDBFieldIDList({all[0], all[2]}));

    // A play list whose contents left its file behind is written back, or read back.
    TCustomDBPlayList made(&db, idumDelete, nullptr, {all[0]});
    made.SetName(QStringLiteral("Дорога"));
    // Fetches the list the catalogue holds, and the edits below go to that one and not to the
    // local list.
    TCustomDBPlayList* list = db.PlayLists()->GetItem(db.PlayLists()->Add(made));
    const QString file = ProgramPath(QStringLiteral("Дорога.m3u8"));
    ASSERT_TRUE(list->SaveAsM3U(file, nullptr));
    EXPECT_EQ(Commands.SaveChangedPlayLists(nullptr), 0) << "nothing differs yet";
    list->Add(all[1]);
    ASSERT_TRUE(list->DiffFromM3U());
    EXPECT_EQ(Commands.SaveChangedPlayLists(nullptr), 1);
    EXPECT_FALSE(list->DiffFromM3U());
    list->Add(all[2]);
    // Works in the other direction: the file still has the two songs written above, so reading it
    // back drops the third, which was added in memory alone.
    EXPECT_EQ(Commands.UpdatePlayListsFromFiles(nullptr), 1);
    EXPECT_EQ(list->List, TDBFieldIDList({all[0], all[1]}));
}

} // namespace
