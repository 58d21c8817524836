/*
 * Tests the edits of a list: deleting, cropping, copying, pasting, and dropping rows or files.
 * Drops are imitated by sending Qt drag and drop events to the viewport, with the source widget
 * announced through SetDragSourceControl, so rows can move within one list or between two. The
 * checks follow the rows in the view, the play list behind it, the undo history and the calls made
 * to the player. Several tests use the second list as a drag source, and it works on the same
 * document.
 */
#include "SongListFixture.h"

#include "catalogue/KXNotifications.h"
#include "views/list/KXListClipboard.h"

#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace {

class ListEditingTest : public SongListTest
{
protected:
    void SetUp() override
    {
        // The base has to run first: the second list is built on the document it prepares.
        SongListTest::SetUp();
        other = new TKXList(document.get(), &host);
        other->SetColumnSet({{fkxArtist, 150}, {fkxTitle, 250}});
        other->setGeometry(0, 0, 600, 400);
    }

    // Drops onto the upper or lower half of a row of the list (no row: below the rows); true
    // when the list took the drop.
    bool Drop(TKXList* target, QWidget* source, int row, bool upperHalf, Qt::DropActions actions,
              QMimeData* data = nullptr)
    {
        QMimeData empty;
        // With no row given, the point lies just above the viewport's bottom edge. It is below the
        // rows only while they don't fill the viewport.
        QPoint at(10, target->viewport()->height() - 2);
        if (row >= 0) {
            const QRect rect = target->visualRect(target->Model().index(row, 0));
            // One pixel inside the upper or lower edge is clearly in one half of the row, which
            // decides between inserting before and after it.
            at = QPoint(rect.left() + 5, upperHalf ? rect.top() + 1 : rect.bottom() - 1);
        }
        // For rows the event carries empty data, so this call is what tells the list where the
        // drag comes from. It is taken back after the drop, or the next one would seem to have the
        // same source.
        SetDragSourceControl(source);
        // Qt delivers a drop only after the drag entered the widget.
        QDragEnterEvent enter(at, actions, data ? data : &empty, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target->viewport(), &enter);
        QDropEvent drop(QPointF(at), actions, data ? data : &empty, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target->viewport(), &drop);
        SetDragSourceControl(nullptr);
        return drop.isAccepted();
    }

    // Owned by host, its Qt parent, so the fixture does not delete it.
    TKXList* other = nullptr;
};

TEST_F(ListEditingTest, DeletingTheNowPlayingRowPlaysTheNextRemainingRowOrStops)
{
    TCustomDBPlayList playList(&db(), idumDelete, nullptr, ids);
    int nowPlaying = 1;
    std::vector<int> played;
    int stopped = 0;
    list->PlayerPlayList = [&] { return &playList; };
    list->NowPlayingIndex = [&] { return nowPlaying; };
    list->PlayerPlay = [&](int entry) { played.push_back(entry); };
    list->PlayerStop = [&] { ++stopped; };
    list->SetItems(playList.List, kxlkPlayList, &playList, "Вечер");

    // The playing row 1 is deleted together with row 2. Record 3 moves up to index 1, so the
    // player gets the index that is valid after the deletion, not the old 3.
    Select({1, 2}, 1);
    list->DeleteSelection(true);
    EXPECT_EQ(played, std::vector<int>{1}) << "Кино, the row after the deleted ones";
    EXPECT_EQ(playList.List, (TDBFieldIDList{ids[0], ids[3], ids[4]}));
    EXPECT_EQ(list->GetFocusedID(), ids[3]);

    // Three rows are left, and the playing one is the last. Deleting rows 1 and 2 leaves nothing
    // after it, so the player is stopped and no further row is played.
    nowPlaying = 2;
    Select({1, 2}, 2);
    list->DeleteSelection(true);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(played.size(), 1u);
    EXPECT_EQ(playList.List, TDBFieldIDList{ids[0]});

    nowPlaying = 5; // another row plays: deleting goes on without a word to the player
    list->SetItems(ids, kxlkAll, nullptr, "Все");
    Select({0});
    list->DeleteSelection(true);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(list->ItemType(), kxlkEdited) << "a view becomes an edited list at its first edit";
}

TEST_F(ListEditingTest, CroppingKeepsTheRowsTheFilterHides)
{
    // Matching on the artist alone keeps the filter from finding the text in other columns.
    ListFilterSetting().Fields = {fkxArtist};
    FillAll();
    list->SetFilterStr("Кино");
    ASSERT_EQ(list->Model().rowCount(), 2);
    Select({0});
    list->CropSelection();
    list->SetFilterStr("");
    // The filter showed records 0 and 3. Only 3 was visible and unselected, so it alone is
    // removed; 1, 2 and 4 were hidden and stay.
    EXPECT_EQ(list->Items(), (TDBFieldIDList{ids[0], ids[1], ids[2], ids[4]}));
}

