// Undo lists: the first recorded value wins, values go back in one batch, redo lists, and the
// lists follow deletions and clearing of their catalogue.
#include "catalogue/KXDataBase.h"
#include "catalogue/KXDataBaseBuffer.h"
#include "catalogue/KXDBUndoList.h"

#include <gtest/gtest.h>

namespace {

// Three items with numbered titles and artists. The undo lists are locals of the tests, so they
// are destroyed before the catalogue they refer to.
class Undo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TKXMultiQueryParam q;
        for (int i = 0; i < 3; ++i) {
            const TDBFieldID id = FDB.AddFile(QStringLiteral("C:\\%1.mp3").arg(i), q);
            FDB.SetTitle(id, QStringLiteral("Title %1").arg(i));
            FDB.SetArtist(id, QStringLiteral("Artist %1").arg(i));
            FItems.push_back(id);
        }
    }
    // An edit with its undo step, as a list view makes it.
    void Edit(TKXDBUndoList& undo, TDBFieldID id, TFields field, const QString& value)
    {
        // The old value has to be recorded before the change, or the list would keep the new one.
        undo.AddCurValueOf(field, id);
        FDB.ChangeFieldValue(field, id, value);
    }
    TKXDataBase FDB;
    TDBFieldIDList FItems;
};

} // namespace

// Add returns the entry's index: the same field and item give 0 again and keep "first", while
// another field of that item gets its own entry.
TEST_F(Undo, FirstValueWinsAndComesBack)
{
    TKXDBUndoList undo(FDB);
    EXPECT_EQ(undo.Add(fkxTitle, "first", FItems[0]), 0);
    EXPECT_EQ(undo.Add(fkxTitle, "second", FItems[0]), 0);
    EXPECT_EQ(undo.GetItem(0)->Value, "first");
    EXPECT_EQ(undo.Add(fkxArtist, "x", FItems[0]), 1);
    undo.Clear();

    // Two edits of one title make one entry, so undoing goes back to "Title 1" and not to "Changed
    // once".
    Edit(undo, FItems[1], fkxTitle, "Changed once");
    Edit(undo, FItems[1], fkxTitle, "Changed twice");
    Edit(undo, FItems[2], fkxArtist, "Другой");
    EXPECT_EQ(undo.Count(), 2);
    undo.UpdateParent();
    EXPECT_EQ(FDB.Title(FItems[1]), "Title 1");
    EXPECT_EQ(FDB.Artist(FItems[2]), "Artist 2");
}

TEST_F(Undo, RedoListTakenBeforeTheUndoStep)
{
    TKXDBUndoList undo(FDB);
    Edit(undo, FItems[0], fkxTitle, "Edited");
    TKXDBUndoList redo(FDB);
    // Takes the fields and items of the undo list but reads their values from the catalogue now.
    // After undo.UpdateParent it would record "Title 0" and redo nothing.
    redo.AssignAndUpdateVal(undo);
    undo.UpdateParent();
    EXPECT_EQ(FDB.Title(FItems[0]), "Title 0");
    redo.UpdateParent();
    EXPECT_EQ(FDB.Title(FItems[0]), "Edited");

    TKXDBUndoList copy(FDB);
    // The catalogue holds "Edited" by now, so "Title 0" can only come from the entry, which the
    // undo step left in place.
    copy.Assign(undo);
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy.GetItem(0)->Value, "Title 0");
}

TEST_F(Undo, EditsInABufferUndoneInTheCatalogue)
{
    // A buffer written back is one undo step of the catalogue when its old values were kept.
    TKXDBUndoList undo(FDB);
    TKXDataBaseBuffer buffer(FDB, FItems);
    for (int i = 0; i < buffer.Count(); ++i) {
        // Recorded under the catalogue's own item, not the buffer's copy, because the undo list
        // writes back to the catalogue.
        undo.AddCurValueOf(fkxTitle, buffer.ParentLink().Items(i));
        buffer.SetTitle(buffer.Items(i), QStringLiteral("Buffered %1").arg(i));
    }
    buffer.UpdateParent();
    EXPECT_EQ(FDB.Title(FItems[2]), "Buffered 2");
    undo.UpdateParent();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(FDB.Title(FItems[size_t(i)]), QStringLiteral("Title %1").arg(i));
}

TEST_F(Undo, FollowsDeletionsAndClearing)
{
    TKXDBUndoList undo(FDB);
    TKXDBUndoList other(FDB);
    for (TDBFieldID id : FItems)
        undo.AddCurValueOf(fkxTitle, id);
    other.AddCurValueOf(fkxArtist, FItems[0]);
    // Entries of the deleted item must go, or a later undo would write to a record that no longer
    // exists.
    FDB.Del(FItems[1]);
    ASSERT_EQ(undo.Count(), 2);
    EXPECT_EQ(undo.GetItem(0)->ItemID, FItems[0]);
    EXPECT_EQ(undo.GetItem(1)->ItemID, FItems[2]);
    // The entry moved from index 2 to 1, so the lookup by field and item has to follow the shift.
    EXPECT_EQ(undo.Add(fkxTitle, "again", FItems[2]), 1); // still known after the removal

    // A list on a second catalogue shows that clearing reaches just the lists of the catalogue
    // being cleared.
    TKXDataBase another;
    TKXDBUndoList elsewhere(another);
    TKXMultiQueryParam q;
    elsewhere.AddCurValueOf(fkxTitle, another.AddFile("C:\\x.mp3", q));
    FDB.Clear();
    EXPECT_EQ(undo.Count(), 0);
    EXPECT_EQ(other.Count(), 0);
    EXPECT_EQ(elsewhere.Count(), 1);
}
