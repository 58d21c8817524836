// The tag editor's decisions: groups of a selection, mixed values, which values an edit
// reaches, and writing the edited values into the files through the delivered plug-in.
#include "filework/ui/FileEditorModel.h"

#include "filework/KXPlayerServices.h"
#include "ScriptedQuestions.h"
#include "TagEditorTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The ID3v2 frame as mutagen, an independent reader, sees it ("" when the frame is missing).

struct TPlayer : TKXPlayerServices {
    // The song reported as playing; null, the default, means that none is.
    TDBFieldID Playing = nullptr;
    // The names of the pause calls in the order they came, so that a test can check the order as
    // well as the number.
    QStringList Calls;
    TDBFieldID NowPlayningID() const override { return Playing; }
    void DoHardPause(TDBFieldID) override { Calls << QStringLiteral("pause"); }
    void DoHardUnPause() override { Calls << QStringLiteral("unpause"); }
};

struct TPlayingDataSet : TTestDataSet {
    TKXPlayerServices* Player() const override { return &FPlayer; }
    // Mutable because Player() is const but hands out a pointer through which the player can be
    // changed.
    mutable TPlayer FPlayer;
};

// Copies of a tagged fixture in a music folder, with catalogue items that hold what the files
// hold (as after a tag-read run).
class FileEditorModel : public ::testing::Test
{
protected:
    TDBFieldID AddSong(const QString& name, const QString& artist, const QString& album, const QString& title)
    {
        return FSongs.AddSong(name, artist, album, title);
    }
    // Writes the files of the songs as the catalogue holds them.
    void WriteCatalogueIntoFiles(const TDBFieldIDList& ids)
    {
        // Tests that look at untouched fields run this first. With the catalogue's values in the
        // files, a value found later proves that the write kept it. UpdateParent follows the run,
        // once its results exist.
        TDBTagWriteThread run;
        run.SetDataSet(&FDataSet);
        run.SetUpdateList(ids);
        RunToEnd(run);
        run.UpdateParent();
    }
    TFileEditorWriteResult WriteToEnd(TFileEditorModel& model, bool undo = false)
    {
        TFileEditorWriteResult result;
        QEventLoop loop;
        // The result is stored before the loop is told to quit, as the waiting code reads it right
        // afterwards. The callback has to come from the event loop: a quit before exec would be
        // lost.
        auto done = [&](const TFileEditorWriteResult& r) {
            result = r;
            loop.quit();
        };
        const bool started = undo ? model.Undo(done) : model.Write(done);
        // ASSERT cannot be used in a function that returns a value, so a failed start is only
        // noted. The loop is then skipped, since no callback would end it, and the untouched
        // default result is returned.
        EXPECT_TRUE(started);
        if (started)
            loop.exec();
        return result;
    }
    QString Host(const QString& name) const { return FSongs.Host(name); }

    TPlayingDataSet FDataSet;
    TSongFolder FSongs{FDataSet};
};

} // namespace

