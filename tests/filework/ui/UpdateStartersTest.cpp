// The queue and the starters without windows: which request waits, which starts, and what
// happens at the end of a run, cancelled or not.
#include "UpdateUiTestSupport.h"

#include "filework/KXTagRuns.h"

namespace {

class UpdateStarters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two songs in Rock and one in Jazz, so a count of 1, 2 or 3 tells which requests reached
        // the catalogue.
        Music.AddSong(QStringLiteral("Рок/Кино - Звезда по имени Солнце.mp3"));
        Music.AddSong(QStringLiteral("Рок/Кино - Группа крови.mp3"));
        Music.AddSong(QStringLiteral("Джаз/Бутман - Московская ночь.mp3"));
        Rock = Music.Win(QStringLiteral("Рок"));
        Jazz = Music.Win(QStringLiteral("Джаз"));
        SetUpdaterHidden(QStringLiteral("Добавление файлов в базу данных"), false);
    }
    void TearDown() override
    {
        // Runs have to end before the members they use are destroyed, and the shared queue must
        // not carry requests into the next test.
        EXPECT_TRUE(WaitForRuns());
        UpdaterQue().Clear();
    }

    TMusicFolder Music;
    QString Rock, Jazz;
    // Declared before the document and so destroyed after it, which keeps the presenter there
    // while the document goes away.
    TRecordingPresenter Presenter;
    TTestDataSet DataSet;
};

TEST_F(UpdateStarters, ASecondAddWaitsStartsAfterTheFirstAndLeavesTheQueue)
{
    StartAddFiles(&DataSet, {Rock}, QString(), 0);
    ASSERT_TRUE(AddSlot());
    ASSERT_EQ(Presenter.Views.size(), 1u);
    EXPECT_TRUE(Presenter.Views[0]->Shown);
    // The add slot is taken, so this request goes to the queue and gets no view yet. The second
    // view appears when the first run ends and the queue starts it.
    StartAddFiles(&DataSet, {Jazz}, QString(), 0);
    ASSERT_TRUE(UpdaterQue().GetQue(&DataSet, ucAddFiles));
    EXPECT_EQ(UpdaterQue().GetQue(&DataSet, ucAddFiles)->FFiles, QStringList{Jazz});

    ASSERT_TRUE(WaitForRuns());
    EXPECT_EQ(DataSet.DataBase().Count(), 3);
    EXPECT_EQ(Presenter.Views.size(), 2u);
    ASSERT_EQ(Presenter.Added.size(), 2u);
    // The results come per run: two files from the first folder, then one from the second. Merged
    // requests would give a single list of three.
    EXPECT_EQ(Presenter.Added[0].size(), 2u);
    EXPECT_EQ(Presenter.Added[1].size(), 1u);
    EXPECT_EQ(Presenter.Toasts, QStringList(2, QStringLiteral("Обновление базы данных завершино.")));
    EXPECT_FALSE(UpdaterQue().GetQue(&DataSet, ucAddFiles));
    EXPECT_FALSE(AddSlot());
}

TEST_F(UpdateStarters, SilentAndBackgroundRunsShowNoWindowAndSilentOnesShowResultsOnlyWhenAsked)
{
    TFakeResultsHost host;
    // Without the option a silent run leaves no trace at the presenter, neither a list of added
    // files nor a toast.
    StartSilentAddFiles(&DataSet, {Rock}, QString(), 0);
    ASSERT_TRUE(WaitForRuns());
    EXPECT_TRUE(Presenter.Added.empty());
    EXPECT_TRUE(Presenter.Toasts.isEmpty());

    StartSilentAddFiles(&DataSet, {Jazz}, QString(), kxaShowResultOnMainList);
    ASSERT_TRUE(WaitForRuns());
    ASSERT_EQ(Presenter.Added.size(), 1u);
    EXPECT_TRUE(Presenter.AddedOnMainList[0]);
    // Silent runs do get a view; it is just not shown.
    for (const TFakeView* view : Presenter.Views)
        EXPECT_FALSE(view->Shown);

    // A normal start now stays hidden as well, because the choice stored for the caption sets
    // HideByDefault of the new session.
    SetUpdaterHidden(QStringLiteral("Добавление файлов в базу данных"), true);
    StartAddFiles(&DataSet, {Rock}, QString(), 0);
    ASSERT_TRUE(AddSlot());
    EXPECT_FALSE(Presenter.Views.back()->Shown);
    EXPECT_TRUE(AddSlot()->HideByDefault);
}