TEST_F(ListEditingTest, PasteAppendsWithoutFocusOrInsertsBeforeTheFocusedRowAndSelectsThePastedRows)
{
    FillAll();
    Select({1, 4});
    list->cbCopy();
    EXPECT_EQ(db().ClipBrd()->List, (TDBFieldIDList{ids[1], ids[4]}));
    // Takes away both the current index and the selection, which is the case where a paste goes to
    // the end.
    list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    ASSERT_TRUE(list->cbCanPaste());
    list->cbPaste();
    EXPECT_EQ(list->Items().size(), 7u);
    EXPECT_EQ(list->SelectedItems(), (TDBFieldIDList{ids[1], ids[4]}));
    // The five old rows have indexes 0 to 4, so the two pasted ones are 5 and 6. Both songs were
    // in the list already and still come in again.
    EXPECT_EQ(list->SelectedIndexs(), (TBaseList{5, 6}));

    list->selectionModel()->setCurrentIndex(Row(0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->cbPaste();
    EXPECT_EQ(list->Items()[0], ids[1]);
    EXPECT_EQ(list->Items()[1], ids[4]);
    EXPECT_EQ(list->Items()[2], ids[0]);
    // The pasted rows push record 0 down to index 2, and the focus moves from it to the first of
    // them.
    EXPECT_EQ(list->SelectedIndexs(), (TBaseList{0, 1}));
    EXPECT_EQ(list->GetFocusedID(), ids[1]);
}

TEST_F(ListEditingTest, CopyPutsTheRowsAndTheirFilesOnTheClipboard)
{
    QTemporaryDir files;
    QFile present(files.filePath("есть.mp3"));
    ASSERT_TRUE(present.open(QIODevice::WriteOnly));
    // The file only has to exist. The second path, нет.mp3, is never created, so the two records
    // differ in just that.
    present.close();
    TKXMultiQueryParam query;
    // The database gets paths in Windows form, with drive Z: standing for the root: /tmp/x becomes
    // Z:\tmp\x. The URLs on the clipboard have to lead back to the native path.
    const QString folder = "Z:" + QString(files.path()).replace('/', '\\');
    const TDBFieldID there = db().AddFile(folder + "\\есть.mp3", query);
    const TDBFieldID gone = db().AddFile(folder + "\\нет.mp3", query);
    list->SetItems({there, gone, ids[0]}, kxlkAll, nullptr, "Все");
    Select({0, 1});
    list->cbCopy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    TDBFieldIDList rows;
    ASSERT_TRUE(DecodeListRows(db(), data, rows));
    EXPECT_EQ(rows, (TDBFieldIDList{there, gone}));
    // Copying offers both files, also the missing one; the record of the third, unselected row is
    // not among them.
    ASSERT_EQ(data->urls().size(), 2);
    EXPECT_EQ(data->urls()[0].toLocalFile(), present.fileName());
    EXPECT_TRUE(data->data(GnomeCopiedFilesMimeType).startsWith("copy\nfile://"));
    EXPECT_EQ(ReadListMimeFiles(data).size(), 2);

    // A drag to the file manager offers only the files that exist.
    EXPECT_EQ(UsableListFiles(db(), {there, gone}, true, nullptr), QStringList{folder + "\\есть.mp3"});

    QMimeData foreign;
    foreign.setData(ListRowsMimeType, "korvex-rows 1\n1\n0\n0\n");
    EXPECT_FALSE(DecodeListRows(db(), &foreign, rows)) << "rows of another process mean nothing here";
}

TEST_F(ListEditingTest, MovingRowsByDragIsOneUndoStepThatRestoresTheOrder)
{
    FillAll();
    Select({0});
    EXPECT_FALSE(Drop(list, list, 0, false, Qt::MoveAction)) << "onto a selected row";
    // The lower half of row 2 means after it, so record 0 ends up between records 2 and 3.
    ASSERT_TRUE(Drop(list, list, 2, false, Qt::MoveAction));
    EXPECT_EQ(list->Items(), (TDBFieldIDList{ids[1], ids[2], ids[0], ids[3], ids[4]}));
    EXPECT_EQ(list->SelectedItems(), TDBFieldIDList{ids[0]});
    EXPECT_EQ(list->PlayListUndo().Count(), 1);
    list->UndoPlayListChange();
    EXPECT_EQ(list->Items(), ids);
    // The undone step is still in the history under its name.
    EXPECT_EQ(list->PlayListUndo().CurItem()->Action, "Вставка");

    // The undo has restored the original order, so row 4 is record 4 again.
    Select({4});
    ASSERT_TRUE(Drop(list, list, 1, true, Qt::MoveAction)); // above a row: before it
    EXPECT_EQ(list->Items(), (TDBFieldIDList{ids[0], ids[4], ids[1], ids[2], ids[3]}));
}

TEST_F(ListEditingTest, RowsOfAListShowingTheSamePlayListAreRefused)
{
    TCustomDBPlayList playList(&db(), idumDelete, nullptr, {ids[0], ids[1]});
    list->SetItems(playList.List, kxlkPlayList, &playList, "Вечер");
    other->SetItems(playList.List, kxlkPlayList, &playList, "Вечер");
    other->selectionModel()->select(other->Model().index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Refused even as a copy: both lists stand on one play list, so source and target would be the
    // same rows.
    EXPECT_FALSE(Drop(list, other, 1, false, Qt::CopyAction));
    EXPECT_EQ(list->Items().size(), 2u);
}

// The source of a moving drop gives its rows up only when they arrived.
TEST_F(ListEditingTest, AMoveFromAnotherListDeletesTheSourceRowsOnlyWhenTheyArrived)
{
    struct TCase { TPlayListDupMode Mode; bool Cancel; size_t TargetRows; size_t SourceRows; };
    for (const TCase& c : {TCase{pldupUserQuery, true, 5, 2},   // the duplicates question cancelled
                           TCase{pldupIgnore, false, 5, 2},     // every row was a duplicate
                           TCase{pldupAcept, false, 7, 0}}) {
        // A global setting, so each round sets the mode it needs before the drop.
        DefaultPlayListDupMode = c.Mode;
        int asked = 0;
        db().OnDataQuery = [&](TKXDataBase*, uint32_t reason, TKXMultiQueryParam& param, void*) {
            ++asked;
            EXPECT_EQ(reason, kxqPlayListDuplicates);
            // Setting SkipCurrent answers the duplicates question with a cancel.
            param.SkipCurrent = c.Cancel;
        };
        FillAll();
        // Both source rows are already among the five of the target, so every dropped row is a
        // duplicate. Accepting them gives 5 + 2 = 7 rows and empties the source; otherwise both
        // lists keep their sizes.
        TCustomDBPlayList source(&db(), idumDelete, nullptr, {ids[1], ids[2]});
        other->SetItems(source.List, kxlkPlayList, &source, "Источник");
        other->selectAll();
        ASSERT_TRUE(Drop(list, other, -1, false, Qt::MoveAction));
        EXPECT_EQ(list->Items().size(), c.TargetRows) << int(c.Mode);
        EXPECT_EQ(source.List.size(), c.SourceRows) << int(c.Mode);
        EXPECT_EQ(list->PlayListUndo().Count(), 1) << "the drop is an undo step even when nothing came";
        EXPECT_EQ(asked, c.Mode == pldupUserQuery ? 1 : 0);
        // source ends with this round, so the second list must stop showing it before that.
        other->SetItems({}, kxlkNewTab, nullptr, "");
    }
    // The handler refers to variables of a finished round, so it must not stay installed.
    db().OnDataQuery = nullptr;
}

TEST_F(ListEditingTest, FilesFromTheFileManagerGoToOnDropFiles)
{
    FillAll();
    QMimeData uris;
    uris.setUrls({QUrl::fromLocalFile("/музыка/а.mp3")});
    // Without a handler the drop is not accepted, although the data holds a valid file.
    EXPECT_FALSE(Drop(list, nullptr, 0, true, Qt::CopyAction, &uris)) << "nobody takes files";
    QStringList dropped;
    list->OnDropFiles = [&](TKXList*, const QStringList& files) { dropped += files; };
    EXPECT_TRUE(Drop(list, nullptr, 0, true, Qt::CopyAction, &uris));
    QMimeData copied;
    // The second form is the file manager's own: an action word, then percent-encoded URIs. The
    // handler has to get a decoded path, the same as from a plain URL list.
    copied.setData(GnomeCopiedFilesMimeType, "copy\nfile:///%D0%BC%D1%83%D0%B7%D1%8B%D0%BA%D0%B0/%D0%B1.mp3");
    EXPECT_TRUE(Drop(list, nullptr, -1, false, Qt::CopyAction, &copied));
    EXPECT_EQ(dropped, (QStringList{"Z:\\музыка\\а.mp3", "Z:\\музыка\\б.mp3"}));
    // The list only passes the files on and adds no rows itself; that is left to the handler.
    EXPECT_EQ(list->Items(), ids);
}

} // namespace