TEST_F(FileEditorModel, OneItemEditedIsWrittenIntoItsFileAndTheCatalogueWithOneUndoStep)
{
    TKXDataBase& db = FDataSet.DataBase();
    const TDBFieldID song = AddSong("a.mp3", "Кино", "Группа крови", "Звезда");
    // A second song that is not handed to the model; its file is read later to show that the write
    // stays within the selection.
    const TDBFieldID other = AddSong("b.mp3", "Аквариум", "Радио Африка", "Рок-н-ролл мёртв");
    WriteCatalogueIntoFiles({song, other});
    // Set only after the preparing run, so that the recorded calls belong to the edit's own write.
    FDataSet.FPlayer.Playing = song;

    // Without a grouping field each item forms its own group.
    TFileEditorModel model(FDataSet, {song});
    ASSERT_EQ(model.GroupCount(), 1);
    EXPECT_EQ(model.Value(0, fkxTitle), "Звезда");
    EXPECT_TRUE(model.SetValue(0, fkxTitle, QStringLiteral("Звезда по имени Солнце")));
    // SetValue answers whether something changed, so repeating the present value gives false and
    // does not mark the item for writing.
    EXPECT_FALSE(model.SetValue(0, fkxArtist, QStringLiteral("Кино"))) << "the same text is no edit";
    EXPECT_EQ(db.Title(song), "Звезда") << "the catalogue sees nothing before the write";
    EXPECT_EQ(model.ChangedItems().size(), 1u);

    const TFileEditorWriteResult result = WriteToEnd(model);
    EXPECT_EQ(result.Written, 1);
    EXPECT_TRUE(result.FailedFiles.isEmpty());
    EXPECT_EQ(MutagenFrame(Host("a.mp3"), "TIT2"), "Звезда по имени Солнце");
    EXPECT_EQ(MutagenFrame(Host("a.mp3"), "TPE1"), "Кино");
    EXPECT_EQ(MutagenFrame(Host("b.mp3"), "TIT2"), "Рок-н-ролл мёртв");
    EXPECT_EQ(db.Title(song), "Звезда по имени Солнце");
    // The flag is a bit within the state, so it is masked out and the other bits do not matter.
    EXPECT_EQ(db.State(song) & KXStateDiffersFromTag, 0) << "the catalogue equals the file again";
    EXPECT_EQ(FDataSet.FPlayer.Calls, (QStringList{"pause", "unpause"})) << "the playing file is paused";
    EXPECT_FALSE(model.HasChanges());

    // Undo is a write of its own: it reports one file written and puts the old title back into the
    // catalogue as well as the file.
    ASSERT_TRUE(model.CanUndo());
    EXPECT_EQ(WriteToEnd(model, true).Written, 1);
    EXPECT_EQ(db.Title(song), "Звезда");
    EXPECT_EQ(MutagenFrame(Host("a.mp3"), "TIT2"), "Звезда") << "undo reaches the file too";
}

TEST_F(FileEditorModel, ManyItemsKeepTheirOwnValuesOfFieldsNobodyTouched)
{
    TKXDataBase& db = FDataSet.DataBase();
    const TDBFieldID a = AddSong("a.mp3", "Кино", "Группа крови", "Звезда");
    const TDBFieldID b = AddSong("b.mp3", "Кино", "Группа крови", "Кукушка");
    const TDBFieldID c = AddSong("c.mp3", "Кино", "Звезда по имени Солнце", "Пачка сигарет");
    WriteCatalogueIntoFiles({a, b, c});

    // One group per album: the edit of the first album reaches both its songs.
    TFileEditorModel model(FDataSet, {a, b, c}, fkxAlbum);
    ASSERT_EQ(model.GroupCount(), 2);
    // The order of the groups is not assumed; the index of the wanted album is looked up by its
    // title.
    const int first = model.GroupTitle(0) == "Группа крови" ? 0 : 1;
    EXPECT_EQ(model.GroupItems(first).size(), 2u);
    // Within the first album the titles are "Звезда" and "Кукушка" but the artist is the same, so
    // only the title is mixed.
    EXPECT_TRUE(model.IsMixed(first, fkxTitle));
    EXPECT_FALSE(model.IsMixed(first, fkxArtist));
    EXPECT_TRUE(model.SetValue(first, fkxArtist, QStringLiteral("Виктор Цой")));

    // The two songs of the edited album are written, and the third is not counted, as nothing in
    // its group changed.
    EXPECT_EQ(WriteToEnd(model).Written, 2);
    for (const char* name : {"a.mp3", "b.mp3"})
        EXPECT_EQ(MutagenFrame(Host(name), "TPE1"), "Виктор Цой") << name;
    EXPECT_EQ(MutagenFrame(Host("a.mp3"), "TIT2"), "Звезда") << "an untouched mixed field keeps each value";
    EXPECT_EQ(MutagenFrame(Host("b.mp3"), "TIT2"), "Кукушка");
    EXPECT_EQ(MutagenFrame(Host("c.mp3"), "TPE1"), "Кино") << "the other group is not written";
    EXPECT_EQ(db.Artist(b), "Виктор Цой");
    EXPECT_EQ(db.Title(b), "Кукушка");
}