TEST_F(UpdateStarters, TheHiddenChoiceOfOneRunHoldsForTheNextRunsOfItsCaption)
{
    StartAddFiles(&DataSet, {Rock}, QString(), 0);
    // Set on the running session and stored under the caption by the time the run has ended, where
    // the next start finds it.
    AddSlot()->HideByDefault = true; // the check box of its window
    ASSERT_TRUE(WaitForRuns());
    EXPECT_TRUE(IsUpdaterHidden(QStringLiteral("Добавление файлов в базу данных")));
    StartAddFiles(&DataSet, {Jazz}, QString(), 0);
    EXPECT_FALSE(Presenter.Views.back()->Shown);
    StartDeadLinkCheck(&DataSet); // another caption
    EXPECT_TRUE(Presenter.Views.back()->Shown);
}

TEST_F(UpdateStarters, ACancelledRunMergesNothingFreesTheSlotAtOnceAndDropsItsOwnRequest)
{
    StartAddFiles(&DataSet, {Rock}, QString(), 0);
    StartAddFiles(&DataSet, {Jazz}, QString(), 0);
    // Cancelling empties the slot and hides the window at once, before the wait below. The queued
    // request starts later, during that wait.
    AddSlot()->Cancel();
    EXPECT_FALSE(AddSlot());
    EXPECT_FALSE(Presenter.Views[0]->Shown);
    ASSERT_TRUE(WaitForRuns());
    // Nothing of the cancelled run reached the catalogue; the waiting request ran after it.
    EXPECT_EQ(DataSet.DataBase().Count(), 1);
    EXPECT_FALSE(UpdaterQue().GetQue(&DataSet, ucAddFiles));

    // A run started from the queue and cancelled does not start again by itself.
    const size_t viewsBefore = Presenter.Views.size();
    StartAddFiles(&DataSet, {Jazz}, QString(), 0);
    StartAddFiles(&DataSet, {Rock}, QString(), 0);
    // The listener cancels the run that came from the queue, at the moment when it works on Rock
    // and its own request is still queued. Cancelling earlier would hit the Jazz run and test
    // something else.
    const int handle = TKXRunningUpdaters::Instance().Listen([this] {
        TKXUpdateSession* running = AddSlot();
        TUpdaterQueItem* waiting = UpdaterQue().GetQue(&DataSet, ucAddFiles);
        if (running && running->View() && waiting && waiting->FFiles == QStringList{Rock} &&
            static_cast<TDBAddFilesThread*>(running->UpdateThread())->FileList() == QStringList{Rock})
            running->Cancel();
    });
    ASSERT_TRUE(WaitForRuns());
    // The listener captures the test object, and the list of running updaters outlives it, so it
    // must be removed here.
    TKXRunningUpdaters::Instance().Unlisten(handle);
    // One view for the Jazz run and one for the cancelled Rock run. A restart of the cancelled
    // request would make a third.
    EXPECT_EQ(Presenter.Views.size(), viewsBefore + 2);
    EXPECT_FALSE(UpdaterQue().GetQue(&DataSet, ucAddFiles));
    // Jazz was already in the catalogue and the cancelled run merged nothing, so the count stays
    // at 1.
    EXPECT_EQ(DataSet.DataBase().Count(), 1);
}

