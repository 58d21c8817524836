// The edit buffer: copies in the parent's order, edits unseen until written back, written back
// in place, deleted parents skipped, and fields copied again from the parents.
#include "catalogue/KXDataBaseBuffer.h"

#include <gtest/gtest.h>

namespace {

// Three items whose paths sort as a, b, c, so A, B and C are also their positions 0, 1 and 2.
class Buffer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TKXMultiQueryParam q;
        for (const char* name : {"a", "b", "c"}) {
            const TDBFieldID id = FDB.AddFile(QStringLiteral("C:\\Music\\%1.mp3").arg(QLatin1String(name)), q);
            FDB.SetTitle(id, QStringLiteral("Title %1").arg(QLatin1String(name)));
            FDB.SetArtist(id, QStringLiteral("Artist %1").arg(QLatin1String(name)));
            FDB.SetRate(id, 100);
            // 61.5 is exact in binary, so the copies can be compared with plain equality.
            FDB.SetTime(id, 61.5);
        }
        A = FDB.Items(0);
        B = FDB.Items(1);
        C = FDB.Items(2);
    }
    TKXDataBase FDB;
    TDBFieldID A = nullptr, B = nullptr, C = nullptr;
};

} // namespace

TEST_F(Buffer, HoldsCopiesInCatalogueOrderAndWritesThemBackInPlace)
{
    // A repeated item gives one copy and the order given is ignored: B, A, B becomes A, B.
    TKXDataBaseBuffer buffer(FDB, {B, A, B});
    ASSERT_EQ(buffer.Count(), 2);
    ASSERT_EQ(buffer.ParentLink().Count(), 2);
    EXPECT_EQ(buffer.ParentLink().Items(0), A);
    const TDBFieldID copyA = buffer.Items(0);
    const TDBFieldID copyB = buffer.Items(1);
    EXPECT_EQ(buffer.FilePath(copyA), FDB.FilePath(A));
    EXPECT_EQ(buffer.Title(copyA), "Title a");
    EXPECT_EQ(buffer.Artist(copyB), "Artist b");
    EXPECT_EQ(buffer.Rate(copyB), 100);
    EXPECT_EQ(buffer.Time(copyB), 61.5);
    EXPECT_FALSE(buffer.DataIsChanged());

    buffer.SetTitle(copyA, "New a");
    buffer.SetArtist(copyB, "Новый исполнитель");
    buffer.SetRate(copyB, 255);
    EXPECT_EQ(FDB.Title(A), "Title a"); // the parent sees nothing yet

    // Writing back must change the records where they are; a record taken out and added again
    // could lose its position or its ID.
    const int32_t positionB = FDB.AbsIndex(B);
    buffer.UpdateParent();
    EXPECT_EQ(FDB.Title(A), "New a");
    EXPECT_EQ(FDB.Artist(B), "Новый исполнитель");
    EXPECT_EQ(FDB.Rate(B), 255);
    EXPECT_EQ(FDB.Title(C), "Title c");
    EXPECT_EQ(FDB.AbsIndex(B), positionB);
    EXPECT_EQ(FDB.FindFile("C:\\Music\\b.mp3"), B);
}

// A buffer may outlive some of its parents, and the remaining pairs must still match up in both
// directions.
TEST_F(Buffer, DeletedParentIsSkippedBothWays)
{
    TKXDataBaseBuffer buffer(FDB, {A, B, C});
    buffer.SetTitle(buffer.Items(0), "New a");
    buffer.SetTitle(buffer.Items(1), "New b");
    buffer.SetTitle(buffer.Items(2), "New c");
    FDB.Del(B);
    // The place is emptied, not closed up, so index 2 still pairs the third copy with C. Shifting
    // would write "New c" to the wrong item.
    EXPECT_EQ(buffer.ParentLink().Items(1), nullptr);
    buffer.UpdateParent();
    EXPECT_EQ(FDB.Title(A), "New a");
    EXPECT_EQ(FDB.Title(C), "New c");

    // Changed after the write-back, so the buffer's title can only become this text by being read
    // again.
    FDB.SetTitle(A, "Parent a");
    buffer.UpdateFromParent();
    EXPECT_EQ(buffer.Title(buffer.Items(0)), "Parent a");
    EXPECT_EQ(buffer.Title(buffer.Items(1)), "New b"); // its parent is gone
}

// The copies change just where both the item and the field were chosen.
TEST_F(Buffer, UpdateFromParentOfChosenItemsAndFields)
{
    TKXDataBaseBuffer buffer(FDB, {A, B});
    const TDBFieldID copyA = buffer.Items(0);
    const TDBFieldID copyB = buffer.Items(1);
    FDB.SetTitle(A, "Parent title a");
    FDB.SetArtist(A, "Parent artist a");
    FDB.SetTitle(B, "Parent title b");

    // IDs that are not the buffer's own are passed over, and the artist stays old because only the
    // title is named.
    buffer.UpdateFromParent({copyA, A /* not a buffer item */}, {fkxTitle});
    EXPECT_EQ(buffer.Title(copyA), "Parent title a");
    EXPECT_EQ(buffer.Artist(copyA), "Artist a");
    EXPECT_EQ(buffer.Title(copyB), "Title b");

    // Without a field list the chosen copy takes its parent's new title, while copyA keeps its old
    // artist because it is not named.
    buffer.UpdateFromParent({copyB});
    EXPECT_EQ(buffer.Title(copyB), "Parent title b");
    EXPECT_EQ(buffer.Artist(copyA), "Artist a");
}