TEST_F(FileEditorModel, AFailedWriteNamesItsFileAndLeavesItsItemAsItsFile)
{
    TKXDataBase& db = FDataSet.DataBase();
    const TDBFieldID a = AddSong("a.mp3", "Кино", "Группа крови", "Звезда");
    const TDBFieldID b = AddSong("b.mp3", "Кино", "Группа крови", "Кукушка");
    WriteCatalogueIntoFiles({a, b});

    TFileEditorModel model(FDataSet, {a, b});
    // Changes both items, so that one write can succeed while the other fails.
    EXPECT_TRUE(model.CopyToAll(fkxAlbum, QStringLiteral("Последний герой")));
    // The file must go first, because a folder cannot be made under a name that is still taken.
    ASSERT_TRUE(QFile::remove(Host("b.mp3")));
    ASSERT_TRUE(QDir().mkdir(Host("b.mp3"))) << "a folder in the file's place: it cannot be written";

    const TFileEditorWriteResult result = WriteToEnd(model);
    EXPECT_EQ(result.Written, 1);
    EXPECT_EQ(result.FailedFiles, QStringList{db.AbsPath(b)});
    EXPECT_EQ(MutagenFrame(Host("a.mp3"), "TALB"), "Последний герой");
    EXPECT_EQ(db.Album(a), "Последний герой");
    EXPECT_EQ(db.Album(b), "Группа крови") << "the catalogue stays as the file that was not written";
    // Of the two edits, the one that was written is settled and the other remains in the buffer.
    EXPECT_EQ(model.ChangedItems().size(), 1u) << "the failed edit stays for another try";

    TScriptedQuestions questions;
    // The warning waits for an answer, so one is queued before the report is made.
    questions.Answer(mrOk);
    TFileEditorModel::ReportWriteResult(result);
    ASSERT_EQ(questions.Asked.size(), 1);
    EXPECT_TRUE(questions.Asked[0].contains(db.AbsPath(b)));
    EXPECT_EQ(questions.Messages[0].Type, mtWarning);
}

TEST_F(FileEditorModel, ToolsChangeEachItemsOwnValueOnlyWhereTheyMatch)
{
    const TDBFieldID a = AddSong("a.mp3", "кино", "группа крови", "  звезда   по имени солнце ");
    const TDBFieldID b = AddSong("b.mp3", "Кино", "Группа крови", "Кукушка");
    TFileEditorModel model(FDataSet, {a, b});
    TKXDataBaseBuffer& buffer = model.Buffer();
    // The buffer has items of its own, so its values are read with the ids the model gives, not
    // with the catalogue's a and b.
    const TDBFieldID ca = model.GroupItems(0).front();
    const TDBFieldID cb = model.GroupItems(1).front();

    EXPECT_TRUE(model.ChangeCase(fkxArtist, 5));
    EXPECT_EQ(buffer.Artist(ca), "Кино");
    // Nothing is cut from either end here, yet blanks are tidied: the outer ones go and the run of
    // three becomes one. "Кукушка" has none and stays as it is.
    EXPECT_TRUE(model.StringCut(0, 0, true, {fkxTitle}));
    EXPECT_EQ(buffer.Title(ca), "звезда по имени солнце");
    EXPECT_EQ(buffer.Title(cb), "Кукушка");
    // One character goes from the left and two from the right, so "Группа крови" becomes "руппа
    // кро", and the other item's album is shortened to the same text.
    EXPECT_TRUE(model.StringCut(1, 2, false, {fkxAlbum}));
    EXPECT_EQ(buffer.Album(cb), "руппа кро");
    // Case is ignored in finding but the replacement goes in as given: "руппа кро" becomes "РУППЫ
    // кро".
    EXPECT_TRUE(model.ReplaceAll(QStringLiteral("РУППА"), QStringLiteral("РУППЫ"), false, false, {fkxAlbum}));
    EXPECT_EQ(buffer.Album(ca), "РУППЫ кро");
    EXPECT_FALSE(model.ReplaceAll(QStringLiteral("РУППЫ"), QStringLiteral("x"), false, true, {fkxAlbum}))
        << "a whole-word match needs the whole value";

    // File-name templates fill only allowed fields and skip names that do not match.
    EXPECT_TRUE(model.DoFNToTag(QStringLiteral("%1"), fkxFilePath, 0, true, {fkxTitle}));
    // The template takes the file's name without folder and extension, so a.mp3 gives "a".
    EXPECT_EQ(buffer.Title(ca), "a");
    EXPECT_EQ(buffer.Title(cb), "b");
    // The names "a" and "b" have no " - " to split at, so the template fits neither and the call
    // reports no change.
    EXPECT_FALSE(model.DoFNToTag(QStringLiteral("%2 - %1"), fkxFilePath, 0, true, {fkxTitle, fkxArtist}));

    // With -1 the call is not bound to one group: the title of b, in group 1, returns from "b" to
    // the catalogue's value.
    model.Restore(-1, {fkxTitle});
    EXPECT_EQ(buffer.Title(cb), "Кукушка");
}