TEST_F(UpdateStarters, FilesThatReachTheCatalogueMeanwhileAreNotAddedTwice)
{
    TKXDataBase& db = DataSet.DataBase();
    StartAddFiles(&DataSet, {Rock}, QString(), 0);
    TKXUpdateSession& session = *AddSlot();
    const QString song = Music.Win(QStringLiteral("Рок/Кино - Группа крови.mp3"));
    session.OnProgress = [&] {
        // Acts once, in the tag reading phase: after the insertion the count is above zero and
        // later progress calls return here.
        if (session.Progress().WorkMode != wmReadTag || db.Count() > 0)
            return;
        // The user adds the same file by another way while the run reads the tags.
        TKXMultiQueryParam q;
        db.AddFile(song, q);
        db.Notify(kxnItemsAppended);
    };
    ASSERT_TRUE(WaitForRuns());
    // One song added by hand and the other by the run; adding the first again would give 3.
    EXPECT_EQ(db.Count(), 2);
    int copies = 0;
    // Paths are compared without regard to case, so a duplicate spelled differently would be
    // counted too.
    for (TDBFieldID id : db.AllItem())
        copies += db.FilePath(id).compare(song, Qt::CaseInsensitive) == 0;
    EXPECT_EQ(copies, 1);
}

TEST_F(UpdateStarters, ReloadingTheCatalogueAbortsTheRun)
{
    StartAddFiles(&DataSet, {Rock, Jazz}, QString(), 0);
    // The notification alone is enough to abort: the slot is free right after it, and none of the
    // files found are merged.
    DataSet.DataBase().Notify(kxnLoaded);
    EXPECT_FALSE(AddSlot());
    ASSERT_TRUE(WaitForRuns());
    EXPECT_EQ(DataSet.DataBase().Count(), 0);
    EXPECT_TRUE(Presenter.Added.empty());
}

TEST_F(UpdateStarters, TagRequestsWaitForTheTagRunAndQueuedWritesStartAfterIt)
{
    StartAddFiles(&DataSet, {Rock, Jazz}, QString(), 0);
    ASSERT_TRUE(WaitForRuns());
    TKXDataBase& db = DataSet.DataBase();
    ASSERT_EQ(db.Count(), 3);
    const TDBFieldIDList all = db.AllItem();

    // An empty list stands for every item of the document.
    StartTagRead(&DataSet, {});
    ASSERT_TRUE(TagSlot());
    EXPECT_EQ(TagSlot()->Caption(), QStringLiteral("Чтение тегов"));
    TFakeView* readView = Presenter.Views.back();
    StartTagRead(&DataSet, {}); // every item cannot wait: nothing is queued
    EXPECT_FALSE(UpdaterQue().GetQue(&DataSet, ucReadTag));
    // Changes a title, so there is something to write to the file.
    db.SetTitle(all[0], QStringLiteral("Звезда"));
    // The same item is passed twice and waits once. The read's window flashes to show that the
    // request has to wait.
    StartTagWrite(&DataSet, {all[0], all[0]});
    EXPECT_EQ(readView->Flashes, 1);
    ASSERT_TRUE(UpdaterQue().GetQue(&DataSet, ucWriteTag));
    EXPECT_EQ(UpdaterQue().GetQue(&DataSet, ucWriteTag)->FDBItems.Count(), 1);

    ASSERT_TRUE(WaitForRuns());
    EXPECT_EQ(Presenter.Captions.mid(Presenter.Captions.size() - 2),
              (QStringList{QStringLiteral("Чтение тегов"), QStringLiteral("Запись тегов")}));
    // A request made of items stays in the queue after its run with an empty list, so the pointer
    // is still valid here. Requests made of files disappear instead.
    EXPECT_EQ(UpdaterQue().GetQue(&DataSet, ucWriteTag)->FDBItems.Count(), 0);
    EXPECT_TRUE(Presenter.TagQueries.empty());
}