TEST_F(FileEditorModel, AnEmptySelectionHasNoGroupAndWritesNothing)
{
    // The catalogue is not empty, so the results below come from the empty selection alone.
    AddSong("a.mp3", "Кино", "Группа крови", "Звезда");
    TFileEditorModel model(FDataSet, {});
    EXPECT_EQ(model.GroupCount(), 0);
    // Group 0 does not exist here; reading it gives an empty text and setting it is refused.
    EXPECT_EQ(model.Value(0, fkxTitle), "");
    EXPECT_FALSE(model.SetValue(0, fkxTitle, QStringLiteral("x")));
    // False means that no write began and the callback is not to be waited for.
    EXPECT_FALSE(model.Write([](const TFileEditorWriteResult&) {}));
    EXPECT_EQ(model.ShowInExplorer(0), TFileEditorModel::erNoItem);
}

TEST_F(FileEditorModel, AMissingFileIsNotShownAndIsFlaggedAsABrokenLink)
{
    TKXDataBase& db = FDataSet.DataBase();
    const TDBFieldID song = AddSong("a.mp3", "Кино", "Группа крови", "Звезда");
    ASSERT_TRUE(QFile::remove(Host("a.mp3")));
    TFileEditorModel model(FDataSet, {song});
    // Showing the file is what finds it gone; the same call sets the flag in the catalogue that is
    // checked next.
    EXPECT_EQ(model.ShowInExplorer(0), TFileEditorModel::erMissing);
    EXPECT_TRUE(db.BrokenLink(song));
}

TEST_F(FileEditorModel, AFileOnAnAbsentDiscIsAskedForAndNotFlaggedWhenTheDiscStaysOut)
{
    TKXDataBase& db = FDataSet.DataBase();
    const TDBFieldID song = db.NewItem();
    // The path begins with a disc's name in brackets instead of a drive letter, and no such disc
    // is present.
    db.RelocateItem(song, QStringLiteral("[Кино]:\\Группа крови\\Звезда.mp3"));
    song->BinData.DiscSN = 0x5A17;
    QStringList asked;
    db.OnDataQuery = [&](TKXDataBase*, uint32_t reason, TKXMultiQueryParam& param, void* data) {
        // The data pointer is read as a disc query only for this reason code, since its type
        // depends on the reason.
        if (reason == kxqInsertDisc)
            asked << static_cast<TDiskQueryData*>(data)->DiskName;
        // Stands for a user who does not insert the disc. The outcome is then erNoDisc and not
        // erMissing, and the link is not marked as broken.
        param.SkipCurrent = true;
    };
    TFileEditorModel model(FDataSet, {song});
    EXPECT_EQ(model.ShowInExplorer(0), TFileEditorModel::erNoDisc);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("[Кино]"))) << asked[0].toStdString();
    EXPECT_FALSE(db.BrokenLink(song));
    // The handler refers to the local list, while the database belongs to the fixture and outlives
    // the test body, so it is taken off here.
    db.OnDataQuery = nullptr;
}

TEST_F(FileEditorModel, FieldValuesAreTheCataloguesDistinctValuesInAlphabeticalOrder)
{
    AddSong("a.mp3", "Кино", "Группа крови", "Звезда");
    AddSong("b.mp3", "ДДТ", "Осень", "Осень");
    AddSong("c.mp3", "Кино", "Звезда по имени Солнце", "Кукушка");
    // An item without an artist: the empty value must not appear among the suggestions.
    const TDBFieldID other = AddSong("d.mp3", "", "Без исполнителя", "Тишина");
    TFileEditorModel model(FDataSet, {other});
    // "Кино" belongs to two songs and is listed once. The four albums all differ, hence four
    // values, although the model edits only one item.
    EXPECT_EQ(model.FieldValues(fkxArtist), (QStringList{QStringLiteral("ДДТ"), QStringLiteral("Кино")}));
    EXPECT_EQ(model.FieldValues(fkxAlbum).size(), 4);
}

TEST_F(FileEditorModel, RereadingAGroupTakesTheValuesOfItsFilesAgain)
{
    TKXDataBase& db = FDataSet.DataBase();
    const TDBFieldID song = AddSong("a.mp3", "Кино", "Группа крови", "Звезда");
    WriteCatalogueIntoFiles({song});
    // Now the file, the catalogue and the buffer hold three different titles, and rereading must
    // let the file's win over the other two.
    db.SetTitle(song, QStringLiteral("не из файла"));
    TFileEditorModel model(FDataSet, {song});
    model.SetValue(0, fkxTitle, QStringLiteral("набрано"));

    QEventLoop loop;
    // Had the reread not started, the callback would never end the loop, so the test stops here.
    ASSERT_TRUE(model.Reread(0, [&] { loop.quit(); }));
    loop.exec();
    EXPECT_EQ(db.Title(song), "Звезда");
    EXPECT_EQ(model.Value(0, fkxTitle), "Звезда");
    EXPECT_FALSE(model.HasChanges());
}

TEST_F(FileEditorModel, ValuesChangedElsewhereMeanwhileReachUntouchedFieldsAndAreNotPutBack)
{
    TKXDataBase& db = FDataSet.DataBase();
    const TDBFieldID song = AddSong("a.mp3", "Кино", "Группа крови", "Звезда");
    WriteCatalogueIntoFiles({song});
    TFileEditorModel model(FDataSet, {song});
    // Counts the notices. The check below asks for at least one, as their exact number is not part
    // of the rule.
    int heard = 0;
    model.OnParentChanged = [&] { ++heard; };
    model.SetValue(0, fkxTitle, QStringLiteral("Кукушка"));
    db.SetAlbum(song, QStringLiteral("Чёрный альбом")); // another view edits the catalogue
    // The same field is now edited on both sides, the case in which the model has to keep its own
    // text.
    db.SetTitle(song, QStringLiteral("чужая правка"));
    // The notice names neither a field nor an item, so the model has to find out for itself which
    // values to take over.
    db.FieldChanged(fkxNull, nullptr);
    EXPECT_GE(heard, 1);
    EXPECT_EQ(model.Value(0, fkxAlbum), "Чёрный альбом");
    EXPECT_EQ(model.Value(0, fkxTitle), "Кукушка") << "the edit here stays";

    // Only the edited title is carried into the catalogue. The album stays as the other view set
    // it and does not return to "Группа крови".
    EXPECT_EQ(WriteToEnd(model).Written, 1);
    EXPECT_EQ(db.Album(song), "Чёрный альбом");
    EXPECT_EQ(db.Title(song), "Кукушка");
    EXPECT_EQ(MutagenFrame(Host("a.mp3"), "TIT2"), "Кукушка");
}