TEST_F(UpdateStarters, ADeadLinkCheckWhileOneRunsOnlyFlashesAndTheDeadAreShown)
{
    StartAddFiles(&DataSet, {Rock}, QString(), 0);
    ASSERT_TRUE(WaitForRuns());
    // The file goes while its catalogue item stays, which is what makes the link dead.
    QFile::remove(Music.Host(QStringLiteral("Рок/Кино - Группа крови.mp3")));
    StartDeadLinkCheck(&DataSet);
    StartDeadLinkCheck(&DataSet);
    EXPECT_EQ(Presenter.Views.back()->Flashes, 1);
    ASSERT_TRUE(WaitForRuns());
    // Two requests give one result list, so the second was not queued for later.
    ASSERT_EQ(Presenter.Dead.size(), 1u);
    ASSERT_EQ(Presenter.Dead[0].size(), 1u);
    EXPECT_EQ(DataSet.DataBase().Title(Presenter.Dead[0][0]).isEmpty(), false);
}

TEST(UpdaterQue, MergesRequestsAndDropsThemWhenDone)
{
    TTestDataSet dataSet(false);
    // A queue of its own, apart from the shared one, so no run starts and the requests can be
    // examined at rest.
    TUpdaterQue que;
    que.AddToQue(&dataSet, {QStringLiteral("Z:\\б"), QStringLiteral("Z:\\А")}, kxaForcePlayLists, QStringLiteral("Ф1"), ucAddFiles);
    // Joins the waiting request instead of making a second one. The path that differs in case
    // alone is taken as the same and keeps its first spelling, and the list is kept sorted, which
    // puts А before б.
    que.AddToQue(&dataSet, {QStringLiteral("z:\\а"), QStringLiteral("Z:\\В")}, 0, QStringLiteral("Ф2"), ucAddFiles);
    TUpdaterQueItem* item = que.GetQue(&dataSet, ucAddFiles);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->FFiles, (QStringList{QStringLiteral("Z:\\А"), QStringLiteral("Z:\\б"), QStringLiteral("Z:\\В")}));
    // The later request decides: its filter replaces the first, and its options of 0 drop the
    // earlier flag instead of being combined with it.
    EXPECT_EQ(item->FFilter, QStringLiteral("Ф2"));
    EXPECT_EQ(item->FOptions, 0);
    EXPECT_FALSE(que.GetQue(&dataSet, ucSilentAddFiles));
    // Finished files are matched without regard to case. While one path is left the request stays;
    // removing the last one removes the request.
    que.DoneFiles(&dataSet, {QStringLiteral("Z:\\а"), QStringLiteral("Z:\\б")}, ucAddFiles);
    EXPECT_EQ(que.GetQue(&dataSet, ucAddFiles)->FFiles, QStringList{QStringLiteral("Z:\\В")});
    que.DoneFiles(&dataSet, {QStringLiteral("Z:\\в")}, ucAddFiles);
    EXPECT_FALSE(que.GetQue(&dataSet, ucAddFiles));

    TKXDataBase& db = dataSet.DataBase();
    TKXMultiQueryParam q;
    const TDBFieldID a = db.AddFile(QStringLiteral("Z:\\a.mp3"), q);
    const TDBFieldID b = db.AddFile(QStringLiteral("Z:\\b.mp3"), q);
    que.AddToQue(&dataSet, TDBFieldIDList{a, b}, ucReadTag);
    que.DoneFiles(&dataSet, TDBFieldIDList{a}, ucReadTag);
    // Deleting an item from the catalogue takes it out of the waiting list too, so a later run
    // does not meet an item that is gone.
    db.Del(b);
    ASSERT_TRUE(que.GetQue(&dataSet, ucReadTag)); // an ID request stays, even empty
    EXPECT_EQ(que.GetQue(&dataSet, ucReadTag)->FDBItems.Count(), 0);
    // Everything queued for a document is dropped with it, including a request that is already
    // empty.
    que.DataSetDestroyed(&dataSet);
    EXPECT_FALSE(que.GetQue(&dataSet, ucReadTag));
}

} // namespace
